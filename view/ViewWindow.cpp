// The result window: pages, axis choices, the peak list and the export buttons.
#include "ViewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <atomic>

#include "PlotWidget.h"
#include "WindowedSpectrum.h"
#include "ViewExport.h"

namespace {
// The y choices of the spectrum page; the phase twice, in radians and in degrees.
struct CYChoice {
    ESpectrumY y;
    // True for the phase's second row only; SetSpectrumY counts on false in the others when it
    // looks for the row to select.
    bool degrees;
};
// The row order is the order of the combo box's entries, whose index is used directly to read this
// table.
constexpr CYChoice kYChoices[] = {{ESpectrumY::Amplitude, false}, {ESpectrumY::Power, false},
                                  {ESpectrumY::Norm, false},      {ESpectrumY::Sqrt, false},
                                  {ESpectrumY::Phase, false},     {ESpectrumY::Phase, true}};

// Only the phase carries a unit here, which tells its two entries apart: "Phase [rad]" and "Phase
// [°]".
QString YChoiceText(const CYChoice& c) {
    const QString label = QCoreApplication::translate("SpectrumQuantity", SpectrumYLabel(c.y));
    if (c.y != ESpectrumY::Phase)
        return label;
    return label + (c.degrees ? QStringLiteral(" [°]") : QStringLiteral(" [rad]"));
}
// The windows the spectrum page offers.
constexpr const char* kWindowChoices[] = {"rect",           "hann",    "hamming",    "blackman",
                                          "blackmanharris", "flattop", "kaiser:8.6", "kaiser:14"};
// Indexed by the y-scale combo box, so the order must stay that of the entries CreatePage adds.
// EnableDb and SetAxes also count on dB being entry 2.
constexpr EAxisScale kYScales[] = {EAxisScale::Linear, EAxisScale::Log, EAxisScale::Db};

// The page's value indexes m_ui, m_pending and the names in ProposedName. It is not the tab's
// position, which m_tabPages translates.
int Index(CViewWindow::EPage page) {
    return static_cast<int>(page);
}

// The dB entry of a y-scale choice offered only where it applies; a dB choice left
// behind becomes log.
void EnableDb(const auto& ui, bool enable) {
    // A combo box has no call to disable a single entry, but the items of its default model can be
    // disabled.
    if (auto* model = qobject_cast<QStandardItemModel*>(ui.yScale->model()))
        if (QStandardItem* item = model->item(2))
            item->setEnabled(enable);
    // Setting the index from code does not emit activated, so ApplyAxes does not run here; the
    // caller reads the scale afterwards.
    if (!enable && ui.yScale->currentIndex() == 2)
        ui.yScale->setCurrentIndex(1);
}

// The bytes of an export written on a thread of their own while the event loop goes on, so that
// a FIFO without a reader or a full pipe never holds the window. A write that lasts shows a
// progress dialog whose Cancel stops it; the window's end stops it too.
int WriteAside(QWidget* owner, const std::string& input, const QString& path,
               const QByteArray& bytes, QString* error) {
    // stop, ok and why are shared by reference with the writing thread. They may live on this
    // stack because the thread is waited for before the function returns.
    std::atomic<int> stop{0};
    int ok = 0;
    QString why;
    std::unique_ptr<QThread> thread(QThread::create(
        [&] { ok = WritePlotExport(input, path, bytes, error ? &why : nullptr, &stop); }));
    // The dialog is a child of owner and is deleted with it if the window goes during the write.
    // The QPointer is then null and the delete further down does nothing.
    QPointer<QProgressDialog> progress =
        new QProgressDialog(CViewWindow::tr("Writing %1...").arg(QFileInfo(path).fileName()),
                            CViewWindow::tr("Cancel"), 0, 0, owner);
    progress->setWindowTitle(owner->windowTitle());
    progress->setWindowModality(Qt::WindowModal);
    // With minimum and maximum both 0 the value stands at the maximum from the start, which auto
    // reset would take for the end of the work.
    progress->setAutoReset(false);
    // Shown 300 ms from here (the first value starts that count): a regular file is written
    // before it shows.
    progress->setMinimumDuration(300);
    progress->setValue(0);
    QEventLoop loop;
    // The local loop is the context of these connections, so they end with it and none can reach
    // stop after the return. Setting stop only asks the writer to end; the loop goes on until the
    // thread has finished.
    QObject::connect(progress, &QProgressDialog::canceled, &loop, [&stop] { stop = 1; });
    QObject::connect(owner, &QObject::destroyed, &loop, [&stop] { stop = 1; });
    // The signal comes from the other thread and is queued for this one, so a write that ends
    // before exec() starts still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The finished signal is emitted while the thread is still winding up. Waiting makes sure it
    // has ended before ok and why are read and the QThread is destroyed.
    thread->wait();
    delete progress.data();
    // The owner may be gone by now, so from here on only locals and the caller's error string are
    // used.
    if (error && !ok)
        *error = why;
    return ok;
}
} // namespace

