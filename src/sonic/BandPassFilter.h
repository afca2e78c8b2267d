#pragma once
// The band-pass filter of one acoustic waveform: two linear-phase FIR filters of 101
// taps (frequency sampling, Hann window), a high-pass and a low-pass, applied to the
// waveform with its mean removed and its ends padded.
#include <array>
#include <cstdint>
#include <span>

namespace sq {

constexpr int kFilterTaps = 101;
using FilterCoefficients = std::array<double, kFilterTaps>;

// Designs a 101-tap filter with the normalised cut-off x (cycles per sample): a
// low-pass passes the frequency bins up to trunc(101 x + 0.5), a high-pass those above.
FilterCoefficients DesignFirFilter(double cutoff, bool highPass);

// Filters the waveform in place.
//   lowCutoff  fL: low-pass cut-off in kHz, 0 = none (the Nyquist frequency is used
//                  when only a high-pass is asked for);
//   highCutoff fH: high-pass cut-off in kHz, 0 = none;
//   dt: sample interval in microseconds.
// The waveform is padded with 50 copies of its first sample in front and its last 51
// samples mirrored behind. A waveform shorter than 51 samples is mirrored back and
// forth (symmetric extension) until 51 padding samples are filled, so no sample
// outside the waveform is ever read. The results are the filtered samples plus the
// mean, limited to 0..4095 and truncated; the first one always equals the mean.
// Note the output alignment: after the second convolution sample k is read at
// 101 + k, one past the filters' combined delay, so sample k carries the filtered value
// of input sample k + 1 (the waveform comes out one sample interval early).
// Nothing is done (false) for an empty waveform, a sample interval <= 0, or when
// neither cut-off is positive.
bool BandPassFilter(std::span<uint16_t> waveform, double lowCutoff, double highCutoff, int32_t dt);

}  // namespace sq
