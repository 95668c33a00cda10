// The same job as a Quavio run with every column and both optional stages, written as a C++
// programmer would write it in a day: the input mapped and parsed on every thread, FFTW's
// threaded plans, std::to_chars cells, blocks of rows formatted in parallel and one thread
// writing them in order. Usage: cpp_peer INPUT COLUMN HZ LOW HIGH FFT IFFT ZIKO [THREADS]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fftw3.h>

#if __has_include(<fast_float/fast_float.h>)
#include <fast_float/fast_float.h>
// Reads one column of a text file, transforms it and writes three tables: the spectrum, the
// band-limited signal and the autocorrelation. ReadColumn cuts the mapped file into pieces that
// ParseLines reads in parallel through ParseDouble, which returns the place after the number or
// null. The main function then runs two FFT plans that share one input array, so that array is
// refilled before each transform. WriteTable has threads format each table while the caller writes
// it, and the spectrum is changed only between tables.
static const char* ParseDouble(const char* p, const char* end, double& v) {
    auto r = fast_float::from_chars(p, end, v);
    return r.ec == std::errc() ? r.ptr : nullptr;
}
#else
// std::from_chars takes no leading plus sign, so "+1.5" gives null here and ParseLines adds no
// value for that line.
static const char* ParseDouble(const char* p, const char* end, double& v) {
    auto r = std::from_chars(p, end, v);
    return r.ec == std::errc() ? r.ptr : nullptr;
}
#endif

namespace {

// perror prints the text for errno, so this has to be called straight after the call that failed.
[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

// With '\r' as a space, a line that ends in CR LF leaves no stray character in its last field.
bool Space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Column `column` (1-based) of every line in [p, end), which starts at a line's start.
void ParseLines(const char* p, const char* end, int column, std::vector<double>& out) {
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
        // A last line without a line end is still parsed; p then passes end and the loop stops.
        if (!eol)
            eol = end;
        const char* q = p;
        for (int c = 1;; ++c) {
            while (q < eol && Space(*q))
                ++q;
            if (q >= eol)
                break;
            if (c == column) {
                double v;
                // A field that doesn't start with a number adds nothing, so header lines drop out.
                // Only the start counts: "12abc" gives 12.
                if (ParseDouble(q, eol, v))
                    out.push_back(v);
                break;
            }
            while (q < eol && !Space(*q))
                ++q;
        }
        p = eol + 1;
    }
}

std::vector<double> ReadColumn(const char* path, int column, int threads) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        Fail(path);
    struct stat st;
    if (fstat(fd, &st) != 0)
        Fail(path);
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file returns here and main reports too few
    // values.
    if (size == 0)
        return {};
    const char* data =
        static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0));
    if (data == MAP_FAILED)
        Fail(path);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    // Pieces cut after a line end, parsed at once, joined in order.
    std::vector<const char*> cuts{data};
    for (int t = 1; t < threads; ++t) {
        const char* c = data + size * t / threads;
        // A long line can push the last cut beyond this target. Starting from that cut keeps the
        // cuts in order, and the piece may then be empty.
        c = std::max(c, cuts.back());
        const char* nl = static_cast<const char*>(std::memchr(c, '\n', data + size - c));
        cuts.push_back(nl ? nl + 1 : data + size);
    }
    cuts.push_back(data + size);
    std::vector<std::vector<double>> parts(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    // Each thread fills only its own part, so no lock is needed. The divisor 20 is a guess at
    // bytes per value and sets only the first capacity.
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            parts[t].reserve(static_cast<std::size_t>(cuts[t + 1] - cuts[t]) / 20);
            ParseLines(cuts[t], cuts[t + 1], column, parts[t]);
        });
    for (auto& th : pool)
        th.join();
    std::size_t total = 0;
    for (auto& p : parts)
        total += p.size();
    std::vector<double> x;
    x.reserve(total);
    for (auto& p : parts)
        x.insert(x.end(), p.begin(), p.end());
    munmap(const_cast<char*>(data), size);
    return x;
}

