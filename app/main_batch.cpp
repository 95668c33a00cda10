// quavio-batch: the analysis run from the command line, with no window and no toolkit.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "BatchRun.h"

namespace {
// The usage or the version text on standard output; a write that fails (a full disk, a closed
// output) ends with a message and a non-zero exit code, not with 0.
int PrintText(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "quavio-batch: standard output: %s\n", std::strerror(errno ? errno : EIO));
    return kBatchExitInternal;
}
} // namespace

int main(int argc, char** argv) {
    try {
        CBatchCall call;
        std::string error;
        switch (ParseBatchOptions(argc, argv, call, error)) {
        case BatchParse::Help:
            return PrintText(BatchUsage());
        case BatchParse::Version:
            return PrintText(BatchVersion());
        case BatchParse::Error:
            std::fprintf(stderr, "quavio-batch: %s\n(see quavio-batch --help)\n", error.c_str());
            return kBatchExitUsage;
        case BatchParse::Run:
            std::fputs(call.m_strWarnings.c_str(), stderr);
            break;
        }
        return RunBatchProgram(call);
    } catch (const std::exception& e) {
        // Memory short before the run starts (the options, the usage text).
        std::fprintf(stderr, "quavio-batch: %s\n", e.what());
        return kBatchExitInternal;
    }
}
