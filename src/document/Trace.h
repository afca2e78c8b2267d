#pragma once
// The base of every trace: name, units, display scale, track, vertical positions
// (stored in metres or minutes) and the sample lookups every method uses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/BinaryStream.h"
#include "canvas/Rect.h"
#include "document/VerticalUnit.h"

namespace sq {

class CTrack;
class CCanvas;

// What a trace needs to draw its samples into its track on one page: the trace's
// own `topDepth` is the depth at the track's top edge (the view sets it), and its
// `track` link gives the track rectangle.
struct CTraceDrawArea {
    float bottomDepth = 0.0f;  // display-unit depth at the bottom edge of the window
    bool printing = false;     // drawing for paper or a file
    // Line traces: > 0 draws the curve's halo instead, a solid white line this much
    // wider than the curve, which keeps a curve readable over an image.
    int32_t halo = 0;
};

// Result of FindBracket.
enum BracketResult : int { kBracketNotFound = -1, kBracketExact = 0, kBracketBetween = 1 };

class CTrace {
public:
    CTrace() = default;
    CTrace(const CTrace&) = default;
    CTrace& operator=(const CTrace&) = default;
    virtual ~CTrace() = default;

    // ---- fields -------------------------------------------------------------------
    std::string name = "Unnamed";
    std::string units;
    int32_t trackIndex = 0;
    CTrack* track = nullptr;  // set by the owning document, never stored
    float scaleMin = 0.0f;
    float scaleMax = 100.0f;
    CRect headerRect;
    std::vector<float> depths;  // canonical units: metres or minutes
    float plotRatio = 0.0f;
    float depthScale = 10.0f;
    float topDepth = 0.0f;
    int32_t inRRight = 0;
    int32_t inRLeft = 0;
    int32_t verticalUnit = kMeters;
    bool hidden = false;
    bool timeAxis = false;
    bool pointData = false;
    // What the file a trace was imported from says of it (a LAS curve's description);
    // stored in the document's text record, not carried by the clipboard.
    std::string description;
    // The method that made the trace (its command-line name, "mode-velocity"); empty
    // for traces read from files, pasted or made by hand. A method replaces only a trace
    // that it made itself. Stored in the document's record of outputs, not carried by
    // the clipboard.
    std::string producer;

    // ---- identity -----------------------------------------------------------------
    virtual TraceKind Kind() const = 0;
    // Class name as stored in document files.
    virtual const char* ClassName() const = 0;
    virtual std::unique_ptr<CTrace> Clone() const = 0;

    // ---- drawing (TraceDraw.cpp) ----------------------------------------------------
    // Draws the samples strictly between `topDepth` and area.bottomDepth into the
    // track (page units, y up). The base draws nothing. Returns true.
    virtual bool Draw(CCanvas& dc, const CTraceDrawArea& area) const;
    // Draws the header box `box` of the header band. The base draws nothing.
    virtual bool DrawHeader(CCanvas& dc, const CRect& box) const;
    // Left, right and top of the track the trace draws into; the defaults of the
    // Left track when the trace has no track link.
    CRect TrackRect() const;

    // ---- samples (positions in display units) -------------------------------------
    size_t SampleCount() const { return depths.size(); }
    float DepthAt(size_t i) const;
    float FirstDepth() const;
    float LastDepth() const;
    float MeanStep() const;
    // 0: a sample lies exactly at d (lo); 1: d lies between or near lo and hi;
    // -1: not found (outside the data or inside a gap).
    int FindBracket(float d, int& lo, int& hi) const;
    // Index of the first sample whose display depth is not above d, for increasing
    // depths (binary search); SampleCount() when every sample lies above d.
    size_t LowerBoundDepth(float d) const;
    virtual void DeleteSample(size_t i);
    virtual void ClearSamples() { depths.clear(); }
    // Puts the samples in the order given: sample k becomes the old sample order[k].
    // order is a permutation of 0 .. sample count - 1.
    virtual void ReorderSamples(const std::vector<size_t>& order) { Permute(depths, order); }

    // Applies such a permutation to one per-sample array (left alone when its size is
    // not the permutation's).
    template <class T>
    static void Permute(std::vector<T>& v, const std::vector<size_t>& order) {
        if (v.size() != order.size()) return;
        std::vector<T> out;
        out.reserve(v.size());
        for (size_t k : order) out.push_back(std::move(v[k]));
        v = std::move(out);
    }

    int32_t GetFlagWord() const { return (hidden ? 1 : 0) | (timeAxis ? 2 : 0) | (pointData ? 4 : 0); }
    void SetFlagWord(int32_t w) {
        hidden = (w & 1) != 0;
        timeAxis = (w & 2) != 0;
        pointData = (w & 4) != 0;
    }
    // Recomputes plotRatio from the depth range and depthScale.
    void UpdatePlotRatio();

    // ---- records ------------------------------------------------------------------
    // Document file record (without the object framing), and its reading into an
    // empty trace. Reading throws CReadError when the record ends early.
    virtual void WriteRecord(CBinaryWriter& w) const = 0;
    virtual void ReadRecord(CBinaryReader& r) = 0;
    // Clipboard payload, and its reading into an empty trace.
    virtual void WriteClipboardPayload(CBinaryWriter& w) const = 0;
    virtual void ReadClipboardPayload(CBinaryReader& r) = 0;

protected:
    // The CTrace part of the document record (fields 1 to 13).
    void WriteBaseRecord(CBinaryWriter& w) const;
    void ReadBaseRecord(CBinaryReader& r);
    // Fields from name to depths as the image and line clipboard payloads hold them.
    void WriteClipboardTail(CBinaryWriter& w) const;
    void ReadClipboardTail(CBinaryReader& r);
};

// Builds an empty trace of a kind (0..3); nullptr for another value.
std::unique_ptr<CTrace> MakeTrace(int32_t kind);
// Builds an empty trace from its stored class name; nullptr when unknown.
std::unique_ptr<CTrace> MakeTraceByClassName(const std::string& className);
// True when a trace of class `stored` may stand where `wanted` is asked for
// (same class or derived from it).
bool IsClassDerivedFrom(const std::string& stored, const std::string& wanted);

}  // namespace sq
