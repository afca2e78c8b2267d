/*
 * Checks the numbered log equations in three layers that build on each other. Evaluation is
 * compared with rocks worked out by hand; calibration then uses the evaluator to make ground truth
 * from known coefficients and must find them again; generation writes a new log into a document,
 * calibrating first for some equations. Errors arrive as texts in a recording sink, in order, and
 * the marks decide which coefficients are solved for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/MessageSink.h"
#include "formation/EquationModel.h"
#include "formation/FormationTestUtil.h"

namespace sq {
namespace {

using test::AddLog;
using test::LineAt;

// Ends each failed calibration below, after a message with the particular cause where there is
// one.
constexpr const char* kCouldNot = "Error: Could not find coefficients.  Try different ground truth values.";

TEST(EquationModelTexts, LabelsAndCounts) {
    EXPECT_EQ(LogsRequiredText(-1), "Generate a new model or");
    EXPECT_EQ(CoefficientsRequiredText(-1), "select an existing model");
    EXPECT_EQ(LogsRequiredText(5), "Three logs required");
    EXPECT_EQ(CoefficientsRequiredText(6), "Four coefficients must be defined");
    EXPECT_EQ(LogsRequiredText(14), "One log required");
    EXPECT_EQ(CoefficientsRequiredText(13), "One coefficient must be defined");
    // Both tables are indexed by equation number. One past the last, 17, gives null, so a caller
    // must test the pointer before using it.
    const int h[kEquationCount] = {1, 1, 1, 2, 2, 3, 3, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2};
    const int g[kEquationCount] = {2, 2, 2, 2, 3, 3, 4, 2, 3, 2, 2, 2, 3, 1, 1, 2, 2};
    for (int e = 0; e < kEquationCount; ++e) {
        EXPECT_EQ(EquationInfo(e)->logs, h[e]) << e;
        EXPECT_EQ(EquationInfo(e)->coefficients, g[e]) << e;
    }
    EXPECT_EQ(EquationInfo(17), nullptr);
}

TEST(EquationModelEvaluate, EquationsAgainstKnownRocks) {
    // L holds the logs and c the coefficients in the order each equation expects them, with unused
    // places at 0. For example, equation 3 with Rt 10 and Rw 0.1 gives phi = (0.1 / 10)^(1/2) =
    // 0.1, and equation 15 gives (189 - 80) / (2.3 - 1) = 83.8.
    struct Case {
        int eq;
        std::array<float, 3> L;
        std::array<float, 4> c;
        float want;
    };
    // Clean sand of 20 % porosity in fresh water, and a shaly one.
    const Case cases[] = {
        {0, {10, 0, 0}, {2.5f, -1, 0, 0}, 24.0f},
        {1, {75, 0, 0}, {120, 30, 0, 0}, 0.5f},
        {3, {10, 0.1f, 0}, {1, -2, 0, 0}, 0.1f},                  // R = a Rw / phi^2
        {3, {0.05f * 0.8f / 0.09f, 0.05f, 0}, {0.8f, -2, 0, 0}, 0.3f},
        {4, {10, 0.1f, 0}, {1, -2, 0, 0}, 0.1f},                  // no fluid term: Archie
        {5, {10, 0.1f, 0}, {1, -2, 4, 0}, 0.1f},                  // no shale: Archie
        {6, {10, 0.1f, 0}, {1, -2, 0, 4}, 0.1f},
        {7, {55.5f + 0.2f * (189 - 55.5f), 0, 0}, {189, 55.5f, 0, 0}, 0.2f},
        {8, {55.5f + 0.24f * (189 - 55.5f), 0, 0}, {189, 55.5f, 1.2f, 0}, 0.2f},
        {9, {80, 0, 0}, {0.625f, 55.5f, 0, 0}, 0.625f * 24.5f / 80},
        {10, {0.81f * 5500 + 0.1f * 1500, 0, 0}, {1500, 5500, 0, 0}, 0.1f},
        {11, {2.65f - 0.2f * 1.65f, 0, 0}, {1.0f, 2.65f, 0, 0}, 0.2f},
        {12, {2.65f - 0.2f * 1.65f - 0.5f * 0.2f, 0.5f, 0}, {1.0f, 2.65f, 2.45f, 0}, 0.2f},
        {13, {0.3f, 0.5f, 0}, {0.2f, 0, 0, 0}, 0.2f},
        {14, {0.2f, 0, 0}, {-2, 0, 0, 0}, 182800.0f * std::pow(std::pow(0.2f, 4.0f) / 0.64f, 1.1f)},
        {15, {2.3f, 80, 0}, {1.0f, 189, 0, 0}, 109.0f / 1.3f},
        {16, {2.3f, 0.2f, 0}, {1.0f, 1.0f, 0, 0}, 0.8f / 1.3f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EvaluateEquation(c.eq, c.L, c.c), c.want, 1e-4f * std::max(1.0f, std::fabs(c.want))) << c.eq;
}

// Velocity follows v = (1 - phi)^2 * 5500 + phi * 1500, so 10 % porosity gives 4455 + 150 = 4605.
// At 6000 the quadratic has roots near -0.05 and 1.78, neither of them a porosity; at 100 its
// discriminant is negative. Both report 0, so a result of 0 also stands for no solution.
TEST(EquationModelEvaluate, RaymerHuntWithoutARootGivesZero) {
    EXPECT_NEAR(RaymerHuntPorosity(0.81f * 5500 + 150, 1500, 5500), 0.1f, 1e-5f);
    EXPECT_EQ(RaymerHuntPorosity(6000, 1500, 5500), 0.0f);  // faster than the matrix
    EXPECT_EQ(RaymerHuntPorosity(100, 1500, 5500), 0.0f);   // no real root at all
    EXPECT_EQ(EvaluateEquation(10, {6000, 0, 0}, {1500, 5500, 0, 0}), 0.0f);
}

// The marks form an unbroken run up to the last place: setting one sets those after it, clearing
// one clears those before it. The first marked index therefore describes the whole state.
TEST(EquationModelMarks, MarkingFollowsAndPrecedes) {
    std::array<bool, 4> m{};
    SetCalculateMark(m, 1, true);
    EXPECT_EQ(m, (std::array<bool, 4>{false, true, true, true}));
    SetCalculateMark(m, 2, false);
    EXPECT_EQ(m, (std::array<bool, 4>{false, false, false, true}));
    SetCalculateMark(m, 0, true);
    EXPECT_EQ(m, (std::array<bool, 4>{true, true, true, true}));
}

// A document whose logs at depths 10, 20, 30, 40 hold the given rows of L.
struct Calibration {
    CStrataquillDoc doc;
    CEquationModelInput in;
    // Builds a calibration problem with a known answer: one log per column of rows, and ground
    // truth computed from truth by the evaluator. The solver is handed start and not truth, so a
    // marked coefficient has to be solved for.
    Calibration(int eq, const std::vector<std::array<float, 3>>& rows, const std::array<float, 4>& truth, int firstMarked,
                const std::array<float, 4>& start) {
        const int h = EquationInfo(eq)->logs;
        std::vector<float> depths;
        for (size_t k = 0; k < rows.size(); ++k) depths.push_back(10.0f * (k + 1));
        for (int j = 0; j < h; ++j) {
            std::vector<float> v;
            for (const auto& r : rows) v.push_back(r[static_cast<size_t>(j)]);
            AddLog(doc, "L" + std::to_string(j + 1), depths, v);
            in.logNames[static_cast<size_t>(j)] = "L" + std::to_string(j + 1);
        }
        in.equation = eq;
        in.coef = start;
        SetCalculateMark(in.marked, firstMarked, true);
        for (size_t k = 0; k < rows.size(); ++k) {
            in.depth[k] = depths[k];
            in.value[k] = EvaluateEquation(eq, rows[k], truth);
        }
    }
};

TEST(EquationModelCalibration, RecoversKnownCoefficients) {
    // Each case supplies as many rows as there are coefficients to solve for: the equation's count
    // less firstMarked. Equation 8 has three, so starting at index 2 takes one row and at index 1
    // two.
    struct Case {
        const char* what;
        int eq;
        std::array<float, 4> truth;
        int firstMarked;  // 0-based
        std::vector<std::array<float, 3>> rows;
        float tolerance;  // relative
        bool unique = true;  // false: several coefficient sets give the ground truth back
    };
    const Case cases[] = {
        {"linear m and b", 0, {2.5f, -1, 0, 0}, 0, {{10, 0, 0}, {20, 0, 0}}, 1e-5f},
        {"linear b", 0, {2.5f, -1, 0, 0}, 1, {{10, 0, 0}}, 1e-5f},
        {"gamma shale volume", 1, {120, 30, 0, 0}, 0, {{60, 0, 0}, {90, 0, 0}}, 1e-5f},
        {"gamma clean sand only", 1, {120, 30, 0, 0}, 1, {{60, 0, 0}}, 1e-5f},
        {"S.P. shale volume", 2, {-10, -60, 0, 0}, 0, {{-40, 0, 0}, {-20, 0, 0}}, 1e-5f},
        {"Wyllie", 7, {189, 55.5f, 0, 0}, 0, {{80, 0, 0}, {100, 0, 0}}, 1e-4f},
        {"Wyllie compaction Cp", 8, {189, 55.5f, 1.2f, 0}, 2, {{80, 0, 0}}, 1e-5f},
        {"Wyllie compaction DTma and Cp", 8, {189, 55.5f, 1.2f, 0}, 1, {{80, 0, 0}, {100, 0, 0}}, 1e-3f},
        {"short Raymer-Hunt", 9, {0.625f, 55.5f, 0, 0}, 0, {{80, 0, 0}, {100, 0, 0}}, 1e-4f},
        {"short Raymer-Hunt DTma", 9, {0.625f, 55.5f, 0, 0}, 1, {{80, 0, 0}}, 1e-5f},
        {"Raymer-Hunt", 10, {1500, 5500, 0, 0}, 0, {{4605, 0, 0}, {3468.75f, 0, 0}}, 1e-3f},
        {"density", 11, {1.0f, 2.65f, 0, 0}, 0, {{2.3f, 0, 0}, {2.1f, 0, 0}}, 1e-4f},
        {"density with clay", 12, {1.0f, 2.65f, 2.45f, 0}, 0, {{2.3f, 0.2f, 0}, {2.1f, 0.4f, 0}, {2.4f, 0.3f, 0}}, 1e-3f},
        {"density with clay RHOsh", 12, {1.0f, 2.65f, 2.45f, 0}, 2, {{2.3f, 0.2f, 0}}, 1e-5f},
        {"neutron with clay", 13, {0.35f, 0, 0, 0}, 0, {{0.3f, 0.2f, 0}}, 1e-5f},
        {"M", 15, {1.0f, 189, 0, 0}, 0, {{2.3f, 80, 0}, {2.5f, 60, 0}}, 1e-4f},
        {"N", 16, {1.0f, 1.0f, 0, 0}, 0, {{2.3f, 0.2f, 0}, {2.6f, 0.1f, 0}}, 1e-4f},
        {"Archie a and m", 3, {0.8f, -2, 0, 0}, 0, {{4, 0.05f, 0}, {0.4444f, 0.05f, 0}}, 1e-3f},
        {"Archie m alone", 3, {1, -2.2f, 0, 0}, 1, {{6, 0.04f, 0}}, 1e-3f},
        {"resistive fluids", 4, {0.9f, -1.8f, 0.05f, 0}, 0, {{8, 0.2f, 0}, {10, 0.1f, 0}, {12, 0.3f, 0}}, 2e-2f},
        {"Archie with clay", 5, {0.9f, -2.1f, 3.0f, 0}, 0, {{8, 0.2f, 0.1f}, {15, 0.1f, 0.15f}, {30, 0.3f, 0.05f}}, 2e-2f},
        {"Archie with clay Rsh", 5, {0.9f, -2.1f, 3.0f, 0}, 2, {{8, 0.2f, 0.1f}}, 1e-3f},
        {"clay and resistive fluids", 6, {1.1f, -1.9f, 0.02f, 5.0f}, 0,
         {{8, 0.2f, 0.1f}, {5, 0.1f, 0.15f}, {12, 0.3f, 0.05f}, {6, 0.25f, 0.2f}}, 5e-2f, false},
        {"clay and resistive fluids Cs and Rsh", 6, {1.1f, -1.9f, 0.02f, 5.0f}, 2, {{8, 0.2f, 0.1f}, {5, 0.1f, 0.15f}},
         5e-2f},
        {"Jorgensen", 14, {-2.5f, 0, 0, 0}, 0, {{0.2f, 0, 0}}, 1e-3f},
    };
    for (const auto& c : cases) {
        // Unmarked coefficients keep their true value, since the solver takes them as given.
        std::array<float, 4> start = c.truth;
        for (int j = c.firstMarked; j < 4; ++j) start[static_cast<size_t>(j)] = 7.0f;  // overwritten by the solve
        Calibration cal(c.eq, c.rows, c.truth, c.firstMarked, start);
        CRecordingSink sink;
        const bool ok = CalibrateEquation(cal.doc, cal.in, sink);
        EXPECT_TRUE(ok) << c.what << ": " << (sink.entries.empty() ? "" : sink.entries.back().text);
        const int g = EquationInfo(c.eq)->coefficients;
        // Holds for every case, also where the coefficients are not unique, as a solution must at
        // least reproduce its own ground truth.
        for (size_t k = 0; k < c.rows.size(); ++k)
            EXPECT_NEAR(EvaluateEquation(c.eq, c.rows[k], cal.in.coef), *cal.in.value[k],
                        1e-3f * std::max(1.0f, std::fabs(*cal.in.value[k])))
                << c.what << ": ground truth " << k + 1 << " given back";
        // The placeholder 7 left in places beyond the equation's own coefficients must be cleared
        // to 0.
        for (int j = g; j < 4; ++j) EXPECT_EQ(cal.in.coef[static_cast<size_t>(j)], 0.0f) << c.what;
        if (!c.unique) continue;
        for (int j = 0; j < 4; ++j) {
            const float want = j < g ? c.truth[static_cast<size_t>(j)] : 0.0f;
            EXPECT_NEAR(cal.in.coef[static_cast<size_t>(j)], want, c.tolerance * std::max(1.0f, std::fabs(want)))
                << c.what << " c" << j + 1;
        }
    }
}

TEST(EquationModelCalibration, ThreeWyllieCoefficientsHaveNoSingleSolution) {
    Calibration cal(8, {{80, 0, 0}, {100, 0, 0}, {120, 0, 0}}, {189, 55.5f, 1.2f, 0}, 0, {0, 0, 0, 0});
    CRecordingSink sink;
    EXPECT_FALSE(CalibrateEquation(cal.doc, cal.in, sink));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{kCouldNot}));
}

// Each change spoils one thing in an otherwise solvable Archie calibration with two marked
// coefficients. The particular error comes first, the general one last, and the entered
// coefficient stays as it was, so a user's numbers survive a failed attempt.
TEST(EquationModelCalibration, RefusedInputs) {
    struct Case {
        const char* what;
        std::function<void(CEquationModelInput&)> change;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"a log missing", [](CEquationModelInput& in) { in.logNames[1].clear(); },
         {"Error: Not enough logs selected.", kCouldNot}},
        {"same porosity twice", [](CEquationModelInput& in) { in.value[1] = in.value[0]; },
         {"Error: Porosity values must be unique.", kCouldNot}},
        {"fewer points than coefficients", [](CEquationModelInput& in) { in.value[1].reset(); },
         {"Error: 2 ground truth points (depth and value) are needed to calculate 2 coefficients.", kCouldNot}},
        {"depth outside the logs", [](CEquationModelInput& in) { in.depth[1] = 500.0f; },
         {"Error: Log data not available at all specified depths.", kCouldNot}},
    };
    for (const auto& c : cases) {
        Calibration cal(3, {{4, 0.05f, 0}, {0.4444f, 0.05f, 0}}, {0.8f, -2, 0, 0}, 0, {1, 1, 0, 0});
        c.change(cal.in);
        CRecordingSink sink;
        EXPECT_FALSE(CalibrateEquation(cal.doc, cal.in, sink)) << c.what;
        EXPECT_EQ(sink.Texts(), c.want) << c.what;
        EXPECT_EQ(cal.in.coef[0], 1.0f) << c.what << ": nothing written";
    }
    // One marked coefficient reads ground-truth row 1 only: no uniqueness check.
    Calibration one(3, {{6, 0.04f, 0}, {6, 0.04f, 0}}, {1, -2.2f, 0, 0}, 1, {1, -1, 0, 0});
    one.in.value[1] = one.in.value[0];
    CRecordingSink sink;
    EXPECT_TRUE(CalibrateEquation(one.doc, one.in, sink));
}

TEST(EquationModelGenerate, OneSamplePerSampleOfTheFirstLogAndMissingStaysMissing) {
    CStrataquillDoc doc;
    auto* r = AddLog(doc, "RES", {10, 11, 12, 13}, {10, NullValue, 40, 2.5f});
    r->depthScale = 50.0f;
    // RW has no samples at 11 or 13, so its value at 13 has to come from the samples around it.
    // With Rw 0.1 and Rt 2.5 the porosity there is (0.1 / 2.5)^(1/2) = 0.2.
    AddLog(doc, "RW", {10, 12, 13.5f}, {0.1f, 0.1f, 0.1f});
    CEquationModelInput in;
    in.equation = 3;
    in.logNames = {"RES", "RW", ""};
    in.coef = {1, -2, 0, 0};
    CRecordingSink sink;
    std::string added;
    ASSERT_TRUE(GenerateEquationLog(doc, in, sink, &added));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(added, "Porosity");
    // The new log goes after the two source logs, so the third trace is the result; its depth
    // scale comes from the first log.
    const CLineTrace* p = LineAt(doc, 2);
    EXPECT_EQ(p->units, "P.U.");
    EXPECT_EQ(p->scaleMax, 1.0f);
    EXPECT_EQ(p->depthScale, 50.0f);
    ASSERT_EQ(p->SampleCount(), 4u);
    EXPECT_NEAR(p->ValueAt(0), 0.1f, 1e-6f);
    // A missing input gives a missing output, and not a zero or a gap in the depths.
    EXPECT_EQ(p->ValueAt(1), NullValue);
    EXPECT_NEAR(p->ValueAt(2), 0.05f, 1e-6f);
    EXPECT_NEAR(p->ValueAt(3), 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(p->DepthAt(3), 13.0f);
}

TEST(EquationModelGenerate, RefusalsLeaveTheDocumentAlone) {
    CStrataquillDoc doc;
    AddLog(doc, "DT", {10, 11, 12}, {80, 90, 100});
    AddLog(doc, "RHOB", {50, 51}, {2.3f, 2.4f});
    CRecordingSink sink;
    CEquationModelInput none;
    EXPECT_FALSE(GenerateEquationLog(doc, none, sink));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: No equation selected.", "Error: Not enough logs selected."}));
    sink.Clear();
    CEquationModelInput m;
    // RHOB covers 50 to 51 and DT 10 to 12, so no depth has both.
    m.equation = 15;
    m.logNames = {"RHOB", "DT", ""};
    m.coef = {1, 189, 0, 0};
    EXPECT_FALSE(GenerateEquationLog(doc, m, sink));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: The selected logs have no samples in common."}));
    sink.Clear();
    // Marks on an equation Done does not calibrate: the entered coefficients are used.
    CEquationModelInput w;
    w.equation = 7;
    w.logNames = {"DT", "", ""};
    w.coef = {189, 55.5f, 0, 0};
    // No ground truth is entered here, so a calibration would have nothing to work from; success
    // and an empty sink show that none was tried.
    SetCalculateMark(w.marked, 0, true);
    EXPECT_TRUE(GenerateEquationLog(doc, w, sink));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(w.coef[0], 189.0f);
    // Two source logs and the one just generated: the two refusals above added nothing.
    EXPECT_EQ(doc.TraceCount(), 3u);
}

// The starting coefficients are zero, so the right porosities have to come from calibrating first:
// 0.8 * 0.05 / 4 = 0.01 with the root 0.1, then 0.8 * 0.05 / 0.4444 = 0.09 with the root 0.3.
TEST(EquationModelGenerate, DoneCalibratesArchieFirst) {
    Calibration cal(3, {{4, 0.05f, 0}, {0.4444f, 0.05f, 0}}, {0.8f, -2, 0, 0}, 0, {0, 0, 0, 0});
    CRecordingSink sink;
    ASSERT_TRUE(GenerateEquationLog(cal.doc, cal.in, sink));
    const CLineTrace* p = LineAt(cal.doc, 2);
    EXPECT_NEAR(p->ValueAt(0), 0.1f, 1e-3f);
    EXPECT_NEAR(p->ValueAt(1), 0.3f, 1e-3f);
}

}  // namespace
}  // namespace sq
