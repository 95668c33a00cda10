// The about box as a user meets it: the version line of the running executable, the elliptic
// window, the link, dragging, Esc and the closing animation's frames.
#include "MyAboutDlg.h"

#include "AboutAnimation.h"
#include "ImgFileTestUtil.h"
#include "Shell.h"
#include "UiTestUtil.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);

// An about box up and shown without a modal loop.
struct OpenAbout {
    CMyAboutDlg dlg{kBack, kBlack, nullptr};
    OpenAbout() {
        EXPECT_TRUE(dlg.Create(100));
        dlg.ShowWindow(SW_SHOW);
        Pump(30);
    }
    QWidget* Widget() { return WidgetOf(&dlg); }
};

CString VersionLine(CMyAboutDlg& dlg) {
    CString line;
    dlg.GetDlgItemText(1044, line);
    return line;
}

using AboutFiles = TempDirTest;
std::string RunUnderXvfb(const std::string& test, const char* screen) {
    return quavio::test::RunThisTestUnderX(test, screen);
}
} // namespace

TEST(AboutDlgTest, VersionLineNamesTheRunningExecutable) {
    if (getenv("QUAVIO_PRINT_ABOUT_LINE")) {
        OpenAbout about;
        std::printf("[%s]\n", VersionLine(about.dlg).GetString());
        return;
    }
    OpenAbout about;
    // This test program carries file version 1.1.2.0.
    EXPECT_EQ(VersionLine(about.dlg), "ui_tests Version 1.12");
}

TEST_F(AboutFiles, RenamingTheExecutableChangesTheVersionLine) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const fs::path copy = dir / "quavio";
    fs::copy_file(self, copy);
    const std::string out =
        RunCapture("QUAVIO_PRINT_ABOUT_LINE=1 '" + copy.string() +
                   "' --gtest_filter=AboutDlgTest.VersionLineNamesTheRunningExecutable");
    EXPECT_NE(out.find("[quavio Version 1.12]"), std::string::npos) << out;
}

TEST(AboutDlgTest, EllipticWindowWithoutTitleBar) {
    OpenAbout about;
    EXPECT_EQ(about.dlg.GetStyle() & WS_CAPTION, 0u);
    QWidget* w = about.Widget();
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    const int W = w->width(), H = w->height();
    const QRegion mask = w->mask();
    ASSERT_FALSE(mask.isEmpty());
    // The ellipse inscribed in (2, 0)-(W, H): centre (a + 2, b), half axes a, b.
    const double a = (W - 2) / 2.0, b = H / 2.0;
    int checked = 0;
    for (int y = 0; y < H; y += 3)
        for (int x = 0; x < W; x += 3) {
            const double u = (x + 0.5 - 2 - a) / a, v = (y + 0.5 - b) / b;
            const double r = u * u + v * v;
            if (r < 0.9) {
                EXPECT_TRUE(mask.contains(QPoint(x, y))) << x << "," << y;
                ++checked;
            } else if (r > 1.1) {
                EXPECT_FALSE(mask.contains(QPoint(x, y))) << x << "," << y;
                ++checked;
            }
        }
    EXPECT_GT(checked, 1000);
    EXPECT_FALSE(mask.contains(QPoint(1, H / 2))); // left of the ellipse's left end at 2
    EXPECT_TRUE(mask.contains(QPoint(3, H / 2)));
}

TEST(AboutDlgTest, ButtonsAreOwnerDrawnInTheDialogColours) {
    OpenAbout about;
    EXPECT_EQ(about.dlg.m_btnOK.GetStyle() & 0xF, BS_OWNERDRAW);
    EXPECT_EQ(about.dlg.m_btnLink.GetStyle() & 0xF, BS_OWNERDRAW);
    EXPECT_EQ(about.dlg.m_btnOK.m_crBack, kBack);
    EXPECT_EQ(about.dlg.m_btnOK.m_crHover, RGB(255, 0, 255));
    EXPECT_EQ(about.dlg.m_btnOK.m_nFrameStyle, 0);
    EXPECT_NE(about.dlg.m_btnOK.m_hIcon, nullptr);
    EXPECT_EQ(about.dlg.m_btnOK.m_hIconDisabled, nullptr);
    QWidget* link = WidgetOf(&about.dlg.m_btnLink);
    EXPECT_TRUE(CaptionIn(Picture(link), link->rect(), RGB(0, 0, 255)));
    // The dialog's own background is the pale green.
    const QImage face = Picture(about.Widget());
    EXPECT_EQ(face.pixel(face.width() / 2, 5), Qrgb(kBack));
}

