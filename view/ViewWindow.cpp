// The result window: pages, axis choices, the peak list and the export buttons.
#include "ViewWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "PlotWidget.h"
#include "ViewExport.h"

namespace {
constexpr ESpectrumY kYChoices[] = {ESpectrumY::Amplitude, ESpectrumY::Power, ESpectrumY::Norm,
                                    ESpectrumY::Sqrt, ESpectrumY::Phase};
constexpr EAxisScale kYScales[] = {EAxisScale::Linear, EAxisScale::Log, EAxisScale::Db};

int Index(CViewWindow::EPage page) {
    return static_cast<int>(page);
}

// The dB entry of a y-scale choice offered only where it applies; a dB choice left
// behind becomes log.
void EnableDb(const auto& ui, bool enable) {
    if (auto* model = qobject_cast<QStandardItemModel*>(ui.yScale->model()))
        if (QStandardItem* item = model->item(2))
            item->setEnabled(enable);
    if (!enable && ui.yScale->currentIndex() == 2)
        ui.yScale->setCurrentIndex(1);
}
} // namespace

CViewWindow::CViewWindow(std::shared_ptr<const CViewData> data, QWidget* parent)
    : QWidget(parent, Qt::Window), m_data(std::move(data)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ViewTitle(*m_data));
    m_tabs = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tabs);
    if (!m_data->spectrum.empty()) {
        m_peaks = FindPeaks(m_data->spectrum, m_data->nN, m_data->dHz);
        AddTab(EPage::Spectrum, QStringLiteral("スペクトル"), SpectrumYIsMagnitude(m_eY),
               [this] { return MakeSpectrumPage(m_data, m_eY); });
    }
    if (!m_data->series.empty())
        AddTab(EPage::Series, QStringLiteral("時系列"), false,
               [this] { return MakeSeriesPage(m_data); });
    if (!m_data->autocorr.empty())
        AddTab(EPage::AutoCorr, QStringLiteral("自己相関"), false,
               [this] { return MakeAutoCorrPage(m_data); });
    // Only the page in front is made now; the others when first shown.
    if (!m_tabPages.empty())
        EnsureContent(m_tabPages[0]);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(m_tabPages.size()))
            EnsureContent(m_tabPages[i]);
    });
    resize(1100, 640);
}

CViewWindow::CPageUi* CViewWindow::Ui(EPage page) {
    return &m_ui[Index(page)];
}

const CViewWindow::CPageUi* CViewWindow::Ui(EPage page) const {
    return &m_ui[Index(page)];
}

void CViewWindow::AddTab(EPage page, const QString& title, bool yLogAllowed, PageFactory content) {
    m_tabs->addTab(CreatePage(page, yLogAllowed, std::move(content)), title);
    m_tabPages.push_back(page);
}

void CViewWindow::EnsureContent(EPage page) const {
    PageFactory& pending = m_pending[Index(page)];
    if (!pending)
        return;
    const PageFactory make = std::move(pending);
    pending = nullptr;
    const CPageUi& ui = *Ui(page);
    ui.plot->SetPage(make(), ui.logX->isChecked() ? EAxisScale::Log : EAxisScale::Linear,
                     kYScales[ui.yScale->currentIndex()]);
}

CPlotWidget* CViewWindow::Plot(EPage page) const {
    if (Ui(page)->plot)
        EnsureContent(page);
    return Ui(page)->plot;
}

void CViewWindow::ShowPage(EPage page) {
    if (CPlotWidget* plot = Plot(page))
        m_tabs->setCurrentWidget(plot->parentWidget());
}

QWidget* CViewWindow::CreatePage(EPage page, bool yDb, PageFactory content) {
    CPageUi& ui = *Ui(page);
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    if (page == EPage::Spectrum) {
        bar->addWidget(new QLabel(QStringLiteral("縦軸:")));
        m_yChoice = new QComboBox;
        for (ESpectrumY y : kYChoices)
            m_yChoice->addItem(QString::fromUtf8(SpectrumYLabel(y)));
        bar->addWidget(m_yChoice);
        connect(m_yChoice, &QComboBox::activated, this,
                [this](int i) { SetSpectrumY(kYChoices[i]); });
    }
    ui.logX = new QCheckBox(QStringLiteral("横軸対数"));
    bar->addWidget(ui.logX);
    ui.yScale = new QComboBox;
    ui.yScale->addItems(
        {QStringLiteral("縦軸線形"), QStringLiteral("縦軸対数"), QStringLiteral("dB")});
    EnableDb(ui, yDb);
    bar->addWidget(ui.yScale);
    connect(ui.logX, &QCheckBox::toggled, this, [this, page] { ApplyAxes(page); });
    connect(ui.yScale, &QComboBox::activated, this, [this, page] { ApplyAxes(page); });
    auto* home = new QPushButton(QStringLiteral("全体表示"));
    bar->addWidget(home);
    bar->addStretch(1);
    const QString png = QStringLiteral("PNG (*.png)"), svg = QStringLiteral("SVG (*.svg)");
    auto* savePng = new QPushButton(QStringLiteral("PNG保存"));
    auto* saveSvg = new QPushButton(QStringLiteral("SVG保存"));
    auto* saveCsv = new QPushButton(QStringLiteral("CSV保存"));
    for (QPushButton* b : {savePng, saveSvg, saveCsv})
        bar->addWidget(b);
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
    ui.readout = new QLabel(QStringLiteral(" "));
    ui.readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(ui.readout);
    ui.plot->onReadout = [label = ui.readout](const QString& s) {
        label->setText(s.isEmpty() ? QStringLiteral(" ") : s);
    };
    return w;
}

