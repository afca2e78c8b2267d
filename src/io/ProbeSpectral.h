#pragma once
// Probe reader of raw data files of the spectral gamma probes 2GSA-1000 and
// 2SNA-1000-S: one spectral trace, dead-time corrected, then the multichannel pass.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CRawRecord;

// Dead times of the two probes, seconds.
inline constexpr double kDeadTime2GSA = 0.00005;
inline constexpr double kDeadTime2SNA = 0.00001375;

// One spectrum found in a data record.
struct CRawSpectrum {
    std::string tool;  // "2GSA-1000" or "2SNA-1000-S"
    float acquisitionTime = 0.0f;
    float temperature = 0.0f;
    float highVoltage = 0.0f;
    std::vector<uint16_t> counts;
};

// Decodes the spectrum of a data record; false when the record holds none. `s` is 4
// when the records carry a speed value, else 0.
bool DecodeSpectrum(const CRawRecord& record, int64_t s, CRawSpectrum& out);

// Each count x becomes trunc(x / (1 - S * tau / t)), S the sum of the counts and t the
// acquisition time; results are kept to 0..65535 (not-a-number gives 0).
void CorrectDeadTime(std::vector<uint16_t>& counts, float acquisitionTime, double tau);

void ReadSpectralGamma(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink);

}  // namespace sq
