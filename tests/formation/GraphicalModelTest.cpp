/*
 * Checks models that turn a point on a plot of two logs into fractions of up to three
 * constituents. The fractions are asked for first at single points, through ModelFractions, and
 * then sample by sample over whole logs, through MakeFractionLogs, which adds its results to the
 * document behind the input traces. Other tests hold the exact error texts for bad models and the
 * trip into a repository record and back. Two small builders supply the binary and ternary models,
 * and no state passes from test to test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/MessageSink.h"
#include "formation/GraphicalModel.h"
#include "formation/FormationTestUtil.h"
#include "repository/RepositoryRecords.h"

namespace sq {
namespace {

using test::AddLog;
using test::Depths;

// A binary model uses two points, so the third slot stays blank and zero. The end members lie 1
// apart in x and 1.65 in y, so a quarter of the way is x = 0.25 and y = 2.65 - 0.4125 = 2.2375.
CGraphicalModel Binary() {
    CGraphicalModel m;
    m.type = kModelBinary;
    m.constituentNames = {"Quartz", "Water", ""};
    m.x = {0.0f, 1.0f, 0.0f};
    m.y = {2.65f, 1.0f, 0.0f};
    return m;
}

// Keep the X values distinct, the Y values distinct and the points off one line when changing a
// number, because the log test needs a model that is not refused.
CGraphicalModel Ternary() {
    CGraphicalModel m;
    m.type = kModelTernary;
    m.constituentNames = {"Sand", "Lime", "Dolo"};
    m.x = {0.0f, 0.4f, 0.1f};
    m.y = {2.65f, 2.71f, 2.87f};
    return m;
}

struct FractionCase {
    const char* what;
    CGraphicalModel model;
    float x, y;
    std::array<float, 3> want;
};

TEST(GraphicalModelFractions, TableOfPoints) {
    // With one constituent the line runs from the origin to its point, and the second slot takes
    // the remainder: halfway, at (0.15, 1.0), gives 0.5 and 0.5.
    CGraphicalModel unary;
    unary.type = kModelUnary;
    unary.constituentNames = {"Shale", "", ""};
    unary.x = {0.3f, 0.0f, 0.0f};
    unary.y = {2.0f, 0.0f, 0.0f};
    const CGraphicalModel t = Ternary();
    // Equal weights of a third give the centroid. Mirrored through the first point it has weights
    // 5/3, -1/3 and -1/3, which is how the last case gets a position outside the triangle.
    const float cx = (t.x[0] + t.x[1] + t.x[2]) / 3.0f, cy = (t.y[0] + t.y[1] + t.y[2]) / 3.0f;
    const FractionCase cases[] = {
        {"binary at the first end member", Binary(), 0.0f, 2.65f, {1.0f, 0.0f, 0.0f}},
        {"binary at the second end member", Binary(), 1.0f, 1.0f, {0.0f, 1.0f, 0.0f}},
        {"binary in the middle", Binary(), 0.5f, 1.825f, {0.5f, 0.5f, 0.0f}},
        {"binary a quarter of the way", Binary(), 0.25f, 2.2375f, {0.75f, 0.25f, 0.0f}},
        {"binary beyond the first end, off the line", Binary(), -0.5f, 3.0f, {1.0f, 0.0f, 0.0f}},
        {"binary beyond the second end", Binary(), 1.5f, 0.0f, {0.0f, 1.0f, 0.0f}},
        // Off the line the position is its foot on the line (lever rule).
        {"binary off the line at the middle's foot", Binary(), 0.5f + 1.65f * 0.1f, 1.825f + 0.1f, {0.5f, 0.5f, 0.0f}},
        {"unary at its point", unary, 0.3f, 2.0f, {1.0f, 0.0f, 0.0f}},
        {"unary at the origin", unary, 0.0f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"unary halfway", unary, 0.15f, 1.0f, {0.5f, 0.5f, 0.0f}},
        {"ternary at the first point", t, t.x[0], t.y[0], {1.0f, 0.0f, 0.0f}},
        {"ternary at the second point", t, t.x[1], t.y[1], {0.0f, 1.0f, 0.0f}},
        {"ternary at the third point", t, t.x[2], t.y[2], {0.0f, 0.0f, 1.0f}},
        {"ternary centroid", t, cx, cy, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
        {"ternary middle of side 1-2", t, (t.x[0] + t.x[1]) / 2, (t.y[0] + t.y[1]) / 2, {0.5f, 0.5f, 0.0f}},
        // Outside beyond the first point: the others cut to 0, the first alone remains.
        {"ternary beyond the first point", t, t.x[0] - (cx - t.x[0]), t.y[0] - (cy - t.y[0]), {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const auto f = ModelFractions(c.model, c.x, c.y);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(f[k], c.want[k], 2e-5f) << c.what << " fraction " << k + 1;
    }
}

TEST(GraphicalModelFractions, BarycentricWeightsRebuildThePoint) {
    // Inside the triangle the fractions are weights that give the point back.
    const CGraphicalModel t = Ternary();
    // The third weight is smallest at 1 - 0.6 - 0.25 = 0.15, so all six points are inside the
    // triangle and no fraction is cut to 0. A cut fraction could not give its point back.
    for (float a : {0.1f, 0.3f, 0.6f})
        for (float b : {0.1f, 0.25f}) {
            const float c = 1.0f - a - b;
            const float x = a * t.x[0] + b * t.x[1] + c * t.x[2], y = a * t.y[0] + b * t.y[1] + c * t.y[2];
            const auto f = ModelFractions(t, x, y);
            EXPECT_NEAR(f[0], a, 1e-4f);
            EXPECT_NEAR(f[1], b, 1e-4f);
            EXPECT_NEAR(f[2], c, 1e-4f);
        }
}

// The new name matters when isNew is true; a save with an empty name passes. An empty want means
// that the model is accepted.
struct ValidationCase {
    const char* what;
    int type;
    std::array<std::string, 3> names;
    std::array<float, 3> x, y;
    std::string newName;
    bool isNew;
    std::vector<std::string> want;
};

TEST(GraphicalModelValidation, MessagesInOrder) {
    const std::vector<std::string> existing = {"Sand-Shale"};
    const ValidationCase cases[] = {
        {"good binary", 1, {"A", "B", ""}, {0, 1, 0}, {2.65f, 1, 0}, "New", true, {}},
        {"empty name", 1, {"A", "B", ""}, {0, 1, 0}, {2.65f, 1, 0}, "", true, {"Error: no name specified."}},
        {"existing name", 1, {"A", "B", ""}, {0, 1, 0}, {2.65f, 1, 0}, "Sand-Shale", true,
         {"Error: a model with this name already exists in the repository!"}},
        {"save skips the name", 1, {"A", "B", ""}, {0, 1, 0}, {2.65f, 1, 0}, "", false, {}},
        {"missing second name", 1, {"A", "", ""}, {0, 1, 0}, {2.65f, 1, 0}, "N", true,
         {"Error: names of constituents must be specified."}},
        {"ternary equal Y", 2, {"A", "B", "C"}, {0, 1, 2}, {2.65f, 2.65f, 1.0f}, "N", true,
         {"Error: equal Y values cause singularity."}},
        {"binary equal X and Y", 1, {"A", "B", ""}, {1, 1, 0}, {2, 2, 0}, "N", true,
         {"Error: equal Y values cause singularity.", "Error: equal X values cause singularity."}},
        {"unary at zero X", 0, {"A", "", ""}, {0, 0, 0}, {2, 0, 0}, "N", true,
         {"Error: xero X or Y values cause singularity."}},
        {"ternary on one line", 2, {"A", "B", "C"}, {0, 1, 2}, {1, 2, 3}, "N", true,
         {"Error: the constituent points lie on one line."}},
        {"no type", -1, {"A", "B", "C"}, {0, 1, 2}, {1, 2, 4}, "N", true, {"Error: no model type selected."}},
    };
    for (const auto& c : cases) {
        CGraphicalModel m;
        m.type = c.type;
        m.constituentNames = c.names;
        m.x = c.x;
        m.y = c.y;
        // Whole lists are compared, so an extra message or a changed order fails too: a binary
        // model with both points at (1, 2) must report Y before X.
        EXPECT_EQ(ValidateGraphicalModel(m, c.newName, c.isNew, existing), c.want) << c.what;
    }
}

TEST(GraphicalModelRecord, WritesZerosAndReadsBack) {
    CGraphicalModel m = Ternary();
    m.name = "Carbonates";
    m.description = "three minerals";
    m.xLogName = "NPHI";
    m.yLogName = "RHOB";
    const CGraphicalModelsRecord r = GraphicalModelRecord(m);
    EXPECT_EQ(r.modelType, 2);
    EXPECT_EQ(r.logNames[0], "NPHI");
    EXPECT_EQ(r.logNames[1], "RHOB");
    // The record has room for a third log name, a fourth constituent name and Z values, which this
    // model does not fill. They must come out empty or zero.
    EXPECT_EQ(r.logNames[2], "");
    EXPECT_EQ(r.constituentNames[3], "");
    for (float z : r.constituentZ) EXPECT_EQ(z, 0.0f);
    const CGraphicalModel back = GraphicalModelFromRecord(r);
    EXPECT_EQ(back.constituentNames, m.constituentNames);
    EXPECT_EQ(back.x, m.x);
    EXPECT_EQ(back.y, m.y);
    EXPECT_EQ(back.type, m.type);
}

TEST(GraphicalModelLogs, TernaryFractionsSumToOneInsideAndMissingStaysMissing) {
    CStrataquillDoc doc;
    const CGraphicalModel t = Ternary();
    // Points walking inside the triangle, then one missing value.
    std::vector<float> xs, ys;
    for (int k = 0; k < 10; ++k) {
        // The first weight climbs from 0.1 to 0.55 and the third falls from 0.7 to 0.25, so the
        // walk stays inside the triangle, where the fractions sum to one without any cut.
        const float a = 0.1f + 0.05f * k, b = 0.2f, c = 1.0f - a - b;
        xs.push_back(a * t.x[0] + b * t.x[1] + c * t.x[2]);
        ys.push_back(a * t.y[0] + b * t.y[1] + c * t.y[2]);
    }
    // The vertical log alone loses this sample; one missing input is enough to make all three
    // fractions missing at that depth.
    ys[4] = NullValue;
    const auto depths = Depths(10);
    auto* x = AddLog(doc, "NPHI", depths, xs);
    auto* y = AddLog(doc, "RHOB", depths, ys);
    x->verticalUnit = y->verticalUnit = kFeet;
    // Set on the vertical log alone, so the check for 20 below shows which input the new traces
    // follow.
    y->depthScale = 20.0f;
    CRecordingSink sink;
    std::vector<std::string> added;
    ASSERT_EQ(MakeFractionLogs(doc, t, *y, *x, sink, &added), 3);
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(added, (std::vector<std::string>{"Sand", "Lime", "Dolo"}));
    ASSERT_EQ(doc.TraceCount(), 5u);
    for (size_t c = 0; c < 3; ++c) {
        const auto* f = test::LineAt(doc, 2 + c);
        EXPECT_EQ(f->units, "fraction");
        EXPECT_EQ(f->scaleMin, 0.0f);
        EXPECT_EQ(f->scaleMax, 1.0f);
        EXPECT_EQ(f->verticalUnit, kFeet);
        EXPECT_EQ(f->depthScale, 20.0f);
        // The missing sample keeps its place, so index k means the same depth in inputs and
        // outputs.
        ASSERT_EQ(f->SampleCount(), 10u);
        EXPECT_NEAR(f->DepthAt(7), y->DepthAt(7), 1e-3f);
    }
    for (size_t k = 0; k < 10; ++k) {
        if (k == 4) {
            for (size_t c = 0; c < 3; ++c) EXPECT_EQ(test::LineAt(doc, 2 + c)->ValueAt(k), NullValue);
            continue;
        }
        float sum = 0.0f;
        for (size_t c = 0; c < 3; ++c) sum += test::LineAt(doc, 2 + c)->ValueAt(k);
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << k;
        EXPECT_NEAR(test::LineAt(doc, 2)->ValueAt(k), 0.1f + 0.05f * k, 1e-4f);
    }
}

TEST(GraphicalModelLogs, RefusesDegenerateModelsAndLogsWithoutCommonSamples) {
    CStrataquillDoc doc;
    auto* x = AddLog(doc, "NPHI", Depths(5, 100.0f), {0.1f, 0.2f, 0.3f, 0.2f, 0.1f});
    // Depths 500 to 502 never meet the 100 to 102 of the horizontal log. The next log does share
    // those depths, which leaves the model as the one cause of the second refusal.
    auto* y = AddLog(doc, "RHOB", Depths(5, 500.0f), {2.1f, 2.2f, 2.3f, 2.2f, 2.1f});
    auto* y2 = AddLog(doc, "RHOB2", Depths(5, 100.0f), {2.1f, 2.2f, 2.3f, 2.2f, 2.1f});
    CRecordingSink sink;
    EXPECT_EQ(MakeFractionLogs(doc, Binary(), *y, *x, sink), 0);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: the vertical and horizontal logs have no samples in common."}));
    CGraphicalModel flat = Ternary();
    // The points (0, 1), (1, 2) and (2, 3) share no X or Y value, so the equal-value errors do not
    // apply and only the line test can refuse them.
    flat.x = {0.0f, 1.0f, 2.0f};
    flat.y = {1.0f, 2.0f, 3.0f};
    sink.Clear();
    EXPECT_EQ(MakeFractionLogs(doc, flat, *y2, *x, sink), 0);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: the constituent points lie on one line."}));
    EXPECT_EQ(doc.TraceCount(), 3u);
}

}  // namespace
}  // namespace sq
