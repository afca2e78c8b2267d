// Normal resistivity borehole corrections: up to four normal resistivity logs corrected
// for the borehole from the caliper and the fluid resistivity.
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/LengthDefaults.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"
#include "units/Units.h"

namespace sq {
namespace {

// These labels are also the keys under which Validate and Run look the values up, so a reworded
// label must change here and nowhere else. Position k ties a log to its spacing.
constexpr const char* kTraceKeys[4] = {"First Trace", "Second Trace", "Third Trace", "Fourth Trace"};
constexpr const char* kSpacingKeys[4] = {"AM Spacing 1", "AM Spacing 2", "AM Spacing 3", "AM Spacing 4"};
constexpr const char* kUnitsKey = "AM Spacing Units";
constexpr const char* kCaliperKey = "Caliper Trace";
constexpr const char* kFluidKey = "Fluid Resistivity Trace";

// Factor of a caliper unit to inches; 0 when the unit is no length.
double CaliperToInches(const std::string& units) {
    // The whole text must match one of the spellings below. A caliper of 20 in "CM" becomes 20 x
    // 0.3937008 = 7.87 inches.
    const std::string u = UpperUnit(units);
    if (u == "FT" || u == "FEET") return 12.0;
    if (u == "IN" || u == "INCH" || u == "INCHES") return 1.0;
    if (u == "M" || u == "METERS" || u == "MTRS") return 39.37008;
    if (u == "CM") return 0.3937008;
    if (u == "MM") return 0.03937008;
    return 0.0;
}

// How a value of a resistivity or conductivity unit becomes ohm-m: value x factor, or
// factor / value for conductivities.
struct CToOhmM {
    double factor = 0.0;  // 0: not of the family
    bool reciprocal = false;
    // NullValue for a missing value or a conductivity that is not above zero.
    double operator()(float v) const {
        // Infinite and NaN samples count as missing too, so they do not reach the logarithms in
        // Run.
        if (IsNull(v) || !std::isfinite(v)) return NullValue;
        // A zero or negative resistivity passes through here; Run leaves it out by its own test.
        if (!reciprocal) return v * factor;
        // 50 mmho/m gives 1000 / 50 = 20 ohm-m. The test also keeps a zero reading from dividing.
        return v > 0.0f ? factor / v : NullValue;
    }
};

// A unit of the family whose canonical name is not listed gets the default factor 0 as well, so
// Run needs just one test for both cases.
CToOhmM ResistivityConversion(const std::string& units) {
    CUnitClass c = ClassifyUnit(units);
    if (c.family != kUnitResistivityConductivity) return {};
    const std::string& u = c.canonical;
    if (u == "ohm-m") return {1.0, false};
    if (u == "ohm-cm") return {0.01, false};
    if (u == "umho/m") return {1000000.0, true};
    if (u == "umho/cm") return {10000.0, true};
    if (u == "mmho/m") return {1000.0, true};
    if (u == "mmho/cm") return {10.0, true};
    if (u == "mho/m") return {1.0, true};
    if (u == "mho/cm") return {0.01, true};
    return {};
}

// The correction exponent q for the contrast r = Ra / Rm with x = ln r and
// y = ln(AM / (caliper + 2.05)).
double CorrectionExponent(double r, double x, double y) {
    // x and y must be natural logarithms, with spacing and caliper in inches. The result is an
    // exponent of e: Run multiplies Rm by exp(q).
    const double x2 = x * x, x3 = x2 * x, y2 = y * y, y3 = y2 * y, y4 = y3 * y;
    // Each side of r = 1 has a set of coefficients of its own, and r = 1 itself belongs to the
    // first. The branch goes by r and the terms by x, so the caller has to pass a matching pair.
    if (r >= 1.0)
        return 0.015270453 * x3 - 0.0650339 * x2 + 1.242711 * x - 0.003172025 * y4 - 0.022673232 * y3 +
               0.12836914 * y2 - 0.056806218 * y - 0.0033741998 * x3 * y + 0.0020463816 * x * y3 +
               0.059729695 * x * y2 - 0.24143624 * x * y - 0.13580321;
    return 0.9898983 * x - 0.14939862 * x2 - 0.025675792 * y4 + 0.067224056 * y3 + 0.076110415 * y2 -
           0.19797681 * y - 0.023026418 * x3 * y - 0.18076213 * x * y3 + 0.85238665 * x * y2 - 1.0115236 * x * y -
           0.0012422286;
}

// Validate judges the choices made in the dialog; the units of the chosen traces are judged in
// Run, which warns through the sink and returns false before anything is added to the document.
class CResistivityBhCorrectionsMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "resistivity-bh-corrections";
        i.menuText = "Normal Resistivity &BH Corrections";
        i.commandId = 32853;
        i.menuPlace = "Common Logs";
        i.statusTip = "Correct normal resistivity logs for the borehole";
        i.summary = "Adds \"Corr NAME\" for up to four normal resistivity logs corrected for the borehole";
        i.dialogTitle = "BH Corrections for Resistivity Logs";
        i.helpTopic = 131228;  // help topics are 0x20000 + the dialog's number (156)
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        std::vector<CParamSpec> p;
        std::vector<CLengthParam> lengths;
        for (int k = 0; k < 4; ++k) {
            p.push_back(CParamSpec::Trace("trace_" + std::to_string(k + 1), kTraceKeys[k], kLineTraces, true)
                            .Help("a normal resistivity log, or empty"));
            p.push_back(CParamSpec::Number("spacing_" + std::to_string(k + 1), kSpacingKeys[k], 0.0, 0.0, 1000.0)
                            .Help("its AM electrode spacing"));
            // Names the spacing together with the radio that holds its unit, for
            // WithLengthsInDocumentUnit below.
            lengths.push_back({kSpacingKeys[k], kUnitsKey, 1});
        }
        // The order matters: Run takes index 1 as centimeters and anything else as inches.
        p.push_back(CParamSpec::Radio("spacing_units", kUnitsKey, {"Inches", "Centimeters"}, 0));
        p.push_back(CParamSpec::Trace("caliper", kCaliperKey, kLineTraces, true).Help("borehole diameter"));
        p.push_back(
            CParamSpec::Trace("fluid_resistivity", kFluidKey, kLineTraces, true).Help("borehole fluid resistivity"));
        return WithLengthsInDocumentUnit(doc, lengths, std::move(p));
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        bool any = false, spacingsOk = true;
        for (int k = 0; k < 4; ++k) {
            // A slot without a log is passed over, so the default spacing of 0 in an unused slot
            // is no error.
            if (!LineTraceAt(doc, v.Index(kTraceKeys[k]))) continue;
            any = true;
            // Written as "not greater" so that a NaN fails as well. The flag gives one message
            // however many spacings are wrong.
            if (!(v.Number(kSpacingKeys[k]) > 0.0)) spacingsOk = false;
        }
        if (!any) messages.emplace_back("Error: Please select at least one log to correct.");
        if (!spacingsOk) messages.emplace_back("Error: AM Spacings must be greater than zero.");
        if (!LineTraceAt(doc, v.Index(kFluidKey))) messages.emplace_back("Error: Please select a fluid resistivity log.");
        if (!LineTraceAt(doc, v.Index(kCaliperKey))) messages.emplace_back("Error: Please select a caliper log.");
        return messages;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CStrataquillDoc& doc = ctx.doc;
        const CLineTrace* caliper = LineTraceAt(doc, v.Index(kCaliperKey));
        const CLineTrace* fluid = LineTraceAt(doc, v.Index(kFluidKey));
        // The pointers are needed for all that follows, so Run tests them itself; the message for
        // a missing log comes from Validate.
        if (!caliper || !fluid) return false;
        // The unit checks end the command.
        const double caliperFactor = CaliperToInches(caliper->units);
        if (caliperFactor == 0.0) {
            ctx.sink.Warn("Error: Caliper trace units must be of type length.");
            return false;
        }
        const CLineTrace* logs[4] = {};
        CToOhmM conversions[4];
        // Empty slots keep a null pointer and a conversion with factor 0, so the unit test below
        // has to look at the pointer first.
        for (int k = 0; k < 4; ++k) {
            logs[k] = LineTraceAt(doc, v.Index(kTraceKeys[k]));
            if (logs[k]) conversions[k] = ResistivityConversion(logs[k]->units);
        }
        const CToOhmM fluidConversion = ResistivityConversion(fluid->units);
        bool unitsOk = fluidConversion.factor != 0.0;
        for (int k = 0; k < 4; ++k)
            if (logs[k] && conversions[k].factor == 0.0) unitsOk = false;
        if (!unitsOk) {
            ctx.sink.Warn("Error: Resitivity traces must be of type resistivity-conductivity.");
            return false;
        }
        // Brings the spacing to inches, the unit the caliper is converted to, since both enter one
        // ratio. 40 cm becomes 15.75 inches.
        const double spacingFactor = v.Index(kUnitsKey) == 1 ? 0.3937008 : 1.0;

