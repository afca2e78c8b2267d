// Velocity from arrival times: a velocity trace from the arrival-time traces of a near
// and a far receiver.
#include "sonic/ArrivalVelocityMethod.h"

#include <cmath>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/LengthDefaults.h"
#include "processing/Method.h"
#include "sonic/VelocityOutputTraces.h"

namespace sq {

float ArrivalTimeVelocity(float nearOffset, float farOffset, float nearTime, float farTime) {
    if (IsNull(nearTime) || IsNull(farTime) || farTime == nearTime) return NullValue;
    return float(std::fabs(double(farOffset) - nearOffset) * 1e6 / (double(farTime) - nearTime));
}

namespace {

constexpr const char* kName = "Name of New Velocity Trace";
constexpr const char* kNear = "Near Receiver";
constexpr const char* kFar = "Far Receiver";
constexpr const char* kNearOffset = "TX-RX Offset 1";
constexpr const char* kFarOffset = "TX-RX Offset 2";
constexpr const char* kUnits = "Units";

class CArrivalVelocityMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "arrival-velocity";
        i.menuText = "&Velocity from Arrival Times";
        i.commandId = 32801;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Compute a velocity trace from the arrival times of two receivers";
        i.summary = "Velocity trace from the arrival-time traces of a near and a far receiver";
        i.dialogTitle = "Calculate Velocity from Arrival Times";
        i.helpTopic = 131225;
        return i;
    }
    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        return WithLengthsInDocumentUnit(
            doc, {{kNearOffset, kUnits, 1}, {kFarOffset, kUnits, 1}},
            {CParamSpec::Text("name", kName).Help("the new trace's name"),
                CParamSpec::Trace("near_arrival", kNear, kLineTraces, true)
                    .Help("arrival time trace of the near receiver (us)"),
                CParamSpec::Trace("far_arrival", kFar, kLineTraces, true)
                    .Help("arrival time trace of the far receiver (us)"),
                CParamSpec::Number("near_offset", kNearOffset, -3, -1000, 1000)
                    .Help("near TX-RX offset; negative for a lower TX"),
                CParamSpec::Number("far_offset", kFarOffset, -4, -1000, 1000)
                    .Help("far TX-RX offset; negative for a lower TX"),
             CParamSpec::Radio("offset_units", kUnits, {"Feet", "Meters"}, 0)});
    }
    std::vector<std::string> Validate(const CStrataquillDoc&, const CParamValues& v) const override {
        std::vector<std::string> m;
        if (v.Index(kNear) < 0 || v.Index(kFar) < 0) m.push_back("Error: you must select two sonic traces.");
        if (v.Text(kName).empty()) m.push_back("Error: you must name the output trace.");
        return m;
    }
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CStrataquillDoc& doc = ctx.doc;
        const auto* nearT = dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(v.Index(kNear))));
        const auto* farT = dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(v.Index(kFar))));
        if (!nearT || !farT) return false;
        const bool metres = v.Index(kUnits) == 1;
        const float nearOff = v.Float(kNearOffset), farOff = v.Float(kFarOffset);
        const float mean = (nearOff + farOff) / 2.0f * (metres ? 1.0f : 0.3048f);
        CLineTrace* out = AddOutputLineTrace(doc, v.Text(kName), 0.0f, 100.0f, metres ? "m/s" : "ft/s", doc.TraceAt(0));
        for (size_t k = 0; k < nearT->depths.size(); ++k) {
            const float z = nearT->depths[k];
            const float tFar = ValueAtMetres(*farT, z);
            out->AppendSample(z + mean, ArrivalTimeVelocity(nearOff, farOff, nearT->ValueAt(k), tFar));
        }
        doc.SetModified();
        result.Added(*out);
        return true;
    }
};

CMethodRegistrar<CArrivalVelocityMethod> registrar;

}  // namespace
}  // namespace sq
