// quavio-batch: the analysis run from the command line, with no window and no toolkit.
#include <cstdio>
#include <exception>
#include <string>

#include "BatchRun.h"

int main(int argc, char** argv) {
    try {
        CBatchCall call;
        std::string error;
        switch (ParseBatchOptions(argc, argv, call, error)) {
        case BatchParse::Help:
            std::fputs(BatchUsage().c_str(), stdout);
            return 0;
        case BatchParse::Version:
            std::fputs(BatchVersion().c_str(), stdout);
            return 0;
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
