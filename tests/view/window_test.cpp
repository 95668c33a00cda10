// The result view's window driven as a user would: pages, axes, zoom, pan, home, readout,
// peak list and export; pictures looked at where a person would look.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../TestSupport.h"
#include "PlotWidget.h"
#include "ResultView.h"
#include "ViewTestUtil.h"
#include "SpectralAverage.h"
#include "SpectralPages.h"
#include "ViewExport.h"
#include "ViewWindow.h"

using namespace quavio::test;
using EPage = CViewWindow::EPage;

namespace {
std::shared_ptr<CViewData> SampleRun() {
    auto d = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0,
                         "/home/user/data/sample.txt", 2);
    return d;
}

// A window that the test owns (not deleted on close), shown at a known size.
std::unique_ptr<CViewWindow> Open(std::shared_ptr<const CViewData> d) {
    auto w = std::make_unique<CViewWindow>(std::move(d));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1100, 640);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
}

QPoint AreaPoint(CPlotWidget* plot, double fx, double fy) {
    const QRect a = PlotDataArea(plot->rect());
    return QPoint(a.left() + static_cast<int>(fx * a.width()),
                  a.top() + static_cast<int>(fy * a.height()));
}

void Wheel(CPlotWidget* plot, QPoint pos, int delta) {
    QWheelEvent e(pos, plot->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &e);
}
} // namespace

TEST(ViewWindow, PagesAndTitleFollowTheRunsData) {
    auto d = SampleRun();
    {
        const auto w = Open(d);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("sample.txt - 列 2 - 1024 Hz - N = 4096"));
        ASSERT_EQ(w->Tabs()->count(), 4);
        EXPECT_EQ(w->Tabs()->tabText(0), QStringLiteral("スペクトル"));
        EXPECT_EQ(w->Tabs()->tabText(1), QStringLiteral("時系列"));
        EXPECT_EQ(w->Tabs()->tabText(2), QStringLiteral("平均スペクトル"));
        EXPECT_EQ(w->Tabs()->tabText(3), QStringLiteral("スペクトログラム"));
        EXPECT_EQ(w->Plot(EPage::AutoCorr), nullptr);
        EXPECT_FALSE(w->isModal());
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->Plot(EPage::Series)->Page()->curves.size(), 1u);
    }
    auto full = std::make_shared<CViewData>(*d);
    full->dHz = 0.0;
    full->reconstructed = full->series;
    full->autocorr.assign(full->nN / 2 + 1, 0.5);
    const auto w = Open(full);
    ASSERT_EQ(w->Tabs()->count(), 5);
    EXPECT_EQ(w->Tabs()->tabText(2), QStringLiteral("自己相関"));
    EXPECT_EQ(w->Plot(EPage::Series)->Page()->curves.size(), 2u);
    // Without a sampling frequency: bins and samples.
    EXPECT_EQ(w->Plot(EPage::Spectrum)->Page()->strXLabel, QStringLiteral("ビン"));
    EXPECT_EQ(w->Plot(EPage::Series)->Page()->strXLabel, QStringLiteral("サンプル"));
    EXPECT_EQ(w->Plot(EPage::AutoCorr)->Page()->strXLabel, QStringLiteral("ラグ"));
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("sample.txt - 列 2 - サンプリング周波数なし - N = 4096"));
}

