// Periodic window functions, their gains, and the kernel's gain between the bins.
#include "WindowFunction.h"

#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>

namespace {
struct NamedWindow {
    const char* name;
    WindowKind kind;
};
constexpr NamedWindow kNames[] = {
    {"rect", WindowKind::Rect},         {"hann", WindowKind::Hann},
    {"hamming", WindowKind::Hamming},   {"blackman", WindowKind::Blackman},
    {"blackmanharris", WindowKind::BlackmanHarris}, {"flattop", WindowKind::FlatTop},
};
constexpr char kKaiser[] = "kaiser:";

// The zeroth-order modified Bessel function of the first kind, by its power series (every
// term positive, so the sum is accurate to the last bits for the betas windows use); the
// terms' divisors 1/k^2 from a table, as multiplications.
double BesselI0(double x) {
    static const std::array<double, 512> inverse = [] {
        std::array<double, 512> t{};
        for (std::size_t k = 1; k < t.size(); ++k)
            t[k] = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
        return t;
    }();
    const double q = x * x / 4.0;
    double term = 1.0, sum = 1.0;
    for (std::size_t k = 1; k < inverse.size(); ++k) {
        term *= q * inverse[k];
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}
} // namespace

bool ParseWindow(const std::string& text, CWindowChoice& choice) {
    for (const NamedWindow& w : kNames) {
        if (text == w.name) {
            choice = CWindowChoice{w.kind, 0.0};
            return true;
        }
    }
    if (text.rfind(kKaiser, 0) != 0 || text.size() == sizeof kKaiser - 1)
        return false;
    const char* begin = text.c_str() + sizeof kKaiser - 1;
    char* end = nullptr;
    const double beta = std::strtod(begin, &end);
    if (*end != '\0' || !std::isfinite(beta) || beta < 0.0 || beta > 700.0)
        return false;
    choice = CWindowChoice{WindowKind::Kaiser, beta};
    return true;
}

std::string WindowName(const CWindowChoice& choice) {
    if (choice.kind == WindowKind::Kaiser) {
        char text[64];
        const auto r = std::to_chars(text, text + sizeof text, choice.beta);
        return kKaiser + std::string(text, r.ptr);
    }
    for (const NamedWindow& w : kNames)
        if (w.kind == choice.kind)
            return w.name;
    return "rect";
}

std::vector<std::string> WindowChoices() {
    std::vector<std::string> names;
    for (const NamedWindow& w : kNames)
        names.emplace_back(w.name);
    names.emplace_back("kaiser:BETA");
    return names;
}

std::vector<double> CosineCoefficients(WindowKind kind) {
    switch (kind) {
    case WindowKind::Rect:
        return {1.0};
    case WindowKind::Hann:
        return {0.5, 0.5};
    case WindowKind::Hamming:
        return {0.54, 0.46};
    case WindowKind::Blackman:
        return {0.42, 0.50, 0.08};
    case WindowKind::BlackmanHarris:
        return {0.35875, 0.48829, 0.14128, 0.01168};
    case WindowKind::FlatTop:
        return {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368};
    case WindowKind::Kaiser:
        break;
    }
    return {};
}

std::vector<double> MakeWindow(const CWindowChoice& choice, int n) {
    std::vector<double> w(static_cast<std::size_t>(n > 0 ? n : 0), 1.0);
    if (n <= 0 || choice.IsRect())
        return w;
    // Even around n/2: w(i) = w(n - i); the first half is computed, the rest mirrored.
    const int half = n / 2;
    if (choice.kind == WindowKind::Kaiser) {
        const double middle = n / 2.0, norm = BesselI0(choice.beta);
        for (int i = 0; i <= half; ++i) {
            const double r = (i - middle) / middle;
            w[static_cast<std::size_t>(i)] =
                BesselI0(choice.beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        }
    } else {
        // As general_cosine does it, the angle from -pi in n steps of 2 pi / n; cos(k angle)
        // by the recurrence cos(k a) = 2 cos(a) cos((k-1) a) - cos((k-2) a).
        // cos of the angle by a rotation of 2 pi / n, started exactly every 256 samples (its
        // round-off stays below 1e-13).
        const std::vector<double> a = CosineCoefficients(choice.kind);
        const double stepCos = std::cos(2.0 * std::numbers::pi / n);
        const double stepSin = std::sin(2.0 * std::numbers::pi / n);
        double rc = 1.0, rs = 0.0;
        for (int i = 0; i <= half; ++i) {
            if (i % 256 == 0) {
                const double angle = -std::numbers::pi + 2.0 * std::numbers::pi * i / n;
                rc = std::cos(angle);
                rs = std::sin(angle);
            } else {
                const double c0 = rc;
                rc = c0 * stepCos - rs * stepSin;
                rs = rs * stepCos + c0 * stepSin;
            }
            const double c = rc;
            double before = 1.0, now = c, v = a[0] + a[1] * c;
            for (std::size_t k = 2; k < a.size(); ++k) {
                const double next = 2.0 * c * now - before;
                before = now;
                now = next;
                v += a[k] * now;
            }
            w[static_cast<std::size_t>(i)] = v;
        }
    }
    for (int i = half + 1; i < n; ++i)
        w[static_cast<std::size_t>(i)] = w[static_cast<std::size_t>(n - i)];
    return w;
}

double CoherentGain(const std::vector<double>& w) {
    if (w.empty())
        return 1.0;
    double sum = 0.0;
    for (double v : w)
        sum += v;
    return sum / static_cast<double>(w.size());
}

double NoiseBandwidth(const std::vector<double>& w) {
    double sum = 0.0, squares = 0.0;
    for (double v : w) {
        sum += v;
        squares += v * v;
    }
    return sum != 0.0 ? static_cast<double>(w.size()) * squares / (sum * sum) : 1.0;
}

double WindowKernelGain(const CWindowChoice& choice, double x, int n) {
    using Complex = std::complex<double>;
    const double pi = std::numbers::pi;
    if (x == 0.0 || n < 1)
        return 1.0;
    if (choice.kind == WindowKind::Kaiser) {
        // The transform of the continuous Kaiser window (long windows): sinh(r) / r over
        // its value at 0, with r = sqrt(beta^2 - (pi x)^2), and sin beyond the main lobe.
        const double b = choice.beta, px = pi * x;
        auto shape = [](double r2) {
            if (r2 > 0.0) {
                const double r = std::sqrt(r2);
                return std::sinh(r) / r;
            }
            if (r2 < 0.0) {
                const double r = std::sqrt(-r2);
                return std::sin(r) / r;
            }
            return 1.0;
        };
        return std::fabs(shape(b * b - px * px) / shape(b * b));
    }
    // A cosine sum is a sum of shifted rectangular kernels: tone x bins from bin m gives
    // sum_k c(k) S(k - x) with S(y) = sum_t exp(2 pi i y t / n), c(0) = a0 and
    // c(+-k) = (-1)^k a(k) / 2.
    auto dirichlet = [&](double y) {
        if (y == 0.0)
            return Complex(n, 0.0);
        const double den = std::sin(pi * y / n);
        if (den == 0.0)
            return Complex(n, 0.0);
        return std::polar(std::sin(pi * y) / den, pi * y * (n - 1) / n);
    };
    const std::vector<double> a = CosineCoefficients(choice.kind);
    Complex sum = a[0] * dirichlet(-x);
    for (std::size_t k = 1; k < a.size(); ++k) {
        const double c = (k % 2 ? -a[k] : a[k]) / 2.0, kk = static_cast<double>(k);
        sum += c * (dirichlet(kk - x) + dirichlet(-kk - x));
    }
    return std::abs(sum) / (a[0] * n);
}

double WindowedBinOffset(const CWindowChoice& choice, double left, double centre, double right,
                         int n, int samples) {
    if (!(centre > 0.0) || n < 2 || (left < 0.0 && right < 0.0))
        return 0.0;
    const int s = right >= left ? 1 : -1;
    const double ratio = (s > 0 ? right : left) / centre;
    if (!(ratio >= 0.0) || !std::isfinite(ratio))
        return 0.0;
    // Padded with zeros, the kernel of `samples` values is stretched over n / samples bins.
    const int l = samples > 0 && samples < n ? samples : n;
    const double stretch = static_cast<double>(l) / n;
    auto gain = [&](double x) { return WindowKernelGain(choice, x * stretch, l); };
    // The ratio G(1 - d) / G(d) rises with the offset d from 0 to 1/2 (to 1 there): bisection.
    double lo = 0.0, hi = 0.5;
    if (ratio <= gain(1.0))
        return 0.0;
    if (ratio >= 1.0)
        return 0.5 * s;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        const double g = gain(mid);
        if (g > 0.0 && gain(1.0 - mid) / g < ratio)
            lo = mid;
        else
            hi = mid;
    }
    return s * (lo + hi) / 2.0;
}
