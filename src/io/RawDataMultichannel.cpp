/*
 * Reads the numbered channels of a raw data file into line traces. The header gives the channels,
 * the processed values and the time settings; after that the records are read one by one. Each
 * data record is copied to a buffer that is extended by the spectral ratio and the processed
 * values, so that channel offsets can reach them like recorded bytes. Then each channel is decoded
 * or computed by its formula, calibrated and, if it has a trace, stored. The order matters,
 * because processed values can draw on bytes appended earlier and formulas on channels computed
 * earlier.
 */
#include "io/EndStager.h"
#include "io/RawDataMultichannel.h"

#include <optional>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/ChannelFormula.h"
#include "io/NumberParse.h"
#include "io/RawDataRecord.h"

namespace sq {

namespace {

// Settings and state of one numbered channel. The document owns the trace; the pointer stays null
// for a channel that is not shown, which is still computed because formulas may use its value.
struct CChannel {
    bool display = true;
    std::string formula;
    std::optional<CCompiledFormula> compiled;  // the formula, read once
    std::string name;
    std::string unit;
    int64_t offset = 0;
    float chShift = 0.0f;
    float calA = 0.0f;
    float calB = 0.0f;
    CRawEncoding encoding;
    CLineTrace* trace = nullptr;
};

enum class EDerived { Mult, Div, Copy };

// A value derived from one or two numbers of the record. It is mapped so that leftInput gives
// leftOutput and rightInput gives rightOutput, then multiplied, offset and appended to the record
// as a 16-bit word.
struct CProcessedChannel {
    CRawEncoding input;  // Byte, Word or MgxiiFloat
    EDerived derived = EDerived::Copy;
    int64_t index0 = 0;
    int64_t index1 = 0;
    float leftInput = 0, rightInput = 0, leftOutput = 0, rightOutput = 0, outputMultiplier = 0, outputOffset = 0;
};

float F(const std::string& s) { return static_cast<float>(ParseLenientDouble(s)); }

// These counts set the sizes of vectors and buffers, so a negative or huge number in the header is
// first brought into 0 to kMaxRawChannels.
int64_t Count(const std::string& s) { return std::clamp<int64_t>(ParseLenientInt(s), 0, kMaxRawChannels); }

// Green and blue are also accepted without their leading zeros: FF00 is 00FF00. A colour not
// listed gives 0.
int32_t ColorIndexOf(const std::string& c) {
    if (c == "FF0000") return 3;
    if (c == "00FF00" || c == "FF00") return 2;
    if (c == "0000FF" || c == "FF") return 1;
    return 0;
}

// The order of the tests matters: 50 to 80 would also pass left < 70, but is caught as track 2
// before that. 0 to 40 gives 0, 40 to 100 gives 1, 80 to 100 gives 3 and 80 to 120 falls through
// to 1.
int32_t TrackOf(float left, float right) {
    if (left <= 40 && right <= 40) return 0;
    if (left >= 40 && right <= 80) return 2;
    if (left < 70) return 1;
    if (right <= 100) return 3;
    return 1;
}

// A plain substring search: the formula must be in upper case, and a name inside a longer word
// counts as well.
bool ContainsUnsupportedFunction(const std::string& upperFormula) {
    for (const char* f : {"CEIL", "DEG", "FLOOR", "J0", "J1", "RAD", "Y0", "Y1"})
        if (upperFormula.find(f) != std::string::npos) return true;
    return false;
}

// Truncation to an integer as the processor does it: values that no 32-bit integer
// holds (and not-a-number) give the integer "indefinite" value.
int32_t TruncToInt32(float v) {
    // -2147483904 is the next float below -2^31, so -2^31 itself still passes. The range test is
    // negated because comparisons with not-a-number are false, which sends it to this return too.
    if (!(v > -2147483904.0f && v < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The offset counts from the end of the record head. A value that cannot be decoded counts as 0.
float ProcessedInput(const std::vector<uint8_t>& rec, int64_t payloadOffset, const CRawEncoding& enc) {
    float v = 0.0f;
    if (!DecodeRawValue(rec, payloadOffset + int64_t(kRawRecordHead), enc, v)) return 0.0f;
    return v;
}

void AppendBytes(std::vector<uint8_t>& rec, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    rec.insert(rec.end(), b, b + n);
}

}  // namespace

void ReadMultichannel(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink) {
    const CRawDataHeader h = CRawDataHeader::FromFile(file);

    // ---- [MULTICH] ----
    const int64_t nbch = Count(h.SectionValue("[MULTICH]", "NBCH", "0"));
    const bool timeAvailable = h.SectionValue("[MULTICH]", "TIMEAVAILABLE") == "Y";
    const float timeMultiplier = F(h.SectionValue("[MULTICH]", "TIMEMULTIPLIER", "1.0"));
    const int64_t timeOffset = ParseLenientInt(h.SectionValue("[MULTICH]", "TIMEOFFSET", "0"));
    bool timeEncodingKnown = false;
    CRawEncoding timeEncoding = ParseRawEncoding(h.SectionValue("[MULTICH]", "TIMEDATATYPE"), &timeEncodingKnown);
    // Only BYTE, WORD, FLOAT and DOUBLE encode the time; without one the time cannot be read.
    if (timeEncoding.kind != ERawEncoding::Byte && timeEncoding.kind != ERawEncoding::Word &&
        timeEncoding.kind != ERawEncoding::Float && timeEncoding.kind != ERawEncoding::Double)
        timeEncodingKnown = false;

    // ---- [SPECPROC] ----
    size_t first = 0, last = 0;
    const bool specProc = h.FindSection("[SPECPROC]", first, last);
    const int64_t specWindows = Count(h.SectionValue("[SPECPROC]", "NUMCHANNELS", "0"));
    // Channels with these names get no trace, but their values are still computed for formulas.
    std::vector<std::string> hiddenNames;
    for (int k = 1; k <= 5; ++k) hiddenNames.push_back(h.SectionValue("[SPECPROC]", "CH" + std::to_string(k) + "NAME"));
    hiddenNames.push_back(specProc ? "TOTALCPS" : "");

    // ---- [MSIPROCESSOR] ----
    const int64_t nProcessed = Count(h.SectionValue("[MSIPROCESSOR]", "NUMPROCESSEDCHANNELS", "0"));
    std::vector<CProcessedChannel> processed(static_cast<size_t>(nProcessed));
    for (int64_t i = 0; i < nProcessed; ++i) {
        const std::string sec = "[MSIPROCESSEDCH" + std::to_string(i + 1) + "]";
        CProcessedChannel& p = processed[size_t(i)];
        std::string input = h.SectionValue(sec, "INPUTTYPE");
        p.input.kind = input == "WORD"         ? ERawEncoding::Word
                       : input == "MGXIIFLOAT" ? ERawEncoding::MgxiiFloat
                                               : ERawEncoding::Byte;
        std::string derived = h.SectionValue(sec, "DERIVEDTYPE");
        p.derived = derived == "MULT" ? EDerived::Mult : derived == "DIV" ? EDerived::Div : EDerived::Copy;
        p.index0 = ParseLenientInt(h.SectionValue(sec, "INDEX0"));
        p.index1 = ParseLenientInt(h.SectionValue(sec, "INDEX1"));
        p.leftInput = F(h.SectionValue(sec, "LEFTINPUT"));
        p.rightInput = F(h.SectionValue(sec, "RIGHTINPUT"));
        p.leftOutput = F(h.SectionValue(sec, "LEFTOUTPUT"));
        p.rightOutput = F(h.SectionValue(sec, "RIGHTOUTPUT"));
        p.outputMultiplier = F(h.SectionValue(sec, "OUTPUTMULTIPLIER"));
        p.outputOffset = F(h.SectionValue(sec, "OUTPUTOFFSET"));
    }

    // ---- [CH%i] ----
    std::vector<CChannel> channels(static_cast<size_t>(nbch));
    for (int64_t i = 0; i < nbch; ++i) {
        const std::string sec = "[CH" + std::to_string(i + 1) + "]";
        CChannel& c = channels[size_t(i)];
        if (h.FindSection(sec, first, last)) {
            c.display = h.SectionValue(sec, "DISPLAYENABLE", "Y") == "Y";
            c.formula = h.SectionValue(sec, "FORMULA");
            c.name = h.SectionValue(sec, "NAME", "", true);
            c.unit = h.SectionValue(sec, "UNIT", "", true);
            c.offset = ParseLenientInt(h.SectionValue(sec, "OFFSET", "0"));
            c.chShift = F(h.SectionValue(sec, "CHSHIFT", "0"));
            c.calA = F(h.SectionValue(sec, "CALA", "0"));
            c.calB = F(h.SectionValue(sec, "CALB", "0"));
            c.encoding = ParseRawEncoding(h.SectionValue(sec, "DATATYPE", "BYTE"));
        }
        if (!c.formula.empty() && ContainsUnsupportedFunction(c.formula)) {
            sink.Warn(kFormulaNotSupported);
            // The constant keeps the channel in its place in the list; after calibration its value
            // is calA + calB.
            c.formula = "1.0";
        }
        std::string upperName = h.SectionValue(sec, "NAME");
        bool hidden = std::find(hiddenNames.begin(), hiddenNames.end(), upperName) != hiddenNames.end();
        if (c.display && !hidden) {
            const std::string penWidth = h.SectionValue(sec, "PENWIDTH", "1");
            const std::string penStyle = h.SectionValue(sec, "PENSTYLE", "SOLID");
            auto t = std::make_unique<CLineTrace>(c.name, penWidth == "1" ? 0 : 3, penStyle == "SOLID" ? 0 : 1,
                                                  ColorIndexOf(h.SectionValue(sec, "PENCOLOR")),
                                                  F(h.SectionValue(sec, "LOW", "0")), F(h.SectionValue(sec, "HIGH", "0")),
                                                  std::string());
            const int32_t track = TrackOf(F(h.SectionValue(sec, "LEFT", "0")), F(h.SectionValue(sec, "RIGHT", "0")));
            c.trace = static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, track));
            c.trace->units = c.unit;
        }
    }

    // ---- data ----
    std::vector<float> current(static_cast<size_t>(nbch), 0.0f);
    CTimeDigitizing time;
    CRawRecordStream stream(file);
    CRawRecord r;
    bool headerSeen = false;
    int64_t dataCount = 0;
    std::vector<uint8_t> rec;
    CEndStagers stagers;
    while (stream.Next(r)) {
        const uint16_t type = r.Type();
        if (time.Check(r)) {
            // The shifts are depths, so they must not be taken off positions that are times.
            for (auto& c : channels) c.chShift = 0.0f;
            sink.Warn(kTimeDigitizingNote);
        }
        if (type == kRawHeaderRecord) {
            headerSeen = true;
            continue;
        }
        // Data records before the first header record are skipped and do not count towards the
        // time position.
        if (type != kRawDataRecord || !headerSeen) continue;

        rec.assign(r.Bytes().begin(), r.Bytes().end());
        if (specProc) {
            const float a = MgxiiFloat(r, 20), b = MgxiiFloat(r, 32);
            // With 5 windows 24 + 60 = 84 zero bytes follow the record, then the 4 bytes of the
            // ratio, then the processed words. Another length here would move the bytes that
            // channel offsets point to.
            rec.insert(rec.end(), 24 + 12 * size_t(specWindows), uint8_t{0});
            const float ratio = a / b;
            AppendBytes(rec, &ratio, 4);
        }
        for (const auto& p : processed) {
            const float left = ProcessedInput(rec, p.index0, p.input);
            const float right = ProcessedInput(rec, p.index1, p.input);
            float v = p.derived == EDerived::Mult ? left * right : p.derived == EDerived::Div ? left / right : left;
            // Straight line through the two calibration points: inputs 100 to 200 and outputs 0 to
            // 50 give a slope of 0.5 and an intercept of -50, so 150 becomes 25, and a multiplier
            // of 10 with offset 0 makes it 250. Equal inputs give a value that is not finite,
            // which ends as a word of 0.
            const float slope = (p.rightOutput - p.leftOutput) / (p.rightInput - p.leftInput);
            v = slope * v + (p.rightOutput - p.rightInput * slope);
            v = v * p.outputMultiplier + p.outputOffset;
            const int32_t word = TruncToInt32(v);
            // Low byte first, and only the low 16 bits are kept: 250 is appended as FA 00. Later
            // processed channels can read the words of earlier ones.
            rec.push_back(static_cast<uint8_t>(word & 0xFF));
            rec.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
        }
        const float position0 = time.on ? static_cast<float>(dataCount) * time.interval : r.Depth();
        for (size_t i = 0; i < channels.size(); ++i) {
            CChannel& c = channels[i];
            float value = 0.0f;
            if (c.formula.empty()) {
                if (!DecodeRawValue(rec, c.offset + int64_t(kRawRecordHead), c.encoding, value)) value = 0.0f;
                float t = 0.0f;
                // Divides the value by the time it was taken over: 500 with a time of 250 and a
                // multiplier of 0.001 gives 500 / 0.25 = 2000. When the time cannot be read the
                // value stays undivided.
                if (timeAvailable && timeEncodingKnown &&
                    DecodeRawValue(rec, timeOffset + int64_t(kRawRecordHead), timeEncoding, t))
                    value = value / (t * timeMultiplier);
            } else {
                // Compiled at the first record that needs it and reused for the following ones.
                if (!c.compiled) c.compiled.emplace(c.formula);
                value = c.compiled->Evaluate(CChannelValues(current)).value;
            }
            // Applies to decoded and formula channels alike: 2000 with calA = 0.5 and calB = 10
            // gives 1010. A value that could not be decoded counts as 0 and so becomes calB.
            value = value * c.calA + c.calB;
            // Set before the trace test, so that formulas also see channels without a trace.
            current[i] = value;
            if (!c.trace) continue;
            const float pos = position0 - c.chShift;
            c.trace->verticalUnit = time.on ? kMinutes : kMeters;
            stagers.Store(*c.trace, pos, [&] { c.trace->AppendSample(pos, value); });
        }
        // Counted after use, so the first data record lies at time 0.
        ++dataCount;
    }
}

}  // namespace sq