TEST(ViewWindow, PeakListShowsTheTonesAndAClickCentresOnOne) {
    const auto w = Open(SampleRun());
    QTableWidget* t = w->PeakTable();
    ASSERT_EQ(t->rowCount(), 3); // the three tones, none of the file's rounding
    EXPECT_EQ(t->item(1, 3)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("50.0000"));
    EXPECT_EQ(t->item(1, 1)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(t->item(2, 2)->text(), QStringLiteral("1200"));
    const QRect cell = t->visualItemRect(t->item(1, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    const CPlotView& v = w->Plot(EPage::Spectrum)->View();
    EXPECT_NEAR((v.x0 + v.x1) / 2.0, 120.0, 1e-6);
    EXPECT_LT(v.x1 - v.x0, 60.0); // zoomed in from the whole range
    // Zoomed on 120 Hz, y up to its 0.5: choosing 300 Hz (0.25) brings it into view in x and
    // in y, fitted to what is visible, and marks it.
    const QRect next = t->visualItemRect(t->item(2, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, next.center());
    const CPlotView& u = w->Plot(EPage::Spectrum)->View();
    EXPECT_NEAR((u.x0 + u.x1) / 2.0, 300.0, 1e-6);
    EXPECT_GT(u.y1, 0.25);
    EXPECT_LT(u.y1, 0.3);
    const auto& marks = w->Plot(EPage::Spectrum)->Page()->marks;
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_DOUBLE_EQ(marks[0].x, 300.0);
    EXPECT_EQ(marks[0].strLabel, QStringLiteral("300 Hz"));
}

// At full view the readout reads what the pixel column shows: the 120 Hz line's 0.5, from
// every column its bar is drawn in; and it follows a change of the view at once.
TEST(ViewWindow, ReadoutSnapsToTheColumnsLargestAndFollowsTheView) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    const QRect a = PlotDataArea(plot->rect());
    const CAxisMap xm = PlotXMap(plot->View(), a);
    const int px = static_cast<int>(std::floor(xm.ToPixel(120.0)));
    for (int x : {px, px + 1}) {
        QTest::mouseMove(plot, QPoint(x, a.center().y()));
        EXPECT_TRUE(
            plot->Readout().startsWith(QStringLiteral("周波数 [Hz] = 120   振幅 = 0.5   [480]")))
            << x << " " << plot->Readout().toStdString();
    }
    // The pointer stays; the view moves under it and the readout with it.
    CPlotView v = plot->View();
    v.x0 = 290.0;
    v.x1 = 310.0;
    plot->SetView(v);
    const double x = AxisValue(EAxisScale::Linear, PlotXMap(plot->View(), a).PixelToCoord(px + 1));
    EXPECT_NEAR(plot->Readout().section(QLatin1Char(' '), 3, 3).toDouble(), x, 0.25 + 1e-9)
        << plot->Readout().toStdString();
}

// A signed curve snaps to whichever of the column's minimum and maximum is nearer the pointer.
TEST(ViewWindow, SeriesReadoutSnapsToTheNearerOfMinimumAndMaximum) {
    const auto w = Open(SampleRun());
    w->ShowPage(EPage::Series);
    CPlotWidget* plot = w->Plot(EPage::Series);
    const QRect a = PlotDataArea(plot->rect());
    const CPlotCurve& c = *plot->Page()->curves[0];
    const auto [i0, i1] = VisibleRange(c, plot->View());
    const std::vector<size_t> edges = ColumnEdges(c, PlotXMap(plot->View(), a), a, i0, i1);
    for (const bool top : {true, false}) {
        const QPoint at(a.center().x(), top ? a.top() + 2 : a.bottom() - 2);
        const size_t col = static_cast<size_t>(at.x() - a.left());
        const double* first = c.pY + edges[col] - 1; // with the sample its bar joins
        const double* last = c.pY + edges[col + 1];
        const double want = top ? *std::max_element(first, last) : *std::min_element(first, last);
        QTest::mouseMove(plot, at);
        EXPECT_EQ(c.pY[SnapSample(*plot->Page(), c, plot->View(), a, at)], want) << top;
        EXPECT_NE(plot->Readout().indexOf(QString::number(want, 'g', 8)), -1)
            << plot->Readout().toStdString();
    }
}

// Esc closes; +, - and Home zoom; Ctrl+Shift+C copies the visible samples as text.
TEST(ViewWindow, KeysZoomCopyAndClose) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    const CPlotView home = plot->View();
    QTest::keyClick(w.get(), Qt::Key_Plus);
    EXPECT_NEAR(plot->View().x1 - plot->View().x0, (home.x1 - home.x0) / 2.0, 1e-9);
    QTest::keyClick(w.get(), Qt::Key_Home);
    EXPECT_EQ(plot->View().x1, home.x1);
    QTest::keyClick(w.get(), Qt::Key_Plus);
    QTest::keyClick(w.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(plot->View().x0, home.x0); // back
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(
        QApplication::clipboard()->text().startsWith(QStringLiteral("frequency_hz,amplitude\n")));
    for (const char* name : {"close", "zoomIn", "zoomOut", "home", "fitY", "back", "forward",
                             "limits", "save", "copyPicture", "copyData"})
        EXPECT_NE(w->Command(name), nullptr) << name;
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// 30 wheel-outs stay within the data plus a margin, on linear and on log/dB axes; zooming back
// in lands on the data.
TEST(ViewWindow, WheelZoomIsBoundedToTheData) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    for (const bool log : {false, true}) {
        w->SetAxes(EPage::Spectrum, log, log ? EAxisScale::Db : EAxisScale::Linear);
        const CPlotView home = plot->View();
        const QPoint at = AreaPoint(plot, 0.2, 0.3);
        for (int i = 0; i < 30; ++i)
            Wheel(plot, at, -120);
        const CPlotView v = plot->View();
        const double mx = 0.25 * (home.x1 - home.x0) + 1e-9, my = 0.25 * (home.y1 - home.y0) + 1e-9;
        EXPECT_GE(v.x0, home.x0 - mx);
        EXPECT_LE(v.x1, home.x1 + mx);
        EXPECT_GE(v.y0, home.y0 - my);
        EXPECT_LE(v.y1, home.y1 + my);
        for (int i = 0; i < 60; ++i)
            Wheel(plot, at, 120);
        EXPECT_GT(plot->View().x1 - plot->View().x0, 0.0);
        EXPECT_GE(plot->View().x0, home.x0 - mx);
        EXPECT_LE(plot->View().x1, home.x1 + mx);
    }
}

// A nearly horizontal rectangle zooms x only; a real height zooms y too.
TEST(ViewWindow, RectangleZoomNeedsARealHeightForY) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    const CPlotView home = plot->View();
    const QPoint a = AreaPoint(plot, 0.2, 0.5);
    QTest::mousePress(plot, Qt::LeftButton, {}, a);
    QTest::mouseMove(plot, a + QPoint(200, 6));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, a + QPoint(200, 6));
    EXPECT_LT(plot->View().x1 - plot->View().x0, home.x1 - home.x0);
    EXPECT_EQ(plot->View().y0, home.y0);
    EXPECT_EQ(plot->View().y1, home.y1);
    QTest::mousePress(plot, Qt::LeftButton, {}, a);
    QTest::mouseMove(plot, a + QPoint(200, 80));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, a + QPoint(200, 80));
    EXPECT_LT(plot->View().y1 - plot->View().y0, home.y1 - home.y0);
}