TEST_F(AboutFiles, LinkOpensTheHomePageAndTurnsPurple) {
    const fs::path log = dir / "opened.txt";
    const fs::path opener = dir / "opener.sh";
    {
        std::ofstream s(opener);
        s << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    SetShellOpenerProgram(opener.string().c_str());

    OpenAbout about;
    const CString address = about.dlg.GetHomePageAddress();
    EXPECT_EQ(address, "https://quavio.example.org/");
    QWidget* link = WidgetOf(&about.dlg.m_btnLink);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(about.dlg.m_crLink, RGB(128, 0, 128));
    EXPECT_TRUE(about.dlg.IsWindowVisible()); // the box stays open
    QTest::mouseClick(link, Qt::LeftButton);  // and opens it again
    const std::string expected = "https://quavio.example.org/\nhttps://quavio.example.org/\n";
    EXPECT_TRUE(PumpUntil([&] {
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {}) == expected;
    }));
    LeaveMouse(link);
    EXPECT_TRUE(CaptionIn(Picture(link), link->rect(), RGB(128, 0, 128)));
    SetShellOpenerProgram(nullptr);
}

TEST(AboutDlgTest, DraggingByTheSurfaceFollowsTheAnchor) {
    OpenAbout about;
    QWidget* w = about.Widget();
    about.dlg.MoveWindow(100, 80, w->width(), w->height());
    auto position = [&] {
        CRect r;
        about.dlg.GetWindowRect(&r);
        return r.TopLeft();
    };
    const QPoint spot(w->width() / 2, 12); // a free spot of the surface
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, spot);
    MoveMouse(w, spot + QPoint(20, 15), Qt::LeftButton);
    EXPECT_EQ(position(), CPoint(120, 95));
    // The mouse has not moved on the screen: in the moved window it is at the anchor again.
    MoveMouse(w, spot, Qt::LeftButton);
    EXPECT_EQ(position(), CPoint(120, 95));
    // With Shift held nothing moves.
    MoveMouse(w, spot + QPoint(7, 7), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(position(), CPoint(120, 95));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, spot);
    MoveMouse(w, spot + QPoint(40, 40)); // no button: no move
    EXPECT_EQ(position(), CPoint(120, 95));
    // A drag that did not start with a press here takes its anchor from its first point.
    MoveMouse(w, QPoint(60, 50), Qt::LeftButton);
    EXPECT_EQ(position(), CPoint(120, 95));
    MoveMouse(w, QPoint(63, 54), Qt::LeftButton);
    EXPECT_EQ(position(), CPoint(123, 99));
}

namespace {
// One run of the about box: Esc, then Enter, with the frames of the animation recorded.
struct AnimationRun {
    struct Frame {
        int index;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Frame> frames;
    int W = 0, H = 0;
    INT_PTR result = 0;
    bool escLeftItOpen = false;
    QImage before;           // the screen where the box stands, before OK
    QImage first, top, last; // frames 0, 20 (highest point of the first bounce) and 62

    static QImage Grab(CMemDC& dc, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, Qrgb(dc.GetPixel(x, y)));
        return image;
    }

    // evenSize: the box is made one pixel smaller where needed, so that W and H are even.
    explicit AnimationRun(bool evenSize) {
        CMyAboutDlg dlg(kBack, kBlack, nullptr);
        dlg.m_fnOnFrame = [&](int index, CMemDC& frame) {
            frames.push_back({index, std::chrono::steady_clock::now()});
            if (index == 0)
                first = Grab(frame, 3 * W, 3 * H);
            if (index == 20)
                top = Grab(frame, 3 * W, 3 * H);
            if (index == 62)
                last = Grab(frame, 3 * W, 3 * H);
        };
        QTimer::singleShot(100, [&] {
            QWidget* w = WidgetOf(&dlg);
            ASSERT_NE(w, nullptr);
            Activate(w);
            if (evenSize)
                w->setFixedSize(w->width() & ~1, w->height() & ~1);
            // Well inside the screen, so that the picture around it is the screen's.
            dlg.MoveWindow(300, 250, w->width(), w->height());
            Pump(50);
            QTest::keyClick(w, Qt::Key_Escape);
            Pump(50);
            escLeftItOpen = w->isVisible();
            CRect r;
            dlg.GetWindowRect(&r);
            W = r.Width(), H = r.Height();
            before = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
            QTest::keyClick(w, Qt::Key_Return);
        });
        result = dlg.DoModal();
    }
    QImage Own() const { return before.copy(300, 250, W, H); }
    QImage Around() const { return before.copy(300 - W / 2, 250 - H / 2, 3 * W, 3 * H); }
};
} // namespace

