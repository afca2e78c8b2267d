// Principal components as a method: "Log 1" to "Log 10" in, "Component 1" ... out.
#include "document/StrataquillDoc.h"
#include "formation/PrincipalComponents.h"
#include "processing/Method.h"

namespace sq {
namespace {

// Params and ChosenNames both build their keys here, so the declared fields and the ones read back
// cannot drift apart.
std::string LogKey(int k) { return "Log " + std::to_string(k); }

// Turns the ten trace choices into names. The result keeps ten entries, with "" for a row without
// a choice or without a trace at that index, because the contiguity check needs to see where the
// gaps are.
std::vector<std::string> ChosenNames(const CStrataquillDoc& doc, const CParamValues& v) {
    std::vector<std::string> names;
    for (int k = 1; k <= 10; ++k) {
        // The index counts the document's traces, not the entries of a filtered list, so it can go
        // straight to TraceAt.
        const int i = v.Has(LogKey(k)) ? v.Index(LogKey(k)) : -1;
        const CTrace* t = i >= 0 ? doc.TraceAt(static_cast<size_t>(i)) : nullptr;
        names.push_back(t ? t->name : std::string());
    }
    return names;
}

class CPrincipalComponentsMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "principal-components";
        i.helpTopic = 131254;  // 0x20000 + the dialog's number (182)
        i.menuText = "&Principal Components";
        i.commandId = 32863;
        i.menuPlace = "Formation Evaluation";
        i.statusTip = "Compute principal component logs from a set of logs";
        i.summary = "Principal-component logs of two to ten line traces (projections onto the principal axes)";
        i.dialogTitle = "Principal Component Analysis";
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        std::vector<CParamSpec> specs;
        for (int k = 1; k <= 10; ++k)
            specs.push_back(CParamSpec::Trace("log_" + std::to_string(k), LogKey(k), kLineTraces, true)
                                .Help(k == 1 ? "the logs, contiguous from Log 1" : ""));
        return specs;
    }

    // Gap and duplicate checks happen only here. RunPrincipalComponents stops at the first empty
    // name, so with choices in rows 1, 2 and 4 it would use just the first two.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return ValidatePrincipalComponentLogs(ChosenNames(doc, v));
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        Eigen::VectorXf variances;
        // The names of the new logs go directly into the result; on failure the reason has already
        // been sent to the sink.
        if (!RunPrincipalComponents(ctx.doc, ChosenNames(ctx.doc, v), ctx.sink, &result.added, &variances))
            return false;
        std::vector<CJsonValue> items;
        // The order is that of the component logs: the first number is the variance along the axis
        // of "Component 1".
        for (Eigen::Index i = 0; i < variances.size(); ++i) items.push_back(JsonNumber(variances[i]));
        result.SetResult("variances", JsonArray(std::move(items)));
        return true;
    }
};

// Constructing this object at program start registers the method; nothing else in the code refers
// to it.
CMethodRegistrar<CPrincipalComponentsMethod> registrar;

}  // namespace
}  // namespace sq
