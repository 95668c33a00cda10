// The result view's window choice on the spectrum page, the averaged spectrum page and the
// spectrogram page, computed from the kept series.
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "PlotWidget.h"
#include "SpectralAverage.h"
#include "SpectralPages.h"
#include "ViewExport.h"
#include "ViewTestUtil.h"
#include "ViewWindow.h"

using namespace quavio::test;
using EPage = CViewWindow::EPage;

namespace {

// cos tones (bin of n, amplitude) over n samples plus an offset.
std::vector<double> Tones(int n, const std::vector<std::pair<double, double>>& tones) {
    std::vector<double> x(static_cast<std::size_t>(n), 0.5);
    for (int t = 0; t < n; ++t)
        for (const auto& [f, a] : tones)
            x[t] += a * std::cos(2 * std::numbers::pi * f * t / n + 0.3);
    return x;
}

std::unique_ptr<CViewWindow> Open(std::shared_ptr<const CViewData> d) {
    auto w = std::make_unique<CViewWindow>(std::move(d));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 640);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

// A window chosen on the spectrum page: the spectrum from the kept series through it, the
// peaks refined by its kernel, the amplitude curve corrected; rect gives the run's own back.
TEST(SpectralView, WindowChoiceComputesTheSpectrumFromTheSeries) {
    const int n = 4096;
    const auto run = MakeRunData(Tones(n, {{500.3, 2.0}, {1500.0, 1e-3}}), 4096.0);
    const auto w = Open(run);
    EXPECT_EQ(w->SpectrumData(), run);
    w->SetWindow(CWindowSpec{WindowKind::BlackmanHarris, 0.0});
    ASSERT_NE(w->SpectrumData(), run);
    EXPECT_EQ(w->Data(), run); // the run's own spectrum stays
    ASSERT_GE(w->Peaks().size(), 2u);
    EXPECT_NEAR(w->Peaks()[0].dFreq, 500.3, 0.01);
    EXPECT_NEAR(w->Peaks()[0].dAmplitude, 2.0, 0.01);
    EXPECT_NEAR(w->Peaks()[1].dFreq, 1500.0, 0.01);
    EXPECT_NEAR(w->Peaks()[1].dAmplitude, 1e-3, 1e-5);
    // The amplitude curve reads the tone's amplitude at an on-bin tone.
    const CPlotCurve& c = *w->Plot(EPage::Spectrum)->Page()->curves[0];
    EXPECT_NEAR(c.Value(1500) / 1e-3, 1.0, 1e-3); // the strong tone's far skirt adds a little
    const auto* choice = w->findChild<QComboBox*>();
    ASSERT_NE(choice, nullptr);
    w->SetWindow(CWindowSpec{});
    EXPECT_EQ(w->SpectrumData(), run);
    EXPECT_NEAR(w->Peaks()[0].dFreq, 500.3, 0.01);
}

// The averaged spectrum page holds the core's Welch densities of the series (Hann by default,
// the spectrum page's window otherwise), its tone marked.
TEST(SpectralView, AveragePageIsWelchOfTheSeries) {
    const int n = 1 << 14;
    const auto run = MakeRunData(Tones(n, {{n / 1024.0 * 100.0, 1.0}}), 1000.0);
    const auto w = Open(run);
    w->ShowPage(EPage::Average);
    const CPlotPage& page = *w->Plot(EPage::Average)->Page();
    ASSERT_EQ(page.curves.size(), 1u);
    CWelchSpectrum welch;
    ASSERT_TRUE(WelchSpectrum(run->series.data(), run->series.size(), 1000.0,
                              ViewSegmentRule(*run, CWindowSpec{WindowKind::Hann, 0.0}), welch));
    ASSERT_EQ(page.curves[0]->nCount, 513u);
    for (std::size_t k = 0; k < welch.density.size(); k += 37)
        EXPECT_EQ(page.curves[0]->Value(k), welch.density[k]) << k;
    ASSERT_FALSE(page.marks.empty());
    EXPECT_NEAR(page.marks[0].x, 100.0 * 1000.0 / 1024.0, 1e-9);
    w->SetWindow(CWindowSpec{WindowKind::FlatTop, 0.0});
    EXPECT_NE(w->Plot(EPage::Average)->Page()->strTitle.indexOf(QStringLiteral("flattop")), -1);
}

// One short burst among thousands of segments stays visible in the whole view (each pixel
// shows the largest cell it covers), and the readout names its cell.
TEST(SpectralView, SpectrogramKeepsEverySegmentsMaximum) {
    const int n = 1 << 20;
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    for (int t = 0; t < n; ++t)
        x[t] = 1e-3 * std::cos(0.1 * t);
    // A burst in one segment of 1024 (those from 512 * 1000 to 512 * 1002 see it).
    for (int t = 512 * 1001; t < 512 * 1001 + 256; ++t)
        x[t] += std::cos(2 * std::numbers::pi * 300.0 * t / 1024.0);
    const auto run = MakeRunData(x, 1024.0);
    CSegmentRule rule = ViewSegmentRule(*run, CWindowSpec{WindowKind::Hann, 0.0});
    EXPECT_EQ(rule.nSegment, 1024);
    const auto page = MakeSpectrogramPage(run, rule);
    ASSERT_TRUE(page && page->heat);
    EXPECT_EQ(page->heat->nSegments, (std::size_t{1} << 11) - 1);
    const CPlotView home = HomeView(*page, EAxisScale::Linear, EAxisScale::Linear);
    EXPECT_NEAR(home.y1, 512.0, 1e-9);
    const QImage image = RenderPlotImage(*page, home, QSize(600, 400));
    const QRect area = PlotDataArea(QRect(0, 0, 600, 400));
    // The burst at 300 Hz, time about 1001.5 * 0.5 s: the brightest colour somewhere there.
    const CAxisMap xm = PlotXMap(home, area), ym = PlotYMap(home, area, 10.0);
    const int bx = static_cast<int>(xm.ToPixel(page->heat->Time(1001))),
              by = static_cast<int>(ym.ToPixel(300.0));
    int best = 0;
    for (int px = bx - 1; px <= bx + 1; ++px)
        for (int py = by - 2; py <= by + 2; ++py)
            best = std::max(best, qGray(image.pixel(px, py)));
    EXPECT_GT(best, qGray(HeatColour(0.9)));
    // Elsewhere at 300 Hz the colour stays low.
    EXPECT_LT(qGray(image.pixel(area.left() + 20, by)), qGray(HeatColour(0.5)));
    const QString readout = HeatReadout(*page, page->heat->Time(1001), 300.0);
    EXPECT_NE(readout.indexOf(QStringLiteral("= 300")), -1) << readout.toStdString();
}

} // namespace
