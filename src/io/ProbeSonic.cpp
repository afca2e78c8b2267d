/*
 * Turns raw data records into sonic traces for two probes. Both readers walk the records in file
 * order, decode one receiver block after another, copy its acquisition settings to a trace and
 * hand the waveform built from it to the end stagers. Traces are made while the first waveform
 * record, or the first group of a side, is read; later blocks are matched to them by their place
 * in the record, which relies on a constant receiver order. The settings are rewritten with each
 * stored block, so a trace ends up with those of its last one.
 */
#include "io/ProbeSonic.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "io/EndStager.h"
#include "io/RawDataMultichannel.h"
#include "io/NumberParse.h"
#include "io/RawDataRecord.h"

namespace sq {

namespace {

// Little-endian word: the bytes 34 12 give 0x1234. The caller must have checked that at + 1 lies
// inside b.
uint16_t Word(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The action handed to Store moves w into the trace, so the caller must not use the waveform
// afterwards.
void StoreWaveform(CEndStagers& stagers, CSonicTrace& t, float pos, std::vector<uint16_t>&& w) {
    stagers.Store(t, pos, [&] { t.AppendVector(pos, std::move(w)); });
}

// The document takes over the trace; the pointer returned is only for filling it and must not be
// deleted.
CSonicTrace* NewSonicTrace(CStrataquillDoc& doc, const std::string& name, int32_t track, bool timeMode) {
    auto t = std::make_unique<CSonicTrace>(name, 0.0f, 100.0f, "us");
    t->verticalUnit = timeMode ? kMinutes : kMeters;
    return static_cast<CSonicTrace*>(doc.AddTrace(std::move(t), kSonicTraceKind, track));
}

}  // namespace

// From r on there are 10 bytes of head, 2 bytes per sample and 2 bytes of holdoff. With n1 = 100
// and n2 = 50 that makes 300 sample bytes, a size of 312 and the holdoff at r + 310. b.samples is
// a view into rec and is valid only as long as those bytes are. After false, b may be partly
// filled.
bool DecodeReceiverBlock(std::span<const uint8_t> rec, size_t r, CReceiverBlock& b) {
    // r is compared first, because the unsigned subtraction would wrap around for an r past the
    // end.
    if (r > rec.size() || rec.size() - r < 12) return false;
    b.receiverByte = rec[r];
    b.interval1 = Word(rec, r + 1);
    b.interval2 = Word(rec, r + 3);
    b.n1 = Word(rec, r + 5);
    b.n2 = Word(rec, r + 7);
    b.modeByte = rec[r + 9];
    const size_t sampleBytes = 2 * (size_t(b.n1) + size_t(b.n2));
    b.size = 12 + sampleBytes;
    if (rec.size() - r < b.size) return false;
    b.samples = rec.subspan(r + 10, sampleBytes);
    b.holdoff = Word(rec, r + 10 + sampleBytes);
    return true;
}

std::vector<uint16_t> BuildWaveform(const CReceiverBlock& b, bool ignoreSecondRate) {
    // Only the low 12 bits of each word are used, so a sample is 0 to 4095.
    auto sample = [&](size_t i) -> int32_t { return b.samples[2 * i] | ((b.samples[2 * i + 1] & 0x0F) << 8); };
    // Eighths become whole microseconds: intervals of 32 and 128 give rates 4 and 16, and m = 4. A
    // first rate of 0 gives m = 0 instead of a division by zero.
    const int32_t rate1 = b.interval1 / 8, rate2 = b.interval2 / 8;
    const int32_t m = (ignoreSecondRate || rate1 == 0) ? 0 : rate2 / rate1;
    std::vector<uint16_t> w;
    w.reserve(size_t(b.n1) + size_t(m) * b.n2);
    for (size_t i = 0; i < b.n1; ++i) w.push_back(static_cast<uint16_t>(sample(i)));
    if (m > 0) {
        // Without first-rate samples the ramp starts from zero amplitude.
        int32_t p = b.n1 > 0 ? sample(size_t(b.n1) - 1) : 2047;
        for (size_t i = 0; i < b.n2; ++i) {
            const int32_t v = sample(size_t(b.n1) + i);
            // The last step lands exactly on v: from p = 100 to v = 200 with m = 4 the values are
            // 125, 150, 175 and 200.
            for (int32_t k = 1; k <= m; ++k) w.push_back(static_cast<uint16_t>(p + (v - p) * k / m));
            p = v;
        }
    }
    return w;
}

std::vector<uint16_t> FillFromReceiverBlock(CSonicTrace& t, const CReceiverBlock& b, int32_t holdoffOverride,
                                            CSonicImportState& state, CMessageSink& sink) {
    const int32_t rate1 = b.interval1 / 8, rate2 = b.interval2 / 8;
    // Second-rate samples can be expanded only by a whole factor: rates 4 and 16 work, 4 and 10 do
    // not. A block without second-rate samples never causes the warning.
    const bool ignore = b.n2 >= 1 && (rate1 == 0 || rate2 % rate1 != 0);
    if (ignore && !state.rateWarningShown) {
        state.rateWarningShown = true;
        sink.Warn(kSampleRateWarning);
    }
    t.txStackCount = (b.receiverByte >> 4) + 1;
    t.rxSampleRate1 = rate1;
    t.rxSampleRate2 = rate2;
    t.rxSampleCount1 = b.n1;
    t.rxSampleCount2 = ignore ? 0 : b.n2;
    t.rxMode = (b.modeByte >> 4) != 0 ? 1 : 0;
    t.rxGain = 1 << (b.modeByte & 0x0F);
    t.rxHoldoff = holdoffOverride >= 0 ? holdoffOverride : b.holdoff;
    t.reservedWord = 0;
    // The window starts at the holdoff and is as long as the samples counted above: holdoff 20,
    // 200 samples at rate 4 and 50 at rate 16 give 200 to 1800 microseconds.
    t.scaleMin = static_cast<float>(t.rxHoldoff * 10);
    t.scaleMax = static_cast<float>(t.rxSampleCount1 * t.rxSampleRate1 + t.rxSampleCount2 * t.rxSampleRate2 +
                                    t.rxHoldoff * 10);
    return BuildWaveform(b, ignore);
}

void ReadFullWaveformSonic(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink) {
    CSonicImportState state;
    CTimeDigitizing time;
    CRawRecordStream stream(file);
    CRawRecord r;
    std::vector<CSonicTrace*> traces;
    bool firstWaveformRecord = true;
    int64_t dataCount = 0;
    CEndStagers stagers;
    while (stream.Next(r)) {
        if (time.Check(r)) sink.Warn(kTimeDigitizingNote);
        if (r.Type() != kRawDataRecord) continue;
        // Counted before the check below, so data records of another kind still take up their time
        // step.
        const int64_t n = dataCount++;
        if (r.U8(8) != 0x20) continue;

        std::string tool = "2SAA-1000";
        int32_t frequency = r.U8(9), stackInterval = r.U8(10);
        // A frequency outside 1 to 30 or a stack interval outside 1 to 250 is not taken as a
        // setting; the record then counts as coming from the other tool, with fixed values.
        if (frequency == 0 || frequency > 30 || stackInterval == 0 || stackInterval > 250) {
            tool = kClpFwsToolName;
            frequency = 20;
            stackInterval = 0;
        }
        const int receivers = r.U8(13);
        const float pos = time.on ? static_cast<float>(n) * time.interval : r.Depth() - 0.578f;
        size_t offset = 15;
        for (int k = 0; k < receivers; ++k) {
            CReceiverBlock b;
            if (!DecodeReceiverBlock(r.Bytes(), offset, b)) break;  // never read past the record
            offset += b.size;
            // Only the first waveform record makes traces, so receivers beyond their number are
            // dropped in later records.
            if (firstWaveformRecord) {
                char name[32];
                std::snprintf(name, sizeof name, "RX %1i", k + 1);
                traces.push_back(NewSonicTrace(doc, name, 3, time.on));
            }
            if (size_t(k) >= traces.size()) break;
            CSonicTrace& t = *traces[size_t(k)];
            // A holdoff of 0 or above 250 switches this and the remaining receivers of the record
            // to the other tool, whose holdoff is taken as 0. Receivers already stored keep what
            // they have.
            if (b.holdoff == 0 || b.holdoff > 250) tool = kClpFwsToolName;
            const bool clp = tool == kClpFwsToolName;
            std::vector<uint16_t> w = FillFromReceiverBlock(t, b, clp ? 0 : -1, state, sink);
            t.txFrequency = frequency;
            t.txStackInterval = stackInterval;
            t.txMode = 0;
            t.toolType = tool;
            t.verticalUnit = time.on ? kMinutes : kMeters;
            StoreWaveform(stagers, t, pos, std::move(w));
        }
        firstWaveformRecord = false;
    }
}

void ReadTwoSidedSonic(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink) {
    const CRawDataHeader header = CRawDataHeader::FromFile(file);
    const float toolLength = static_cast<float>(ParseLenientDouble(header.SectionValue("[MULTICH]", "TOOLLENGTH", "0")));
    CSonicImportState state;
    CTimeDigitizing time;
    CRawRecordStream stream(file);
    CRawRecord r;
    std::vector<CSonicTrace*> sides[2];
    bool sideMade[2] = {false, false};
    bool longDx = false;
    int64_t dataCount = 0;
    CEndStagers stagers;
    while (stream.Next(r)) {
        if (time.Check(r)) sink.Warn(kTimeDigitizingNote);
        if (r.Type() != kRawDataRecord) continue;
        const int64_t n = dataCount++;
        // Everything behind the DX section is addressed relative to its length f. With f = 2 the
        // tool code is byte 14, the settings of the first group are bytes 15 to 18 and its
        // receiver blocks start at byte 19.
        const int64_t f = r.U16(10);
        // Another length ends the reader at once, before the commit and the multichannel pass.
        if (f != 2 && f != 74) {
            sink.Warn(kWrongDxLength);
            return;
        }
        if (f == 74) longDx = true;
        const uint8_t code = r.U8(f + 12);
        std::string tool;
        if (code == 0x80)
            tool = "2SAF-1000";
        else if (code == 0x89)
            tool = "2SAA(F)-1000";
        else
            continue;
        const int64_t length = static_cast<int64_t>(r.Length());
        int64_t q = 0;
        bool stop = false;
        // One pass per group of receivers. q grows by at least 7 each time, even for a group with
        // no receivers, so the loop ends.
        while (!stop && q < length - f - 10) {
            const int64_t base = q + f;
            if (!r.Holds(base + 13, 4)) break;
            const int32_t frequency = r.U8(base + 13), stackInterval = r.U8(base + 14);
            const int count = r.U8(base + 15) & 0x0F;
            const uint8_t sideByte = r.U8(base + 16);
            const int side = sideByte & 0x0F;  // 0 = A, 1 = B; other sides are not read
            const int32_t txMode = (sideByte >> 4) != 0 ? 1 : 0;
            // Decided before the receiver loop and marked as done after it, so that each block of
            // the side's first group gets a trace.
            const bool makeTraces = (side == 0 || side == 1) && !sideMade[side];
            size_t offset = static_cast<size_t>(base + 17);
            for (int k = 0; k < count; ++k) {
                CReceiverBlock b;
                // A block that does not fit leaves the start of the next group unknown, so the
                // rest of the record is given up.
                if (!DecodeReceiverBlock(r.Bytes(), offset, b)) {
                    stop = true;
                    break;
                }
                offset += b.size;
                // Skipped blocks go on with continue rather than break, because offset must still
                // reach the end of the group.
                if (side != 0 && side != 1) continue;
                auto& traces = sides[side];
                if (makeTraces) {
                    char name[32];
                    std::snprintf(name, sizeof name, "RX %1i%c", (b.receiverByte & 0x0F) + 1, side == 0 ? 'A' : 'B');
                    traces.push_back(NewSonicTrace(doc, name, side == 0 ? 2 : 3, time.on));
                }
                if (size_t(k) >= traces.size()) continue;
                CSonicTrace& t = *traces[size_t(k)];
                std::vector<uint16_t> w = FillFromReceiverBlock(t, b, -1, state, sink);
                t.txFrequency = frequency;
                t.txStackInterval = stackInterval;
                t.txMode = txMode;
                t.toolType = tool;
                t.verticalUnit = time.on ? kMinutes : kMeters;
                float pos;
                // In depth mode side B is placed from the tool length: depth 50, length 3 and the
                // long DX section give 50 - 3 + 2.225 = 49.225.
                if (time.on)
                    pos = static_cast<float>(n) * time.interval;
                else if (side == 0)
                    pos = r.Depth() - 0.578f;
                else
                    pos = r.Depth() - toolLength + (f == 74 ? 2.225f : 1.134f);
                StoreWaveform(stagers, t, pos, std::move(w));
            }
            if (makeTraces) sideMade[side] = true;
            q = static_cast<int64_t>(offset) - f - 10;  // the next group starts 7 bytes after this one
        }
    }
    stagers.CommitAll();
    if (longDx) ReadMultichannel(doc, file, sink);
}

}  // namespace sq
