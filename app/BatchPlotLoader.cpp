// Loading the batch program's picture module: beside the program (a build folder), else in
// its installed library folder.
#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "BatchPlot.h"

#ifndef QUAVIO_PLUGIN_FROM_BIN
// Taken relative to the program's own folder. It must stay a string literal, since
// LoadPlotFunction joins it to its neighbours at compile time.
#define QUAVIO_PLUGIN_FROM_BIN "../lib/quavio"
#endif

namespace {
// Asks the kernel for the running executable, so the result depends on neither the working
// directory nor argv[0]; "." stands in when the link can't be read.
std::string ProgramDir() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating null, so the length has to come from n.
    std::string s(path, static_cast<std::size_t>(n));
    return s.substr(0, s.rfind('/'));
}

// The module's function of that name, or null with the reason in error.
void* LoadPlotFunction(const char* symbol, std::string& error) {
    const std::string dir = ProgramDir();
    void* module = nullptr;
    std::string tried;
    // For a program in /opt/q/bin, the default tries /opt/q/bin/quavio-plot.so, then
    // /opt/q/bin/../lib/quavio/quavio-plot.so.
    for (const std::string& file :
         {dir + "/quavio-plot.so", dir + "/" QUAVIO_PLUGIN_FROM_BIN "/quavio-plot.so"}) {
        // RTLD_NOW makes an unresolved function fail here, with a reason, instead of in the middle
        // of drawing. The handle is not closed, so the returned function pointer stays valid.
        if ((module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)))
            break;
        if (tried.empty())
            tried = ::dlerror();
    }
    if (!module) {
        error = "the picture module cannot be loaded (" + tried + ")";
        return nullptr;
    }
    void* fn = ::dlsym(module, symbol);
    if (!fn)
        error = std::string("the picture module has no ") + symbol;
    return fn;
}
} // namespace

// Returns 1 on success, or 0 with the reason in error. The module gets a bare pointer, which the
// caller's shared_ptr keeps alive during the call.
int PlotSpectrum(const std::shared_ptr<const CViewData>& data, const std::string& path, int y,
                 bool logX, int yScale, int peaks, const std::atomic<int>* stop,
                 std::string& error) {
    // dlsym gives an untyped address: the compiler can't check that this type matches the module's
    // function.
    auto plot =
        reinterpret_cast<QuavioPlotSpectrumFn>(LoadPlotFunction("QuavioPlotSpectrum", error));
    if (!plot)
        return 0;
    char why[512] = "";
    if (plot(data.get(), path.c_str(), y, logX ? 1 : 0, yScale, peaks, stop, why, sizeof why))
        return 1;
    error = why;
    return 0;
}

int PlotSpectrogram(const std::shared_ptr<const CViewData>& data, const std::string& path,
                    int segment, double overlap, const std::string& window,
                    const std::atomic<int>* stop, std::string& error) {
    auto plot = reinterpret_cast<QuavioPlotSpectrogramFn>(
        LoadPlotFunction("QuavioPlotSpectrogram", error));
    if (!plot)
        return 0;
    char why[512] = "";
    if (plot(data.get(), path.c_str(), segment, overlap, window.c_str(), stop, why, sizeof why))
        return 1;
    error = why;
    return 0;
}

int PlotOverlay(const std::vector<std::shared_ptr<const CViewData>>& data,
                const std::vector<std::string>& names, const std::string& path, int y, bool logX,
                int yScale, int peaks, const std::atomic<int>* stop, std::string& error) {
    auto plot = reinterpret_cast<QuavioPlotOverlayFn>(LoadPlotFunction("QuavioPlotOverlay", error));
    if (!plot)
        return 0;
    // Both arrays only borrow from data and names, which must stay unchanged until plot returns.
    std::vector<const CViewData*> runs;
    std::vector<const char*> shown;
    for (std::size_t i = 0; i < data.size(); ++i) {
        runs.push_back(data[i].get());
        // With three runs and two names, the third run gets "", keeping both arrays the same
        // length.
        shown.push_back(i < names.size() ? names[i].c_str() : "");
    }
    char why[512] = "";
    if (plot(runs.data(), shown.data(), static_cast<int>(runs.size()), path.c_str(), y,
             logX ? 1 : 0, yScale, peaks, stop, why, sizeof why))
        return 1;
    error = why;
    return 0;
}
