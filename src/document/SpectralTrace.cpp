/*
 * Keeps four arrays of per-spectrum values in step with the depths and count vectors held by the
 * base image trace, and moves the whole set to and from binary form. Adding, inserting, deleting
 * and clearing run the base operation first and then make the same change in each array. Records
 * store one shared count taken from the acquisition times, while clipboard payloads store a count
 * per array, so each reader must follow the field order of its own writer.
 */
#include "document/SpectralTrace.h"

#include <algorithm>

namespace sq {

namespace {
// An index past the end is ignored, so an array shorter than the others is left alone instead of
// being erased out of range.
template <class T>
void EraseAt(std::vector<T>& a, size_t i) {
    if (i < a.size()) a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
}
// An index past the end is lowered to the size, so the value is appended: index 7 in an array of 3
// inserts at 3.
template <class T>
void InsertAt(std::vector<T>& a, size_t i, T v) {
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(std::min(i, a.size())), std::move(v));
}
void WriteCounted(CBinaryWriter& w, const std::vector<float>& a) {
    w.I32(static_cast<int32_t>(a.size()));
    w.Array(a);
}
// The count is read before the values because arguments are evaluated before the call, which
// matches the order in WriteCounted.
void ReadCounted(CBinaryReader& r, std::vector<float>& a) { r.AppendArray(a, r.I32()); }
}  // namespace

void CSpectralTrace::AddSpectrum(float depth, float acquisitionTime, float totalTime, float temperature,
                                 float highVoltage, const std::vector<uint16_t>& counts) {
    AppendVector(depth, counts);
    acquisitionTimes.push_back(acquisitionTime);
    totalTimes.push_back(totalTime);
    temperatures.push_back(temperature);
    highVoltages.push_back(highVoltage);
}

void CSpectralTrace::InsertSpectrum(size_t index, float depth, float acquisitionTime, float totalTime,
                                    float temperature, float highVoltage, const std::vector<uint16_t>& counts) {
    InsertVector(index, depth, counts);
    InsertAt(acquisitionTimes, index, acquisitionTime);
    InsertAt(totalTimes, index, totalTime);
    InsertAt(temperatures, index, temperature);
    InsertAt(highVoltages, index, highVoltage);
}

// Overwrites any totals passed in earlier: acquisition times 10, 20 and 5 give totals 10, 30 and
// 35.
void CSpectralTrace::AccumulateTotalTimes() {
    totalTimes.resize(acquisitionTimes.size());
    float sum = 0.0f;
    for (size_t i = 0; i < acquisitionTimes.size(); ++i) {
        sum += acquisitionTimes[i];
        totalTimes[i] = sum;
    }
}

void CSpectralTrace::DeleteSample(size_t i) {
    CImageTrace::DeleteSample(i);
    EraseAt(acquisitionTimes, i);
    EraseAt(totalTimes, i);
    EraseAt(temperatures, i);
    EraseAt(highVoltages, i);
}

void CSpectralTrace::ClearSamples() {
    CImageTrace::ClearSamples();
    acquisitionTimes.clear();
    totalTimes.clear();
    temperatures.clear();
    highVoltages.clear();
}

void CSpectralTrace::WriteRecord(CBinaryWriter& w) const {
    WriteImageRecord(w);
    const size_t n = acquisitionTimes.size();
    w.I32(static_cast<int32_t>(n));
    w.String(probeName);
    w.I32(channelCount);
    // An empty trace still writes its count, probe name and channel count; ReadRecord skips the
    // arrays when it reads that zero.
    if (n == 0) return;
    // The record holds N values of each array: arrays that fell out of step with the
    // acquisition times are written padded or cut to N so the record stays readable.
    for (const auto* a : {&acquisitionTimes, &totalTimes, &temperatures, &highVoltages}) {
        if (a->size() == n) {
            w.Array(*a);
        } else {
            for (size_t i = 0; i < n; ++i) w.F32(i < a->size() ? (*a)[i] : 0.0f);
        }
    }
}

void CSpectralTrace::ReadRecord(CBinaryReader& r) {
    ReadImageRecord(r);
    int32_t n = r.I32();
    probeName = r.String();
    channelCount = r.I32();
    if (n > 0) {
        r.AppendArray(acquisitionTimes, n);
        r.AppendArray(totalTimes, n);
        r.AppendArray(temperatures, n);
        r.AppendArray(highVoltages, n);
    }
}

// Here each array keeps its own length, so arrays out of step are passed on as they are, without
// padding.
void CSpectralTrace::WriteClipboardPayload(CBinaryWriter& w) const {
    WriteImagePayload(w);
    WriteCounted(w, acquisitionTimes);
    WriteCounted(w, totalTimes);
    WriteCounted(w, temperatures);
    WriteCounted(w, highVoltages);
    w.FixedText(probeName);
    w.I32(channelCount);
}

void CSpectralTrace::ReadClipboardPayload(CBinaryReader& r) {
    ReadImagePayload(r);
    ReadCounted(r, acquisitionTimes);
    ReadCounted(r, totalTimes);
    ReadCounted(r, temperatures);
    ReadCounted(r, highVoltages);
    probeName = r.FixedText();
    channelCount = r.I32();
}

}  // namespace sq
