// Unit conversion as a method: one line trace converted in place into another unit of
// its family.
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "units/UnitConversion.h"

namespace sq {
namespace {

// Params declares the two parameters under these labels and Params_ reads the values back with the
// same constants, so declaration and reading cannot drift apart.
constexpr const char* kTraceKey = "Select Trace";
constexpr const char* kUnitsKey = "Select New Units";

class CUnitConversionMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "unit-conversion";
        i.helpTopic = 131226;  // 0x20000 + the dialog's number (154)
        i.menuText = "&Unit Conversions";
        i.commandId = 32802;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Convert standard trace units into other standard units";
        i.summary = "Converts one line trace into another unit of its family, in place";
        i.dialogTitle = "Unit Conversions";
        // InstallMethodCommands skips a method with this flag, so it registers no generated dialog
        // for command 32802.
        i.ownDialog = true;  // the unit list follows the chosen trace
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("trace", kTraceKey, kLineTraces, true).Help("the line trace to convert"),
            CParamSpec::Text("units", kUnitsKey)
                .Help("a canonical unit of the trace's family (run info to see the trace's unit)"),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return doc != nullptr; }

    // Validate and Run both build their parameters through Params_, so for the same values the
    // check sees exactly what the conversion will get.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return ValidateUnitConversion(doc, Params_(v));
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CUnitConversionParams p = Params_(v);
        if (!RunUnitConversion(ctx.doc, p, ctx.sink)) return false;
        // The cast relies on an index that is not negative, since -1 would become the largest
        // size_t; a failed conversion has already returned above. Naming the trace as changed is
        // what makes RunMethodInProgram mark the document modified and redraw its views.
        result.Changed(*ctx.doc.TraceAt(static_cast<size_t>(p.traceIndex)));
        return true;
    }

private:
    static CUnitConversionParams Params_(const CParamValues& v) {
        CUnitConversionParams p;
        p.traceIndex = v.Index(kTraceKey);
        p.newUnits = v.Text(kUnitsKey);
        return p;
    }
};

CMethodRegistrar<CUnitConversionMethod> registrar;

}  // namespace
}  // namespace sq
