#pragma once
#include "document/ImageTrace.h"

namespace sq {

// The waveforms of one receiver of a full-waveform sonic probe with the acquisition
// settings they were recorded under. scaleMin/scaleMax hold the displayed time window
// in microseconds. Samples are 0..4095 with 2047 as zero amplitude.
class CSonicTrace : public CImageTrace {
public:
    CSonicTrace() = default;
    CSonicTrace(const std::string& name, float scaleMin, float scaleMax, const std::string& units)
        : CImageTrace(name, scaleMin, scaleMax, units), toolType("Unknown") {}

    std::string toolType;
    int32_t txFrequency = 0;
    int32_t txMode = 0;
    int32_t txStackCount = 0;
    int32_t txStackInterval = 0;
    int32_t rxMode = 0;
    int32_t rxSampleCount1 = 0;
    int32_t rxSampleCount2 = 0;
    int32_t rxSampleRate1 = 0;
    int32_t rxSampleRate2 = 0;
    int32_t rxHoldoff = 0;
    int32_t rxGain = 0;
    int32_t reservedWord = 0;

    TraceKind Kind() const override { return kSonicTraceKind; }
    const char* ClassName() const override { return "CSonicTrace"; }
    std::unique_ptr<CTrace> Clone() const override { return std::make_unique<CSonicTrace>(*this); }

    // Holdoff time t0 in microseconds.
    double HoldoffTime() const { return rxHoldoff * 10.0; }
    // Record length T in microseconds.
    double RecordLength() const {
        return double(rxSampleCount1) * rxSampleRate1 + double(rxSampleCount2) * rxSampleRate2;
    }
    // Time of sample k of a waveform of n samples, microseconds.
    double SampleTime(size_t k, size_t n) const {
        return n > 1 ? HoldoffTime() + double(k) * RecordLength() / double(n - 1) : HoldoffTime();
    }
    int32_t ReceiverGain() const { return rxGain % 100; }
    int32_t IntensityMultiplier() const { return rxGain / 100 + 1; }
    // The twelve acquisition words in record order.
    void GetWords(int32_t out[12]) const;
    void SetWords(const int32_t in[12]);

    bool Draw(CCanvas& dc, const CTraceDrawArea& area) const override;
    // Amplitudes beyond the multiplier's window show as full green or full red.
    void LegendEnds(std::string& low, std::string& high) const override {
        const int32_t a = 2047 / (IntensityMultiplier() > 0 ? IntensityMultiplier() : 1);
        low = "-" + std::to_string(a);
        high = "+" + std::to_string(a);
    }

    void WriteRecord(CBinaryWriter& w) const override;
    void ReadRecord(CBinaryReader& r) override;
    void WriteClipboardPayload(CBinaryWriter& w) const override;
    void ReadClipboardPayload(CBinaryReader& r) override;
};

}  // namespace sq
