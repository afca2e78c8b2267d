#include "sonic/SonicPropertyTraces.h"

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "units/Units.h"

namespace sq {

std::optional<double> VelocityFactorToSI(const std::string& units) {
    const CUnitClass c = ClassifyUnit(units);
    if (c.family != kUnitVelocitySlowness) return std::nullopt;
    if (c.canonical == "m/s") return 1.0;
    if (c.canonical == "ft/s") return 0.3048;
    return std::nullopt;
}

std::optional<double> LengthFactorToSI(const std::string& units) {
    const CUnitClass c = ClassifyUnit(units);
    if (c.family != kUnitLength) return std::nullopt;
    if (c.canonical == "ft") return 0.3048;
    if (c.canonical == "in") return 0.0254;
    if (c.canonical == "m") return 1.0;
    if (c.canonical == "cm") return 0.01;
    if (c.canonical == "mm") return 0.001;
    return std::nullopt;
}

std::unique_ptr<CLineTrace> NewOutputLineTrace(const CStrataquillDoc& doc, const std::string& name,
                                               const std::string& units, float scaleMin, float scaleMax) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, scaleMin, scaleMax, units);
    if (const CTrace* first = doc.TraceAt(0)) {
        t->verticalUnit = first->verticalUnit;
        t->timeAxis = first->timeAxis;
        t->depthScale = first->depthScale;
    } else {
        t->verticalUnit = kMeters;
        t->depthScale = 10.0f;
    }
    return t;
}

}  // namespace sq
