/*
 * Turns curves into dashed lines, and trace values into colours and text. Segment uses up the
 * pattern bit by bit and collects the drawn runs, which Flush passes to the canvas. Runs take the
 * pen current at that moment, so callers flush at the end of a curve and before changing the pen.
 */
#include "canvas/TraceDrawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sq {

// Read from the top bit down: Dash is 18 units drawn and 14 left out, Dot one unit in every eight.
uint32_t DashPattern(int32_t style) {
    switch (style) {
    case 1: return 0xFFFFC000u;  // Dash
    case 2: return 0x80808080u;  // Dot
    case 3: return 0xFE001000u;  // DashDot
    case 4: return 0xFC020100u;  // Dash2Dot
    default: return 0xFFFFFFFFu;
    }
}

void CDashWalker::Segment(CCanvas& dc, CPoint a, CPoint b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const long steps = std::lround(std::sqrt(dx * dx + dy * dy));
    if (steps <= 0) return;
    // Measured from a each time, so rounding doesn't build up along the segment.
    auto at = [&](long i) {
        return CPoint{a.x + static_cast<int32_t>(std::lround(dx * double(i) / double(steps))),
                      a.y + static_cast<int32_t>(std::lround(dy * double(i) / double(steps)))};
    };
    // Every bit set, or a segment far longer than any page: one run; only the bit
    // position moves (a line that long lies almost wholly off the page).
    constexpr long kLongest = 1L << 20;
    if (pattern_ == 0xFFFFFFFFu || steps > kLongest) {
        pending_.push_back({a, b});
        // Lands where the step loop would: from bit 31, 40 steps give -9, and adding 32 gives 23.
        // The addition is needed because % keeps the sign.
        bit_ = static_cast<int>(((long(bit_) - steps) % 32 + 32) % 32);
        penDown_ = true;
    } else {
        long runStart = -1;
        for (long i = 0; i < steps; ++i) {
            bool on = ((pattern_ >> bit_) & 1u) != 0;
            bit_ = bit_ == 0 ? 31 : bit_ - 1;
            if (on && runStart < 0) runStart = i;
            if (!on && runStart >= 0) {
                pending_.push_back({at(runStart), at(i)});
                runStart = -1;
            }
            penDown_ = on;
        }
        // A dash that runs on past b continues as a new line in the next segment.
        if (runStart >= 0) pending_.push_back({at(runStart), b});
    }
    // This can draw in mid-curve, so the pen must be set before walking.
    if (pending_.size() >= 4096) Flush(dc);
}

void CDashWalker::Flush(CCanvas& dc) {
    if (pending_.empty()) return;
    dc.Segments(pending_);
    pending_.clear();
}

// 0 gives green 255 and red 0, 4095 the reverse.
ColorRef ImageCellColor(int32_t t) {
    return Rgb((t / 16) & 0xFF, ((4095 - t) / 16) & 0xFF, 128);
}

ColorRef SonicCellColor(int32_t sample, int32_t multiplier) {
    // Scales the distance from the middle value 2047, in 64 bits so the product can't overflow.
    // Sample 2147 times 4 gives 400, then 2447, so red 152 and green 103.
    int64_t a = (int64_t(sample) - 2047) * int64_t(multiplier);
    a = std::clamp<int64_t>(a, -2047, 2047);
    int32_t v = static_cast<int32_t>(a + 2047);
    return Rgb((v / 16) & 0xFF, ((4095 - v) / 16) & 0xFF, 128);
}

ColorRef SpectralCellColor(uint32_t count, uint32_t m) {
    double e = 0.0;
    // Logarithmic: count 9 against 99 gives 0.5. Counts above m are held to 1.
    if (m > 0) e = std::min(1.0, std::log(double(count) + 1.0) / std::log(double(m) + 1.0));
    const double E = 255.0 * e;  // red E and green 255 - E, each truncated
    return Rgb(std::clamp(static_cast<int>(E), 0, 255), std::clamp(static_cast<int>(255.0 - E), 0, 255), 128);
}

std::string ShortestFloatText(float v) {
    if (v == 0.0f) return "0";  // also -0
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr - buf <= 14) return std::string(buf, r.ptr);
    // 1e-20 would take 22 characters in plain decimals, so it becomes "1e-20".
    r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

}  // namespace sq