TEST(ViewWindow, ExportNamesProposedBesideTheData) {
    const auto w = Open(SampleRun());
    EXPECT_EQ(w->ProposedName(EPage::Spectrum, QStringLiteral("png")),
              QDir::currentPath() + QStringLiteral("/sample_col2_spectrum.png"));
    TempDir dir;
    auto d = MakeRunData(ReadColumn(QUAVIO_SOURCE_DIR "/data/sample.txt", 2), 1024.0,
                         (dir.path() / "tone.txt").string(), 3);
    const auto v = Open(d);
    EXPECT_EQ(v->ProposedName(EPage::Series, QStringLiteral("csv")).toStdString(),
              (dir.path() / "tone_col3_series.csv").string());
}

TEST(ViewWindow, WheelZoomKeepsThePointUnderTheCursor) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    const QPoint at = AreaPoint(plot, 0.25, 0.5);
    const CAxisMap before = PlotXMap(plot->View(), PlotDataArea(plot->rect()));
    const double x = before.PixelToCoord(at.x());
    const double width = plot->View().x1 - plot->View().x0;
    Wheel(plot, at, 120);
    const CAxisMap after = PlotXMap(plot->View(), PlotDataArea(plot->rect()));
    EXPECT_NEAR(after.PixelToCoord(at.x()), x, 1e-9);
    EXPECT_NEAR(plot->View().x1 - plot->View().x0, width * 0.8, 1e-9);
    Wheel(plot, at, -120);
    EXPECT_NEAR(plot->View().x1 - plot->View().x0, width, 1e-9);
}

