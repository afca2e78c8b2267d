#pragma once
#include "document/Trace.h"

namespace sq {

// A vector of unsigned 16-bit values per sample (waveforms, spectra, ...).
class CImageTrace : public CTrace {
public:
    CImageTrace() = default;
    CImageTrace(const std::string& name, float scaleMin, float scaleMax, const std::string& units);

    std::vector<std::vector<uint16_t>> vectors;

    TraceKind Kind() const override { return kImageTraceKind; }
    const char* ClassName() const override { return "CImageTrace"; }
    std::unique_ptr<CTrace> Clone() const override { return std::make_unique<CImageTrace>(*this); }

    // The vector of sample i; an empty vector when i is outside the vectors.
    const std::vector<uint16_t>& VectorAt(size_t i) const;
    // The vector nearest to display position d, or nullptr when none is near.
    const std::vector<uint16_t>* NearestVector(float d) const;
    void AppendVector(float depth, const std::vector<uint16_t>& v) {
        depths.push_back(depth);
        vectors.push_back(v);
    }
    void AppendVector(float depth, std::vector<uint16_t>&& v) {
        depths.push_back(depth);
        vectors.push_back(std::move(v));
    }
    void InsertVector(size_t i, float depth, std::vector<uint16_t> v);
    void DeleteSample(size_t i) override;
    void ReorderSamples(const std::vector<size_t>& order) override {
        CTrace::ReorderSamples(order);
        Permute(vectors, order);
    }
    void ClearSamples() override {
        depths.clear();
        vectors.clear();
    }

    bool Draw(CCanvas& dc, const CTraceDrawArea& area) const override;
    bool DrawHeader(CCanvas& dc, const CRect& box) const override;
    // What the two ends of the header's colour legend (green to red) stand for.
    virtual void LegendEnds(std::string& low, std::string& high) const {
        low = "0";
        high = "4095";
    }

    void WriteRecord(CBinaryWriter& w) const override;
    void ReadRecord(CBinaryReader& r) override;
    void WriteClipboardPayload(CBinaryWriter& w) const override;
    void ReadClipboardPayload(CBinaryReader& r) override;

protected:
    void WriteImageRecord(CBinaryWriter& w) const;
    void ReadImageRecord(CBinaryReader& r);
    void WriteImagePayload(CBinaryWriter& w) const;
    void ReadImagePayload(CBinaryReader& r);
};

}  // namespace sq
