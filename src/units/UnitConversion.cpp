#include "units/UnitConversion.h"

#include <algorithm>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

namespace {
const CLineTrace* LineTraceAt(const CStrataquillDoc& doc, int index) {
    if (index < 0) return nullptr;
    return dynamic_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(index)));
}

bool HasLineTrace(const CStrataquillDoc& doc) {
    for (const auto& t : doc.traces)
        if (dynamic_cast<const CLineTrace*>(t.get())) return true;
    return false;
}
}  // namespace

std::string UnitConversionLabel(const std::string& unitText) {
    CUnitClass c = ClassifyUnit(unitText);
    return "Units: " + c.canonical + "; Type: " + FamilyName(c.family);
}

std::vector<std::string> ValidateUnitConversion(const CStrataquillDoc& doc, const CUnitConversionParams& p) {
    std::vector<std::string> messages;
    const CLineTrace* trace = LineTraceAt(doc, p.traceIndex);
    bool unitChosen = false;
    if (trace && !p.newUnits.empty()) {
        // Only the units the dialog offers for the trace's family can be chosen.
        auto offered = FamilyUnits(ClassifyUnit(trace->units).family);
        unitChosen = std::find(offered.begin(), offered.end(), p.newUnits) != offered.end();
    }
    if (!trace) messages.emplace_back("Error: You must select a trace.");
    if (!unitChosen) messages.emplace_back("Error: You must select the new units.");
    if (!HasLineTrace(doc)) messages.emplace_back("Error: The selected trace must have units assigned.");
    return messages;
}

void ConvertTraceUnits(CLineTrace& trace, const std::string& newUnits) {
    CUnitClass c = ClassifyUnit(trace.units);
    CConversion f = ConversionFactor(c.family, c.canonical, newUnits);
    for (float& v : trace.values) v = ConvertValue(c.family, f, v);
    trace.units = newUnits;
}

bool RunUnitConversion(CStrataquillDoc& doc, const CUnitConversionParams& p, CMessageSink& sink) {
    auto messages = ValidateUnitConversion(doc, p);
    for (const auto& m : messages) sink.Warn(m);
    if (!messages.empty()) return false;
    auto* trace = dynamic_cast<CLineTrace*>(doc.TraceAt(static_cast<size_t>(p.traceIndex)));
    ConvertTraceUnits(*trace, p.newUnits);
    doc.SetModified();
    doc.UpdateAllViews(kHintRedraw);
    return true;
}

}  // namespace sq
