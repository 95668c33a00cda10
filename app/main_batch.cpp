// quavio-batch: the analysis run of the main dialog from the command line, without a display.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BatchRun.h"
#include "QuavioResources.h"

namespace {
class CBatchApp : public CWinApp {
public:
    CBatchOptions m_options;
    int m_nExitCode = kBatchExitInternal;

    BOOL InitInstance() override {
        std::setlocale(LC_NUMERIC, "C"); // after Qt's setlocale(LC_ALL, "")
        m_nExitCode = RunBatchProgram(m_options);
        return FALSE;
    }
    int ExitInstance() override { return m_nExitCode; }
};

CBatchApp theApp;
} // namespace

int main(int argc, char** argv) {
    std::string error;
    switch (ParseBatchOptions(argc, argv, theApp.m_options, error)) {
    case BatchParse::Help:
        std::fputs(BatchUsage().c_str(), stdout);
        return 0;
    case BatchParse::Error:
        std::fprintf(stderr, "quavio-batch: %s\n(see quavio-batch --help)\n", error.c_str());
        return kBatchExitUsage;
    case BatchParse::Run:
        break;
    }
    // The dialog's window is made, never shown: no display is needed.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AfxQuietToolkitMessages();
    QuavioRegisterResources();
    char* qtArgv[] = {argv[0], nullptr};
    int qtArgc = 1;
    return AfxWinMain(qtArgc, qtArgv);
}
