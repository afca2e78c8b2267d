// Borehole volume: the cumulative volume of the hole (or of the annulus between two
// diameters) from caliper logs, summed from the top down or from the bottom up.
#include <algorithm>
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"
#include "repository/CurveRoles.h"

namespace sq {
namespace {

constexpr const char* kNameKey = "Log to add";
constexpr const char* kOuterKey = "Outer diameter log";
constexpr const char* kInnerKey = "Inner diameter log";
constexpr const char* kMaxDepthKey = "Use maximum existing depth settings";
constexpr const char* kTopKey = "Beginning depth";
constexpr const char* kBottomKey = "Ending depth";
constexpr const char* kDirectionKey = "Summing Direction";

// Factor of a diameter unit to metres; 0 when the unit is no length.
double LengthToMetres(const std::string& units) {
    const std::string u = UpperUnit(units);
    if (u == "FT" || u == "FEET") return 0.3048;
    if (u == "IN" || u == "INCH" || u == "INCHES") return 0.0254;
    if (u == "M" || u == "METERS" || u == "MTRS") return 1.0;
    if (u == "CM") return 0.01;
    if (u == "MM") return 0.001;
    return 0.0;
}

// The line traces of the document, in order (the inner list follows "None" with them).
std::vector<int> LineTraceIndexes(const CStrataquillDoc* doc) {
    std::vector<int> out;
    if (!doc) return out;
    for (size_t i = 0; i < doc->TraceCount(); ++i)
        if (dynamic_cast<const CLineTrace*>(doc->TraceAt(i))) out.push_back(static_cast<int>(i));
    return out;
}

class CBhVolumeMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "bh-volume";
        i.menuText = "BH &Volumetric Calculations";
        i.commandId = 32854;
        i.menuPlace = "Common Logs";
        i.statusTip = "Compute borehole or annulus volume from caliper logs";
        i.summary = "Adds the cumulative borehole (or annulus) volume computed from diameter logs";
        i.dialogTitle = "Caliper Volumetric Calculations";
        i.helpTopic = 131227;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        std::vector<std::string> inner{"None"};
        for (int i : LineTraceIndexes(doc)) inner.push_back(doc->TraceAt(static_cast<size_t>(i))->name);
        return {
            CParamSpec::Text("name", kNameKey).Help("name of the new volume log"),
            CParamSpec::Trace("outer_diameter", kOuterKey, kLineTraces, true).Role(kRoleCaliper)
                .Help("the hole (or casing) diameter"),
            CParamSpec::Choice("inner_diameter", kInnerKey, inner, 0)
                .Help("None, or a diameter whose area is taken away"),
            CParamSpec::Flag("whole_depth_range", kMaxDepthKey, false).Help("the whole outer log"),
            CParamSpec::Number("start_depth", kTopKey, 0.0).Alias("Begining depth"),
            CParamSpec::Number("end_depth", kBottomKey, 0.0),
            CParamSpec::Radio("direction", kDirectionKey, {"Top to Bottom", "Bottom to Top"}, 0),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        const int innerChoice = v.Index(kInnerKey);
        const CLineTrace* outer = LineTraceAt(doc, v.Index(kOuterKey));
        const CLineTrace* inner = InnerTrace(doc, innerChoice);
        if (innerChoice < 0 || (innerChoice > 0 && !inner)) messages.emplace_back("Error: Please select an inner log.");
        if (!outer) messages.emplace_back("Error: Please select an outer log.");
        if (v.Text(kNameKey).empty()) messages.emplace_back("Error: Please name new log.");
        if (inner && LengthToMetres(inner->units) == 0.0)
            messages.emplace_back("Error: Trace units must be of type length.");
        if (outer && LengthToMetres(outer->units) == 0.0)
            messages.emplace_back("Error: Trace units must be of type length.");
        return messages;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        const CLineTrace* outer = LineTraceAt(ctx.doc, v.Index(kOuterKey));
        const CLineTrace* inner = InnerTrace(ctx.doc, v.Index(kInnerKey));
        if (!outer) return false;
        double fOut = LengthToMetres(outer->units), fIn = inner ? LengthToMetres(inner->units) : 0.0;
        if (fOut == 0.0 || (inner && fIn == 0.0)) return false;
        auto t = MakeOutputTrace(ctx.doc, v.Text(kNameKey), "m^3");
        if (outer->verticalUnit != kMeters) {
            t->units = "ft^3";
            fOut *= 3.28084;
            fIn *= 3.28084;
        }

        // Index range over the outer log, limited by both logs.
        const size_t count = outer->SampleCount();
        size_t start = 0, end = count;
        if (!v.Flag(kMaxDepthKey)) {
            const double top = v.Number(kTopKey), bottom = v.Number(kBottomKey);
            auto firstAtLeast = [&](double d) {
                size_t i = 0;
                while (i < count && outer->DepthAt(i) < d) ++i;
                return i;
            };
            start = firstAtLeast(top);
            end = firstAtLeast(bottom);
        }
        end = std::min(end, outer->values.size());
        if (inner) end = std::min({end, inner->SampleCount(), inner->values.size()});

        // Cross-section at index i; missing when a diameter is missing there.
        const double pi = 3.1415927;
        auto area = [&](size_t i, bool& present) {
            const float dOut = outer->ValueAt(i), dIn = inner ? inner->ValueAt(i) : 0.0f;
            present = !IsNull(dOut) && std::isfinite(dOut) && (!inner || (!IsNull(dIn) && std::isfinite(dIn)));
            if (!present) return 0.0;
            double a = pi * (dOut * fOut) * (dOut * fOut) / 4.0;
            if (inner) a -= pi * (dIn * fIn) * (dIn * fIn) / 4.0;
            return a;
        };
        // A sample whose diameter is missing is missing in the volume log and adds
        // nothing to the running sum.
        double volume = 0.0;
        if (v.Index(kDirectionKey) == 0) {
            start = std::max<size_t>(start, 1);
            if (start - 1 < end) {
                AppendAtDisplayDepth(*t, outer->DepthAt(start - 1), 0.0f);
                for (size_t i = start; i < end; ++i) {
                    bool present = false;
                    const double a = area(i, present);
                    if (present) volume += (outer->DepthAt(i) - outer->DepthAt(i - 1)) * a;
                    AppendAtDisplayDepth(*t, outer->DepthAt(i), present ? StoredValue(volume) : NullValue);
                }
            }
        } else if (end >= 1 && start < end) {
            std::vector<float> depths{ToCanonical(t->verticalUnit, outer->DepthAt(end - 1))}, values{0.0f};
            for (size_t i = end - 1; i-- > start;) {
                bool present = false;
                const double a = area(i, present);
                if (present) volume += (outer->DepthAt(i + 1) - outer->DepthAt(i)) * a;
                depths.push_back(ToCanonical(t->verticalUnit, outer->DepthAt(i)));
                values.push_back(present ? StoredValue(volume) : NullValue);
            }
            // Gathered from the bottom up; the trace runs from the top down.
            t->depths.assign(depths.rbegin(), depths.rend());
            t->values.assign(values.rbegin(), values.rend());
        }
        result.Added(*ctx.doc.AddTrace(std::move(t), kLineTraceKind, 0));
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }

private:
    // The inner diameter log of the list's item (0 "None" gives none).
    static const CLineTrace* InnerTrace(const CStrataquillDoc& doc, int choice) {
        if (choice <= 0) return nullptr;
        auto lines = LineTraceIndexes(&doc);
        if (static_cast<size_t>(choice) > lines.size()) return nullptr;
        return LineTraceAt(doc, lines[static_cast<size_t>(choice - 1)]);
    }
};

CMethodRegistrar<CBhVolumeMethod> registrar;

}  // namespace
}  // namespace sq
