#pragma once
// Output traces of the velocity methods: finding them by name, making them with the
// depth axis of a source trace, and writing a value at a depth given in metres.
#include "processing/MethodTraces.h"
#include <cstdint>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CTrace;
class CLineTrace;
class CImageTrace;
class CMessageSink;

// The first image trace (kind 1) of exactly that name; null when none.
CImageTrace* FindImageTrace(const CStrataquillDoc& doc, const std::string& name);

// The producers (method names) recorded on the outputs of the sonic plot views.
inline constexpr const char* kModeVelocityProducer = "mode-velocity";
inline constexpr const char* kFirstArrivalProducer = "first-arrival";

// Adds a new line trace (width 0, solid, colour 0) on the Left track with the depth
// axis settings (vertical unit, depth scale, time axis) of `axis`, or metres and scale
// 10 when axis is null. With a producer, the trace records it and takes a free name
// when another trace holds `name` (ClaimOutputName; the note goes to `sink`).
CLineTrace* AddOutputLineTrace(CStrataquillDoc& doc, const std::string& name, float scaleMin, float scaleMax,
                               const std::string& units, const CTrace* axis, const std::string& producer = {},
                               CMessageSink* sink = nullptr);

// The value at a position in metres (or minutes), read in the trace's own display
// units; NullValue outside the data.
float ValueAtMetres(const CLineTrace& trace, float metres);

// Writes a value at a position in metres: the sample at exactly that position is set;
// otherwise a sample is inserted so that positions stay in increasing order.
void SetValueAtMetres(CLineTrace& trace, float metres, float value);
void SetVectorAtMetres(CImageTrace& trace, float metres, std::vector<uint16_t> row);

}  // namespace sq
