#include "sonic/BandPassFilter.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace sq {

namespace {

constexpr int kHalf = (kFilterTaps - 1) / 2;  // 50: the filter's delay in samples

// out[i] = 0 for i <= 101, else the sum over the taps of in[i - j] * h[j].
void Convolve(const std::vector<double>& in, const FilterCoefficients& h, std::vector<double>& out) {
    out.assign(in.size(), 0.0);
    for (size_t i = kFilterTaps + 1; i < in.size(); ++i) {
        double sum = 0.0;
        for (size_t j = 0; j < static_cast<size_t>(kFilterTaps); ++j) sum += in[i - j] * h[j];
        out[i] = sum;
    }
}

// Index of padding sample m (0 = the last sample) behind a waveform of n samples,
// mirrored back and forth over the waveform.
size_t MirrorIndex(size_t m, size_t n) {
    const size_t period = 2 * n;
    size_t k = m % period;
    if (k >= n) k = period - 1 - k;
    return n - 1 - k;
}

}  // namespace

namespace {

// The design for a cut-off bin kc: H[k] = 1 for the passed bins k = 0..51, then
// h[n] = h[N-1-n] = 2/N * sum over k = 1..50 of H[k] cos(2 pi (50 - n)(k - 0.5) / N),
// each multiplied by the Hann window.
FilterCoefficients Design(int kc, bool highPass) {
    const int n = kFilterTaps;
    std::array<double, kHalf + 2> desired{};
    for (int k = 0; k <= kHalf + 1; ++k) {
        const bool low = k <= kc;
        desired[k] = (highPass ? !low : low) ? 1.0 : 0.0;
    }
    FilterCoefficients h{};
    for (int i = 0; i <= kHalf; ++i) {
        double sum = 0.0;
        for (int k = 1; k <= kHalf; ++k)
            sum += desired[k] * std::cos(2.0 * std::numbers::pi * (kHalf - i) * (k - 0.5) / n);
        h[i] = h[n - 1 - i] = 2.0 / n * sum;
    }
    for (int i = 0; i < n; ++i) h[i] *= (1.0 - std::cos(2.0 * std::numbers::pi * i / (n - 1))) / 2.0;
    return h;
}

// Every distinct design: cut-off bins below 0 or above 51 give the same filters as -1
// and 52.
constexpr int kLowestBin = -1, kHighestBin = kHalf + 2;
using DesignTable = std::array<std::array<FilterCoefficients, kHighestBin - kLowestBin + 1>, 2>;

const DesignTable& Designs() {
    static const DesignTable table = [] {
        DesignTable t{};
        for (int pass = 0; pass < 2; ++pass)
            for (int kc = kLowestBin; kc <= kHighestBin; ++kc) t[pass][kc - kLowestBin] = Design(kc, pass == 1);
        return t;
    }();
    return table;
}

}  // namespace

FilterCoefficients DesignFirFilter(double cutoff, bool highPass) {
    // kc = trunc(N x + 0.5), limited to the bins that make a difference.
    const double kcReal = kFilterTaps * cutoff + 0.5;
    int kc = 0;
    if (!(kcReal > kLowestBin)) kc = kLowestBin;  // also NaN
    else if (kcReal >= kHighestBin) kc = kHighestBin;
    else kc = static_cast<int>(kcReal);
    return Designs()[highPass ? 1 : 0][kc - kLowestBin];
}

bool BandPassFilter(std::span<uint16_t> s, double fL, double fH, int32_t dt) {
    const size_t m = s.size();
    if (m == 0 || dt <= 0 || !(fL > 0.0 || fH > 0.0)) return false;
    if (!(fL > 0.0)) fL = 500.0 / dt;  // the Nyquist frequency in kHz
    if (!(fH > 0.0)) fH = 0.0;

    const double dtms = dt * 0.001;
    const FilterCoefficients high = DesignFirFilter(dtms * fH, true);
    const FilterCoefficients low = DesignFirFilter(dtms * fL, false);

    double mean = 0.0;
    for (uint16_t v : s) mean += v;
    mean /= static_cast<double>(m);

    const size_t length = m + kFilterTaps;
    std::vector<double> p(length);
    for (size_t i = 0; i < static_cast<size_t>(kHalf); ++i) p[i] = s[0] - mean;
    for (size_t i = 0; i < m; ++i) p[kHalf + i] = s[i] - mean;
    for (size_t i = 0; i <= static_cast<size_t>(kHalf); ++i) p[kHalf + m + i] = s[MirrorIndex(i, m)] - mean;

    std::vector<double> q;
    Convolve(p, low, q);
    // Undo the low-pass delay; the front padding takes the first convolved value.
    for (size_t i = 0; i < static_cast<size_t>(kHalf); ++i) p[i] = q[kFilterTaps];
    for (size_t i = kHalf; i <= m + kHalf; ++i) p[i] = q[i + kHalf];

    Convolve(p, high, q);
    for (size_t k = 0; k < m; ++k) {
        double v = q[k + kFilterTaps] + mean;
        if (!(v > 0.0)) v = 0.0;
        if (v > 4095.0) v = 4095.0;
        s[k] = static_cast<uint16_t>(v);
    }
    return true;
}

}  // namespace sq
