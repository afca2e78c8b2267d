// The inversion recovers the transmissivity and storage of units whose records were
// made from the model with known values and realistic noise.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <set>
#include <cmath>

#include "testing/FlowRecords.h"
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "flow/FlowProcess.h"
#include "processing/Method.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

Given TruthKeys() {
    Given g = {{"Select flow trace", "Flow"},
               {"Select time trace", "Time"},
               {"Select water level trace", "Water Level"},
               {"Select flow units delimiter trace", "Flow Units"},
               {"Select borehole diameter trace", "Caliper"},
               {"Time pumping began or slug introduced (h:m:s)", "00:10:00"}};
    return g;
}

CMethodRunOutcome RunFlow(CStrataquillDoc& doc, CRecordingSink& sink, Given given, int index = -1) {
    CMethodContext ctx(doc, sink);
    ctx.depthIndex = index;
    return RunMethodWithText(*FindMethod("flow"), ctx, given);
}

double ResultOf(const CJsonValue& unit, const std::string& key) {
    for (const auto& m : unit.members)
        if (m.key == key) return m.value.type == CJsonValue::Type::Bool ? (m.value.boolean ? 1.0 : 0.0) : m.value.number;
    return std::nan("");
}

const CJsonValue& Units(const CMethodRunOutcome& out) {
    for (const auto& m : out.result.results.members)
        if (m.key == "units") return m.value;
    static CJsonValue none;
    return none;
}

// Standard deviation of ln S from the model's sensitivity at the truth: the Jacobian of
// the model values in ln T and ln S, with the misfit of the fit as the noise level.
double LnStorageSigma(const CFlowUnitSeries& series, const CFlowData& data, double T, double S, double rms) {
    CFlowForwardModel m(series, data.wellTimes, data.wellDrawdowns, EFlowModelType::FitFlow);
    const double h = 1e-4;
    const auto tp = m.Values(T * std::exp(h), S), tm = m.Values(T * std::exp(-h), S);
    const auto sp = m.Values(T, S * std::exp(h)), sm = m.Values(T, S * std::exp(-h));
    const size_t first = m.FirstCounted(), n = m.Measured().size();
    Eigen::MatrixXd J(static_cast<Eigen::Index>(n - first), 2);
    for (size_t j = first; j < n; ++j) {
        J(static_cast<Eigen::Index>(j - first), 0) = (tp[j] - tm[j]) / (2 * h);
        J(static_cast<Eigen::Index>(j - first), 1) = (sp[j] - sm[j]) / (2 * h);
    }
    const double dof = static_cast<double>(n - first) - 2.0;
    const double sigma2 = rms * rms * static_cast<double>(n - first) / dof;
    const Eigen::Matrix2d cov = sigma2 * (J.transpose() * J).inverse();
    return std::sqrt(cov(1, 1));
}

}  // namespace

