/*
 * Turns one waveform into a time-frequency image and paints that image with a grid.
 * ComputeFrequencyImage cuts the waveform into overlapping windows, transforms them and scales the
 * powers to the range that CellColor maps to colours. DrawFrequencyImage reads nothing but the
 * finished image, so it can repaint without the trace. The process passes its stored result to the
 * drawing and copies the time and frequency limits to the plot axes once it is ready.
 */
#include "sonic/FrequencyProcess.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <unsupported/Eigen/FFT>

#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "sonic/BandPassFilter.h"

namespace sq {

// Entry 8 gives 512. The limit of 30 keeps the shift inside int32_t, and the 0 for other entries
// is refused by ComputeFrequencyImage.
int32_t FrequencyWindowOfEntry(int entry) { return entry >= 0 && entry < 30 ? (int32_t{1} << (entry + 1)) : 0; }

bool ComputeFrequencyImage(const CSonicTrace& trace, size_t index, int32_t window, float highPass, float lowPass,
                           CFrequencyImage& out) {
    out = CFrequencyImage{};
    const int32_t s = trace.rxSampleRate1;
    if (index >= trace.vectors.size() || s <= 0) return false;
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 768 & 767 is
    // 512.
    if (window < 4 || (window & (window - 1)) != 0) return false;
    // A copy, because the filter changes the samples in place and the document's waveform must
    // stay as it is.
    std::vector<uint16_t> wave = trace.vectors[index];
    const int64_t n = static_cast<int64_t>(wave.size());
    if (highPass > 0.0f || lowPass > 0.0f) BandPassFilter(wave, lowPass, highPass, s);
    const double t0 = trace.HoldoffTime();
    const int32_t w = window;
    const int32_t rows = w / 4;
    out.window = w;
    out.rows = rows;
    // With 1000 samples and a window of 512 this is 488 / 8 = 61. A waveform no longer than the
    // window gives no columns, yet the function still returns true.
    out.columns = n > w ? static_cast<int32_t>((n - w) / 8) : 0;
    out.xStart = static_cast<float>(w / 2 * double(s) + t0);
    out.xEnd = static_cast<float>((double(n) - w / 2) * s + t0);
    // Half the Nyquist frequency, since the rows cover a quarter of the window length: 62500 Hz at
    // 4 us.
    out.yMaximum = static_cast<float>(500000.0 / s * 0.5);

    Eigen::FFT<float> fft;
    fft.SetFlag(Eigen::FFT<float>::HalfSpectrum);
    std::vector<float> x(static_cast<size_t>(w));
    std::vector<std::complex<float>> spectrum;
    uint16_t largest = 0;
    for (int64_t o = 0; o < n - w; o += 8) {
        for (int32_t i = 0; i < w; ++i) x[static_cast<size_t>(i)] = (float(wave[static_cast<size_t>(o + i)]) - 2048.0f) / 2048.0f;
        fft.fwd(spectrum, x);  // W / 2 + 1 bins
        std::vector<uint16_t> column(static_cast<size_t>(rows));
        for (int32_t k = 0; k < rows; ++k) {
            // Row 0 adds the power of the zero-frequency bin and of the Nyquist bin, which are
            // both real for real input.
            const float p = k == 0 ? spectrum[0].real() * spectrum[0].real() +
                                         spectrum[static_cast<size_t>(w / 2)].real() * spectrum[static_cast<size_t>(w / 2)].real()
                                   : std::norm(spectrum[static_cast<size_t>(k)]);
            // Limited before the cast, because converting a float outside the range of uint16_t is
            // undefined.
            const uint16_t v = static_cast<uint16_t>(std::clamp(p, 0.0f, 4095.0f));
            column[static_cast<size_t>(k)] = v;
            largest = std::max(largest, v);
        }
        out.image.push_back(std::move(column));
    }
    // Skipped for an image of zeros, which would divide by zero. Otherwise, with a largest value
    // of 1000, a cell of 500 becomes 2045.
    if (largest > 0)
        for (auto& column : out.image)
            for (auto& v : column) v = static_cast<uint16_t>(double(v) * 4090.0 / largest);
    return true;
}

namespace {

// The smallest power of ten g with value / g <= 30.
double GridStep(double value) {
    double g = 1.0;
    // An infinite value would keep the first loop below running forever. For 62500 the loops
    // settle on 10000, since 1000 would give 62.5 steps.
    if (!(value > 0.0) || !std::isfinite(value)) return 1.0;
    while (value / g > 30.0) g *= 10.0;
    while (g > 1e-9 && value / (g / 10.0) <= 30.0) g /= 10.0;
    return g;
}

ColorRef CellColor(int h) {
    // Weak cells are green and strong ones red: 0 gives red 0 and green 255, 4090 gives red 255
    // and green 0.
    const int red = h >= 4096 ? 255 : h / 16;
    const int green = std::max(0, (4095 - h) / 16);
    return Rgb(red, green, 128);
}

}  // namespace

void DrawFrequencyImage(CCanvas& canvas, const CFrequencyImage& im) {
    const int32_t columns = std::min<int32_t>(im.columns, static_cast<int32_t>(im.image.size()));
    const int32_t rows = im.rows;
    if (columns > 0 && rows > 0) {
        // Cell widths are taken as differences of these truncated edges, so neighbours meet
        // without gaps or overlap.
        auto xOf = [&](int32_t i) { return static_cast<int32_t>(double(i) / columns * 750.0 + 26.0); };
        // Heights are negative and grow upwards: row 0 starts at -475, the bottom of the frame.
        auto yOf = [&](int32_t j) { return static_cast<int32_t>(-(double(rows - j + 1) / (rows + 1) * 450.0 + 25.0)); };
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t bottom = yOf(j);
            const int32_t height = yOf(j + 1) - bottom;
            std::vector<CRowCell> cells;
            cells.reserve(static_cast<size_t>(columns));
            for (int32_t i = 0; i < columns; ++i) {
                const int32_t x = xOf(i);
                const auto& column = im.image[static_cast<size_t>(i)];
                const int h = j < static_cast<int32_t>(column.size()) ? column[static_cast<size_t>(j)] : 0;
                cells.push_back({x, xOf(i + 1) - x, CellColor(h)});
            }
            canvas.FillRow(bottom, height, cells);
        }
    }
    const CPen old = canvas.Pen();
    canvas.SetPen(CPen{kPenSolid, 0, Rgb(0, 0, 0)});
    std::vector<CSegment> grid;
    if (im.yMaximum > 0.0f) {
        const double g = GridStep(im.yMaximum);
        for (int m = 0; m * g <= im.yMaximum && m < 1000; ++m) {
            // Frequency 0 falls on -475 and the maximum on -30.
            const int32_t y = static_cast<int32_t>(m * g * 445.0 / im.yMaximum - 475.0);
            grid.push_back({{25, y}, {775, y}});
        }
    }
    if (im.xEnd > im.xStart) {
        const double g = GridStep(im.xEnd);
        // Starts at the first multiple of g beyond xStart: with g = 100 and xStart = 1024 that is
        // 1100.
        for (double t = (std::floor(im.xStart / g) + 1.0) * g; t <= im.xEnd && grid.size() < 2000; t += g) {
            const int32_t x = static_cast<int32_t>((t - im.xStart) * 750.0 / (im.xEnd - im.xStart) + 25.0);
            grid.push_back({{x, -30}, {x, -475}});
        }
    }
    canvas.Segments(grid);
    canvas.SetPen(old);
}

void CFrequencyProcess::Draw(CCanvas& canvas) { DrawFrequencyImage(canvas, result); }

void CFrequencyProcess::FillAxes(CPlotAxes& axes) const {
    if (!ready) return;
    axes.xMin = result.xStart;
    axes.xMax = result.xEnd;
    axes.yMax = result.yMaximum;
}

}  // namespace sq
