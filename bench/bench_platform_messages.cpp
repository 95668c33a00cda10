// A worker's control messages: the checkbox and progress fast paths beside a blocking round trip
// to the UI thread (what every message cost without them). Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <iterator>
#include <thread>

#include "Afx.h"
#include "Resources.h"
#include "WndImpl.h"

namespace {
HWND g_box = nullptr;
HWND g_bar = nullptr;
HWND g_status = nullptr;
std::atomic<int> g_plain{1};

// The benchmark's own dialog: a checkbox, a progress bar and a status text.
const AfxDlgItem kItems[] = {
    {1002, "BUTTON", "1", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 40, 10},
    {1044, "msctls_progress32", "", WS_BORDER | PBS_SMOOTH, 10, 30, 190, 13},
    {1014, "STATIC", "status", SS_LEFT, 10, 50, 190, 8},
};
const AfxDlgTemplate kTemplate[] = {{102, "bench", "ＭＳ Ｐゴシック", 9,
                                     WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 210, 70, kItems,
                                     static_cast<int>(std::size(kItems))}};

void BM_CheckboxRead_FastPath(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(::SendMessage(g_box, BM_GETCHECK, 0, 0));
}
void BM_ProgressSetPos_Coalesced(benchmark::State& state) {
    WPARAM i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(::SendMessage(g_bar, PBM_SETPOS, (i++ / 1000) % 101, 0));
}
void BM_Message_RoundTrip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(::SendMessage(g_status, WM_GETTEXTLENGTH, 0, 0));
}
void BM_AtomicLoad_Reference(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(g_plain.load());
}
BENCHMARK(BM_CheckboxRead_FastPath);
BENCHMARK(BM_ProgressSetPos_Coalesced);
BENCHMARK(BM_Message_RoundTrip);
BENCHMARK(BM_AtomicLoad_Reference);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    AfxRegisterDialogTemplates(kTemplate, 1);
    CDialog dlg(102);
    if (!dlg.Create(102))
        return 1;
    g_box = dlg.GetDlgItem(1002)->m_hWnd;
    g_bar = dlg.GetDlgItem(1044)->m_hWnd;
    g_status = dlg.GetDlgItem(1014)->m_hWnd;
    // The benchmarks run on a worker, as the run does; this thread serves the windows.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        benchmark::RunSpecifiedBenchmarks();
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    return 0;
}
