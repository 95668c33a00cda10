// Test main for the run: the dialog's windows need a QApplication on this thread.
#include "../QtTestMain.h"
#include "QuavioResources.h"

int main(int argc, char** argv) {
    QuavioRegisterResources();
    return RunQtTests(argc, argv);
}