// Adds a tab for each kind of result the data holds and makes the content of the first one only.
// The spectrum shown and its window start as the run's own; SetWindow later replaces both, while
// m_data stays the run as it was.
CViewWindow::CViewWindow(std::shared_ptr<const CViewData> data, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(std::move(data)), m_spectrumData(m_data),
      m_window(m_data->window) {
    // Closing the window deletes it, so a method that lets events run must check that the window
    // still exists before touching a member again, as Write and AskExport do.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ViewTitle(*m_data));
    m_tabs = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);
    if (!m_data->spectrum.empty()) {
        // Must come before AddTab: CreatePage builds the side panel, which fills its table from
        // m_peaks at once.
        m_peaks = FindOwnPeaks();
        AddTab(EPage::Spectrum, tr("Spectrum"), SpectrumYIsMagnitude(m_eY),
               [this] { return MakeSpectrumPage(m_spectrumData, m_eY, m_bPhaseDegrees); });
    }
    if (!m_data->series.empty())
        AddTab(EPage::Series, tr("Time series"), false, [this] { return MakeSeriesPage(m_data); });
    if (!m_data->autocorr.empty())
        AddTab(EPage::AutoCorr, tr("Autocorrelation"), false,
               [this] { return MakeAutoCorrPage(m_data); });
    // The averaged spectrum and the spectrogram of the kept series (16 samples at least: two
    // segments of the default).
    if (m_data->Samples() >= 16 && m_data->series.size() >= static_cast<size_t>(m_data->Samples())) {
        // The rule is worked out when the page is made, not here, so it follows the window and
        // segment chosen by then.
        AddTab(EPage::Average, tr("Averaged spectrum"), true,
               [this] { return MakeAveragePage(m_data, AverageRule()); });
        AddTab(EPage::Spectrogram, tr("Spectrogram"),
               false, [this] { return MakeSpectrogramPage(m_data, AverageRule()); });
    }
    // Only the page in front is made now; the others when first shown.
    if (!m_tabPages.empty())
        EnsureContent(m_tabPages[0]);
    // Connected after the tabs are added, because adding the first one already changes the current
    // tab, at a moment when m_tabPages does not hold its page yet.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(m_tabPages.size()))
            EnsureContent(m_tabPages[i]);
    });
    CreateCommands();
    resize(1100, 640);
}

// The entry exists even for a page that got no tab; callers test its plot for null to find out.
CViewWindow::CPageUi* CViewWindow::Ui(EPage page) {
    return &m_ui[Index(page)];
}

const CViewWindow::CPageUi* CViewWindow::Ui(EPage page) const {
    return &m_ui[Index(page)];
}

// The tab at position i shows m_tabPages[i], so both must grow together. Without an
// autocorrelation, for example, the averaged spectrum follows the spectrum and the series at
// position 2, while its index in m_ui remains 3.
void CViewWindow::AddTab(EPage page, const QString& title, bool yLogAllowed, PageFactory content) {
    m_tabs->addTab(CreatePage(page, yLogAllowed, std::move(content)), title);
    m_tabPages.push_back(page);
}

// Makes a page's content on first need, adds the overlays and shows it on the axes its controls
// are set to. Without a pending factory it does nothing, so it can be called before each use of a
// page. It is const so that Plot, and through it the const exports, can call it.
void CViewWindow::EnsureContent(EPage page) const {
    PageFactory& pending = m_pending[Index(page)];
    if (!pending)
        return;
    // The factory is taken out before it runs, so that a nested call for the same page would find
    // nothing pending. The explicit nullptr is needed because a moved-from function object need
    // not be empty.
    const PageFactory make = std::move(pending);
    pending = nullptr;
    const CPageUi& ui = *Ui(page);
    ui.plot->SetPage(WithOverlays(page, make()),
                     ui.logX->isChecked() ? EAxisScale::Log : EAxisScale::Linear,
                     kYScales[ui.yScale->currentIndex()]);
}

// Makes the content of a page from this window's data or from an overlaid run's, or returns null
// when that run lacks what the page needs. The y quantity is this window's in both cases, so that
// the curves can be compared.
std::unique_ptr<CPlotPage> CViewWindow::MakePage(EPage page,
                                                 std::shared_ptr<const CViewData> data) const {
    if (page == EPage::Spectrum && data == m_data)
        data = m_spectrumData; // this window's own spectrum, through its window
    switch (page) {
    case EPage::Spectrum:
        return data->spectrum.empty() ? nullptr
                                      : MakeSpectrumPage(std::move(data), m_eY, m_bPhaseDegrees);
    case EPage::Series:
        return data->series.empty() ? nullptr : MakeSeriesPage(std::move(data));
    case EPage::AutoCorr:
        return data->autocorr.empty() ? nullptr : MakeAutoCorrPage(std::move(data));
    case EPage::Average:
    case EPage::Spectrogram: {
        // The constructor's condition for these two tabs, tested again because an overlaid run may
        // be shorter than this window's.
        if (data->Samples() < 16 || data->series.size() < static_cast<size_t>(data->Samples()))
            return nullptr;
        CSegmentRule rule = AverageRule();
        // A segment chosen for this window's run need not fit another run's length, so an overlay
        // takes the default for its own; it keeps the window function of this page.
        if (data != m_data)
            rule.nSegment = DefaultSpectrogramSegment(data->series.size());
        return page == EPage::Average ? MakeAveragePage(std::move(data), rule)
                                      : MakeSpectrogramPage(std::move(data), rule);
    }
    }
    return nullptr;
}