QWidget* CViewWindow::CreateSpectrumSide() {
    m_peakTable = new QTableWidget(0, 3);
    const bool hz = m_data->dHz != 0.0;
    m_peakTable->setHorizontalHeaderLabels(
        {hz ? QStringLiteral("周波数 [Hz]") : QStringLiteral("周波数 [ビン]"),
         QStringLiteral("振幅"), QStringLiteral("ビン")});
    m_peakTable->verticalHeader()->setVisible(false);
    m_peakTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_peakTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_peakTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_peakTable->setMinimumWidth(260);
    m_peakTable->setMaximumWidth(320);
    FillPeakTable();
    connect(m_peakTable, &QTableWidget::cellClicked, this, [this](int r, int) { SelectPeak(r); });
    return m_peakTable;
}

void CViewWindow::FillPeakTable() {
    m_peakTable->setRowCount(static_cast<int>(m_peaks.size()));
    for (int r = 0; r < static_cast<int>(m_peaks.size()); ++r) {
        const CPeak& p = m_peaks[r];
        const QString cells[3] = {QString::number(p.dFreq, 'f', 4),
                                  QString::number(p.dAmplitude, 'g', 6), QString::number(p.nBin)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_peakTable->setItem(r, c, item);
        }
    }
    m_peakTable->resizeColumnsToContents();
}

void CViewWindow::SelectPeak(int row) {
    CPlotWidget* plot = Plot(EPage::Spectrum);
    if (!plot || row < 0 || row >= static_cast<int>(m_peaks.size()))
        return;
    m_peakTable->selectRow(row);
    plot->CentreOn(m_peaks[row].dFreq);
}

void CViewWindow::SetSpectrumY(ESpectrumY y) {
    CPageUi& ui = *Ui(EPage::Spectrum);
    if (!ui.plot)
        return;
    m_eY = y;
    m_pending[Index(EPage::Spectrum)] = nullptr;
    for (int i = 0; i < static_cast<int>(std::size(kYChoices)); ++i)
        if (kYChoices[i] == y)
            m_yChoice->setCurrentIndex(i);
    auto page = MakeSpectrumPage(m_data, y);
    EnableDb(ui, page->bYDbAllowed);
    ui.plot->SetPage(std::move(page), ui.logX->isChecked() ? EAxisScale::Log : EAxisScale::Linear,
                     kYScales[ui.yScale->currentIndex()]);
}

void CViewWindow::SetAxes(EPage page, bool logX, EAxisScale yScale) {
    EnsureContent(page);
    CPageUi& ui = *Ui(page);
    if (!ui.plot)
        return;
    const QSignalBlocker b1(ui.logX), b2(ui.yScale);
    ui.logX->setChecked(logX);
    int i = 0;
    while (i < 2 && kYScales[i] != yScale)
        ++i;
    ui.yScale->setCurrentIndex(i);
    EnableDb(ui, ui.plot->Page()->bYDbAllowed);
    ApplyAxes(page);
}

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
    QSize size = plot->size();
    if (size.width() < 320 || size.height() < 220)
        size = plot->sizeHint();
    return SavePlotPicture(*plot->Page(), plot->View(), path, size, error);
}

int CViewWindow::ExportCsv(EPage page, const QString& path, QString* error) const {
    const CPlotWidget* plot = Plot(page);
    if (!plot || !plot->Page()) {
        if (error)
            *error = QStringLiteral("%1: the page has no data").arg(path);
        return 0;
    }
    return SavePlotCsv(*plot->Page(), plot->View(), path, error);
}

void CViewWindow::AskExport(EPage page, const QString& filter, bool csv) {
    QString path = QFileDialog::getSaveFileName(this, QString(), QString(), filter);
    if (path.isEmpty())
        return;
    // A name typed without an extension gets the one of the chosen format.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter.mid(filter.indexOf(QLatin1Char('.')), 4);
    QString error;
    const int ok = csv ? ExportCsv(page, path, &error) : ExportPicture(page, path, &error);
    if (!ok)
        QMessageBox::warning(this, windowTitle(), error);
}
