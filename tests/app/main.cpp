// Test main for the application and its dialog: the windows need a QApplication here.
#include "../QtTestMain.h"
#include "QuavioResources.h"

int main(int argc, char** argv) {
    QuavioRegisterResources();
    return RunQtTests(argc, argv);
}