// Takes over content, adds a named curve for each overlaid run that has this page, and hands it
// back. Passing each page through here before SetPage is what keeps the overlays when a page is
// remade.
std::unique_ptr<CPlotPage> CViewWindow::WithOverlays(EPage page,
                                                     std::unique_ptr<CPlotPage> content) const {
    // Counts only the runs drawn, so the colours follow on without a gap: if the second of three
    // runs lacks the page, the first and third get colours 0 and 1.
    size_t n = 0;
    for (const auto& other : m_overlays)
        if (auto source = MakePage(page, other)) {
            const QString name =
                tr("%1 column %2")
                    .arg(QFileInfo(QString::fromStdString(other->strInput)).fileName())
                    .arg(other->nColumn);
            AddOverlay(*content, std::move(*source), OverlayColor(n++), name);
        }
    return content;
}

void CViewWindow::SetOverlays(std::vector<std::shared_ptr<const CViewData>> others) {
    m_overlays = std::move(others);
    // The pages made so far again, with the new overlays, on their axes.
    for (EPage page : m_tabPages) {
        CPageUi& ui = *Ui(page);
        // A page never made needs nothing here: EnsureContent reads m_overlays when it makes it.
        if (!ui.plot || !ui.plot->Page())
            continue;
        ui.plot->SetPage(WithOverlays(page, MakePage(page, m_data)),
                         ui.logX->isChecked() ? EAxisScale::Log : EAxisScale::Linear,
                         kYScales[ui.yScale->currentIndex()]);
    }
}

// Searches the application's top-level widgets, among which each result window is found because
// the constructor passes Qt::Window. A window that was closed but not yet deleted is no longer
// visible and is left out.
std::vector<CViewWindow*> CViewWindow::OtherWindows() const {
    std::vector<CViewWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<CViewWindow*>(w); v && v != this && v->isVisible())
            out.push_back(v);
    return out;
}

// Returns null for a page without a tab. Otherwise the content is made first, so a page can be
// exported or read although its tab was never shown; callers still test Page() for a plot left
// without content.
CPlotWidget* CViewWindow::Plot(EPage page) const {
    if (Ui(page)->plot)
        EnsureContent(page);
    return Ui(page)->plot;
}

// The plot's parent is the tab's widget, because CreatePage puts the plot into a layout of that
// widget. A page without a tab leaves the current tab in front.
void CViewWindow::ShowPage(EPage page) {
    if (CPlotWidget* plot = Plot(page))
        m_tabs->setCurrentWidget(plot->parentWidget());
}