TEST(ViewWindow, RectangleZoomPanAndDoubleClickHome) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    const CPlotView home = plot->View();
    const QRect a = PlotDataArea(plot->rect());
    const CAxisMap xm = PlotXMap(home, a);
    const QPoint p0 = AreaPoint(plot, 0.2, 0.2), p1 = AreaPoint(plot, 0.4, 0.6);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, p0);
    QTest::mouseMove(plot, p1);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, p1);
    EXPECT_NEAR(plot->View().x0, xm.PixelToCoord(p0.x()), 1e-9);
    EXPECT_NEAR(plot->View().x1, xm.PixelToCoord(p1.x()), 1e-9);
    EXPECT_LT(plot->View().y1 - plot->View().y0, (home.y1 - home.y0) * 0.45);

    // Pan by half the width with the middle button, then with Shift and the left one.
    for (auto [button, mods] : {std::pair{Qt::MiddleButton, Qt::KeyboardModifiers()},
                                {Qt::LeftButton, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        const CPlotView v = plot->View();
        const QPoint from = AreaPoint(plot, 0.75, 0.5), to = AreaPoint(plot, 0.25, 0.5);
        QTest::mousePress(plot, button, mods, from);
        QMouseEvent move(QEvent::MouseMove, to, plot->mapToGlobal(to), Qt::NoButton, button, mods);
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, button, mods, to);
        const double shift = (v.x1 - v.x0) * (from.x() - to.x()) / a.width();
        EXPECT_NEAR(plot->View().x0, v.x0 + shift, 1e-9);
        EXPECT_NEAR(plot->View().x1 - plot->View().x0, v.x1 - v.x0, 1e-9);
    }
    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, AreaPoint(plot, 0.5, 0.5));
    EXPECT_EQ(plot->View().x0, home.x0);
    EXPECT_EQ(plot->View().x1, home.x1);
    EXPECT_EQ(plot->View().y1, home.y1);
}

TEST(ViewWindow, ReadoutSnapsToTheNearestSample) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    CPlotView v = plot->View();
    v.x0 = 49.0;
    v.x1 = 51.0; // 8 bins across
    plot->SetView(v);
    const QRect a = PlotDataArea(plot->rect());
    const CAxisMap xm = PlotXMap(plot->View(), a);
    // A little right of 50 Hz (bin 200), less than half a bin.
    const QPoint at(static_cast<int>(xm.ToPixel(50.1)), a.center().y());
    QTest::mouseMove(plot, at);
    EXPECT_EQ(plot->Readout(), QStringLiteral("周波数 [Hz] = 50   振幅 = 1   [200]"));
    // The readout line under the plot shows the same text.
    bool shown = false;
    for (const QLabel* l : w->findChildren<QLabel*>())
        shown = shown || l->text() == plot->Readout();
    EXPECT_TRUE(shown);
}

TEST(ViewWindow, YChoiceAndAxesChangeTheCurve) {
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    w->SetSpectrumY(ESpectrumY::Power);
    const CPlotCurve& c = *plot->Page()->curves[0];
    EXPECT_DOUBLE_EQ(c.pY[200],
                     w->Plot(EPage::Spectrum)->Page()->data->spectrum[200].Norm() / 4096);
    w->SetAxes(EPage::Spectrum, true, EAxisScale::Db);
    EXPECT_EQ(plot->View().xScale, EAxisScale::Log);
    EXPECT_EQ(plot->View().yScale, EAxisScale::Db);
    // 10 log10 of the power 1024 (amplitude 1 at N = 4096) at the top.
    EXPECT_NEAR(plot->View().y1, 10.0 * std::log10(1024.0) * 1.0, 20.0);
    w->SetSpectrumY(ESpectrumY::Phase);
    EXPECT_EQ(plot->View().yScale, EAxisScale::Log); // no dB of a phase
    EXPECT_EQ(plot->View().xScale, EAxisScale::Log);
    // The series page: log on either side, no dB.
    w->SetAxes(EPage::Series, false, EAxisScale::Db);
    EXPECT_EQ(w->Plot(EPage::Series)->View().yScale, EAxisScale::Log);
    w->SetAxes(EPage::Series, true, EAxisScale::Linear);
    EXPECT_EQ(w->Plot(EPage::Series)->View().xScale, EAxisScale::Log);
    EXPECT_EQ(w->Plot(EPage::Series)->View().yScale, EAxisScale::Linear);
}