        // The outputs are made first and added together at the end, so that a trace's
        // own output never becomes another's input.
        std::vector<std::unique_ptr<CLineTrace>> outputs;
        for (int k = 0; k < 4; ++k) {
            if (!logs[k]) continue;
            const CLineTrace& log = *logs[k];
            const double am = v.Number(kSpacingKeys[k]) * spacingFactor;
            auto out = MakeOutputTrace(doc, "Corr " + log.name, "ohm-m", log.scaleMin, log.scaleMax);
            // Kept on the output so that the loop at the end can put it in the track of its log.
            out->trackIndex = log.trackIndex;
            CTraceSampler fluidAt(*fluid), caliperAt(*caliper);
            // The output takes its depths from the log being corrected; caliper and fluid are
            // looked up at each of those depths, so the three need not share a sampling step.
            for (size_t i = 0; i < log.SampleCount(); ++i) {
                const float z = log.DepthAt(i);
                const double ra = conversions[k](log.ValueAt(i));
                const double rm = fluidConversion(fluidAt.ValueAtDepth(z));
                const float cal = caliperAt.ValueAtDepth(z);
                float corrected = NullValue;
                // The ratio and both logarithms need positive input, hence the tests on ra and rm.
                // When one fails, the sample keeps the missing value it started with.
                if (ra != NullValue && rm != NullValue && !IsNull(cal) && std::isfinite(cal) && ra > 0.0 && rm > 0.0) {
                    const double r = ra / rm;
                    const double x = std::log(r);
                    // Spacing 16 in, caliper 8 in, Ra 100 and Rm 10 ohm-m: r = 10, x = 2.303, y =
                    // ln(16 / 10.05) = 0.465. The exponent is then about 2.319, and 10 x
                    // exp(2.319) gives about 101.6 ohm-m.
                    const double y = std::log(am / (cal * caliperFactor + 2.05));
                    corrected = StoredValue(rm * std::exp(CorrectionExponent(r, x, y)));
                }
                // Missing results are appended too, so the output has an entry for each depth of
                // the log and shows a gap instead of joining across it.
                AppendAtDisplayDepth(*out, z, corrected);
            }
            outputs.push_back(std::move(out));
        }
        for (auto& out : outputs) {
            // Read before the call, because the order in which arguments are evaluated is not
            // fixed and the pointer may already have been moved from.
            const int32_t track = out->trackIndex;
            result.Added(*doc.AddTrace(std::move(out), kLineTraceKind, track));
        }
        doc.SetModified();
        doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

// The class is local to this file, so this object, built during static initialization, is its link
// to the rest of the program.
CMethodRegistrar<CResistivityBhCorrectionsMethod> registrar;

}  // namespace
}  // namespace sq