// Builds a tab: the bar of controls, the plot with the peak panel beside it on the spectrum page,
// and the readout below. The plot starts empty, as content is only stored in m_pending for
// EnsureContent to run. The widgets are made without a parent and get one from the layouts.
QWidget* CViewWindow::CreatePage(EPage page, bool yDb, PageFactory content) {
    CPageUi& ui = *Ui(page);
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    if (page == EPage::Spectrum) {
        bar->addWidget(new QLabel(tr("Y axis:")));
        m_yChoice = new QComboBox;
        for (const CYChoice& c : kYChoices)
            m_yChoice->addItem(YChoiceText(c));
        bar->addWidget(m_yChoice);
        // The activated signal comes from the user's choice only, so SetSpectrumY can select the
        // matching entry without being called again.
        connect(m_yChoice, &QComboBox::activated, this,
                [this](int i) { SetSpectrumY(kYChoices[i].y, kYChoices[i].degrees); });
        bar->addWidget(new QLabel(tr("Window:")));
        m_windowChoice = new QComboBox;
        m_windowChoice->setToolTip(tr("Computes the spectrum again from the kept series through this window"));
        for (const char* name : kWindowChoices)
            m_windowChoice->addItem(QString::fromLatin1(name));
        m_windowChoice->setCurrentText(QString::fromStdString(WindowName(m_window)));
        bar->addWidget(m_windowChoice);
        // The entries were added in the order of kWindowChoices, so i finds the text to parse. A
        // text that does not parse changes nothing.
        connect(m_windowChoice, &QComboBox::activated, this, [this](int i) {
            CWindowChoice w;
            if (ParseWindow(kWindowChoices[i], w))
                SetWindow(w);
        });
    }
    if (page == EPage::Average || page == EPage::Spectrogram) {
        bar->addWidget(new QLabel(tr("Segment:")));
        auto* segment = new QComboBox;
        segment->addItem(tr("Default"), 0);
        // Powers of two up to the run's length or 65536: a run of 1000 samples offers 64, 128, 256
        // and 512. The number is kept as the entry's data, with 0 for the default, so the shown
        // text is not parsed.
        for (int n = 64; n <= 65536 && n <= m_data->Samples(); n *= 2)
            segment->addItem(QString::number(n), n);
        bar->addWidget(segment);
        connect(segment, &QComboBox::activated, this,
                [this, segment](int i) { SetSegment(segment->itemData(i).toInt()); });
        if (page == EPage::Average)
            m_segmentChoice = segment;
    }
    ui.logX = new QCheckBox(tr("Log x"));
    bar->addWidget(ui.logX);
    ui.yScale = new QComboBox;
    ui.yScale->addItems({tr("Linear y"), tr("Log y"), QStringLiteral("dB")});
    EnableDb(ui, yDb);
    bar->addWidget(ui.yScale);
    connect(ui.logX, &QCheckBox::toggled, this, [this, page] { ApplyAxes(page); });
    connect(ui.yScale, &QComboBox::activated, this, [this, page] { ApplyAxes(page); });
    auto* home = new QPushButton(tr("Home"));
    bar->addWidget(home);
    // The other open runs' windows, each to tick for drawing its curve over this one's.
    auto* overlay = new QPushButton(tr("Overlay"));
    auto* others = new QMenu(overlay);
    overlay->setMenu(others);
    bar->addWidget(overlay);
    // Filled each time it opens, so it lists the windows that are visible at that moment and ticks
    // those whose data is overlaid now.
    connect(others, &QMenu::aboutToShow, this, [this, others] {
        others->clear();
        for (CViewWindow* w : OtherWindows()) {
            QAction* a = others->addAction(w->windowTitle());
            a->setCheckable(true);
            // The action holds the run's data and not its window, so both the action and a drawn
            // overlay outlast that window.
            const std::shared_ptr<const CViewData> d = w->m_data;
            a->setChecked(std::find(m_overlays.begin(), m_overlays.end(), d) != m_overlays.end());
            connect(a, &QAction::toggled, this, [this, d](bool on) {
                // The run is removed before it is added, so it cannot be listed twice. A newly
                // ticked one goes last and leaves the order of the others, and so their colours,
                // unchanged.
                auto list = m_overlays;
                std::erase(list, d);
                if (on)
                    list.push_back(d);
                SetOverlays(std::move(list));
            });
        }
        if (others->isEmpty())
            others->addAction(tr("No other result windows"))->setEnabled(false);
    });
    bar->addStretch(1);
    const QString png = QStringLiteral("PNG (*.png)"), svg = QStringLiteral("SVG (*.svg)");
    auto* savePng = new QPushButton(tr("Save PNG"));
    auto* saveSvg = new QPushButton(tr("Save SVG"));
    auto* saveCsv = new QPushButton(tr("Save CSV"));
    for (QPushButton* b : {savePng, saveSvg, saveCsv})
        bar->addWidget(b);
    // The lambdas copy page and the filter strings, since these locals are gone by the time a
    // button is clicked.
    connect(savePng, &QPushButton::clicked, this, [=, this] { AskExport(page, png, false); });
    connect(saveSvg, &QPushButton::clicked, this, [=, this] { AskExport(page, svg, false); });
    connect(saveCsv, &QPushButton::clicked, this,
            [=, this] { AskExport(page, QStringLiteral("CSV (*.csv)"), true); });

    auto* row = new QHBoxLayout;
    column->addLayout(row, 1);
    ui.plot = new CPlotWidget;
    m_pending[Index(page)] = std::move(content);
    row->addWidget(ui.plot, 1);
    connect(home, &QPushButton::clicked, ui.plot, [plot = ui.plot] { plot->Home(); });
    if (page == EPage::Spectrum)
        row->addWidget(CreateSpectrumSide());
    // A space stands for an empty readout, here and in onReadout, so that the label keeps the
    // height of a line of text.
    ui.readout = new QLabel(QStringLiteral(" "));
    ui.readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(ui.readout);
    ui.plot->onReadout = [label = ui.readout](const QString& s) {
        label->setText(s.isEmpty() ? QStringLiteral(" ") : s);
    };
    // The actions are looked up when the menu opens, which is why the pages may be built before
    // CreateCommands has run. The names listed here must be those given there.
    ui.plot->onContextMenu = [this](QPoint at) {
        QMenu menu(this);
        for (const char* name : {"zoomIn", "zoomOut", "home", "fitY", "back", "forward", "limits"})
            menu.addAction(Command(name));
        menu.addSeparator();
        for (const char* name : {"save", "copyPicture", "copyData"})
            menu.addAction(Command(name));
        menu.addSeparator();
        menu.addAction(Command("close"));
        menu.exec(at);
    };
    return w;
}