TEST(ViewWindow, ExportsTheViewAsPictureAndCsv) {
    TempDir dir;
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    CPlotView v = plot->View();
    v.x0 = 119.0;
    v.x1 = 121.0;
    plot->SetView(v);
    const QString csv = QString::fromStdString((dir.path() / "v.csv").string());
    ASSERT_EQ(w->ExportCsv(EPage::Spectrum, csv), 1);
    const std::string text = ReadFile(csv.toStdString());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 9); // header, bins 476 ... 484
    EXPECT_EQ(text.rfind("frequency_hz,amplitude\n119,", 0), 0u);
    const QString png = QString::fromStdString((dir.path() / "v.png").string());
    ASSERT_EQ(w->ExportPicture(EPage::Spectrum, png), 1);
    QImage img(png);
    // At the screen's pixel ratio (2 under QT_SCALE_FACTOR=2): as sharp as the window.
    const double ratio = w->windowHandle()->devicePixelRatio();
    EXPECT_EQ(img.size(), plot->size() * ratio);
    // The picture is what the window shows.
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32),
              plot->grab().toImage().convertToFormat(QImage::Format_RGB32));
    QString error;
    EXPECT_EQ(w->ExportPicture(EPage::AutoCorr, png, &error), 0);
    EXPECT_EQ(w->findChild<QProgressDialog*>(), nullptr);
}

// A FIFO without a reader, or with one that does not read, holds no export: the event loop goes
// on, a progress dialog offers キャンセル, and cancelling ends the write with the writer's
// message and the FIFO left where it was.
TEST(ViewWindow, ExportToAFifoIsCancelledFromItsProgressDialog) {
    struct {
        const char* name;
        bool idleReader;
    } const cases[] = {
        {"p.png", false}, {"p.svg", false}, {"p.csv", false}, {"p.png", true}, {"p.csv", true}};
    const auto w = Open(SampleRun());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.idleReader ? " idle reader" : " no reader"));
        TempDir dir;
        const std::filesystem::path fifo = dir.path() / c.name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::optional<IdleReader> idle;
        if (c.idleReader) {
            idle.emplace(fifo);
            ASSERT_TRUE(idle->IsOpen());
        }
        // Should the write hold on, a reader that drains the FIFO lets it end.
        int drain = -1;
        HangGuard guard([&] {
            if (drain < 0)
                drain = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char buf[4096];
            while (drain >= 0 && ::read(drain, buf, sizeof buf) > 0) {
            }
            if (idle)
                idle->Drain();
        });
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress = w->findChild<QProgressDialog*>();
            if (!progress || !progress->isVisible())
                return;
            shown = true;
            for (auto* button : progress->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("キャンセル"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        poll.start(10);
        const QString path = QString::fromStdString(fifo.string());
        QString error;
        const int ok = fifo.extension() == ".csv" ? w->ExportCsv(EPage::Spectrum, path, &error)
                                                  : w->ExportPicture(EPage::Spectrum, path, &error);
        poll.stop();
        guard.Disarm();
        if (drain >= 0)
            ::close(drain);
        EXPECT_FALSE(guard.Fired());
        EXPECT_TRUE(shown);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(error.toStdString(),
                  path.toStdString() + ": stopped before the file was written");
        struct stat st {};
        ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(w->findChild<QProgressDialog*>(), nullptr);
    }
}

TEST(ResultViews, WindowsOpenSideBySideAndCloseWithTheirOwner) {
    auto topLevelViews = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += dynamic_cast<CViewWindow*>(w) != nullptr && w->isVisible();
        return n;
    };
    const int before = topLevelViews();
    {
        CResultViews views;
        EXPECT_EQ(views.Open(SampleRun()), 1);
        EXPECT_EQ(views.Open(SampleRun()), 1);
        EXPECT_EQ(views.Count(), 2);
        EXPECT_EQ(topLevelViews(), before + 2);
        EXPECT_EQ(views.Open(std::make_shared<CViewData>()), 0); // nothing to show
        // The user closes one: it is gone (deleted), the other stays.
        CViewWindow* first = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = dynamic_cast<CViewWindow*>(w); v && v->isVisible())
                first = v;
        ASSERT_NE(first, nullptr);
        first->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(views.Count(), 1);
        EXPECT_EQ(views.Open(SampleRun()), 1);
        views.CloseAll();
        EXPECT_EQ(views.Count(), 0);
        EXPECT_EQ(topLevelViews(), before);
        EXPECT_EQ(views.Open(SampleRun()), 1);
    } // the owner's end closes what is left
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(topLevelViews(), before);
}

