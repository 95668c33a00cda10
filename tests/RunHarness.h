// Shared by the run and dialog tests: input files, result tables read back, an independent
// reference transform, and the headless run with its status texts recorded.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BatchRun.h"
#include "TestSupport.h"

namespace quavio::test {

namespace fs = std::filesystem;

// The full status sequence of a run with both optional stages and a sampling frequency.
inline const std::vector<std::string> kCompleteRun = {
    "行を計算中",         "データ読み込み中",   "平均計算中", "FFT計算中",
    "FFT出力中",          "周波数カット実行中", "IFFT計算中", "IFFT出力中",
    "自己相関関数計算中", "自己相関出力中",     "正常終了"};

// A table read back: each row's cells as numbers; format tells whether every row is made of
// 19-character cells ("%18e\t" or "%18d\t") and ends with "\n".
struct Table {
    bool exists = false;
    bool format = true;
    std::string text;
    std::vector<std::vector<double>> rows;
};

inline Table ReadTable(const fs::path& p) {
    Table t;
    t.exists = fs::exists(p);
    if (!t.exists)
        return t;
    t.text = ReadFile(p);
    size_t pos = 0;
    while (pos < t.text.size()) {
        size_t end = t.text.find('\n', pos);
        if (end == std::string::npos) {
            t.format = false; // a row without its line end
            end = t.text.size();
        }
        const std::string line = t.text.substr(pos, end - pos);
        std::vector<double> row;
        if (line.size() % 19 != 0)
            t.format = false;
        for (size_t c = 0; c + 19 <= line.size(); c += 19) {
            if (line[c + 18] != '\t' || line[c + 17] == ' ')
                t.format = false; // not a right-aligned field of 18 and its tab
            row.push_back(std::strtod(line.substr(c, 18).c_str(), nullptr));
        }
        t.rows.push_back(row);
        pos = end + 1;
    }
    return t;
}

// One line per row, the values separated by blanks, each line ending with "\n".
inline void WriteColumns(const fs::path& p, const std::vector<std::vector<double>>& rows) {
    std::string s;
    char buf[64];
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            std::snprintf(buf, sizeof buf, i ? " %.17g" : "%.17g", row[i]);
            s += buf;
        }
        s += '\n';
    }
    WriteFile(p, s);
}

inline void WriteColumn(const fs::path& p, const std::vector<double>& values) {
    std::vector<std::vector<double>> rows;
    for (double v : values)
        rows.push_back({v});
    WriteColumns(p, rows);
}

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// x(n) = offset + amplitude * sin(2 pi bin n / count) (+ a second tone when amp2 != 0).
inline std::vector<double> Tone(int count, double offset, double amplitude, int bin,
                                double amp2 = 0.0, int bin2 = 0) {
    std::vector<double> x(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
        x[static_cast<size_t>(n)] =
            static_cast<double>(offset + amplitude * std::sin(2 * kPi * bin * n / count) +
                                amp2 * std::cos(2 * kPi * bin2 * n / count));
    return x;
}

// The direct transform of the mean-free series in long double, exponent -2 pi i k n / N.
struct Spectrum {
    long double mean = 0;
    std::vector<long double> re, im;
};
inline Spectrum ReferenceSpectrum(const std::vector<double>& x) {
    const size_t n = x.size();
    Spectrum s;
    for (double v : x)
        s.mean += v;
    s.mean /= static_cast<long double>(n);
    s.re.assign(n, 0);
    s.im.assign(n, 0);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j) {
            const long double a = -2 * kPi * static_cast<long double>((k * j) % n) / n;
            s.re[k] += (x[j] - s.mean) * std::cos(a);
            s.im[k] += (x[j] - s.mean) * std::sin(a);
        }
    return s;
}

// The batch run in this process, with the status texts (the final one too) and progress
// positions recorded and hooks that act at a given status or position (a stop, a tick changed
// mid-table...) and that answer the stop question.
class CRecordingBatchRun : public CBatchRun {
public:
    CRecordingBatchRun() { m_pLog = nullptr; }
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::function<void(CRecordingBatchRun&, const std::string&)> atStatus;
    std::function<void(CRecordingBatchRun&, int)> atProgress;
    std::function<bool()> askStop; // the answer to the stop question (Yes without it)

protected:
    // Recorded alone: the log is null.
    void OnRunStatus(const char* text) override { Record(text); }
    void OnRunResult(RunResult result) override { Record(RunResultText(result)); }
    void OnRunProgress(int pos) override {
        progress.push_back(pos);
        if (atProgress)
            atProgress(*this, pos);
    }
    bool AskStop() override { return askStop ? askStop() : true; }

private:
    void Record(const char* text) {
        statuses.push_back(text);
        if (atStatus)
            atStatus(*this, text);
    }
};

// Settings of a run on input with every column ticked and the given table paths.
inline CRunSettings OptionsFor(const fs::path& input, const fs::path& dir, double hz, bool ifft,
                               bool ziko) {
    CRunSettings o;
    o.TickAllColumns();
    o.m_strInput = input.string();
    o.m_dHz = hz;
    o.m_dCutHigh = hz / 2;
    o.m_bIFFT = ifft;
    o.m_bZiko = ziko;
    o.m_strFFT = (dir / "out_FFT.d").string();
    o.m_strIFFT = (dir / "out_IFFT.d").string();
    o.m_strZIKO = (dir / "out_FZIKO.d").string();
    return o;
}

// Runs the batch program with args; its wait status (-1 when it could not be started), with its
// standard error in err. A non-zero addressSpace limits the program's address space (bytes);
// watch, if given, sees the program's pid and its standard error so far after each read;
// inChild, if given, runs in the child just before the program starts (a folder, a user).
inline int SpawnBatchExe(const std::vector<std::string>& args, std::string* err, long addressSpace,
                         const std::function<void(pid_t, const std::string&)>& watch = {},
                         const std::function<void()>& inChild = {},
                         const std::string& exe = QUAVIO_BATCH) {
    std::vector<std::string> all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        if (addressSpace > 0) {
            struct rlimit lim = {static_cast<rlim_t>(addressSpace),
                                 static_cast<rlim_t>(addressSpace)};
            ::setrlimit(RLIMIT_AS, &lim);
        }
        if (inChild)
            inChild();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        if (watch)
            watch(pid, text);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (err)
        *err = text;
    return status;
}

// Runs the batch program with args; its exit code (-1 when it did not exit by itself), with its
// standard error in err. A non-zero addressSpace limits the program's address space (bytes).
inline int RunBatchExe(const std::vector<std::string>& args, std::string* err = nullptr,
                       long addressSpace = 0) {
    const int status = SpawnBatchExe(args, err, addressSpace);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

} // namespace quavio::test