// "%18e\t" and "%18d\t" through std::to_chars, right-aligned in 18 characters.
char* Pad(char* out, const char* text, std::size_t len) {
    // A text of 12 characters gets 6 spaces and a tab, 19 bytes in all; a longer text than 18 is
    // not cut.
    const std::size_t pad = len < 18 ? 18 - len : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, len);
    out[pad + len] = '\t';
    return out + pad + len + 1;
}
// Six decimals give at most 14 characters, as in "-1.234567e-308", so a cell is always 19 bytes.
// WriteTable sizes its buffers by that.
char* CellE(char* out, double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
    return Pad(out, buf, static_cast<std::size_t>(r.ptr - buf));
}
char* CellD(char* out, long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Pad(out, buf, static_cast<std::size_t>(r.ptr - buf));
}

// Rows first..last of a table, `cells` cells each, formatted in blocks on `threads` threads
// (at most 2 * threads blocks ahead) and written in order by the calling thread.
void WriteTable(const char* path, long first, long last, int cells, int threads,
                const std::function<char*(char*, long)>& row) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        Fail(path);
    const long blockRows = 8192;
    const long rows = last - first + 1;
    // Rounded up: 20000 rows make 3 blocks, the last with 3616 rows.
    const long blocks = (rows + blockRows - 1) / blockRows;
    const int ahead = 2 * threads;
    // A ring of buffers: block b uses slot b % ahead, so with 8 threads blocks 3 and 19 share slot
    // 3.
    std::vector<std::string> slots(static_cast<std::size_t>(ahead));
    std::vector<long> ready(static_cast<std::size_t>(ahead), -1);
    std::mutex lock;
    std::condition_variable cv;
    long written = 0;
    std::atomic<long> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (long b; (b = next++) < blocks;) {
                {
                    std::unique_lock g(lock);
                    // A slot may be refilled only once its former block, b - ahead, is written.
                    // The block the writer waits for always passes, so the two sides can't block
                    // each other.
                    cv.wait(g, [&] { return b < written + ahead; });
                }
                std::string& s = slots[static_cast<std::size_t>(b % ahead)];
                // The largest size a block can need: with 11 cells, 210 bytes a row. The string is
                // cut to the bytes used afterwards.
                s.resize(static_cast<std::size_t>(blockRows) * (19 * cells + 1));
                char* p = s.data();
                const long from = first + b * blockRows, to = std::min(last, from + blockRows - 1);
                for (long k = from; k <= to; ++k) {
                    p = row(p, k);
                    *p++ = '\n';
                }
                s.resize(static_cast<std::size_t>(p - s.data()));
                {
                    std::lock_guard g(lock);
                    ready[static_cast<std::size_t>(b % ahead)] = b;
                }
                // The writer and the formatting threads wait on the same condition, so waking just
                // one could wake the wrong one.
                cv.notify_all();
            }
        });
    for (long b = 0; b < blocks; ++b) {
        {
            std::unique_lock g(lock);
            cv.wait(g, [&] { return ready[static_cast<std::size_t>(b % ahead)] == b; });
        }
        const std::string& s = slots[static_cast<std::size_t>(b % ahead)];
        // write may take only part of the bytes, so the rest is offered again.
        for (std::size_t off = 0; off < s.size();) {
            const ssize_t w = write(fd, s.data() + off, s.size() - off);
            if (w < 0)
                Fail(path);
            off += static_cast<std::size_t>(w);
        }
        {
            std::lock_guard g(lock);
            // Raised only after the block is on its way to the file, since this frees the slot for
            // reuse.
            written = b + 1;
        }
        cv.notify_all();
    }
    for (auto& th : pool)
        th.join();
    // Some write errors are reported only at close.
    if (close(fd) != 0)
        Fail(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 9) {
        std::fprintf(stderr, "usage: %s INPUT COLUMN HZ LOW HIGH FFT IFFT ZIKO [THREADS]\n", argv[0]);
        return 2;
    }
    const int column = std::atoi(argv[2]);
    const double fs = std::atof(argv[3]), low = std::atof(argv[4]), high = std::atof(argv[5]);
    int threads = argc > 9 ? std::atoi(argv[9])
                           : std::min(8, static_cast<int>(std::thread::hardware_concurrency()));
    // hardware_concurrency may return 0, and at least one thread is needed.
    threads = std::max(1, threads);

    std::vector<double> x = ReadColumn(argv[1], column, threads);
    if (x.size() < 2) {
        std::fprintf(stderr, "too few values\n");
        return 1;
    }
    long n = 1;
    // The largest power of two that fits: 1000 values give n = 512, and the other 488 are left
    // out, also of the mean.
    while (n * 2 <= static_cast<long>(x.size()))
        n *= 2;
    double mean = 0;
    for (long i = 0; i < n; ++i)
        mean += x[i];
    mean /= n;

    fftw_init_threads();
    // The thread count applies to plans made after this call.
    fftw_plan_with_nthreads(threads);
    auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    auto* spectrum = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    auto* back = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    // FFTW_ESTIMATE plans without touching the arrays, so they can be filled later.
    fftw_plan forward =
        fftw_plan_dft_1d(static_cast<int>(n), in, spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_plan inverse = fftw_plan_dft_1d(static_cast<int>(n), in, back, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (long i = 0; i < n; ++i) {
        in[i][0] = x[i] - mean;
        in[i][1] = 0;
    }
    std::vector<double>().swap(x);
    fftw_execute(forward);

    const double dn = static_cast<double>(n);
    WriteTable(argv[6], 1, n / 2, 11, threads, [&](char* p, long k) {
        const double re = spectrum[k][0], im = spectrum[k][1];
        const double power = re * re + im * im, amplitude = std::sqrt(power);
        // atan keeps the phase within -pi/2 to pi/2, and the test avoids a division by zero.
        const double phase = re == 0 ? M_PI / 2 : std::atan(im / re);
        p = CellD(p, k);
        p = CellE(p, k * fs / dn);
        p = CellE(p, power);
        p = CellE(p, amplitude);
        p = CellE(p, re);
        p = CellE(p, im);
        p = CellE(p, power / dn);
        // A real tone of amplitude A puts A * n / 2 into its bin and as much into the mirror,
        // hence the factor 2 / n.
        p = CellE(p, 2 * amplitude / dn);
        p = CellE(p, 2 * re / dn);
        p = CellE(p, 2 * im / dn);
        return CellE(p, phase);
    });

    // The band cut: bins outside [low, high] and their mirrors set to zero.
    for (long k = 1; k <= n / 2; ++k) {
        const double hz = k * fs / dn;
        if (hz < low || hz > high) {
            spectrum[k][0] = spectrum[k][1] = 0;
            // Clearing the mirror too keeps the inverse real. With n = 8, bin 3 pairs with bin 5,
            // and bin 4 is its own mirror.
            spectrum[(n - k) % n][0] = spectrum[(n - k) % n][1] = 0;
        }
    }
    // The inverse plan reads from in, and spectrum is needed again for the autocorrelation.
    std::memcpy(in, spectrum, sizeof(fftw_complex) * n);
    fftw_execute(inverse);
    WriteTable(argv[7], 0, n - 1, 3, threads, [&](char* p, long i) {
        p = CellD(p, i);
        p = CellE(p, i / fs);
        // FFTW's inverse is not scaled, so it is divided by n; the mean taken off before the
        // transform is added back.
        return CellE(p, back[i][0] / dn + mean);
    });

    // The autocorrelation: the inverse transform of the amplitude spectrum, normalised.
    for (long k = 0; k < n; ++k) {
        in[k][0] = std::hypot(spectrum[k][0], spectrum[k][1]);
        in[k][1] = 0;
    }
    fftw_execute(inverse);
    // Lag 0 is the sum of the amplitudes, so the first row becomes 1. The result is even, so lags
    // up to n / 2 say it all.
    const double r0 = back[0][0];
    WriteTable(argv[8], 0, n / 2, 3, threads, [&](char* p, long j) {
        p = CellD(p, j);
        p = CellE(p, j / fs);
        return CellE(p, back[j][0] / r0);
    });

    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(in);
    fftw_free(spectrum);
    fftw_free(back);
    fftw_cleanup_threads();
    return 0;
}