// A window opened while a modal dialog is up (the main dialog runs modally) takes input: it
// belongs to that dialog, so the dialog's modality does not block it. Clicked through the
// window, as the window system delivers a click.
TEST(ResultViews, AWindowOpenedFromAModalDialogTakesInput) {
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    CResultViews views;
    ASSERT_EQ(views.Open(SampleRun()), 1);
    auto* w = dialog.findChild<CViewWindow*>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow()) << "a window of its own";
    auto* tabs = w->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->count(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPoint at = tabs->tabBar()->mapTo(w, tabs->tabBar()->tabRect(1).center());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(tabs->currentIndex(), 1);
    views.CloseAll();
}

TEST(ResultViews, PeaksTextOfTheSample) {
    const std::string text = SpectrumPeaksText(*SampleRun(), 3);
    EXPECT_EQ(text, "frequency\tamplitude\tbin\tvalue\n50\t1\t200\t1\n120\t0.5\t480\t0.5\n"
                    "300\t0.25\t1200\t0.25\n");
    EXPECT_EQ(SpectrumPeaksText(*SampleRun(), 10), text); // exactly the three tones
    EXPECT_EQ(SpectrumPeaksText(*SampleRun(), 0), "frequency\tamplitude\tbin\tvalue\n");
}

// Another run's curve drawn over the page: on its own grid, in the legend and the readout, not
// in the CSV; the pages made later get it too.
TEST(ViewWindow, OverlaysOfAnotherRun) {
    const auto w = Open(SampleRun());
    const auto other = MakeRunData(Tone(1024, 1024.0, 200.0, 0.75), 1024.0, "/data/tone.txt", 3);
    w->SetOverlays({other});
    const CPlotPage* page = w->Plot(EPage::Spectrum)->Page();
    ASSERT_EQ(page->curves.size(), 2u);
    EXPECT_TRUE(page->curves[1]->bOverlay);
    EXPECT_EQ(page->curves[1]->strName, QStringLiteral("tone.txt 列 3"));
    EXPECT_DOUBLE_EQ(page->curves[1]->dXStep, 1.0); // 1024 Hz / 1024
    EXPECT_TRUE(
        w->PageCsv(EPage::Spectrum).startsWith(QStringLiteral("frequency_hz,amplitude\n0,")));
    CPlotWidget* plot = w->Plot(EPage::Spectrum);
    CPlotView v = plot->View();
    v.x0 = 199.0;
    v.x1 = 201.0;
    plot->SetView(v);
    const QRect a = PlotDataArea(plot->rect());
    QTest::mouseMove(
        plot, QPoint(static_cast<int>(PlotXMap(plot->View(), a).ToPixel(200.0)), a.center().y()));
    EXPECT_TRUE(plot->Readout().contains(QStringLiteral("tone.txt 列 3 = 0.75")))
        << plot->Readout().toStdString();
    EXPECT_EQ(w->Plot(EPage::Series)->Page()->curves.size(), 2u);
    w->SetOverlays({});
    EXPECT_EQ(w->Plot(EPage::Spectrum)->Page()->curves.size(), 1u);
}

// The view speaks the process's language: the same window in Japanese and in English, its
// title, pages, axis labels, buttons, peak list and commands.
TEST(ViewWindow, TextsFollowTheLanguage) {
    const struct {
        Language language;
        const char *title, *spectrum, *series, *x, *y, *home, *freq, *close;
    } rows[] = {{Language::Japanese, "sample.txt - 列 2 - 1024 Hz - N = 4096", "スペクトル",
                 "時系列", "周波数 [Hz]", "振幅", "全体表示", "周波数 [Hz]", "閉じる"},
                {Language::English, "sample.txt - column 2 - 1024 Hz - N = 4096", "Spectrum",
                 "Time series", "Frequency [Hz]", "Amplitude", "Home", "Frequency [Hz]", "Close"}};
    for (const auto& r : rows) {
        LanguageScope scope(r.language);
        const auto w = Open(SampleRun());
        EXPECT_EQ(w->windowTitle().toStdString(), r.title);
        EXPECT_EQ(w->Tabs()->tabText(0).toStdString(), r.spectrum);
        EXPECT_EQ(w->Tabs()->tabText(1).toStdString(), r.series);
        const CPlotPage* page = w->Plot(EPage::Spectrum)->Page();
        EXPECT_EQ(page->strXLabel.toStdString(), r.x);
        EXPECT_EQ(page->strYLabel.toStdString(), r.y);
        std::vector<std::string> buttons;
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            buttons.push_back(b->text().toStdString());
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), r.home), buttons.end());
        const auto* table = w->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->horizontalHeaderItem(0)->text().toStdString(), r.freq);
        const auto* close = w->findChild<QAction*>(QStringLiteral("close"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text().toStdString(), r.close);
    }
}