TEST(AboutDlgTest, EscDoesNothingAndEnterPlaysSixtyThreeFrames) {
    AnimationRun run(false);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(run.escLeftItOpen);
    ASSERT_EQ(run.frames.size(), 63u);
    for (size_t i = 1; i < run.frames.size(); ++i) {
        EXPECT_EQ(run.frames[i].index, static_cast<int>(i));
        // Each frame is followed by its pause.
        EXPECT_GE(run.frames[i].at - run.frames[i - 1].at,
                  std::chrono::milliseconds(kAboutFrameMs));
    }
    // First and last frames show the box exactly where it stood (whatever the parity of its
    // size; for an odd one the screen around it is stretched by a column or row).
    const int W = run.W, H = run.H;
    EXPECT_TRUE(SameImage(run.first.copy(W / 2, H / 2, W, H), run.Own()));
    EXPECT_TRUE(SameImage(run.last.copy(W / 2, H / 2, W, H), run.Own()));
}

TEST(AboutDlgTest, AnimationFramesOfAnEvenSizedBox) {
    AnimationRun run(true);
    ASSERT_EQ(run.frames.size(), 63u);
    const int W = run.W, H = run.H;
    ASSERT_EQ(W % 2, 0);
    ASSERT_EQ(H % 2, 0);
    const QImage own = run.Own(), around = run.Around();
    // First and last: the screen as it was, the box in its place, no shadow.
    EXPECT_TRUE(SameImage(run.first, around));
    EXPECT_TRUE(SameImage(run.last, around));
    // The top of the first bounce: the box at twice its size from the popup's corner.
    for (int y = 0; y < 2 * H; ++y)
        for (int x = 0; x < 2 * W; ++x)
            ASSERT_EQ(run.top.pixel(x, y), own.pixel(x / 2, y / 2)) << x << "," << y;
    // Its shadow, W × H from (3W/2, 3H/2), is black where the picture does not cover it.
    const QImage& top = run.top;
    EXPECT_EQ(top.pixel(2 * W + 1, 2 * H + 1), qRgb(0, 0, 0));
    EXPECT_EQ(top.pixel(5 * W / 2 - 1, 5 * H / 2 - 1), qRgb(0, 0, 0));
    EXPECT_EQ(top.pixel(2 * W, 3 * H / 2), qRgb(0, 0, 0));
    EXPECT_EQ(top.pixel(3 * W / 2, 2 * H), qRgb(0, 0, 0));
    for (const QPoint p : {QPoint(3 * W / 2 - 1, 2 * H + 1), QPoint(2 * W + 1, 3 * H / 2 - 1),
                           QPoint(5 * W / 2, 5 * H / 2), QPoint(2 * W + 1, 5 * H / 2)})
        EXPECT_EQ(top.pixel(p), around.pixel(p)) << p.x() << "," << p.y();
}