TEST(FlowTruth, AutomaticRunRecoversTransmissivityAndStorageOfTwoUnits) {
    CFlowTruthOptions o = ManyFlowUnits(2);
    CStrataquillDoc doc;
    BuildFlowTruthDocument(doc, o);
    CRecordingSink sink;
    Given g = TruthKeys();
    g.push_back({"Storage (see Help)", "1"});
    g.push_back({"RMS error of fit", "1"});
    const CMethodRunOutcome out = RunFlow(doc, sink, g);
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << (sink.Texts().empty() ? "" : sink.Texts()[0]);
    EXPECT_TRUE(sink.Texts().empty());
    const CJsonValue& units = Units(out);
    ASSERT_EQ(units.items.size(), 2u);

    // The same preparation as the run, for the sensitivity.
    CFlowProcess p(&doc);
    CParamValues v;
    ASSERT_EQ(ReadMethodValues(*FindMethod("flow"), &doc, g, v).status, CMethodRunOutcome::Status::Ok);
    ASSERT_TRUE(p.Accept(v, sink));
    // T within 5 %; ln S within four standard deviations of the model's sensitivity
    // plus 0.1, the bias that resampling the whole-well record leaves without noise.
    for (size_t k = 0; k < 2; ++k) {
        const CJsonValue& u = units.items[k];
        const double T = ResultOf(u, "T"), S = ResultOf(u, "S"), rms = ResultOf(u, "RMS");
        EXPECT_NEAR(T / o.units[k].T, 1.0, 0.05) << "unit " << k + 1;
        const double sigma = LnStorageSigma(p.data.units[k].series, p.data, o.units[k].T, o.units[k].S, rms);
        EXPECT_LT(sigma, 0.3) << "unit " << k + 1;  // the records do constrain S
        EXPECT_LT(std::abs(std::log(S / o.units[k].S)), 4.0 * sigma + 0.1) << "unit " << k + 1 << ": S " << S;
        EXPECT_EQ(ResultOf(u, "converged"), 1.0);
    }
    // The logs: each unit's T on the delimiter's samples inside it, 0 between units.
    const CLineTrace* t = static_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(doc.FindTrace("Transmissivity"))));
    ASSERT_NE(doc.FindTrace("Storage"), -1);
    ASSERT_NE(doc.FindTrace("RMS Error"), -1);
    EXPECT_EQ(t->units, "square meters/sec");
    const CLineTrace* delimiter = static_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(doc.FindTrace("Flow Units"))));
    ASSERT_EQ(t->SampleCount(), delimiter->SampleCount());
    for (size_t i = 0; i < t->SampleCount(); ++i) {
        const float d = t->DepthAt(i);
        const float want = delimiter->ValueAt(i) > 0 ? static_cast<float>(ResultOf(units.items[d < 25.0f ? 0 : 1], "T")) : 0.0f;
        EXPECT_EQ(t->ValueAt(i), want) << d;
    }
    EXPECT_EQ(out.result.added, (std::vector<std::string>{"Transmissivity", "Storage", "RMS Error"}));

    // Readable at once: each output's scale is the rounded range of its values (T and S
    // are near 1e-4, invisible on 0 to 100), and the three curves differ in colour from
    // each other and from the curves already in their track.
    const std::vector<std::string> outputs = {"Transmissivity", "Storage", "RMS Error"};
    std::set<int> before, given;
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const auto* line = dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
        if (line && !line->hidden && line->trackIndex == 0 &&
            std::find(outputs.begin(), outputs.end(), line->name) == outputs.end())
            before.insert(line->colorIndex);
    }
    ASSERT_LE(before.size(), 3u);  // room for three colours of their own
    for (const std::string& name : outputs) {
        const auto* out = static_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(doc.FindTrace(name))));
        float lo = out->values[0], hi = out->values[0];
        for (float x : out->values) lo = std::min(lo, x), hi = std::max(hi, x);
        EXPECT_LE(out->scaleMin, lo) << name;
        EXPECT_GE(out->scaleMax, hi) << name;
        EXPECT_LE(out->scaleMax - out->scaleMin, 2.5 * (hi - lo)) << name;  // at most ten round steps
        EXPECT_EQ(before.count(out->colorIndex), 0u) << name;
        EXPECT_TRUE(given.insert(out->colorIndex).second) << name;
    }
}

TEST(FlowTruth, EstimatedWaterLevelGivesTheSameTransmissivity) {
    CFlowTruthOptions o = ManyFlowUnits(2);
    CStrataquillDoc doc;
    BuildFlowTruthDocument(doc, o);
    CRecordingSink sink;
    Given g = TruthKeys();
    g.push_back({"Model Type", "Est. water level from flow"});
    g.push_back({"Storage coefficient", "0.004"});  // unit 2's storage, held fixed
    const CMethodRunOutcome out = RunFlow(doc, sink, g);
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok);
    const CJsonValue& units = Units(out);
    ASSERT_EQ(units.items.size(), 2u);
    EXPECT_NEAR(ResultOf(units.items[1], "T") / o.units[1].T, 1.0, 0.05);
    EXPECT_EQ(ResultOf(units.items[0], "S"), 0.004);
    EXPECT_EQ(ResultOf(units.items[1], "S"), 0.004);
    EXPECT_EQ(doc.FindTrace("Storage"), -1);
}

TEST(FlowTruth, FixedStorageMovesOnlyTransmissivityAndFeetGiveSquareFeet) {
    CFlowTruthOptions o = ManyFlowUnits(1);
    o.units[0].S = 0.002;
    CStrataquillDoc doc;
    BuildFlowTruthDocument(doc, o);
    for (size_t i = 0; i < doc.TraceCount(); ++i) doc.TraceAt(i)->verticalUnit = kFeet;
    CRecordingSink sink;
    Given g = TruthKeys();
    g.push_back({"Storage coefficient", "0.002"});
    g.push_back({"RMS error of fit", "1"});
    const CMethodRunOutcome out = RunFlow(doc, sink, g);
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok);
    const CJsonValue& u = Units(out).items.at(0);
    EXPECT_EQ(ResultOf(u, "S"), 0.002);
    EXPECT_NEAR(ResultOf(u, "T") / o.units[0].T, 1.0, 0.03);
    const CLineTrace* t = static_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(doc.FindTrace("Transmissivity"))));
    EXPECT_EQ(t->units, "square feet/sec");
    EXPECT_EQ(t->verticalUnit, kFeet);
    float shown = 0.0f;
    for (float v : t->values) shown = std::max(shown, v);
    EXPECT_FLOAT_EQ(shown, static_cast<float>(ResultOf(u, "T") * 10.76391));
    const CLineTrace* r = static_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(doc.FindTrace("RMS Error"))));
    EXPECT_EQ(r->units, "cubic feet/sec");
}
