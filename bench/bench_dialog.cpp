// The dialog's run beside the batch run of the same file, side by side in one process: a
// 2^20-line file, every column of the three tables and both optional stages. The dialog run
// goes through the shown window, its worker thread and the control messages; the batch run
// runs the same run class on the calling thread, without a window. Run with
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BatchRun.h"
#include "ColumnControls.h"
#include "FFTDlg.h"
#include "QuavioResources.h"
#include "WndImpl.h"

namespace {
namespace fs = std::filesystem;

fs::path g_dir;
CRunSettings g_options;
std::vector<double> g_batch, g_dialog;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The main dialog, created, with its fields and checkboxes set as the settings say.
void ShowSettings(CFFTDlg& dlg, const CRunSettings& s) {
    dlg.Create(CFFTDlg::IDD, nullptr);
    dlg.m_strInput = s.m_strInput.c_str();
    dlg.m_nRetu = s.m_nRetu;
    dlg.m_dHz = s.m_dHz;
    dlg.m_dCutLow = s.m_dCutLow;
    dlg.m_dCutHigh = s.m_dCutHigh;
    dlg.m_strFFT = s.m_strFFT.c_str();
    dlg.m_strIFFT = s.m_strIFFT.c_str();
    dlg.m_strZIKO = s.m_strZIKO.c_str();
    dlg.UpdateData(FALSE);
    for (const ColumnInfo& c : kColumns)
        dlg.SendDlgItemMessage(ColumnControl(c.column), BM_SETCHECK,
                               s.Ticked(c.column) ? BST_CHECKED : BST_UNCHECKED);
    dlg.SendDlgItemMessage(IDC_IFFT_STAGE, BM_SETCHECK, s.m_bIFFT ? BST_CHECKED : BST_UNCHECKED);
    dlg.OnCheckIFFT();
    dlg.SendDlgItemMessage(IDC_ZIKO_STAGE, BM_SETCHECK, s.m_bZiko ? BST_CHECKED : BST_UNCHECKED);
    dlg.OnCheckZIKO();
}

// Every run starts from the same state: its tables removed and earlier writes flushed, so
// that no run waits for the write-back of the one before.
void FreshStart() {
    std::error_code ec;
    for (const std::string* table :
         {&g_options.m_strFFT, &g_options.m_strIFFT, &g_options.m_strZIKO})
        fs::remove(*table, ec);
    ::sync();
}

double RunBatch() {
    CBatchRun run;
    run.m_pLog = nullptr;
    run.FFTRun().SetThreads(CWorkerPool::DefaultThreads()); // as the dialog and the batch program
    run.Prepare(g_options);
    FreshStart();
    const auto t0 = std::chrono::steady_clock::now();
    const RunResult result = run.Run();
    const double s = Seconds(t0);
    return result == RunResult::Normal ? s : -1;
}

// The same settings in the shown dialog; Execute pressed as a button click, the run on the
// dialog's worker while this thread serves the window.
double RunDialog() {
    CFFTDlg dlg;
    ShowSettings(dlg, g_options);
    QWidget* window = AfxWindow::FromHandle(dlg.m_hWnd)->Widget();
    window->show();
    QApplication::processEvents();
    FreshStart();
    const auto t0 = std::chrono::steady_clock::now();
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EXECUTE, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(dlg.m_hWnd, IDC_EXECUTE)));
    // As the dialog's own loop: this thread sleeps until a message comes (the timer makes
    // sure it looks again after the worker's last one).
    QTimer wake;
    wake.start(10);
    while (dlg.IsRunning())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double s = Seconds(t0);
    const bool normal = dlg.FFTRun().GetRunResult() == RunResult::Normal;
    dlg.DestroyWindow();
    return normal ? s : -1;
}

// One batch run and one dialog run, side by side, the first of the pair alternating between
// repetitions: a machine whose load drifts weighs on both alike. The time is the dialog's.
void BM_Run_BatchAndDialog(benchmark::State& state) {
    for (auto _ : state) {
        const bool dialogFirst = g_dialog.size() % 2 == 1;
        double dialog = dialogFirst ? RunDialog() : 0;
        const double batch = RunBatch();
        if (!dialogFirst)
            dialog = RunDialog();
        if (batch < 0 || dialog < 0) {
            state.SkipWithError("a run did not end normally");
            break;
        }
        g_batch.push_back(batch);
        g_dialog.push_back(dialog);
        state.counters["batch_ms"] = 1000 * batch;
        state.counters["dialog/batch"] = dialog / batch;
        state.SetIterationTime(dialog);
    }
}

BENCHMARK(BM_Run_BatchAndDialog)
    ->Iterations(1)
    ->Repetitions(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    AfxInitPlatform();
    QuavioRegisterResources();
    benchmark::Initialize(&argc, argv);
    g_dir = fs::temp_directory_path() / ("quavio-bench-dialog-" + std::to_string(::getpid()));
    fs::create_directories(g_dir);
    const fs::path input = g_dir / "signal.txt";
    // The benchmarks' own signal (bench/gen_signal.cpp), as bench.py gives the batch program.
    const std::string gen = std::string(QUAVIO_GENSIGNAL) + " 1048576 '" + input.string() + "'";
    if (std::system(gen.c_str()) != 0)
        return 1;
    g_options.TickAllColumns();
    g_options.m_strInput = input.string();
    g_options.m_nRetu = 2;
    g_options.m_dHz = 1000;
    g_options.m_dCutLow = 0;
    g_options.m_dCutHigh = 200;
    g_options.m_bIFFT = g_options.m_bZiko = true;
    g_options.m_strFFT = (g_dir / "FFT.d").string();
    g_options.m_strIFFT = (g_dir / "IFFT.d").string();
    g_options.m_strZIKO = (g_dir / "FZIKO.d").string();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double batch = Median(g_batch), dialog = Median(g_dialog);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < g_batch.size(); ++i)
        ratios.push_back(g_dialog[i] / g_batch[i]);
    if (batch > 0 && dialog > 0)
        std::printf("2^20 lines, all columns, both stages: batch %.3f s, dialog %.3f s, "
                    "dialog/batch %.2f (medians of %zu pairs; median of the pairs' ratios "
                    "%.2f)\n",
                    batch, dialog, dialog / batch, g_batch.size(), Median(ratios));
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    return 0;
}
