// Test main for the application and its dialog: the windows need a QApplication here.
#include "../QtTestMain.h"

int main(int argc, char** argv) {
    return RunQtTests(argc, argv);
}
