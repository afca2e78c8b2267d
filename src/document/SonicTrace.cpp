/*
 * Saves and loads a sonic trace, both as a stored record and as a clipboard payload, by placing
 * the tool type and twelve 32-bit settings after the image data; each reader must consume its
 * fields in exactly the order its writer put them.
 */
#include "document/SonicTrace.h"

namespace sq {

// This order is the stored layout and must match SetWords index for index. Swapping two entries in
// one of them alone would exchange those settings on reading.
void CSonicTrace::GetWords(int32_t out[12]) const {
    const int32_t w[12] = {txFrequency,    txMode,         txStackCount,
                           txStackInterval, rxMode,        rxSampleCount1,
                           rxSampleCount2, rxSampleRate1, rxSampleRate2,
                           rxHoldoff,      rxGain,        reservedWord};
    for (int i = 0; i < 12; ++i) out[i] = w[i];
}

void CSonicTrace::SetWords(const int32_t in[12]) {
    txFrequency = in[0];
    txMode = in[1];
    txStackCount = in[2];
    txStackInterval = in[3];
    rxMode = in[4];
    rxSampleCount1 = in[5];
    rxSampleCount2 = in[6];
    rxSampleRate1 = in[7];
    rxSampleRate2 = in[8];
    rxHoldoff = in[9];
    rxGain = in[10];
    reservedWord = in[11];
}

void CSonicTrace::WriteRecord(CBinaryWriter& w) const {
    WriteImageRecord(w);
    w.String(toolType);
    int32_t words[12];
    GetWords(words);
    for (int32_t v : words) w.I32(v);
}

void CSonicTrace::ReadRecord(CBinaryReader& r) {
    ReadImageRecord(r);
    toolType = r.String();
    int32_t words[12];
    for (auto& v : words) v = r.I32();
    SetWords(words);
}

void CSonicTrace::WriteClipboardPayload(CBinaryWriter& w) const {
    WriteImagePayload(w);
    // The tool type is written with FixedText here but with String in WriteRecord, so the two
    // forms are not interchangeable.
    w.FixedText(toolType);
    int32_t words[12];
    GetWords(words);
    for (int32_t v : words) w.I32(v);
}

void CSonicTrace::ReadClipboardPayload(CBinaryReader& r) {
    ReadImagePayload(r);
    toolType = r.FixedText();
    int32_t words[12];
    for (auto& v : words) v = r.I32();
    SetWords(words);
}

}  // namespace sq