// Builds the peak panel: the two limits of the search, the copy button and the table. It reads
// m_rule and m_peaks, so both must be set before the spectrum's tab is created.
QWidget* CViewWindow::CreateSpectrumSide() {
    auto* side = new QWidget;
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto* rule = new QHBoxLayout;
    column->addLayout(rule);
    rule->addWidget(new QLabel(tr("Peaks")));
    m_peakCount = new QSpinBox;
    m_peakCount->setRange(1, 100);
    m_peakCount->setValue(m_rule.nCount);
    rule->addWidget(m_peakCount);
    rule->addWidget(new QLabel(tr("Prominence")));
    m_peakProminence = new QDoubleSpinBox;
    m_peakProminence->setRange(0.0, 100.0);
    m_peakProminence->setDecimals(0);
    m_peakProminence->setSuffix(QStringLiteral(" dB"));
    m_peakProminence->setValue(m_rule.dProminenceDb);
    m_peakProminence->setToolTip(tr("Height above the median of the surrounding bins"));
    rule->addWidget(m_peakProminence);
    auto* copy = new QPushButton(tr("Copy"));
    rule->addWidget(copy);
    auto ruleChanged = [this] {
        // Starts from the present rule, so that the settings without a control here keep their
        // values.
        CPeakRule r = m_rule;
        r.nCount = m_peakCount->value();
        r.dProminenceDb = m_peakProminence->value();
        SetPeakRule(r);
    };
    // Connected after the boxes got their values, so that filling them in does not start a new
    // search.
    connect(m_peakCount, &QSpinBox::valueChanged, this, ruleChanged);
    connect(m_peakProminence, &QDoubleSpinBox::valueChanged, this, ruleChanged);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(PeaksText()); });

    m_peakTable = new QTableWidget(0, 4);
    const bool hz = m_data->dHz != 0.0;
    m_peakTable->setHorizontalHeaderLabels({hz ? tr("Frequency [Hz]") : tr("Frequency [bin]"),
                                            tr("Amplitude"), tr("Bin"), tr("Bin value")});
    m_peakTable->horizontalHeaderItem(1)->setToolTip(tr("Amplitude interpolated between the bins"));
    m_peakTable->horizontalHeaderItem(3)->setToolTip(
        tr("The bin's own amplitude (the spectrum table's value)"));
    m_peakTable->verticalHeader()->setVisible(false);
    m_peakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_peakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_peakTable->setSelectionMode(QAbstractItemView::SingleSelection);
    side->setMinimumWidth(300);
    side->setMaximumWidth(380);
    column->addWidget(m_peakTable, 1);
    FillPeakTable();
    // Row r shows m_peaks[r], as FillPeakTable writes it, so the clicked row serves as the index
    // of the peak.
    connect(m_peakTable, &QTableWidget::cellClicked, this, [this](int r, int) { SelectPeak(r); });
    return side;
}

void CViewWindow::FillPeakTable() {
    // Fewer peaks than before drop the surplus rows; none leaves only the header.
    m_peakTable->setRowCount(static_cast<int>(m_peaks.size()));
    for (int r = 0; r < static_cast<int>(m_peaks.size()); ++r) {
        const CPeak& p = m_peaks[r];
        const QString cells[4] = {QString::number(p.dFreq, 'f', 4),
                                  QString::number(p.dAmplitude, 'g', 6), QString::number(p.nBin),
                                  QString::number(p.dBinValue, 'g', 6)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces, so refilling does not pile
            // up items.
            m_peakTable->setItem(r, c, item);
        }
    }
    m_peakTable->resizeColumnsToContents();
}

// Keeps the rule, searches the spectrum again and refills the table. SetWindow calls it with the
// rule unchanged, just to search the new spectrum.
void CViewWindow::SetPeakRule(const CPeakRule& rule) {
    m_rule = rule;
    if (m_data->spectrum.empty())
        return;
    m_peaks = FindOwnPeaks();
    if (m_peakTable)
        FillPeakTable();
    // The marks belong to the peaks of the former search, so they are cleared. The plot is taken
    // from Ui and not from Plot, which would make a page that is still pending.
    if (CPlotWidget* plot = Ui(EPage::Spectrum)->plot)
        if (plot->Page())
            plot->SetMarks({});
}

QString CViewWindow::PeaksText() const {
    return QString::fromStdString(FormatPeaks(m_peaks));
}

void CViewWindow::SelectPeak(int row) {
    // Plot makes the spectrum's content if it is still pending; PeakMark needs that page to place
    // the mark.
    CPlotWidget* plot = Plot(EPage::Spectrum);
    if (!plot || row < 0 || row >= static_cast<int>(m_peaks.size()))
        return;
    m_peakTable->selectRow(row);
    const CPlotMark mark = PeakMark(*plot->Page(), m_peaks[row]);
    // A mark without a y value (NaN) is not set and the former marks stay, but the view still
    // moves to the peak.
    if (!std::isnan(mark.y))
        plot->SetMarks({mark});
    plot->CentreOn(mark.x);
}

// Remakes the spectrum page for another quantity, with its overlays, and brings the controls in
// line with it. SetWindow uses it too, with the quantity unchanged, to show the newly computed
// spectrum.
void CViewWindow::SetSpectrumY(ESpectrumY y, bool phaseDegrees) {
    CPageUi& ui = *Ui(EPage::Spectrum);
    if (!ui.plot)
        return;
    m_eY = y;
    // Degrees are dropped for quantities other than the phase. The pair then matches a row of
    // kYChoices, which the loop below needs to select the entry.
    m_bPhaseDegrees = y == ESpectrumY::Phase && phaseDegrees;
    // The page is made right here, so a factory still pending is dropped; EnsureContent would
    // otherwise make the page a second time.
    m_pending[Index(EPage::Spectrum)] = nullptr;
    for (int i = 0; i < static_cast<int>(std::size(kYChoices)); ++i)
        if (kYChoices[i].y == y && kYChoices[i].degrees == m_bPhaseDegrees)
            m_yChoice->setCurrentIndex(i);
    auto page =
        WithOverlays(EPage::Spectrum, MakeSpectrumPage(m_spectrumData, y, m_bPhaseDegrees));
    // Must come before SetPage: if the new page does not allow dB, this turns a dB choice into
    // log, and the scale passed on is read from the combo box.
    EnableDb(ui, page->bYDbAllowed);
    ui.plot->SetPage(std::move(page), ui.logX->isChecked() ? EAxisScale::Log : EAxisScale::Linear,
                     kYScales[ui.yScale->currentIndex()]);
}

