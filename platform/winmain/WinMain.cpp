// The program's main(): the application object is a global constructed before it runs.
#include "WinApp.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
