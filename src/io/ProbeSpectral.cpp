/*
 * Finds one spectrum per data record, corrects its counts for dead time and adds it to a single
 * spectral trace. The header is read first, because it decides where the fields of a record lie
 * and how far depths are shifted. The trace is made at the first spectrum that decodes, since its
 * probe name and channel count come from there; records that do not decode are passed over. After
 * the last record the stagers are committed, the total times are accumulated, and the multichannel
 * reader goes through the same bytes again.
 */
#include "io/EndStager.h"
#include "io/ProbeSpectral.h"

#include <cmath>
#include <memory>

#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "io/RawDataMultichannel.h"
#include "io/NumberParse.h"
#include "io/RawDataRecord.h"

namespace sq {

// Tries the fixed 2GSA layout first and, when its marker bytes do not match, walks the sub-blocks
// of the other layout. After false, out may be partly changed and must not be used.
bool DecodeSpectrum(const CRawRecord& r, int64_t s, CRawSpectrum& out) {
    if (r.U8(9 + s) == 0x47 && r.Holds(9 + s, 3)) {
        const uint8_t a = r.U8(10 + s), b = r.U8(11 + s);
        size_t channels = 0;
        if (a == 141 && b == 1)
            channels = 256;
        else if (a == 13 && b == 3)
            channels = 512;
        if (channels != 0) {
            const int64_t half = int64_t(channels / 2);
            const int64_t from = 25 + s;
            // For 256 channels this is 128 words and 128 bytes, 384 bytes in all.
            if (!r.Holds(from, 3 * half)) return false;  // words of the first half, bytes of the second
            out.tool = "2GSA-1000";
            out.highVoltage = r.U16(14 + s);
            out.temperature = r.U16(16 + s);
            out.acquisitionTime = r.U16(18 + s);
            out.counts.resize(channels);
            for (int64_t i = 0; i < half; ++i) out.counts[size_t(i)] = r.U16(from + 2 * i);
            for (int64_t i = 0; i < half; ++i) out.counts[size_t(half + i)] = r.U8(from + 2 * half + i);
            return true;
        }
    }
    // Sub-blocks: type at e + 9, length at e + 10, until type 136 or the end.
    const int64_t end = r.U16(8 + s);
    int64_t e = s + 2;
    while (e < end) {
        if (!r.Holds(e + 9, 3)) return false;
        const uint8_t type = r.U8(e + 9);
        const int64_t length = r.U16(e + 10);
        if (type == 136) {
            // Each accepted length is 42 bytes plus two per channel: 554 = 42 + 2 * 256.
            size_t channels = length == 2090 ? 1024 : length == 1066 ? 512 : length == 554 ? 256 : 0;
            if (channels == 0 || !r.Holds(e + 50, 2 * int64_t(channels))) return false;
            out.tool = "2SNA-1000-S";
            out.acquisitionTime = MgxiiFloat(r, e + 14);
            out.temperature = MgxiiFloat(r, e + 26);
            out.highVoltage = MgxiiFloat(r, e + 38);
            out.counts.resize(channels);
            for (size_t i = 0; i < channels; ++i) out.counts[i] = r.U16(e + 50 + 2 * int64_t(i));
            return true;
        }
        if (length < 4) return false;  // a sub-block shorter than its own head cannot be skipped
        e += length;
    }
    return false;
}

void CorrectDeadTime(std::vector<uint16_t>& counts, float acquisitionTime, double tau) {
    // The sum must be complete before a count is changed. With a sum of 20000, tau = 0.00005 and a
    // time of 2 the divisor is 0.5, so a count of 100 becomes 200.
    double sum = 0.0;
    for (uint16_t x : counts) sum += x;
    const double divisor = 1.0 - sum * tau / acquisitionTime;
    for (auto& x : counts) {
        const double v = std::trunc(x / divisor);
        // Limited before the cast, which is undefined for values outside the range. A divisor of 0
        // makes a non-zero count infinite and so 65535; a negative divisor gives 0.
        x = std::isnan(v) || v <= 0.0 ? 0 : v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
    }
}

void ReadSpectralGamma(CStrataquillDoc& doc, std::span<const uint8_t> file, CMessageSink& sink) {
    const CRawDataHeader h = CRawDataHeader::FromFile(file);
    int64_t s = 0;
    float shift = 0.0f;
    // The first ENABLESPEEDCH line of the header decides, whatever its section.
    for (size_t i = 0; i < h.LineCount(); ++i) {
        if (h.Key(i) == "ENABLESPEEDCH") {
            s = h.Value(i).compare(0, 1, "Y") == 0 ? 4 : 0;
            break;
        }
    }
    size_t first = 0, last = 0;
    if (h.FindSection("[CH1]", first, last)) {
        bool afterHv = false;
        // CHSHIFT lines overwrite each other until a NAME of HV ends the scan, which may run on
        // past [CH1]. The last shift before that name is the one kept.
        for (size_t i = first; i < h.LineCount() && !afterHv; ++i) {
            if (h.Key(i) == "CHSHIFT") shift = static_cast<float>(ParseLenientDouble(h.Value(i)));
            if (h.Key(i) == "NAME" && h.Value(i) == "HV") afterHv = true;
        }
    }

    CTimeDigitizing time;
    CRawRecordStream stream(file);
    CRawRecord r;
    CSpectralTrace* trace = nullptr;
    int64_t dataCount = 0;
    float runningTime = 0.0f;
    CRawSpectrum spectrum;
    CEndStagers stagers;
    while (stream.Next(r)) {
        if (time.Check(r)) sink.Warn(kTimeDigitizingNote);
        if (r.Type() != kRawDataRecord) continue;
        // Records without a spectrum are counted too, so that time positions keep their step.
        const int64_t n = dataCount++;
        if (!DecodeSpectrum(r, s, spectrum)) continue;
        if (!trace) {
            const auto channels = static_cast<float>(spectrum.counts.size());
            auto t = std::make_unique<CSpectralTrace>("Spectral Gamma", 0.0f, channels, "Channel");
            t->units = "KeV";
            t->SetProbeName(spectrum.tool);
            t->SetChannelCount(static_cast<int32_t>(spectrum.counts.size()));
            t->verticalUnit = time.on ? kMinutes : kMeters;
            trace = static_cast<CSpectralTrace*>(doc.AddTrace(std::move(t), kSpectralTraceKind, 3));
        }
        CorrectDeadTime(spectrum.counts, spectrum.acquisitionTime,
                        spectrum.tool == "2GSA-1000" ? kDeadTime2GSA : kDeadTime2SNA);
        runningTime += spectrum.acquisitionTime;
        // The shift applies to depths only: depth 30 with a shift of 0.5 gives 29.5, while a time
        // position stays as it is.
        const float pos = (time.on ? static_cast<float>(n) * time.interval : r.Depth()) - (time.on ? 0.0f : shift);
        stagers.Store(*trace, pos, [&] {
            trace->AddSpectrum(pos, spectrum.acquisitionTime, runningTime, spectrum.temperature,
                               spectrum.highVoltage, spectrum.counts);
        });
    }
    stagers.CommitAll();
    if (trace) trace->AccumulateTotalTimes();
    ReadMultichannel(doc, file, sink);
}

}  // namespace sq
