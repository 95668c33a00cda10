// The picture module of the batch program: a display-less toolkit started on first use and
// the result view's spectrum page drawn into a PNG or SVG file.
#include "BatchPlot.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ResultView.h"
#include "Translation.h"

namespace {
// Draws with a display-less toolkit started for this one picture (unless one runs already).
template <typename Draw>
int WithToolkit(Draw draw, int y, int logX, int yScale, int peaks, char* error,
                std::size_t errorSize) {
    static int argc = 1;
    static char name[] = "quavio-batch";
    static char* argv[] = {name, nullptr};
    // The toolkit for this one picture, ended with it (so that its font caches are freed).
    std::unique_ptr<QGuiApplication> app;
    // The toolkit's notices (a missing runtime folder...) stay off the batch's standard error:
    // what matters of the picture is its result.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!QGuiApplication::instance()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    AfxInstallTranslators(); // the picture's labels in the user's language
    CSpectrumOptions options;
    options.eY = static_cast<ESpectrumY>(y);
    options.bLogX = logX != 0;
    options.yScale = static_cast<EAxisScale>(yScale);
    options.nPeaks = peaks;
    std::string why;
    const int ok = draw(options, why);
    app.reset();
    qInstallMessageHandler(previous);
    if (!ok && error && errorSize) {
        std::strncpy(error, why.c_str(), errorSize - 1);
        error[errorSize - 1] = '\0';
    }
    return ok;
}

// The data outlives the call: the caller holds it.
std::shared_ptr<const CViewData> Borrowed(const CViewData* data) {
    return std::shared_ptr<const CViewData>(data, [](const CViewData*) {});
}
} // namespace

extern "C" __attribute__((visibility("default"))) int
QuavioPlotSpectrum(const CViewData* data, const char* path, int y, int logX, int yScale, int peaks,
                   const std::atomic<int>* stop, char* error, std::size_t errorSize) {
    return WithToolkit(
        [&](const CSpectrumOptions& options, std::string& why) {
            return RenderSpectrumFile(Borrowed(data), path, options, &why, 1000, 600, stop);
        },
        y, logX, yScale, peaks, error, errorSize);
}

extern "C" __attribute__((visibility("default"))) int
QuavioPlotSpectrogram(const CViewData* data, const char* path, int segment, double overlap,
                      const char* window, const std::atomic<int>* stop, char* error,
                      std::size_t errorSize) {
    return WithToolkit(
        [&](const CSpectrumOptions&, std::string& why) {
            CSegmentRule rule;
            rule.nSegment = segment > 0 ? segment : DefaultSpectrogramSegment(
                                                        static_cast<std::size_t>(data->Samples()));
            rule.dOverlap = overlap;
            if (!ParseWindow(window, rule.window)) {
                why = std::string(path) + ": no window " + window;
                return 0;
            }
            return RenderSpectrogramFile(Borrowed(data), path, rule, &why, 1000, 600, stop);
        },
        0, 0, 0, 0, error, errorSize);
}

extern "C" __attribute__((visibility("default"))) int
QuavioPlotOverlay(const CViewData* const* data, const char* const* names, int count,
                  const char* path, int y, int logX, int yScale, int peaks,
                  const std::atomic<int>* stop, char* error, std::size_t errorSize) {
    return WithToolkit(
        [&](const CSpectrumOptions& options, std::string& why) {
            std::vector<std::shared_ptr<const CViewData>> runs;
            std::vector<std::string> shown;
            for (int i = 0; i < count; ++i) {
                runs.push_back(Borrowed(data[i]));
                shown.emplace_back(names[i]);
            }
            return RenderOverlayFile(runs, shown, path, options, &why, 1000, 600, stop);
        },
        y, logX, yScale, peaks, error, errorSize);
}
