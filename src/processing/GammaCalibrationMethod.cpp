// Gamma calibration: the concentration of a calibration interval from a gamma log and a
// K factor, or the K factor from a known concentration.
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"
#include "repository/CurveRoles.h"

namespace sq {
namespace {

constexpr const char* kTraceKey = "Gamma Trace";
constexpr const char* kUpperKey = "Upper depth limit";
constexpr const char* kLowerKey = "Lower depth limit";
constexpr const char* kConcentrationKey = "Concentration";
constexpr const char* kKFactorKey = "K factor";
// The position in the choice list decides: index 0 computes the concentration, 1 the K factor.
// Validate and Run both rely on that order.
constexpr const char* kComputeKey = "Compute";

// Relates three quantities over one interval: sum x K factor = concentration x thickness. Run
// solves this for the one that was asked for and reports it as a result; the document is not
// changed.
class CGammaCalibrationMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "gamma-calibration";
        i.menuText = "&Gamma Calibration";
        i.commandId = 32856;
        i.menuPlace = "Common Logs";
        i.statusTip = "Compute a concentration or a K factor from a gamma log";
        i.summary = "Computes the concentration of an interval from a K factor, or the K factor from a concentration";
        i.dialogTitle = "Gamma Calibration";
        i.helpTopic = 131249;
        i.ownDialog = true;  // the Concentration and K Factor buttons keep it open until Done
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("trace", kTraceKey, kLineTraces, true).Role(kRoleGammaRay),
            CParamSpec::Number("top_depth", kUpperKey, 0.0),
            CParamSpec::Number("bottom_depth", kLowerKey, 0.0),
            CParamSpec::Number("concentration", kConcentrationKey, 0.0),
            CParamSpec::Number("k_factor", kKFactorKey, 0.0),
            CParamSpec::Choice("compute", kComputeKey, {"Concentration", "K Factor"}, 0)
                .Help("the dialog's button: what to compute (the result is in --json results)"),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    // Stops at the first fault, because each check needs the one before it: the sum can be taken
    // only with a trace and ordered limits.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        const CLineTrace* t = LineTraceAt(doc, v.Index(kTraceKey));
        if (!t) {
            messages.emplace_back("Error: Gamma trace not selected!");
            return messages;
        }
        const double u = v.Number(kUpperKey), l = v.Number(kLowerKey);
        // The negated comparison also refuses limits that are NaN. Equal limits are refused too,
        // since the thickness is a divisor in Run.
        if (!(l > u)) {
            messages.emplace_back("Error: The lower depth limit must be deeper than the upper depth limit.");
            return messages;
        }
        size_t present = 0;
        const double sum = Sum(*t, u, l, present);
        // The count tells an interval without data from one whose values add up to zero. A zero
        // sum is a fault only for the K factor, which is divided by it; a concentration of 0 is a
        // valid answer.
        if (present == 0) messages.emplace_back("Error: The gamma trace has no values between the depth limits.");
        else if (v.Index(kComputeKey) == 1 && sum == 0.0)
            messages.emplace_back("Error: The gamma values between the depth limits add up to zero.");
        return messages;
    }

    // Repeats the conditions of Validate without messages, since RunMethod calls Run without
    // validating first.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        const CLineTrace* t = LineTraceAt(ctx.doc, v.Index(kTraceKey));
        if (!t) return false;
        const double u = v.Number(kUpperKey), l = v.Number(kLowerKey);
        size_t present = 0;
        const double sum = Sum(*t, u, l, present);
        if (!(l > u) || present == 0) return false;
        double q = v.Number(kConcentrationKey), k = v.Number(kKFactorKey);
        if (v.Index(kComputeKey) == 0) {
            // With a sum of 500 between 10 and 15 and a K factor of 0.01 this gives 500 * 0.01 / 5
            // = 1. The other branch turns it round: 5 * 1 / 500 = 0.01.
            q = sum * k / (l - u);
        } else {
            if (sum == 0.0) return false;
            k = (l - u) * q / sum;
        }
        // Tests both numbers, so a given value that is not finite is refused as well as a computed
        // one.
        if (!std::isfinite(q) || !std::isfinite(k)) return false;
        // The given number is reported beside the computed one, so the results show the whole
        // relation.
        result.SetResult("Concentration", q);
        result.SetResult("K factor", k);
        result.SetResult("Sum", sum);
        return true;
    }

private:
    // Sum of value x mean step over the present samples from u to l (display depths).
    static double Sum(const CLineTrace& t, double u, double l, size_t& present) {
        // One mean step weights every sample, whatever its own spacing.
        const double s = t.MeanStep();
        double sum = 0.0;
        // Reset here, so the caller's earlier value does not matter.
        present = 0;
        for (size_t i = 0; i < t.SampleCount(); ++i) {
            const double d = t.DepthAt(i);
            const float x = t.ValueAt(i);
            // Both limits are inclusive, and a missing sample adds nothing and is not
            // interpolated. Values 10, 20 and 30 at 1.0, 1.5 and 2.0, with limits 1 and 2, give 60
            // * 0.5 = 30 and present = 3.
            if (d < u || d > l || IsNull(x) || !std::isfinite(x)) continue;
            sum += x * s;
            ++present;
        }
        return sum;
    }
};

CMethodRegistrar<CGammaCalibrationMethod> registrar;

}  // namespace
}  // namespace sq
