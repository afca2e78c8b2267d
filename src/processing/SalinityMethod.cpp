// Equivalent NaCl salinity from fluid resistivity and temperature logs.
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"
#include "repository/CurveRoles.h"

namespace sq {
namespace {

// The labels serve as lookup keys in Validate and Run. Recipes are saved under the separate ids
// given in Params, so a reworded label leaves saved steps readable.
constexpr const char* kResistivityKey = "Select fluid resistivity log";
constexpr const char* kTemperatureKey = "Select temperature log";

// Factor of a resistivity unit to ohm-m; 0 when the unit is none of them.
double ResistivityFactor(const std::string& units) {
    // Whole spellings are compared, in capitals. A log in "OHM-CM" reading 500 is 5 ohm-m.
    const std::string u = UpperUnit(units);
    if (u == "OHM-M" || u == "OHM-MTR" || u == "OHM-MTRS") return 1.0;
    if (u == "OHM-CM" || u == "OHM-CMTR" || u == "OHM-CMTRS") return 0.01;
    return 0.0;
}

// None means that the unit was not recognized; Validate refuses such a trace and Run does not
// start on it.
enum class ETemperature { None, Celsius, Fahrenheit };
ETemperature TemperatureScale(const std::string& units) {
    const std::string u = UpperUnit(units);
    for (const char* c : {"CELCIUS", "CENTIGRADE", "C", "DEG CELCIUS", "DEG CENTIGRADE", "DEG C", "DEGREES CELCIUS",
                          "DEGREES CENTIGRADE", "DEGREESC", "DEGCELCIUS", "DEGCENTIGRADE", "DEGC", "DEGREESCELCIUS",
                          "DEGREESCENTIGRADE"})
        if (u == c) return ETemperature::Celsius;
    for (const char* f : {"FAHRENHEIT", "F", "DEG F", "DEG FAHRENHEIT", "DEGREES F", "DEGREES FAHRENHEIT", "DEGF",
                          "DEGFAHRENHEIT", "DEGREESF", "DEGREESFAHRENHEIT"})
        if (u == f) return ETemperature::Fahrenheit;
    return ETemperature::None;
}

// Works sample by sample along the resistivity log, with the temperature looked up at the same
// depth. Units are checked in Validate, where the user gets the message; Run works the factor and
// scale out again from the same helpers.
class CSalinityMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "salinity";
        i.menuText = "&Salinity";
        i.commandId = 32852;
        i.menuPlace = "Common Logs";
        i.statusTip = "Compute equivalent NaCl salinity from fluid resistivity and temperature";
        i.summary = "Adds \"Salinity\" (ppm equivalent NaCl) from fluid resistivity and temperature logs";
        i.dialogTitle = "Calculate Equivalent NaCl Salinity";
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("fluid_resistivity", kResistivityKey, kLineTraces, true).Role(kRoleFluidResistivity)
                .Help("ohm-m or ohm-cm"),
            CParamSpec::Trace("temperature", kTemperatureKey, kLineTraces, true).Role(kRoleTemperature)
                .Help("degrees Celsius or Fahrenheit"),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        const CLineTrace* r = LineTraceAt(doc, v.Index(kResistivityKey));
        const CLineTrace* t = LineTraceAt(doc, v.Index(kTemperatureKey));
        if (!r) messages.emplace_back("Error: Please select a fluid resistivity log.");
        if (!t) messages.emplace_back("Error: Please select a temperature log.");
        // Tested only for a chosen log, so an empty selection gives its own message and not a
        // second one about units.
        if (r && ResistivityFactor(r->units) == 0.0)
            messages.emplace_back("Error: Fluid resistivity trace units must be of type resistivity.");
        if (t && TemperatureScale(t->units) == ETemperature::None)
            messages.emplace_back("Error: Temperature trace units must be of type temperature.");
        return messages;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        const CLineTrace* r = LineTraceAt(ctx.doc, v.Index(kResistivityKey));
        const CLineTrace* temp = LineTraceAt(ctx.doc, v.Index(kTemperatureKey));
        if (!r || !temp) return false;
        const double factor = ResistivityFactor(r->units);
        const ETemperature scale = TemperatureScale(temp->units);
        // Ends a run called without Validate before any output exists; otherwise a factor of 0
        // would make every sample missing.
        if (factor == 0.0 || scale == ETemperature::None) return false;

        auto out = MakeOutputTrace(ctx.doc, "Salinity", "ppm", 0.0f, 10000.0f);
        CTraceSampler temperatures(*temp);
        const size_t n = r->SampleCount();
        // The output has as many samples as the resistivity log, whatever the step of the
        // temperature log.
        for (size_t i = 0; i < n; ++i) {
            const float z = r->DepthAt(i);
            const float rv = r->ValueAt(i), tv = temperatures.ValueAtDepth(z);
            // A missing (or not positive) resistivity or a missing temperature gives a
            // missing salinity.
            float s = NullValue;
            // The product must be above zero for the logarithm below. NaN fails this comparison
            // too, so resistivity needs no finite test for it.
            if (!IsNull(rv) && !IsNull(tv) && std::isfinite(tv) && rv * factor > 0.0) {
                const double R = rv * factor;
                // The formula takes degrees Celsius: 77 F gives 45 x 0.5555556 = 25.
                const double T = scale == ETemperature::Celsius ? tv : (tv - 32.0) * 0.5555556;
                // With R = 5 ohm-m and T = 25 the exponent is 9.25 - 1.706 - 0.625 + 0.055 =
                // 6.974, which gives about 1068 ppm. Salinity falls as resistivity rises.
                s = StoredValue(std::exp(9.25 - 1.06 * std::log(R) - 0.025 * T + 0.0000875 * T * T));
            }
            // Appended for missing values too, so that gaps stay at their depths.
            AppendAtDisplayDepth(*out, z, s);
        }
        // `out` is given away here and must not be used afterwards; the result gets the trace that
        // AddTrace hands back.
        result.Added(*ctx.doc.AddTrace(std::move(out), kLineTraceKind, 0));
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

// Built during static initialization; without it nothing would refer to the class, which is local
// to this file.
CMethodRegistrar<CSalinityMethod> registrar;

}  // namespace
}  // namespace sq
