// The picture module of the batch program: a display-less toolkit started on first use and
// the result view's spectrum page drawn into a PNG or SVG file.
#include "BatchPlot.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ResultView.h"

extern "C" __attribute__((visibility("default"))) int
QuavioPlotSpectrum(const CViewData* data, const char* path, int y, int logX, int yScale, int peaks,
                   const std::atomic<int>* stop, char* error, std::size_t errorSize) {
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
    CSpectrumOptions options;
    options.eY = static_cast<ESpectrumY>(y);
    options.bLogX = logX != 0;
    options.yScale = static_cast<EAxisScale>(yScale);
    options.nPeaks = peaks;
    std::string why;
    // The data outlives the call: the caller holds it.
    const std::shared_ptr<const CViewData> shared(data, [](const CViewData*) {});
    const int ok = RenderSpectrumFile(shared, path, options, &why, 1000, 600, stop);
    app.reset();
    qInstallMessageHandler(previous);
    if (!ok && error && errorSize) {
        std::strncpy(error, why.c_str(), errorSize - 1);
        error[errorSize - 1] = '\0';
    }
    return ok;
}