// The window choice on the spectrum page, the averaged spectrum and the spectrogram pages.
namespace {

// cos tones (bin of n, amplitude) over n samples plus an offset.
std::vector<double> Tones(int n, const std::vector<std::pair<double, double>>& tones) {
    std::vector<double> x(static_cast<std::size_t>(n), 0.5);
    for (int t = 0; t < n; ++t)
        for (const auto& [f, a] : tones)
            x[t] += a * std::cos(2 * std::numbers::pi * f * t / n + 0.3);
    return x;
}

// A window chosen on the spectrum page: the spectrum from the kept series through it, the
// peaks refined by its kernel, the amplitude curve corrected; rect gives the run's own back.
TEST(SpectralView, WindowChoiceComputesTheSpectrumFromTheSeries) {
    const int n = 4096;
    const auto run = MakeRunData(Tones(n, {{500.3, 2.0}, {1500.0, 1e-3}}), 4096.0);
    const auto w = Open(run);
    EXPECT_EQ(w->SpectrumData(), run);
    w->SetWindow(CWindowChoice{WindowKind::BlackmanHarris, 0.0});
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
    w->SetWindow(CWindowChoice{});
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
                              ViewSegmentRule(*run, CWindowChoice{WindowKind::Hann, 0.0}), welch));
    ASSERT_EQ(page.curves[0]->nCount, 513u);
    for (std::size_t k = 0; k < welch.density.size(); k += 37)
        EXPECT_EQ(page.curves[0]->Value(k), welch.density[k]) << k;
    ASSERT_FALSE(page.marks.empty());
    EXPECT_NEAR(page.marks[0].x, 100.0 * 1000.0 / 1024.0, 1e-9);
    w->SetWindow(CWindowChoice{WindowKind::FlatTop, 0.0});
    EXPECT_NE(w->Plot(EPage::Average)->Page()->strTitle.indexOf(QStringLiteral("flattop")), -1);
}

// The window choice and the averaged spectrum and spectrogram pages speak the process's
// language: tabs, controls, axis labels with and without a sampling frequency, title, readout.
TEST(SpectralView, TextsFollowTheLanguage) {
    const struct {
        Language language;
        const char *average, *spectrogram, *window, *windowTip, *segment, *byDefault;
        const char *freq, *psd, *time, *title;
        const char *freqBins, *psdBins, *samples, *density;
    } rows[] = {
        {Language::Japanese, "平均スペクトル", "スペクトログラム", "窓関数:",
         "保存した時系列から、この窓関数でスペクトルを計算し直します", "区間:", "既定",
         "周波数 [Hz]", "パワースペクトル密度 [単位²/Hz]", "時間 [s]",
         "sample.txt - 列 2 - 1024 Hz - N = 4096 - 512 点 × 15 区間 (hann, 重なり 50 %)",
         "周波数 [1/サンプル]", "パワースペクトル密度", "サンプル", "密度 = "},
        {Language::English, "Averaged spectrum", "Spectrogram", "Window:",
         "Computes the spectrum again from the kept series through this window", "Segment:",
         "Default", "Frequency [Hz]", "Power spectral density [units²/Hz]", "Time [s]",
         "sample.txt - column 2 - 1024 Hz - N = 4096 - 512 samples × 15 segments (hann, 50 % "
         "overlap)",
         "Frequency [1/sample]", "Power spectral density", "Sample", "Density = "}};
    for (const auto& r : rows) {
        LanguageScope scope(r.language);
        const auto w = Open(SampleRun());
        EXPECT_EQ(w->Tabs()->tabText(2).toStdString(), r.average);
        EXPECT_EQ(w->Tabs()->tabText(3).toStdString(), r.spectrogram);
        std::vector<std::string> labels, tips, items;
        for (const QLabel* l : w->findChildren<QLabel*>())
            labels.push_back(l->text().toStdString());
        for (const QComboBox* c : w->findChildren<QComboBox*>()) {
            tips.push_back(c->toolTip().toStdString());
            items.push_back(c->itemText(0).toStdString());
        }
        for (const char* label : {r.window, r.segment})
            EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
        EXPECT_NE(std::find(tips.begin(), tips.end(), r.windowTip), tips.end());
        EXPECT_NE(std::find(items.begin(), items.end(), r.byDefault), items.end());
        const CPlotPage& average = *w->Plot(EPage::Average)->Page();
        EXPECT_EQ(average.strXLabel.toStdString(), r.freq);
        EXPECT_EQ(average.strYLabel.toStdString(), r.psd);
        EXPECT_EQ(average.strTitle.toStdString(), r.title);
        const CPlotPage& gram = *w->Plot(EPage::Spectrogram)->Page();
        EXPECT_EQ(gram.strXLabel.toStdString(), r.time);
        EXPECT_EQ(gram.strYLabel.toStdString(), r.freq);
        EXPECT_NE(HeatReadout(gram, gram.heat->Time(3), 100.0).indexOf(QString::fromUtf8(r.density)),
                  -1);
        // Without a sampling frequency: cycles a sample, samples, a density without units.
        auto bins = std::make_shared<CViewData>(*SampleRun());
        bins->dHz = 0.0;
        const CSegmentRule rule = ViewSegmentRule(*bins, CWindowChoice{WindowKind::Hann, 0.0});
        const auto averageBins = MakeAveragePage(bins, rule);
        const auto gramBins = MakeSpectrogramPage(bins, rule);
        ASSERT_TRUE(averageBins && gramBins);
        EXPECT_EQ(averageBins->strXLabel.toStdString(), r.freqBins);
        EXPECT_EQ(averageBins->strYLabel.toStdString(), r.psdBins);
        EXPECT_EQ(gramBins->strXLabel.toStdString(), r.samples);
        EXPECT_EQ(gramBins->strYLabel.toStdString(), r.freqBins);
    }
}

