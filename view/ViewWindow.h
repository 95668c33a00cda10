// The result view of one run: a non-modal top-level window with the pages Spectrum,
// Time series and Autocorrelation (スペクトル, 時系列, 自己相関; the last only when the run
// computed it), axis choices, the peak list
// beside the spectrum and export of the picture (PNG, SVG) and of the visible samples (CSV);
// the commands also on keys and in the plot's context menu.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "PeakFinder.h"
#include "PlotPage.h"
#include "SpectralPages.h"
#include "ViewData.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class CPlotWidget;

class CViewWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(CViewWindow)

public:
    enum class EPage { Spectrum, Series, AutoCorr, Average, Spectrogram };

    // A window deleted when closed; parent only for ownership (it stays a top-level window).
    explicit CViewWindow(std::shared_ptr<const CViewData> data, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    // The plot of a page (its curves made if not yet), or null when the run has no data for it.
    CPlotWidget* Plot(EPage page) const;
    void ShowPage(EPage page);

    void SetSpectrumY(ESpectrumY y, bool phaseDegrees = false);
    ESpectrumY SpectrumY() const { return m_eY; }
    // Axes of a page; dB where the page has none (a phase, a series) falls back to log.
    void SetAxes(EPage page, bool logX, EAxisScale yScale);

    // The spectrum page's window: its spectrum computed from the kept series through it
    // (rect: the run's own), the peaks found again; the averaged spectrum and spectrogram
    // take it too (Hann for rect).
    void SetWindow(const CWindowChoice& window);
    const CWindowChoice& Window() const { return m_window; }
    // The spectrum the spectrum page shows: the run's, or the one through the window.
    const std::shared_ptr<const CViewData>& SpectrumData() const { return m_spectrumData; }
    // The segment of the averaged spectrum and spectrogram (0: 1024 or N/8).
    void SetSegment(int segment);

    const std::vector<CPeak>& Peaks() const { return m_peaks; }
    QTableWidget* PeakTable() const { return m_peakTable; }
    // The peak list's rule (count and prominence); the list is found again.
    void SetPeakRule(const CPeakRule& rule);
    // What clicking row of the peak list does: centres the spectrum on that peak, fits y to
    // what is then visible and marks the peak.
    void SelectPeak(int row);
    // The peak list as text, as FormatPeaks writes it.
    QString PeaksText() const;

    // The window's commands (on keys and in the plot's context menu), by their object name:
    // close, zoomIn, zoomOut, home, fitY, back, forward, limits, save, copyPicture, copyData.
    QAction* Command(const char* name) const;
    // The page in front.
    EPage CurrentPage() const;
    // The picture of a page as the clipboard gets it, and the visible samples as CSV text.
    QImage PageImage(EPage page) const;
    QString PageCsv(EPage page) const;

    // The page's picture as PNG or SVG (by the extension) and its visible samples as CSV;
    // 1, or 0 with the reason in error.
    int ExportPicture(EPage page, const QString& path, QString* error = nullptr) const;
    int ExportCsv(EPage page, const QString& path, QString* error = nullptr) const;
    // Curves of other runs drawn over every page this window and theirs have, each in its
    // colour and named in the legend (the 重ね描き button offers the other open windows).
    void SetOverlays(std::vector<std::shared_ptr<const CViewData>> others);
    const std::vector<std::shared_ptr<const CViewData>>& Overlays() const { return m_overlays; }
    const std::shared_ptr<const CViewData>& Data() const { return m_data; }
    // The other result windows open now.
    std::vector<CViewWindow*> OtherWindows() const;
    // The name an export dialog proposes: beside the data file, after it and the page.
    QString ProposedName(EPage page, const QString& ext) const;

private:
    struct CPageUi {
        CPlotWidget* plot = nullptr;
        QCheckBox* logX = nullptr;
        QComboBox* yScale = nullptr;
        QLabel* readout = nullptr;
    };

    using PageFactory = std::function<std::unique_ptr<CPlotPage>()>;
    // The page's controls and plot; its curves are made when it is first shown or asked for.
    QWidget* CreatePage(EPage page, bool yDbAllowed, PageFactory content);
    void EnsureContent(EPage page) const;
    void AddTab(EPage page, const QString& title, bool yDbAllowed, PageFactory content);
    QWidget* CreateSpectrumSide();
    void FillPeakTable();
    void ApplyAxes(EPage page);
    void AskExport(EPage page, const QString& filter, bool csv);
    // Bytes of an export written to path off the user-interface thread (see WriteAside).
    int Write(const CPlotPage& page, const QString& path, const QByteArray& bytes,
              QString* error) const;
    void CreateCommands();
    // A page of data as this window shows its pages; null when data has nothing for it.
    std::unique_ptr<CPlotPage> MakePage(EPage page, std::shared_ptr<const CViewData> data) const;
    std::unique_ptr<CPlotPage> WithOverlays(EPage page, std::unique_ptr<CPlotPage> content) const;
    void AskLimits();
    // The device pixel ratio of the screen the window is on (2 at QT_SCALE_FACTOR=2).
    double PixelRatio() const;
    CPageUi* Ui(EPage page);
    const CPageUi* Ui(EPage page) const;

    std::shared_ptr<const CViewData> m_data;
    ESpectrumY m_eY = ESpectrumY::Amplitude;
    bool m_bPhaseDegrees = false;
    CPeakRule m_rule;
    std::vector<std::shared_ptr<const CViewData>> m_overlays;
    QSpinBox* m_peakCount = nullptr;
    QDoubleSpinBox* m_peakProminence = nullptr;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_yChoice = nullptr;
    QTableWidget* m_peakTable = nullptr;
    std::vector<CPeak> m_peaks;
    CPageUi m_ui[5];
    mutable PageFactory m_pending[5];
    std::shared_ptr<const CViewData> m_spectrumData; // m_data, or through m_window
    CWindowChoice m_window;
    int m_nSegment = 0;
    QComboBox* m_windowChoice = nullptr;
    QComboBox* m_segmentChoice = nullptr;
    // The rule of the averaged pages, and the peaks of the spectrum page's data.
    CSegmentRule AverageRule() const;
    std::vector<CPeak> FindOwnPeaks() const;
    // Makes the averaged pages again when shown (their window or segment changed).
    void RemakeAveragePages();
    std::vector<EPage> m_tabPages;   // the page of each tab
    mutable bool m_bWriting = false; // an export's write goes on
};