void CViewWindow::SetAxes(EPage page, bool logX, EAxisScale yScale) {
    // The content must be there first, because the page itself tells below whether dB is allowed.
    EnsureContent(page);
    CPageUi& ui = *Ui(page);
    if (!ui.plot)
        return;
    // Unblocked, the check box would run ApplyAxes at once, with the new x scale but the old y
    // scale. This way the view is set once, at the end.
    const QSignalBlocker b1(ui.logX), b2(ui.yScale);
    ui.logX->setChecked(logX);
    int i = 0;
    // The search stops at entry 2, so a scale that is neither linear nor log selects dB; EnableDb
    // then changes that to log where the page does not allow it.
    while (i < 2 && kYScales[i] != yScale)
        ++i;
    ui.yScale->setCurrentIndex(i);
    EnableDb(ui, ui.plot->Page()->bYDbAllowed);
    ApplyAxes(page);
}

// Reads the scales from the controls and starts again from the home view on them, so a zoom does
// not survive a change of scale.
void CViewWindow::ApplyAxes(EPage page) {
    EnsureContent(page);
    CPageUi& ui = *Ui(page);
    if (!ui.plot || !ui.plot->Page())
        return;
    CPlotView v =
        HomeView(*ui.plot->Page(), ui.logX->isChecked() ? EAxisScale::Log : EAxisScale::Linear,
                 kYScales[ui.yScale->currentIndex()]);
    ui.plot->SetView(v);
}

int CViewWindow::ExportPicture(EPage page, const QString& path, QString* error) const {
    const CPlotWidget* plot = Plot(page);
    if (!plot || !plot->Page()) {
        if (error)
            *error = QStringLiteral("%1: the page has no data").arg(path);
        return 0;
    }
    // The picture has the size of the plot on screen, unless that is under 320 wide or under 220
    // high, as it may be for a window not laid out yet: 300 x 500 also takes the size hint.
    QSize size = plot->size();
    if (size.width() < 320 || size.height() < 220)
        size = plot->sizeHint();
    // Drawn here at the screen's pixel ratio, so that the picture is as sharp as the window;
    // only the write leaves the user-interface thread.
    QByteArray bytes;
    if (!EncodePlotPicture(*plot->Page(), plot->View(), path, size, &bytes, error, {},
                           PixelRatio()))
        return 0;
    return Write(*plot->Page(), path, bytes, error);
}

// The text is made here from the present view, and only the finished bytes go to the writing
// thread, so zooming during the write does not change the file.
int CViewWindow::ExportCsv(EPage page, const QString& path, QString* error) const {
    const CPlotWidget* plot = Plot(page);
    if (!plot || !plot->Page()) {
        if (error)
            *error = QStringLiteral("%1: the page has no data").arg(path);
        return 0;
    }
    return Write(*plot->Page(), path,
                 QByteArray::fromStdString(PlotCsv(*plot->Page(), plot->View())), error);
}

int CViewWindow::Write(const CPlotPage& page, const QString& path, const QByteArray& bytes,
                       QString* error) const {
    // Copied before events run: the window may be deleted during the write and its page with it,
    // so page must not be read after WriteAside.
    const std::string input = page.data ? page.data->strInput : std::string();
    // The window goes on handling events during the write; AskExport tests this flag so that its
    // buttons cannot start a second export meanwhile.
    m_bWriting = true;
    // Null once the window is deleted, in which case m_bWriting no longer exists and must not be
    // reset.
    const QPointer<const CViewWindow> self(this);
    const int ok = WriteAside(const_cast<CViewWindow*>(this), input, path, bytes, error);
    if (self)
        m_bWriting = false;
    return ok;
}

void CViewWindow::AskExport(EPage page, const QString& filter, bool csv) {
    if (m_bWriting) // an export's write goes on: the window waits for its end
        return;
    // The three characters after the filter's first dot: "SVG (*.svg)" gives "svg", and a filter
    // that lists PNG before SVG gives "png".
    const QString ext = filter.mid(filter.indexOf(QLatin1Char('.')) + 1, 3);
    QString path = QFileDialog::getSaveFileName(this, QString(), ProposedName(page, ext), filter);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the one of the chosen format.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.mid(filter.indexOf(QLatin1Char('.')), 4);
    QString error;
    const QPointer<CViewWindow> self(this); // the write lets events run: the window may go
    const int ok = csv ? ExportCsv(page, path, &error) : ExportPicture(page, path, &error);
    if (!ok && self)
        QMessageBox::warning(this, windowTitle(), error);
}

