#pragma once
// The multichannel reader of raw data files: decodes every channel of every data
// record (bytes of the record, processed channels, channel formulas, calibration)
// into line traces appended to the document.
#include <cstdint>
#include <span>

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// Most channels, processed channels and spectral windows a header may declare; larger
// counts are cut to this.
inline constexpr int64_t kMaxRawChannels = 4096;

inline constexpr const char* kFormulaNotSupported = "Error: This formula not supported.";

// Reads the whole file from its start and appends a line trace for every shown
// channel. Traces already in the document keep their places in front.
void ReadMultichannel(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink);

}  // namespace sq
