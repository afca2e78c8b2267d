#pragma once
// The inputs of the flow inversion: unit spellings of the chosen traces and their
// factors to SI units, the begin time, and the preparation of flow units from the
// flow, time, water level, delimiter and diameter traces.
#include <optional>
#include <string>
#include <vector>

#include "flow/FlowModel.h"

namespace sq {

class CStrataquillDoc;
class CLineTrace;

// Factors to m3/s, s and m of a unit text (compared upper-cased); none when the text
// is not a spelling of that quantity.
std::optional<double> FlowUnitFactor(const std::string& units);
std::optional<double> TimeUnitFactor(const std::string& units);
std::optional<double> LengthUnitFactor(const std::string& units);

// The begin-time text: true when it holds no letter and none of the refused
// punctuation characters.
bool IsValidBeginTime(const std::string& text);
// Seconds of a begin-time text: a plain decimal number of seconds, or fields separated
// by colons from the right: seconds, minutes, hours (and 60 times more for each field
// further left).
double ParseBeginTime(const std::string& text);
// The text the dialog shows for a stored begin time: "%2i:%2i:%2i".
std::string FormatBeginTime(double seconds);

// One reading of the flowmeter.
struct CFlowReading {
    double time = 0.0;   // s, since the clock's zero
    double flow = 0.0;   // m3/s
    double level = 0.0;  // m, depth to water
    // Stands for "no flow" below the deepest unit where nothing was measured there:
    // it gives the flow below, but is no measurement time of the unit.
    bool filled = false;
};

// The readings of the zone between two flow units (or above the top unit, or below
// the deepest).
struct CFlowInterval {
    std::vector<CFlowReading> transient;  // sorted by time
    double ambientFlowSum = 0.0;
    int ambientCount = 0;
    double AmbientFlow() const { return ambientCount > 0 ? ambientFlowSum / ambientCount : 0.0; }
};

struct CFlowUnit {
    float top = 0.0f, bottom = 0.0f;  // display depths of the delimiter trace
    double ambientLevelSum = 0.0;
    int ambientLevelCount = 0;
    CFlowUnitSeries series;           // elapsed times, net flow, drawdown, radius
    float Middle() const { return (top + bottom) / 2.0f; }
    double AmbientLevel() const { return ambientLevelCount > 0 ? ambientLevelSum / ambientLevelCount : 0.0; }
};

// The traces and settings that the preparation reads.
struct CFlowInputs {
    const CLineTrace* flow = nullptr;
    const CLineTrace* time = nullptr;
    const CLineTrace* level = nullptr;
    const CLineTrace* delimiter = nullptr;
    const CLineTrace* diameter = nullptr;
    double flowFactor = 1.0, timeFactor = 1.0, levelFactor = 1.0, diameterFactor = 1.0;
    double beginTime = 0.0;  // s
};

// The prepared data of every unit and the whole-well record.
struct CFlowData {
    std::vector<CFlowUnit> units;
    std::vector<CFlowInterval> intervals;  // units + 1: above unit k is k, below is k + 1
    std::vector<double> wellTimes;         // elapsed s, ascending
    std::vector<double> wellDrawdowns;     // m
};

// Flow units of a delimiter trace: [top, bottom] display depths.
std::vector<std::pair<float, float>> FindFlowUnits(const CLineTrace& delimiter);

// Prepares the flow units. Returns the first failed check's message ("" when the data
// is usable). wellSeries: also builds the whole-well record (only while it is empty).
std::string PrepareFlowData(const CFlowInputs& in, CFlowData& data);

// Checks a prepared unit before it can be fitted: a positive radius and at least as
// many counted measurements as parameters. "" when it may be fitted.
std::string CheckFlowUnit(const CFlowData& data, size_t unit, bool storageFree);

}  // namespace sq
