#pragma once
#include "document/Trace.h"

namespace sq {

// RGB value 0x00BBGGRR of colour index 0..6 (Black, Red, Green, Blue, Violet, Teal,
// Yellow); an index outside 0..6 gives the index value itself.
uint32_t ColorOfIndex(int32_t index);
const char* ColorName(int32_t index);

// Drawing pen of a line trace.
struct CPenSpec {
    int32_t style = 0;  // 0 Solid, 1 Dash, 2 Dot, 3 DashDot, 4 Dash2Dot
    int32_t width = 0;  // page units
    uint32_t color = 0; // 0x00BBGGRR
    bool operator==(const CPenSpec&) const = default;
};

// One float value per sample, drawn as a curve.
class CLineTrace : public CTrace {
public:
    CLineTrace() = default;
    CLineTrace(const std::string& name, int32_t penWidth, int32_t penStyle, int32_t colorIndex,
               float scaleMin, float scaleMax, const std::string& units);

    std::vector<float> values;
    int32_t penWidth = 0;
    int32_t penStyle = 0;
    int32_t colorIndex = 0;
    uint32_t color = 0;
    CPenSpec pen;

    TraceKind Kind() const override { return kLineTraceKind; }
    const char* ClassName() const override { return "CLineTrace"; }
    std::unique_ptr<CTrace> Clone() const override { return std::make_unique<CLineTrace>(*this); }

    // Value i; NullValue when i is outside the values (a file may carry fewer values
    // than depths).
    float ValueAt(size_t i) const { return i < values.size() ? values[i] : NullValue; }
    void SetValue(size_t i, float v) {
        if (i < values.size()) values[i] = v;
    }
    float ValueAtDepth(float d) const;
    // Minimum and maximum of the values, NullValue left out; 1000000 and -1000000
    // when there is nothing to measure.
    void ValueRange(float& min, float& max) const;
    void AppendSample(float depth, float value) {
        depths.push_back(depth);
        values.push_back(value);
    }
    void InsertSample(size_t i, float depth, float value);
    void DeleteSample(size_t i) override;
    void ReorderSamples(const std::vector<size_t>& order) override {
        CTrace::ReorderSamples(order);
        Permute(values, order);
    }
    void ClearSamples() override {
        depths.clear();
        values.clear();
    }
    void SetPen(int32_t style, int32_t width, uint32_t rgb);
    void RebuildPen() { pen = CPenSpec{penStyle, penWidth, color}; }

    bool Draw(CCanvas& dc, const CTraceDrawArea& area) const override;
    bool DrawHeader(CCanvas& dc, const CRect& box) const override;

    void WriteRecord(CBinaryWriter& w) const override;
    void ReadRecord(CBinaryReader& r) override;
    void WriteClipboardPayload(CBinaryWriter& w) const override;
    void ReadClipboardPayload(CBinaryReader& r) override;
};

}  // namespace sq
