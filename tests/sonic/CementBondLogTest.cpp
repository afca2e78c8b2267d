/*
 * Runs the two cement bond methods over a synthetic cased hole and checks what they return, what
 * they add to the document and how they refuse bad input. The use-current method reads the
 * amplitudes of a bonded and an unbonded reference depth, and the apply method turns such a pair
 * into a percentage at each depth. The last test keeps amplitude pairs as named models in a
 * repository and feeds one back into the apply method by name. Most runs go through RunMethod with
 * the entries of CCasedHole::Inputs(), extended or overridden per test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../repository/RepoTestUtil.h"
#include "CasedHole.h"
#include "SonicPropsTestUtil.h"
#include "repository/Repository.h"
#include "sonic/CementBondLog.h"

using namespace sq;
using namespace sq::test;

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

// The two amplitudes come back as result members rather than as traces, in the order bonded then
// unbonded. The document must hold exactly four traces after the run.
TEST(CementBondLog, UseCurrentMeasuresTheModelAmplitudes) {
    CCasedHole h;
    CMethodRun r = RunMethod(h.doc, "cement-bond-log-use-current", h.Inputs());
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
    const auto& res = r.outcome.result.results.members;
    // A fatal check, because the lines below index the members directly.
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(res[0].value.number, 200.0);   // bonded: the casing arrival, not the formation's
    EXPECT_EQ(res[1].value.number, 2000.0);  // unbonded
    EXPECT_EQ(h.doc.TraceCount(), 4u);
}

// The model amplitudes fix the two ends of the scale: a near amplitude of 200 reads as 100 percent
// bonded and one of 2000 as 0 percent.
TEST(CementBondLog, BondIndexBetweenTheBondedAndUnbondedModel) {
    CCasedHole h;
    Given g = h.Inputs();
    // Both amplitudes have to be given. With Inputs() alone the run is refused because the
    // unbonded amplitude is not greater than the bonded one, as a case of DialogChecks shows.
    g.push_back({"Completely bonded amplitude", "200"});
    g.push_back({"Unbonded amplitude", "2000"});
    CMethodRun r = RunMethod(h.doc, "cement-bond-log", g);
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
    EXPECT_EQ(r.outcome.result.added, (std::vector<std::string>{"Steel Arrival1", "Steel Arrival2", "CBL"}));
    const CLineTrace* a1 = LineNamed(h.doc, "Steel Arrival1");
    const CLineTrace* a2 = LineNamed(h.doc, "Steel Arrival2");
    const CLineTrace* cbl = LineNamed(h.doc, "CBL");
    ASSERT_TRUE(a1 && a2 && cbl);
    EXPECT_EQ(a1->trackIndex, 2);
    EXPECT_EQ(a2->trackIndex, 3);
    EXPECT_EQ(cbl->trackIndex, 0);
    EXPECT_EQ(cbl->units, "Percent Bonded");
    EXPECT_EQ(a1->units, "us");
    EXPECT_EQ(a1->scaleMax, 1000.0f);  // the near trace's scale
    // One expected value per depth of the synthetic hole. The last is missing, and EXPECT_NEAR
    // still passes there because both sides hold the same NullValue, a difference of zero.
    const std::vector<float> percent = {100.0f, 0.0f, 50.0f, NullValue};
    ASSERT_EQ(cbl->SampleCount(), 4u);
    // Half of 4 ft is 2 ft, or 0.6096 m, so each bond sample lies that much shallower than the
    // near sample it comes from. The arrival traces are checked by index only.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Written half the far offset (-4 ft) above the near trace's depth.
        EXPECT_NEAR(cbl->depths[i], h.depths[i] - 2 * 0.3048f, 1e-4f);
        EXPECT_NEAR(cbl->values[i], percent[i], 1e-3f);
        if (i < 3) {
            EXPECT_NEAR(a1->values[i], h.nearArrival, 1e-2);
            EXPECT_NEAR(a2->values[i], h.farArrival, 1e-2);
        } else {
            EXPECT_EQ(a1->values[i], NullValue);  // no refraction angle without a fluid velocity
        }
    }
}

// Each case expects the full list of messages in order, so a check that is added, dropped or moved
// shows up here. A refused run must also leave the document as it was.
TEST(CementBondLog, DialogChecks) {
    struct Case {
        const char* what;
        const char* method;
        Given given;
        std::vector<std::string> messages;
    };
    // One document serves all the cases, which works because the loop verifies that no refused run
    // adds a trace.
    CCasedHole h;
    // Traces with units the dialog turns down: km is not accepted for the caliper, and us/ft is a
    // slowness, not a velocity.
    AddConstant(h.doc, "CALKM", "km", h.depths, 1.0f);
    AddConstant(h.doc, "DT", "us/ft", h.depths, 200.0f);
    // Builds on the valid inputs: an entry whose key is already there is overwritten in place, and
    // a new key is appended. Each case therefore differs from a valid run only in the entries it
    // names.
    auto with = [&](std::vector<std::pair<std::string, std::string>> extra) {
        Given g = h.Inputs();
        for (const auto& [k, v] : extra) {
            bool found = false;
            for (auto& [gk, gv] : g)
                if (gk == k) gv = v, found = true;
            if (!found) g.push_back({k, v});
        }
        return g;
    };
    const Case cases[] = {
        {"use current: nothing chosen, depths outside", "cement-bond-log-use-current", {},
         {"Error: No fluid velocity trace selected.", "Error: No caliper trace selected.",
          "Error: Two wave traces must be selected.", "Error: Specified depths are beyond data in current document."}},
        {"use current: unbonded depth below the data", "cement-bond-log-use-current",
         with({{"Enter depth exhibiting the completely unbonded case", "13.5"}}),
         {"Error: Specified depths are beyond data in current document."}},
        {"use current: units", "cement-bond-log-use-current", with({{"Caliper Trace", "CALKM"}, {"Fluid Velocity Trace", "DT"}}),
         {"Error: Caliper trace units must be of type length.",
          "Error: Fluid velocity trace units must be of type velocity."}},
        {"apply: one wave trace, no depth check", "cement-bond-log",
         {{"Fluid Velocity Trace", "VF"}, {"Caliper Trace", "CAL"}, {"Near Waveform Trace", "Near"},
          {"Enter depth exhibiting the completely bonded case", "99"}},
         {"Error: Two wave traces must be selected."}},
        {"apply: equal model amplitudes", "cement-bond-log", h.Inputs(),
         {"Error: Unbonded amplitude must be greater than bonded amplitude."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = h.doc.TraceCount();
        CMethodRun r = RunMethod(h.doc, c.method, c.given);
        EXPECT_NE(r.outcome.status, CMethodRunOutcome::Status::Ok);
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_EQ(h.doc.TraceCount(), before);
    }
}

// Walks a model through adding, refusal, saving, lookup and deletion, then uses one in a run. The
// arguments after the name are description, bonded amplitude, unbonded amplitude and window
// length.
TEST(CementBondLog, ModelsAreAddedChangedAndDeleted) {
    // Declared before the repository so that it is destroyed after it; the database file is closed
    // before its directory goes.
    sqtest::CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("SQRepository.mdb"), sink);
    ASSERT_TRUE(repo);
    CCementBondModels models(*repo);
    ASSERT_TRUE(models.Open(sink));
    EXPECT_TRUE(models.Add("Class G 7in", "first", 200, 2000, 120, sink));
    EXPECT_TRUE(models.Add("Other", "", 10, 20, 100, sink));
    // Refusals, in the order the dialog checks them.
    EXPECT_FALSE(models.Add("", "", 1, 2, 100, sink));
    // Names are compared without regard to case, so this clashes with "Class G 7in".
    EXPECT_FALSE(models.Add("class g 7IN", "", 1, 2, 100, sink));
    // Equal amplitudes are refused too: the unbonded one must be strictly greater. Save on the
    // next line applies the same rule to an existing model.
    EXPECT_FALSE(models.Add("New", "", 5, 5, 100, sink));
    EXPECT_FALSE(models.Save("Other", "", 30, 20, 100, sink));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: No name specified.",
                                                      "Error: A model with this name already exists in the repository!",
                                                      "Error: Unbonded amplitude must be greater than bonded amplitude.",
                                                      "Error: Unbonded amplitude must be greater than bonded amplitude."}));
    // None of the refused calls may leave an entry behind.
    EXPECT_EQ(models.Names(), (std::vector<std::string>{"Class G 7in", "Other"}));
    ASSERT_TRUE(models.Save("Class G 7in", "changed", 250, 2100, 90, sink));
    const auto m = models.Find("Class G 7in");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->description, "changed");
    EXPECT_EQ(m->bondedAmplitude, 250);
    EXPECT_EQ(m->unbondedAmplitude, 2100);
    EXPECT_EQ(m->windowLength, 90);
    EXPECT_TRUE(models.Delete("Other"));
    // Deleting a name that is already gone reports false.
    EXPECT_FALSE(models.Delete("Other"));
    EXPECT_EQ(models.Names(), (std::vector<std::string>{"Class G 7in"}));

    // The command line names a model by its Name: its amplitudes and window are used.
    CCasedHole h;
    // The same amplitudes as in the bond index test, so the third depth must again come out at 50
    // percent.
    ASSERT_TRUE(models.Add("Free 200/2000", "", 200, 2000, 100, sink));
    CRecordingSink runSink;
    CMethodContext ctx{h.doc, runSink};
    // The repository reaches the method through a callback. It captures repo by reference, which
    // therefore has to outlive the run.
    ctx.repository = [&] { return repo.get(); };
    // These inputs carry no amplitudes and would be refused on their own, so a successful run
    // shows that the named model supplied them.
    Given g = h.Inputs();
    g.push_back({"Name", "Free 200/2000"});
    CMethodRunOutcome out = RunMethodWithText(*FindMethod("cement-bond-log"), ctx, g);
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(runSink.Texts());
    EXPECT_NEAR(LineNamed(h.doc, "CBL")->values[2], 50.0f, 1e-3f);
}

}  // namespace