TEST(AboutDlgTest, CloseRequestEndsWithoutAnimation) {
    CMyAboutDlg dlg(kBack, kBlack, nullptr);
    int frames = 0;
    dlg.m_fnOnFrame = [&](int, CMemDC&) { ++frames; };
    QTimer::singleShot(50, [&] { dlg.SendMessage(WM_CLOSE); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(frames, 0);
}

// Under a real X server (Xvfb) the window region shapes what is seen: outside the ellipse the
// screen behind shows. The check runs in a child of this test program on its own X display.
TEST(AboutDlgTest, ScreenShowsAnEllipseUnderX) {
    if (getenv("QUAVIO_XVFB_CHILD")) {
        OpenAbout about;
        QWidget* w = about.Widget();
        about.dlg.MoveWindow(100, 100, w->width(), w->height());
        Activate(w);
        Pump(300);
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
        const int W = w->width(), H = w->height();
        const QRgb behind = screen.pixel(50, 50); // the empty screen
        auto at = [&](int x, int y) { return screen.pixel(100 + x, 100 + y); };
        std::printf("[corners %d %d %d %d]\n", at(0, 0) == behind, at(W - 1, 0) == behind,
                    at(0, H - 1) == behind, at(W - 1, H - 1) == behind);
        std::printf("[inside %d %d %d]\n", at(W / 2, 4) == Qrgb(kBack), at(6, H / 2) == Qrgb(kBack),
                    at(W / 2, H - 5) == Qrgb(kBack));
        std::printf("[left end %d]\n", at(0, H / 2) == behind);
        return;
    }
    const std::string out = RunUnderXvfb("AboutDlgTest.ScreenShowsAnEllipseUnderX", "800x600x24");
    EXPECT_NE(out.find("[corners 1 1 1 1]"), std::string::npos) << out;
    EXPECT_NE(out.find("[inside 1 1 1]"), std::string::npos) << out;
    EXPECT_NE(out.find("[left end 1]"), std::string::npos) << out;
}

// Under a real X server the frames reach the screen while the animation runs, although no
// messages are served meanwhile.
TEST(AboutDlgTest, AnimationIsSeenOnTheScreenUnderX) {
    if (getenv("QUAVIO_XVFB_CHILD")) {
        CMyAboutDlg dlg(kBack, kBlack, nullptr);
        int W = 0, H = 0, seen = 0, compared = 0;
        dlg.m_fnOnFrame = [&](int index, CMemDC& frame) {
            if (index != 20)
                return;
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QPoint popup(300 - W / 2, 250 - H / 2);
            for (int y = 0; y < 3 * H; y += 7)
                for (int x = 0; x < 3 * W; x += 7) {
                    ++compared;
                    seen += screen.pixel(popup + QPoint(x, y)) == Qrgb(frame.GetPixel(x, y));
                }
        };
        QTimer::singleShot(200, [&] {
            QWidget* w = WidgetOf(&dlg);
            dlg.MoveWindow(300, 250, w->width(), w->height());
            Pump(200);
            CRect r;
            dlg.GetWindowRect(&r);
            W = r.Width(), H = r.Height();
            QTest::keyClick(w, Qt::Key_Return);
        });
        dlg.DoModal();
        std::printf("[top frame on screen %d of %d]\n", seen, compared);
        return;
    }
    const std::string out =
        RunUnderXvfb("AboutDlgTest.AnimationIsSeenOnTheScreenUnderX", "1400x1300x24");
    int seen = -1, compared = 0;
    const auto at = out.find("[top frame on screen ");
    ASSERT_NE(at, std::string::npos) << out;
    std::sscanf(out.c_str() + at, "[top frame on screen %d of %d]", &seen, &compared);
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(seen, compared) << out;
}

TEST(AboutDlgTest, OpensWithTheFocusOnOk) {
    CMyAboutDlg dlg(kBack, kBlack, nullptr);
    bool onOk = false;
    int dots = 0;
    QTimer::singleShot(100, [&] {
        Pump(50);
        QWidget* ok = WidgetOf(&dlg.m_btnOK);
        onOk = QApplication::focusWidget() == ok;
        // The OK button shows its focus rectangle 4 pixels inside its edge.
        const QImage image = Picture(ok);
        for (int y = 4; y < image.height() - 4; ++y)
            dots += image.pixel(4, y) != Qrgb(kBack);
        dlg.SendMessage(WM_CLOSE);
    });
    dlg.DoModal();
    EXPECT_TRUE(onOk);
    EXPECT_GT(dots, 3);
}

namespace {
// Every message Qt prints while it is installed (the offscreen platform's notes on what it
// cannot do aside: a desktop does not print them).
struct QtMessages {
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    QtMessageHandler previous;
    QtMessages() {
        Seen().clear();
        previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (!text.startsWith(QLatin1String("This plugin does not support")))
                    Seen().push_back(text.toStdString());
            });
    }
    ~QtMessages() { qInstallMessageHandler(previous); }
};
} // namespace

// OK with its animation, and a close request, print nothing on the terminal.
TEST(AboutDlgTest, OpeningAndClosingPrintsNothing) {
    QtMessages messages;
    for (bool ok : {true, false}) {
        CMyAboutDlg dlg(kBack, kBlack, nullptr);
        QTimer::singleShot(100, [&] {
            QWidget* w = WidgetOf(&dlg);
            Activate(w);
            if (ok)
                QTest::keyClick(w, Qt::Key_Return);
            else
                QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
        });
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
    }
    EXPECT_TRUE(QtMessages::Seen().empty())
        << QtMessages::Seen().size() << " messages, the first: " << QtMessages::Seen().front();
}
