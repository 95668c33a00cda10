// What the rest of the program calls of the result view, without a Qt header: the windows
// of a dialog's runs, the offscreen picture of the spectrum page and the peak text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AxisScale.h"
#include "PeakFinder.h" // SpectrumPeaksText: the peak text, plain C++ that the batch links alone
#include "SpectrumQuantity.h"
#include "SpectralAverage.h"
#include "ViewData.h"

// How the spectrum page is shown: the y quantity and the axes.
struct CSpectrumOptions {
    ESpectrumY eY = ESpectrumY::Amplitude;
    bool bLogX = false;
    EAxisScale yScale = EAxisScale::Linear; // Db applies to the magnitudes; else it is Log
    int nPeaks = 0;                         // the largest peaks marked with their frequency
};

// The result windows opened for one owner (the main dialog): each Open shows a new
// non-modal top-level window on the data (several may be open, for comparing runs); the
// windows close with CloseAll or when this object is destroyed. A window the user closed
// is gone at once. Use on the user-interface thread, with a QApplication running.
class CResultViews {
public:
    CResultViews();
    ~CResultViews();
    CResultViews(const CResultViews&) = delete;
    CResultViews& operator=(const CResultViews&) = delete;

    // Opens a window on data (which needs at least the spectrum or the series); returns 1,
    // or 0 when there is nothing to show.
    int Open(std::shared_ptr<const CViewData> data);
    void CloseAll();
    // The windows still open.
    int Count() const;

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};

// The spectrum page on its whole range, as the window draws it, written as PNG or SVG by the
// extension of path (case-insensitive), width x height pixels, without a display (needs a
// QGuiApplication, the offscreen platform will do). 1 on success, else 0 with a reason
// naming the file in error. A stop flag that is set ends a wait for a FIFO's reader or for
// room in a pipe.
int RenderSpectrumFile(std::shared_ptr<const CViewData> data, const std::string& path,
                       const CSpectrumOptions& options, std::string* error = nullptr,
                       int width = 1000, int height = 600, const std::atomic<int>* stop = nullptr);
// The spectrum pages of several runs drawn over one another in one picture, as RenderSpectrumFile
// draws one: the first run's page on its range with its peaks, the others over it in the
// overlays' colours, each curve named in the legend by its entry of names. One run gives
// RenderSpectrumFile's picture.
int RenderOverlayFile(const std::vector<std::shared_ptr<const CViewData>>& runs,
                      const std::vector<std::string>& names, const std::string& path,
                      const CSpectrumOptions& options, std::string* error = nullptr,
                      int width = 1000, int height = 600, const std::atomic<int>* stop = nullptr);
// The spectrogram page of the run's kept series (segments by rule) drawn into path, PNG or SVG
// by its extension; 1, or 0 with the reason as above (also when the series is shorter than a
// segment).
int RenderSpectrogramFile(std::shared_ptr<const CViewData> data, const std::string& path,
                          const CSegmentRule& rule, std::string* error = nullptr, int width = 1000,
                          int height = 600, const std::atomic<int>* stop = nullptr);
