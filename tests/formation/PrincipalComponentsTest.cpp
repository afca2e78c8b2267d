/*
 * Checks the step that replaces a set of correlated logs by uncorrelated components, ordered by
 * falling variance. It goes from the choice of logs, through the axes of a covariance matrix, to
 * full runs that add component traces to a document after the input traces. The expected numbers
 * come from series built with known axes and variances, so results are compared with values worked
 * out by hand. Refused runs must leave the document as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/MessageSink.h"
#include "formation/FormationTestUtil.h"
#include "formation/PrincipalComponents.h"

namespace sq {
namespace {

using test::AddLog;
using test::Depths;
using test::LineAt;

TEST(PrincipalComponentsValidation, ContiguousDistinctAtLeastTwo) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> want;
    };
    // Fills the list up to ten slots with empty names, so position matters: an empty first slot
    // counts as no selection even when the second is named, while a later hole is reported as a
    // gap.
    auto ten = [](std::vector<std::string> v) {
        v.resize(10);
        return v;
    };
    const Case cases[] = {
        {ten({"GR", "RES"}), {}},
        {ten({}), {"Error: Not enough logs selected."}},
        {ten({"", "RES"}), {"Error: Not enough logs selected."}},
        {ten({"GR", "", "RES"}), {"Error: Selected logs must be contiguous beginning with the first log."}},
        {ten({"GR", "RES", "GR"}), {"Error: No duplicate logs allowed."}},
        {ten({"GR"}), {"Error: At least two logs required."}},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidatePrincipalComponentLogs(c.names), c.want);
}

// An orthonormal matrix that is not symmetric.
Eigen::Matrix3f HandAxes() {
    // The columns have length 3 before the division, since 4 + 4 + 1 = 9, and are at right angles:
    // for the first two, -2 + 4 - 2 = 0. Without symmetry, a transposed result cannot pass as the
    // right one.
    Eigen::Matrix3f q;
    q << 2, -1, 2,  //
        2, 2, -1,   //
        -1, 2, 2;
    return q / 3.0f;
}

TEST(PrincipalComponentsAxes, HandDecompositionOfA3x3Covariance) {
    const Eigen::Matrix3f q = HandAxes();
    ASSERT_FALSE(q.isApprox(q.transpose()));
    // Listed from largest to smallest, the order in which the variances and their axes must come
    // back.
    const Eigen::Vector3f w(4.5f, 2.0f, 0.5f);
    const Eigen::Matrix3f k = q * w.asDiagonal() * q.transpose();
    Eigen::MatrixXf axes;
    Eigen::VectorXf variances;
    ASSERT_TRUE(PrincipalAxes(k, axes, variances));
    EXPECT_TRUE(variances.isApprox(w, 1e-5f)) << variances.transpose();
    // An eigenvector may point either way, but this comparison accepts one sign only. The columns
    // of q each have a positive sum, and a flipped column would fail here.
    EXPECT_TRUE(axes.isApprox(q, 1e-5f)) << axes;
}

TEST(PrincipalComponentsLogs, ComponentsAreTheProjectionsOfTheCentredSamples) {
    // Three uncorrelated series of known variance, mixed by the hand axes: the
    // components must give the series back.
    const int n = 360;
    std::vector<float> z[3], x[3];
    const Eigen::Matrix3f q = HandAxes();
    const Eigen::Vector3f mean(10.0f, 20.0f, 30.0f);
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        // Over one full turn these series have mean zero and no correlation. Their variances are
        // half the squared amplitudes: 9 / 2 = 4.5, 4 / 2 = 2 and 1 / 2 = 0.5.
        const Eigen::Vector3f zk(3.0f * float(std::cos(a)), 2.0f * float(std::sin(a)), float(std::cos(2 * a)));
        const Eigen::Vector3f xk = mean + q * zk;
        for (int j = 0; j < 3; ++j) {
            z[j].push_back(zk[j]);
            x[j].push_back(xk[j]);
        }
    }
    CStrataquillDoc doc;
    const auto depths = Depths(n);
    AddLog(doc, "A", depths, x[0]);
    AddLog(doc, "B", depths, x[1]);
    AddLog(doc, "C", depths, x[2]);
    CRecordingSink sink;
    std::vector<std::string> added;
    Eigen::VectorXf variances;
    ASSERT_TRUE(RunPrincipalComponents(doc, {"A", "B", "C"}, sink, &added, &variances));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(added, (std::vector<std::string>{"Component 1", "Component 2", "Component 3"}));
    // The tolerance settles the divisor: dividing by n - 1 would give 4.5 * 360 / 359 = 4.5125,
    // which is outside it.
    EXPECT_NEAR(variances[0], 4.5f, 1e-3f);
    EXPECT_NEAR(variances[1], 2.0f, 1e-3f);
    EXPECT_NEAR(variances[2], 0.5f, 1e-3f);
    for (int p = 0; p < 3; ++p) {
        const CLineTrace* c = LineAt(doc, 3 + static_cast<size_t>(p));
        ASSERT_EQ(c->SampleCount(), static_cast<size_t>(n));
        EXPECT_EQ(c->units, "");
        EXPECT_EQ(c->scaleMin, 0.0f);
        EXPECT_EQ(c->scaleMax, 1.0f);
        for (int k = 0; k < n; k += 7) EXPECT_NEAR(c->ValueAt(static_cast<size_t>(k)), z[p][static_cast<size_t>(k)], 2e-4f);
        EXPECT_FLOAT_EQ(c->DepthAt(5), depths[5]);
    }
}

TEST(PrincipalComponentsLogs, PerfectlyCorrelatedLogsPutAllVarianceInTheFirst) {
    CStrataquillDoc doc;
    std::vector<float> a, b;
    for (int k = 0; k < 50; ++k) {
        a.push_back(40.0f + 30.0f * std::sin(0.3f * k));
        // An exact linear relation leaves one direction of spread. A deviation d in the first log
        // is 2d in the second, so the projection on (1, 2) / sqrt 5 is 5d / sqrt 5, or sqrt 5
        // times d.
        b.push_back(2.0f * a.back() + 5.0f);
    }
    AddLog(doc, "GR", Depths(50), a);
    AddLog(doc, "GR2", Depths(50), b);
    CRecordingSink sink;
    Eigen::VectorXf variances;
    ASSERT_TRUE(RunPrincipalComponents(doc, {"GR", "GR2"}, sink, nullptr, &variances));
    double mean = 0;
    for (float v : a) mean += v;
    mean /= a.size();
    EXPECT_GT(variances[0], 100.0f);
    // Rounding can leave a small remainder, so the limit scales with the first variance.
    EXPECT_NEAR(variances[1], 0.0f, 1e-3f * variances[0]);
    for (size_t k = 0; k < 50; ++k) {
        // Along (1, 2) / sqrt 5: sqrt 5 times the first log's deviation.
        EXPECT_NEAR(LineAt(doc, 2)->ValueAt(k), std::sqrt(5.0) * (a[k] - mean), 2e-3);
        EXPECT_NEAR(LineAt(doc, 3)->ValueAt(k), 0.0f, 2e-3f);
    }
}

TEST(PrincipalComponentsLogs, MissingSamplesTakePartInNothing) {
    const std::vector<float> a = {1, 2, 3, 4, 5, 6}, b = {2, 1, 4, 3, 6, 5};
    CStrataquillDoc whole, gappy;
    // These are the six-sample series with the entry at depth 3 taken out, so both documents must
    // give the same means, axes and components.
    AddLog(whole, "A", {0, 1, 2, 4, 5}, {1, 2, 3, 5, 6});
    AddLog(whole, "B", {0, 1, 2, 4, 5}, {2, 1, 4, 6, 5});
    AddLog(gappy, "A", {0, 1, 2, 3, 4, 5}, a);
    auto bb = b;
    bb[3] = NullValue;
    AddLog(gappy, "B", {0, 1, 2, 3, 4, 5}, bb);
    CRecordingSink sink;
    ASSERT_TRUE(RunPrincipalComponents(whole, {"A", "B"}, sink));
    ASSERT_TRUE(RunPrincipalComponents(gappy, {"A", "B"}, sink));
    for (size_t p = 2; p < 4; ++p) {
        const CLineTrace *w = LineAt(whole, p), *g = LineAt(gappy, p);
        // The depth with a gap is left out of the components altogether, not kept as a missing
        // value.
        ASSERT_EQ(g->SampleCount(), 5u);
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_FLOAT_EQ(g->DepthAt(k), w->DepthAt(k));
            EXPECT_NEAR(g->ValueAt(k), w->ValueAt(k), 1e-5f);
        }
    }
}

TEST(PrincipalComponentsLogs, AllMissingIsRefusedAndNothingIsAdded) {
    CStrataquillDoc doc;
    AddLog(doc, "A", Depths(4), {1, 2, 3, 4});
    AddLog(doc, "B", Depths(4), {NullValue, NullValue, NullValue, NullValue});
    // Its depths start at 900, so it shares none with the first log. The two refusals thus have
    // different causes, a log without values and logs without common depths, but the same message.
    AddLog(doc, "C", Depths(4, 900.0f), {1, 2, 3, 4});
    CRecordingSink sink;
    EXPECT_FALSE(RunPrincipalComponents(doc, {"A", "B"}, sink));
    EXPECT_FALSE(RunPrincipalComponents(doc, {"A", "C"}, sink));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>(2, "Error: No depth has data in every selected log.")));
    EXPECT_EQ(doc.TraceCount(), 3u);
}

TEST(PrincipalComponentsLogs, TenLogsGiveTenComponents) {
    CStrataquillDoc doc;
    std::vector<std::string> names;
    for (int j = 0; j < 10; ++j) {
        std::vector<float> v;
        // A different frequency and phase for each log keeps the ten series from being copies of
        // one another.
        for (int k = 0; k < 40; ++k) v.push_back(std::sin(0.1f * (j + 1) * k + j));
        names.push_back("L" + std::to_string(j));
        AddLog(doc, names.back(), Depths(40), v);
    }
    CRecordingSink sink;
    std::vector<std::string> added;
    ASSERT_TRUE(RunPrincipalComponents(doc, names, sink, &added));
    ASSERT_EQ(added.size(), 10u);
    EXPECT_EQ(added.front(), "Component 1");
    EXPECT_EQ(added.back(), "Component 10");
}

}  // namespace
}  // namespace sq
