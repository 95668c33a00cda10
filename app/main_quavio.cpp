// The program: the one application object, constructed before the framework's start-up.
#include <cstdio>
#include <cstring>

#include "FFTApp.h"
#include "QuavioResources.h"

CFFTApp theApp;

int main(int argc, char** argv) {
    // The few options a desktop program answers on a terminal; anything else is a file.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: quavio [FILE]\n\nThe Quavio dialog; FILE is taken as a dropped input "
                  "file.\nThe same analysis from the command line: quavio-batch --help");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quavio %s\n", QUAVIO_VERSION);
        return 0;
    }
    QuavioRegisterResources();
    return AfxWinMain(argc, argv);
}
