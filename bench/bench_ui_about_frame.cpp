// One frame of the about box's closing animation (copy of the screen picture, shadow, enlarged
// box) through CMemDC, beside the same drawing done directly with QPainter on QImage, for a
// box of 290 x 314 pixels at the top of its first bounce. Each frame is followed by a 15 ms
// pause in the program. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "AboutAnimation.h"
#include "MemDC.h"
#include "WndImpl.h"

namespace {
constexpr int W = 290, H = 314;

// The three memory device contexts of the animation and the top frame's geometry.
struct Scene {
    CDC screen;
    CMemDC a, b, c;
    const CAboutFrame f = GetAboutFrames(W, H)[20];
    Scene() {
        a.Create(&screen, 3 * W, 3 * H);
        b.Create(&screen, 3 * W, 3 * H);
        c.Create(&screen, W, H);
        b.FillSolidRect(0, 0, 3 * W, 3 * H, RGB(40, 60, 80));
        c.FillSolidRect(0, 0, W, H, RGB(220, 230, 198));
    }
    void Compose() {
        a.StretchFrom(&b, 0, 0, 3 * W, 3 * H, 0, 0, 3 * W, 3 * H, SRCCOPY);
        a.FillSolidRect(f.rcShadow.left, f.rcShadow.top, W, H, RGB(0, 0, 0));
        a.StretchFrom(&c, f.rcPicture.left, f.rcPicture.top, f.rcPicture.right, f.rcPicture.bottom,
                      0, 0, W, H, SRCCOPY);
    }
};

void BM_AboutFrame_MemDC(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.Compose();
        benchmark::DoNotOptimize(scene.a.GetPixel(0, 0));
    }
}

// The whole frame as the program shows it: composed, then copied onto the popup window.
void BM_AboutFrame_MemDC_ToWindow(benchmark::State& state) {
    Scene scene;
    CWnd popup;
    popup.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_CHILD | WS_VISIBLE, 0, 0, 3 * W, 3 * H,
                   nullptr, nullptr);
    CDC* pDC = popup.GetDC();
    for (auto _ : state) {
        scene.Compose();
        scene.a.StretchTo(pDC, 0, 0, 3 * W, 3 * H, 0, 0, 3 * W, 3 * H, SRCCOPY);
    }
    popup.ReleaseDC(pDC);
    popup.DestroyWindow();
}

void BM_AboutFrame_QPainter(benchmark::State& state) {
    QImage a(3 * W, 3 * H, QImage::Format_RGB32), b(3 * W, 3 * H, QImage::Format_RGB32),
        c(W, H, QImage::Format_RGB32);
    b.fill(QColor(40, 60, 80));
    c.fill(QColor(220, 230, 198));
    const CAboutFrame f = GetAboutFrames(W, H)[20];
    const QRect shadow(f.rcShadow.left, f.rcShadow.top, W, H);
    const QRect picture(f.rcPicture.left, f.rcPicture.top, f.rcPicture.right - f.rcPicture.left,
                        f.rcPicture.bottom - f.rcPicture.top);
    for (auto _ : state) {
        QPainter p(&a);
        p.drawImage(0, 0, b);
        p.fillRect(shadow, Qt::black);
        p.drawImage(picture, c);
        p.end();
        benchmark::DoNotOptimize(a.pixel(0, 0));
    }
}
BENCHMARK(BM_AboutFrame_MemDC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AboutFrame_QPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AboutFrame_MemDC_ToWindow)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AfxInitPlatform();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
