#pragma once
// Probe readers of raw data files whose records carry sonic waveforms: the
// full-waveform sonic probe 2SAA-1000 and the two-sided sonic probe 2SAF-1000.
#include <cstdint>
#include <span>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CSonicTrace;

inline constexpr const char* kSampleRateWarning =
    "Error: Waveform sample rate 2 must be an integer multiple if rate 1.  Samples at rate 2 ignored.";
inline constexpr const char* kWrongDxLength = "Error: Wrong number of bytes in DX section, import aborted.";
inline constexpr const char* kClpFwsToolName = "Mount Sopris CLP w/ FWS upgrade";

// One receiver block decoded from a record.
struct CReceiverBlock {
    uint8_t receiverByte = 0;  // high nibble: stacked firings - 1; low nibble: receiver number - 1
    uint16_t interval1 = 0;    // eighths of a microsecond
    uint16_t interval2 = 0;
    uint16_t n1 = 0;
    uint16_t n2 = 0;
    uint8_t modeByte = 0;  // high nibble: monopole (0) or dipole; low nibble g: gain 2^g
    uint16_t holdoff = 0;  // units of 10 microseconds
    std::span<const uint8_t> samples;  // 2 x (n1 + n2) bytes
    size_t size = 0;                    // bytes of the whole block
};

// Decodes the receiver block at record offset r; false when it does not fit in the record.
bool DecodeReceiverBlock(std::span<const uint8_t> record, size_t r, CReceiverBlock& out);

// The stored waveform of a block: the first-rate samples, then each second-rate
// sample expanded to m = rate2 / rate1 values by linear interpolation, unless
// `ignoreSecondRate`.
std::vector<uint16_t> BuildWaveform(const CReceiverBlock& b, bool ignoreSecondRate);

// Remembers whether the rate warning was shown in this import.
struct CSonicImportState {
    bool rateWarningShown = false;
};

// Sets a trace's acquisition words and time window from a block (the transmitter
// words are the caller's) and returns the waveform to store. `holdoffOverride`
// >= 0 replaces the block's holdoff.
std::vector<uint16_t> FillFromReceiverBlock(CSonicTrace& trace, const CReceiverBlock& b, int32_t holdoffOverride,
                                            CSonicImportState& state, CMessageSink& sink);

// Full-waveform sonic reader (2SAA-1000): one sonic trace per receiver.
void ReadFullWaveformSonic(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink);

// Two-sided sonic reader (2SAF-1000): traces per side, then the multichannel pass when
// any record carried the long DX section.
void ReadTwoSidedSonic(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink);

}  // namespace sq
