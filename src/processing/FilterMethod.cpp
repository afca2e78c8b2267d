// Filter: a moving average over 2n + 1 samples with mirrored ends, in place.
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {
namespace {

// Smooths the values of one line trace with a centred average and leaves its depths alone. Run
// takes the half width and walks the samples, averaging the values present in each window into a
// separate buffer; Mirror supplies the indexes where a window reaches past an end. The buffer
// replaces the old values only when all averages are done. The window counts samples, not depth,
// so uneven spacing has no influence on the weights.
constexpr const char* kTraceKey = "Select Trace";
constexpr const char* kHalfKey = "Enter number of points in half filter";

// Index l mirrored into 0 .. count - 1: -l below 0, 2 count - l - 2 beyond the end,
// repeated while a short trace leaves it outside.
int64_t Mirror(int64_t l, int64_t count) {
    // A single sample has nothing to mirror into, and without this return the period would be 0
    // and the remainder below undefined.
    if (count <= 1) return 0;
    // Mirrored indexes repeat after this many steps, with the end samples not doubled. For count =
    // 5 the period is 8: index -2 becomes 6 and then 2, and index 5 becomes 3.
    const int64_t period = 2 * (count - 1);
    l %= period;
    // The remainder keeps the sign of l in C++, so negative indexes are lifted into 0 .. period -
    // 1 first.
    if (l < 0) l += period;
    return l < count ? l : period - l;
}

class CFilterMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "filter";
        i.menuText = "&Filter Trace";
        i.commandId = 32794;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Smooth a trace with a moving average";
        i.summary = "Smooths a line trace with a moving average of 2n + 1 samples (mirrored ends), in place";
        i.dialogTitle = "Filter Trace";
        i.helpTopic = 131221;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("trace", kTraceKey, kLineTraces, true).Help("the line trace to filter"),
            CParamSpec::Integer("half_width", kHalfKey, 0, 0, 25).Help("n: the average runs over 2n + 1 samples"),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        if (!LineTraceAt(doc, v.Index(kTraceKey))) return {"Error: You must select a trace."};
        return {};
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CLineTrace* t = LineTraceAt(ctx.doc, v.Index(kTraceKey));
        if (!t) return false;
        const int64_t n = v.Integer(kHalfKey);
        // The shorter of the two arrays sets the range, so no index runs past either one; values
        // beyond it are not touched.
        const auto count = static_cast<int64_t>(std::min(t->values.size(), t->depths.size()));
        // A separate buffer, because later windows must still read the unfiltered values of
        // earlier samples.
        std::vector<float> out(static_cast<size_t>(count));
        for (int64_t j = 0; j < count; ++j) {
            // A missing sample stays missing; a window with nothing present too.
            if (IsNull(t->values[static_cast<size_t>(j)])) {
                out[static_cast<size_t>(j)] = NullValue;
                continue;
            }
            double sum = 0.0;
            int64_t present = 0;
            // Windows that fit entirely use plain indexes; Mirror would return the same ones, only
            // more slowly.
            const bool inside = j - n >= 0 && j + n < count;
            for (int64_t k = -n; k <= n; ++k) {
                const int64_t l = inside ? j + k : Mirror(j + k, count);
                const float x = t->values[static_cast<size_t>(l)];
                // Missing neighbours are left out of both the sum and the divisor, so they do not
                // pull the average. With n = 1, the values 3, 6, 9 become (6 + 3 + 6) / 3 = 5,
                // then 6, then (6 + 9 + 6) / 3 = 7.
                if (IsNull(x)) continue;
                sum += x;
                ++present;
            }
            out[static_cast<size_t>(j)] = present > 0 ? StoredValue(sum / static_cast<double>(present)) : NullValue;
        }
        std::copy(out.begin(), out.end(), t->values.begin());
        result.Changed(*t);
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CFilterMethod> registrar;

}  // namespace
}  // namespace sq
