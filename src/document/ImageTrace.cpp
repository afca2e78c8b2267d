/*
 * Holds one vector of 16-bit values per depth, finds the one nearest to a position, and moves the
 * vectors to and from documents and the clipboard. Depths and vectors are separate lists matched
 * by index, and the code allows for their lengths to differ. Both storage forms share WriteVectors
 * and ReadVectors; the record puts the base fields before the vectors, the clipboard payload puts
 * its tail after them.
 */
#include "document/ImageTrace.h"

#include <algorithm>
#include <cmath>

namespace sq {

namespace {
// Lives as long as the program, so VectorAt can return a reference even for an index out of range.
const std::vector<uint16_t> kEmptyVector;

void WriteVectors(CBinaryWriter& w, const std::vector<std::vector<uint16_t>>& vectors) {
    w.I32(static_cast<int32_t>(vectors.size()));
    for (const auto& v : vectors) {
        w.I32(static_cast<int32_t>(v.size()));
        w.Array(v);
    }
}

// Appends to what is already in `vectors`, so the caller must start with an empty list to get just
// the stored ones.
void ReadVectors(CBinaryReader& r, std::vector<std::vector<uint16_t>>& vectors) {
    int32_t count = r.I32();
    // Tested before the cast below, which would turn a negative count into a huge one.
    if (count < 0) throw CReadError("negative count");
    if (count == 0) return;
    // Every vector takes at least its 4-byte count: never reserve beyond the data.
    if (static_cast<size_t>(count) > r.Remaining() / 4) throw CReadError("unexpected end of data");
    vectors.reserve(vectors.size() + static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        int32_t n = r.I32();
        std::vector<uint16_t> v;
        r.AppendArray(v, n);
        vectors.push_back(std::move(v));
    }
}
}  // namespace

CImageTrace::CImageTrace(const std::string& n, float smin, float smax, const std::string& u) {
    name = n;
    scaleMin = smin;
    scaleMax = smax;
    units = u;
}

const std::vector<uint16_t>& CImageTrace::VectorAt(size_t i) const {
    return i < vectors.size() ? vectors[i] : kEmptyVector;
}

const std::vector<uint16_t>* CImageTrace::NearestVector(float d) const {
    int lo = 0, hi = 0;
    int r = FindBracket(d, lo, hi);
    if (r == kBracketNotFound) return nullptr;
    size_t pick = static_cast<size_t>(lo);
    if (r == kBracketBetween) {
        float dl = std::fabs(d - DepthAt(static_cast<size_t>(lo)));
        float dh = std::fabs(d - DepthAt(static_cast<size_t>(hi)));
        // A tie goes to hi: halfway between its two neighbours, d picks the hi sample.
        pick = dh <= dl ? static_cast<size_t>(hi) : static_cast<size_t>(lo);
    }
    // A depth may have no vector when there are fewer vectors than depths.
    if (pick >= vectors.size()) return nullptr;
    return &vectors[pick];
}

void CImageTrace::InsertVector(size_t i, float depth, std::vector<uint16_t> v) {
    // Each list is clamped to its own length, so an index past the end appends.
    size_t di = std::min(i, depths.size()), vi = std::min(i, vectors.size());
    depths.insert(depths.begin() + static_cast<std::ptrdiff_t>(di), depth);
    vectors.insert(vectors.begin() + static_cast<std::ptrdiff_t>(vi), std::move(v));
}

void CImageTrace::DeleteSample(size_t i) {
    if (i < depths.size()) depths.erase(depths.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < vectors.size()) vectors.erase(vectors.begin() + static_cast<std::ptrdiff_t>(i));
    UpdatePlotRatio();
}

void CImageTrace::WriteImageRecord(CBinaryWriter& w) const {
    WriteBaseRecord(w);
    WriteVectors(w, vectors);
}

void CImageTrace::ReadImageRecord(CBinaryReader& r) {
    ReadBaseRecord(r);
    ReadVectors(r, vectors);
}

void CImageTrace::WriteImagePayload(CBinaryWriter& w) const {
    WriteVectors(w, vectors);
    WriteClipboardTail(w);
}

void CImageTrace::ReadImagePayload(CBinaryReader& r) {
    ReadVectors(r, vectors);
    ReadClipboardTail(r);
}

void CImageTrace::WriteRecord(CBinaryWriter& w) const { WriteImageRecord(w); }
void CImageTrace::ReadRecord(CBinaryReader& r) { ReadImageRecord(r); }
void CImageTrace::WriteClipboardPayload(CBinaryWriter& w) const { WriteImagePayload(w); }
void CImageTrace::ReadClipboardPayload(CBinaryReader& r) { ReadImagePayload(r); }

}  // namespace sq
