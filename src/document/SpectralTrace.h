/*
 * Extends an image trace with four measured values per spectrum and with the probe name and
 * channel count of the whole trace. Data enters through the add and insert methods or the two
 * readers, and is fetched by sample index through accessors that tolerate short arrays. The arrays
 * are public and parallel: element i of each belongs to sample i of the base, so code that adds or
 * removes an element directly must do the same in the others.
 */
#pragma once
#include "document/ImageTrace.h"

namespace sq {

// Gamma-ray energy spectra, one per sample, with the acquisition time, running total
// time, probe temperature and detector high voltage of each spectrum.
class CSpectralTrace : public CImageTrace {
public:
    CSpectralTrace() = default;
    CSpectralTrace(const std::string& name, float scaleMin, float scaleMax, const std::string& units)
        : CImageTrace(name, scaleMin, scaleMax, units) {}

    std::string probeName;
    // Stored on its own: adding a spectrum neither sets it nor compares it with the number of
    // counts passed.
    int32_t channelCount = 0;
    // Its size is the sample count that WriteRecord writes, and the other three arrays are fitted
    // to it there.
    std::vector<float> acquisitionTimes;
    std::vector<float> totalTimes;
    std::vector<float> temperatures;
    std::vector<float> highVoltages;

    TraceKind Kind() const override { return kSpectralTraceKind; }
    const char* ClassName() const override { return "CSpectralTrace"; }
    std::unique_ptr<CTrace> Clone() const override { return std::make_unique<CSpectralTrace>(*this); }

    void AddSpectrum(float depth, float acquisitionTime, float totalTime, float temperature,
                     float highVoltage, const std::vector<uint16_t>& counts);
    void InsertSpectrum(size_t index, float depth, float acquisitionTime, float totalTime,
                        float temperature, float highVoltage, const std::vector<uint16_t>& counts);
    // Inserting, deleting or reordering does not recompute the totals, so call this afterwards if
    // they must again be running sums.
    void AccumulateTotalTimes();
    void SetProbeName(const std::string& n) { probeName = n; }
    void SetChannelCount(int32_t n) { channelCount = n; }

    // Per-sample values; 0 when i is outside the array.
    float AcquisitionTimeAt(size_t i) const { return At(acquisitionTimes, i); }
    float TotalTimeAt(size_t i) const { return At(totalTimes, i); }
    float TemperatureAt(size_t i) const { return At(temperatures, i); }
    float HighVoltageAt(size_t i) const { return At(highVoltages, i); }

    void DeleteSample(size_t i) override;
    // One order is applied to the base samples and to all four arrays; leaving one out would pair
    // spectra with another sample's values.
    void ReorderSamples(const std::vector<size_t>& order) override {
        CImageTrace::ReorderSamples(order);
        Permute(acquisitionTimes, order);
        Permute(totalTimes, order);
        Permute(temperatures, order);
        Permute(highVoltages, order);
    }
    void ClearSamples() override;

    bool Draw(CCanvas& dc, const CTraceDrawArea& area) const override;
    // Counts are coloured on a logarithmic scale up to the most counts drawn.
    void LegendEnds(std::string& low, std::string& high) const override {
        low = "0";
        high = "max (log)";
    }

    void WriteRecord(CBinaryWriter& w) const override;
    void ReadRecord(CBinaryReader& r) override;
    void WriteClipboardPayload(CBinaryWriter& w) const override;
    void ReadClipboardPayload(CBinaryReader& r) override;

private:
    static float At(const std::vector<float>& a, size_t i) { return i < a.size() ? a[i] : 0.0f; }
};

}  // namespace sq
