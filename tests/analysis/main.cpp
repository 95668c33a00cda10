// Test main for the run: the dialog's windows need a QApplication on this thread.
#include "../QtTestMain.h"

int main(int argc, char** argv) {
    return RunQtTests(argc, argv);
}
