#pragma once
// Acoustic amplitude: the peak-to-peak amplitude of each waveform of a sonic trace in
// a time window, in percent of full scale.
#include <cstdint>
#include <vector>

namespace sq {

// Peak-to-peak amplitude in percent of full scale (4095 counts) of the samples first ..
// last - 1 of a waveform; 0 unless 0 <= first < last. Both indices are limited to the
// last sample first.
double PeakToPeakPercent(const std::vector<uint16_t>& wave, int64_t first, int64_t last);

// Sample index of a time (us) counted from the waveform's start: time / interval,
// truncated towards zero as integer division does. Times far outside any waveform
// are held at +-1e9 before dividing; an interval of 0 or less gives -1 (no window).
int64_t WindowIndex(double time, int32_t interval);

}  // namespace sq
