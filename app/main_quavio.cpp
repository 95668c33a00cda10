// The program: the one application object, constructed before the framework's start-up.
#include "FFTApp.h"
#include "QuavioResources.h"

CFFTApp theApp;

int main(int argc, char** argv) {
    QuavioRegisterResources();
    return AfxWinMain(argc, argv);
}
