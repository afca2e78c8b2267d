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

// How values map across the track: evenly, or by decades (positive values only).
enum ScaleType : int32_t { kScaleLinear = 0, kScaleLogarithmic = 1 };

// The colour of a fill side that is not filled.
inline constexpr uint32_t kNoFill = 0xFFFFFFFFu;

// Shading between a curve and a reference: a track edge, a cut-off value or another
// curve. `color` fills where the curve lies right of the reference (all of a fill to
// an edge), `otherColor` where it lies left of it (a crossover, or the other side of a
// cut-off); kNoFill leaves a side empty.
struct CCurveFill {
    enum Kind : int32_t { None = 0, LeftEdge = 1, RightEdge = 2, Value = 3, Curve = 4 };
    int32_t kind = None;
    float value = 0.0f;      // the cut-off (kind Value)
    std::string curve;       // the other curve's name (kind Curve)
    uint32_t color = kNoFill;
    uint32_t otherColor = kNoFill;
    bool Used() const { return kind != None; }
    bool operator==(const CCurveFill&) const = default;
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
    // Display settings kept in the document's display record (not in the trace record
    // or the clipboard payload).
    int32_t scaleType = kScaleLinear;
    CCurveFill fill;

    // Both ends of the stored scale are finite numbers (an older or hand-made file may
    // hold others).
    bool HasUsableScale() const;
    // The scale the curve is drawn on: the stored one when usable, otherwise the bounds
    // Auto Scale gives its values (0 to 100 when it has none to enclose).
    void DrawnScale(float& min, float& max) const;
    // True when the values are drawn by decades: a logarithmic scale whose ends (as
    // drawn) are both positive (a scale that cannot be drawn so is drawn evenly).
    bool DrawsLogarithmic() const;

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
    // Draws the fill (nothing when none is set) between the curve and its reference;
    // `other` is the curve a fill of kind Curve shades against (nullptr: no fill).
    void DrawFill(CCanvas& dc, const CTraceDrawArea& area, const CLineTrace* other) const;

    void WriteRecord(CBinaryWriter& w) const override;
    void ReadRecord(CBinaryReader& r) override;
    void WriteClipboardPayload(CBinaryWriter& w) const override;
    void ReadClipboardPayload(CBinaryReader& r) override;
};

// Where a line trace's values lie across its track. Positions are in axis units: the
// values themselves on a linear scale, their decimal logarithms on a logarithmic one;
// a reversed scale (minimum above maximum) is mirrored, so that positions always grow
// from lo (left edge) to hi (right edge).
class CValueAxis {
public:
    explicit CValueAxis(const CLineTrace& t);
    bool log = false;
    bool reversed = false;
    double lo = 0.0, hi = 1.0;  // axis units of the left and right edges, lo <= hi
    double span = 1.0;          // hi - lo, 1 when they are equal
    // Axis position of a value; NaN for a value that cannot be shown (not positive on a
    // logarithmic scale).
    double Position(double v) const;
    // Fraction of the track width from the left edge (not limited to 0..1).
    double Fraction(double v) const { return (Position(v) - lo) / span; }
    // The value at a fraction of the track width from the left edge.
    double ValueAtFraction(double f) const;
};

}  // namespace sq