// There is no window handle until a native window has been created, for example before the first
// show; the widget's own ratio is used then.
double CViewWindow::PixelRatio() const {
    if (const QWindow* w = windowHandle())
        return w->devicePixelRatio();
    return devicePixelRatioF();
}

QString CViewWindow::ProposedName(EPage page, const QString& ext) const {
    // In the order of EPage, whose value is the index; a page added there needs its name at the
    // same place here.
    static const QString names[] = {QStringLiteral("spectrum"), QStringLiteral("series"),
                                    QStringLiteral("autocorr"), QStringLiteral("psd"),
                                    QStringLiteral("spectrogram")};
    return ProposedFileName(*m_data, names[Index(page)], ext);
}

// Translates the tab's position into its page. A window without tabs has the index -1 and answers
// Spectrum, for which Plot then returns null.
CViewWindow::EPage CViewWindow::CurrentPage() const {
    const int i = m_tabs->currentIndex();
    return i >= 0 && i < static_cast<int>(m_tabPages.size()) ? m_tabPages[i] : EPage::Spectrum;
}

// Draws the page again at the plot's size and the screen's pixel ratio. The image is null without
// content, which the copyPicture command tests so that it leaves the clipboard alone.
QImage CViewWindow::PageImage(EPage page) const {
    const CPlotWidget* plot = Plot(page);
    if (!plot || !plot->Page())
        return QImage();
    return RenderPlotImage(*plot->Page(), plot->View(), plot->size(), {}, PixelRatio());
}

QString CViewWindow::PageCsv(EPage page) const {
    const CPlotWidget* plot = Plot(page);
    if (!plot || !plot->Page())
        return QString();
    return QString::fromStdString(PlotCsv(*plot->Page(), plot->View()));
}

// Finds an action by the object name CreateCommands gave it, among the window's direct children
// only; an unknown name gives null.
QAction* CViewWindow::Command(const char* name) const {
    return findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

// Makes the window's commands, each an action with a name, a text and its shortcuts. The plot
// commands ask for the page in front when they are triggered, so one set serves all the tabs.
void CViewWindow::CreateCommands() {
    auto add = [this](const char* name, const QString& text, QList<QKeySequence> keys,
                      std::function<void()> run) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(run));
        // An action's shortcut works only once the action is added to a widget. Added to the
        // window itself, it works whichever control inside has the focus, unless that control
        // takes the key.
        addAction(a);
    };
    // The plot of the page in front, made if not yet.
    auto plot = [this] { return Plot(CurrentPage()); };
    // The middle of the data area, about which the keyboard zooms. It does not test for null, so
    // call it only after plot() has returned a plot, as zoomIn and zoomOut do.
    auto centre = [plot] {
        CPlotWidget* p = plot();
        return QPointF(PlotDataArea(p->rect()).center());
    };
    add("close", tr("Close"), {QKeySequence(Qt::Key_Escape), QKeySequence::Close},
        [this] { close(); });
    // The equals key is included because plus is its shifted form on many keyboards.
    add("zoomIn", tr("Zoom in"),
        {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn},
        [plot, centre] {
            if (CPlotWidget* p = plot())
                p->ZoomAt(centre(), 0.5);
        });
    add("zoomOut", tr("Zoom out"), {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut},
        [plot, centre] {
            if (CPlotWidget* p = plot())
                p->ZoomAt(centre(), 2.0);
        });
    add("home", tr("Home"), {QKeySequence(Qt::Key_Home)}, [plot] {
        if (CPlotWidget* p = plot())
            p->Home();
    });
    add("fitY", tr("Fit the y axis to the shown range"), {QKeySequence(Qt::Key_Y)}, [plot] {
        if (CPlotWidget* p = plot())
            p->FitY();
    });
    add("back", tr("Back"), {QKeySequence(Qt::ALT | Qt::Key_Left)}, [plot] {
        if (CPlotWidget* p = plot())
            p->Back();
    });
    add("forward", tr("Forward"), {QKeySequence(Qt::ALT | Qt::Key_Right)}, [plot] {
        if (CPlotWidget* p = plot())
            p->Forward();
    });
    add("limits", tr("Set the shown range..."), {QKeySequence(Qt::CTRL | Qt::Key_L)},
        [this] { AskLimits(); });
    // PNG stands first in the filter, so AskExport proposes a name ending in .png. The extension
    // of the final name, not the filter picked, decides the format in EncodePlotPicture.
    add("save", tr("Save the picture..."), {QKeySequence::Save},
        [this] { AskExport(CurrentPage(), QStringLiteral("PNG (*.png);;SVG (*.svg)"), false); });
    add("copyPicture", tr("Copy the picture"), {QKeySequence::Copy}, [this] {
        const QImage image = PageImage(CurrentPage());
        if (!image.isNull())
            QApplication::clipboard()->setImage(image);
    });
    add("copyData", tr("Copy the shown data"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
        [this] { QApplication::clipboard()->setText(PageCsv(CurrentPage())); });
}

