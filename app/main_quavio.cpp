// The program: the one application object, constructed before the framework's start-up.
#include "FFTApp.h"

CFFTApp theApp;

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
