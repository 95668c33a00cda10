// The result windows of a dialog, the offscreen spectrum picture and the peak text.
#include "ResultView.h"

#include "SpectralPages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <vector>

#include "PeakFinder.h"
#include "PlotPage.h"
#include "ViewExport.h"
#include "ViewWindow.h"

// Keeps the list of one owner's result windows and draws spectrum and spectrogram pages into
// picture files. Open adds a window to the list, Prune drops the entries whose window is gone, and
// CloseAll, which the destructor also runs, closes the rest. The rendering functions build a page,
// take its home view and hand both to SavePlotPicture; single runs and overlays share
// RenderSpectrumPage for this.
struct CResultViews::CImpl {
    std::vector<QPointer<CViewWindow>> windows; // null once a window is deleted

    void Prune() {
        std::erase_if(windows, [](const QPointer<CViewWindow>& w) { return w.isNull(); });
    }
};

CResultViews::CResultViews() : m_pImpl(std::make_unique<CImpl>()) {}

CResultViews::~CResultViews() {
    CloseAll();
}

int CResultViews::Open(std::shared_ptr<const CViewData> data) {
    if (!data || (data->spectrum.empty() && data->series.empty()))
        return 0;
    m_pImpl->Prune();
    // A window of the modal dialog that opens it (if any), so that the dialog's modality does
    // not block it; it stays a window of its own, in front of the dialog.
    auto* w = new CViewWindow(std::move(data), QApplication::activeModalWidget());
    // The list does not own the window; the QPointer turns null by itself when the window is
    // deleted.
    m_pImpl->windows.emplace_back(w);
    w->show();
    w->raise();
    w->activateWindow();
    return 1;
}

void CResultViews::CloseAll() {
    if (!QCoreApplication::instance()) {
        // Without an application no window can be closed any more: forget them.
        m_pImpl->windows.clear();
        return;
    }
    for (const QPointer<CViewWindow>& w : m_pImpl->windows)
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose); // also when the caller had taken it off
            // Deletion on close is deferred to the event loop, so the pointers may not be null
            // yet; clearing the list below makes Count return 0 at once.
            w->close();
        }
    m_pImpl->windows.clear();
}

int CResultViews::Count() const {
    // Pruning is possible in a const method because the constness of m_pImpl does not extend to
    // the object it points to.
    m_pImpl->Prune();
    return static_cast<int>(m_pImpl->windows.size());
}

namespace {
int RenderSpectrumPage(std::unique_ptr<CPlotPage> page, const std::string& path,
                       const CSpectrumOptions& options, std::string* error, int width, int height,
                       const std::atomic<int>* stop) {
    const CPlotView view =
        HomeView(*page, options.bLogX ? EAxisScale::Log : EAxisScale::Linear, options.yScale);
    // The marks are part of the page, so they have to be set before it is saved.
    page->marks = PeakMarks(*page, options.nPeaks);
    QString why;
    // fromStdString reads path as UTF-8, and toStdString below returns the reason in the same
    // encoding.
    const int ok = SavePlotPicture(*page, view, QString::fromStdString(path), QSize(width, height),
                                   &why, {}, 1.0, stop);
    if (!ok && error)
        *error = why.toStdString();
    return ok;
}
} // namespace

int RenderSpectrumFile(std::shared_ptr<const CViewData> data, const std::string& path,
                       const CSpectrumOptions& options, std::string* error, int width, int height,
                       const std::atomic<int>* stop) {
    return RenderSpectrumPage(MakeSpectrumPage(std::move(data), options.eY), path, options, error,
                              width, height, stop);
}

int RenderOverlayFile(const std::vector<std::shared_ptr<const CViewData>>& runs,
                      const std::vector<std::string>& names, const std::string& path,
                      const CSpectrumOptions& options, std::string* error, int width, int height,
                      const std::atomic<int>* stop) {
    if (runs.empty()) {
        if (error)
            *error = path + ": no spectrum to draw";
        return 0;
    }
    // A single run ignores names, so its curve keeps the name MakeSpectrumPage gave it.
    if (runs.size() == 1)
        return RenderSpectrumFile(runs[0], path, options, error, width, height, stop);
    auto page = MakeSpectrumPage(runs[0], options.eY);
    if (!page->curves.empty() && !names.empty())
        page->curves[0]->strName = QString::fromStdString(names[0]);
    // Run 0 is the base page, so run i takes overlay colour i - 1. With three runs and two names,
    // the third gets colour 1 and an empty name.
    for (size_t i = 1; i < runs.size(); ++i)
        AddOverlay(*page, std::move(*MakeSpectrumPage(runs[i], options.eY)), OverlayColor(i - 1),
                   QString::fromStdString(i < names.size() ? names[i] : std::string()));
    return RenderSpectrumPage(std::move(page), path, options, error, width, height, stop);
}

int RenderSpectrogramFile(std::shared_ptr<const CViewData> data, const std::string& path,
                          const CSegmentRule& rule, std::string* error, int width, int height,
                          const std::atomic<int>* stop) {
    // data is moved away here, so the message below is built from path and rule alone.
    auto page = MakeSpectrogramPage(std::move(data), rule);
    if (!page) {
        if (error)
            *error = path + ": the series is shorter than a segment of " +
                     std::to_string(rule.nSegment) + "; no spectrogram drawn";
        return 0;
    }
    // Both axes are linear here, unlike the spectrum pages, whose axes come from the options.
    const CPlotView view = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    QString why;
    const int ok = SavePlotPicture(*page, view, QString::fromStdString(path), QSize(width, height),
                                   &why, {}, 1.0, stop);
    // error is written only on failure and may be null; on success the caller's string stays as it
    // was.
    if (!ok && error)
        *error = why.toStdString();
    return ok;
}
