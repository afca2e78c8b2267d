#pragma once
// Import of full-waveform sonic logs of the Mount Sopris CLP probe: a text data file
// with a wave-pointer column and a binary wave file of 512-byte records (far and near
// receiver, 256 one-byte codes each).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/MethodParams.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;

inline constexpr const char* kClpUnableToOpenFile = "Error: unable to open file.";
inline constexpr const char* kClpUnableToOpenWaveFile = "Error: unable to open wave file.";
inline constexpr const char* kClpValuesRequired = "Error: holdoff and gain must be specified at this time.";

// The acquisition values the files do not carry.
struct CClpImportParams {
    int32_t holdoff = 110;      // microseconds, 0 to 1000
    int32_t nearGain = 1;       // 1 to 64
    int32_t farGain = 1;        // 1 to 64
    double depthOffset = 0.0;   // file depth units, -50 to 50
    // The ranges of ClpImportParamSpecs; false with the first value's range message.
    bool InRange(std::string& fault) const;
};

// The acquisition values as the dialog asks for them: labels, defaults (those of
// CClpImportParams) and ranges.
std::vector<CParamSpec> ClpImportParamSpecs();
// The values of those parameters as acquisition values, and back.
CClpImportParams ClpParamsFromValues(const CParamValues& values);
CParamValues ClpValuesFromParams(const CClpImportParams& params);

// The wave file of a data file: its path with the second-to-last character replaced
// by 'W'. Empty for a path shorter than two characters.
std::string ClpWavePath(const std::string& dataPath);

// A waveform code 0..255 expanded to a 12-bit sample (128 is zero amplitude 2048).
uint16_t ExpandClpCode(uint8_t code);

// Reads the data file and its wave file into two sonic traces "Near RX" and "Far RX".
// False, with a message, when either file cannot be opened.
bool ImportClp(CStrataquillDoc& doc, const std::string& dataPath, const CClpImportParams& params,
               CMessageSink& sink);
// The same, asking for the acquisition values once both files are open (the dialog);
// `askParams` returning false ends the import with kClpValuesRequired.
bool ImportClpAsking(CStrataquillDoc& doc, const std::string& dataPath,
                     const std::function<bool(CClpImportParams&)>& askParams, CMessageSink& sink);

}  // namespace sq
