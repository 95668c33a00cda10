// Loading the batch program's picture module: beside the program (a build folder), else in
// its installed library folder.
#include <climits>
#include <dlfcn.h>
#include <unistd.h>

#include "BatchPlot.h"

#ifndef QUAVIO_PLUGIN_FROM_BIN
#define QUAVIO_PLUGIN_FROM_BIN "../lib/quavio"
#endif

namespace {
std::string ProgramDir() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/'));
}
} // namespace

int PlotSpectrum(const std::shared_ptr<const CViewData>& data, const std::string& path, int y,
                 bool logX, int yScale, int peaks, const std::atomic<int>* stop,
                 std::string& error) {
    const std::string dir = ProgramDir();
    void* module = nullptr;
    std::string tried;
    for (const std::string& file :
         {dir + "/quavio-plot.so", dir + "/" QUAVIO_PLUGIN_FROM_BIN "/quavio-plot.so"}) {
        if ((module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)))
            break;
        if (tried.empty())
            tried = ::dlerror();
    }
    if (!module) {
        error = "the picture module cannot be loaded (" + tried + ")";
        return 0;
    }
    auto plot = reinterpret_cast<QuavioPlotSpectrumFn>(::dlsym(module, "QuavioPlotSpectrum"));
    if (!plot) {
        error = "the picture module has no QuavioPlotSpectrum";
        return 0;
    }
    char why[512] = "";
    if (plot(data.get(), path.c_str(), y, logX ? 1 : 0, yScale, peaks, stop, why, sizeof why))
        return 1;
    error = why;
    return 0;
}