// The spectrogram page's CSV holds its cells: a line per visible cell (time, frequency,
// density), time by time, the density exactly the page's; a zoom keeps the cells inside it.
TEST(SpectralView, SpectrogramCsvHoldsTheVisibleCells) {
    TempDir dir;
    const auto w = Open(SampleRun());
    CPlotWidget* plot = w->Plot(EPage::Spectrogram);
    const CSpectrogram& g = *plot->Page()->heat;
    ASSERT_EQ(g.nSegments, 15u); // 4096 samples, 512 a segment, half overlapping
    ASSERT_EQ(g.nBins, 257);
    struct Cell {
        double t, f;
        float v;
    };
    auto exported = [&] {
        const QString csv = QString::fromStdString((dir.path() / "sg.csv").string());
        EXPECT_EQ(w->ExportCsv(EPage::Spectrogram, csv), 1);
        std::istringstream in(ReadFile(csv.toStdString()));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "time_s,frequency_hz,density");
        std::vector<Cell> cells;
        while (std::getline(in, line)) {
            Cell c{};
            EXPECT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%f", &c.t, &c.f, &c.v), 3) << line;
            cells.push_back(c);
        }
        return cells;
    };
    auto expectCells = [&](const std::vector<Cell>& cells, size_t s0, size_t s1, int k0, int k1) {
        ASSERT_EQ(cells.size(), (s1 - s0) * static_cast<size_t>(k1 - k0));
        size_t i = 0;
        for (size_t s = s0; s < s1; ++s)
            for (int k = k0; k < k1; ++k, ++i) {
                EXPECT_EQ(cells[i].t, g.Time(s)) << i;
                EXPECT_EQ(cells[i].f, g.Freq(k)) << i;
                EXPECT_EQ(cells[i].v, g.At(s, k)) << i;
            }
    };
    expectCells(exported(), 0, 15, 0, 257);
    // Segments 2 ... 4 (centres 0.75, 1, 1.25 s) and 100 ... 200 Hz (bins 50 ... 100).
    CPlotView v = plot->View();
    v.x0 = 0.7, v.x1 = 1.3, v.y0 = 100.0, v.y1 = 200.0;
    plot->SetView(v);
    expectCells(exported(), 2, 5, 50, 101);
    EXPECT_TRUE(w->PageCsv(EPage::Spectrogram).startsWith(QStringLiteral("time_s,frequency_hz,density\n0.75,100,")));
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
    CSegmentRule rule = ViewSegmentRule(*run, CWindowChoice{WindowKind::Hann, 0.0});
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