// Lets the user type the four limits of the page in front. They are shown and read in the axes'
// own units, turned back into axis coordinates and set as a new view with the scales unchanged.
void CViewWindow::AskLimits() {
    CPlotWidget* plot = Plot(CurrentPage());
    if (!plot || !plot->Page())
        return;
    const CPlotView v = plot->View();
    const double f = plot->Page()->dDbFactor;
    // The limits as the axes show them: values, or dB on a dB axis.
    auto shown = [f](EAxisScale s, double c) {
        return s == EAxisScale::Db ? c : AxisValue(s, c, f);
    };
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Shown range"));
    auto* form = new QFormLayout(&dialog);
    QLineEdit* edits[4];
    const double now[4] = {shown(v.xScale, v.x0), shown(v.xScale, v.x1), shown(v.yScale, v.y0),
                           shown(v.yScale, v.y1)};
    const QString labels[4] = {tr("X minimum"), tr("X maximum"), tr("Y minimum"), tr("Y maximum")};
    for (int i = 0; i < 4; ++i) {
        // Ten significant digits are shown, and a limit left alone is read back from this text, so
        // it can change beyond the tenth digit.
        edits[i] = new QLineEdit(QString::number(now[i], 'g', 10));
        form->addRow(labels[i], edits[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    double typed[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        typed[i] = edits[i]->text().toDouble(&ok);
        // A text that is not a number keeps that limit as it was, while the other three still take
        // effect.
        if (!ok)
            typed[i] = now[i];
    }
    // The inverse of shown: dB coordinates are taken as typed, the others go from value to
    // coordinate through AxisCoord.
    auto coord = [f](EAxisScale s, double value) {
        return s == EAxisScale::Db ? value : AxisCoord(s, value, f);
    };
    CPlotView w = v;
    // Limits typed the wrong way round are put in order: a minimum of 5 and a maximum of 2 show
    // the range from 2 to 5.
    w.x0 = coord(v.xScale, std::min(typed[0], typed[1]));
    w.x1 = coord(v.xScale, std::max(typed[0], typed[1]));
    w.y0 = coord(v.yScale, std::min(typed[2], typed[3]));
    w.y1 = coord(v.yScale, std::max(typed[2], typed[3]));
    plot->SetView(w);
}

// Searches the spectrum on show. Its window and sample count are filled into a copy of the rule,
// so they follow m_spectrumData after SetWindow and m_rule need not be updated.
std::vector<CPeak> CViewWindow::FindOwnPeaks() const {
    CPeakRule rule = m_rule;
    rule.window = m_spectrumData->window;
    rule.nSamples = m_spectrumData->nSamples;
    return FindPeaks(*m_spectrumData, rule);
}

// The averaged pages use the window chosen for the spectrum, except that rect is replaced by Hann.
// A segment of 0 leaves the length to ViewSegmentRule, which picks a default from the size of the
// series.
CSegmentRule CViewWindow::AverageRule() const {
    return ViewSegmentRule(
        *m_data, m_window.IsRect() ? CWindowChoice{WindowKind::Hann, 0.0} : m_window, m_nSegment);
}

// Called when the window or the segment changes, since both go into AverageRule. Only the page in
// front is computed now; the other waits in m_pending until it is shown or asked for.
void CViewWindow::RemakeAveragePages() {
    for (EPage page : {EPage::Average, EPage::Spectrogram}) {
        CPageUi& ui = *Ui(page);
        if (!ui.plot)
            continue;
        // Replaces a factory still waiting, so several changes in a row cost one computation for a
        // hidden page. The overlays are added by EnsureContent.
        m_pending[Index(page)] = [this, page] { return MakePage(page, m_data); };
        if (CurrentPage() == page)
            EnsureContent(page);
    }
}

// Shows the run's spectrum through another window, computed from the kept series, and renews what
// depends on it: the peaks, the spectrum page and the averaged pages.
void CViewWindow::SetWindow(const CWindowChoice& window) {
    if (m_data->spectrum.empty())
        return;
    // The run's own spectrum is already through its own window, so going back to that window needs
    // no transform and shows the stored values again.
    std::shared_ptr<const CViewData> data =
        window == m_data->window ? m_data : SpectrumThroughWindow(*m_data, window);
    if (!data)
        return; // no series or no memory: the page stays as it is
    // The window and its spectrum are replaced together, and only once the new spectrum is at
    // hand.
    m_window = window;
    m_spectrumData = std::move(data);
    if (m_windowChoice)
        m_windowChoice->setCurrentText(QString::fromStdString(WindowName(window)));
    // These calls read the members set above: SetPeakRule searches m_spectrumData, SetSpectrumY
    // draws it, and AverageRule takes m_window for the averaged pages.
    SetPeakRule(m_rule);
    SetSpectrumY(m_eY, m_bPhaseDegrees);
    RemakeAveragePages();
}

// A segment of 0 goes back to the default length. The spectrum page is left alone, as only
// AverageRule reads m_nSegment.
void CViewWindow::SetSegment(int segment) {
    m_nSegment = segment;
    RemakeAveragePages();
}
