// The type-curve tables and the flow plot's drawing.
#include <gtest/gtest.h>

#include <boost/math/special_functions/expint.hpp>
#include <cmath>

#include "canvas/RecordingCanvas.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "testing/FlowRecords.h"
#include "flow/FlowModel.h"
#include "flow/FlowProcess.h"
#include "flow/TypeCurveTables.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"

using namespace sq;
using Op = CRecordingCanvas::Op;

TEST(FlowTypeCurves, PublishedAnchorsHoldToTheirPrecision) {
    // Slug test, alpha = 1e-5: 0.9992 at beta 0.001 and 0.001208 at beta 215 as
    // published; the solution itself gives 0.99914 and 0.0012106.
    EXPECT_NEAR(kSlugF[0][0], 0.9992, 1.5e-4);
    EXPECT_NEAR(kSlugF[0][20], 0.001208, 0.000004);
    // Pump test: at u = 1e-9 the well function has come to the Theis function,
    // W = E1(1e-9) = 20.15 (for alpha = 1e-5 the well's storage still holds it at
    // 20.142); 19.4(5) belongs to u = 2e-9.
    const double theis = boost::math::expint(1, 1e-9);
    for (int a = 0; a < 5; ++a) {
        EXPECT_NEAR(kPumpW[a][0], theis, a == 0 ? 0.01 : 0.005) << a;
        EXPECT_NEAR(kPumpW[a][1], 19.45, 0.006) << a;
    }
    EXPECT_NEAR(theis, 20.15, 0.005);
    EXPECT_EQ(kPumpUs[0], 1e-9);
    EXPECT_EQ(kPumpUs[28], 10.0);
    EXPECT_EQ(kSlugBetas[10], 2.14);
}

TEST(FlowTypeCurves, TablesAreTheSolutionsOfTheWellWithStorage) {
    // Laplace transforms in dimensionless time beta: the well's own storage plus the
    // aquifer's inflow 2 x K1(x) / K0(x), x = sqrt(alpha P).
    for (int a = 0; a < 5; ++a) {
        const double alpha = kTypeCurveAlphas[a];
        auto inflow = [&](double P) {
            const double x = std::sqrt(alpha * P);
            return 2.0 * x * BesselK1OverK0(x);
        };
        for (int j = 0; j < 21; ++j) {
            const double f = StehfestInvert([&](double P) { return 1.0 / (P + inflow(P)); }, kSlugBetas[j]);
            // Ten Stehfest terms in double precision hold the slug test's tail to about
            // 2 %; the table itself comes from 32 and 40 terms in 60 digits.
            EXPECT_NEAR(kSlugF[a][j], f, 0.03 * f + 2e-5) << alpha << " " << kSlugBetas[j];
        }
        for (int j = 0; j < 29; ++j) {
            const double u = kPumpUs[j];
            const double w = StehfestInvert([&](double P) { return 4.0 / (P * (P + inflow(P))); }, alpha / (4.0 * u));
            EXPECT_NEAR(kPumpW[a][j], w, 0.003 * w + 1e-6) << alpha << " " << u;
        }
    }
    // Lookups in the grid return the table, and interpolate between its rows.
    EXPECT_DOUBLE_EQ(SlugTestF(1e-3, 1.0), kSlugF[2][9]);
    EXPECT_DOUBLE_EQ(PumpTestW(1e-4, 1e-2), kPumpW[3][15]);
    EXPECT_TRUE(std::isnan(SlugTestF(1e-3, 300.0)));
    const double mid = SlugTestF(std::sqrt(1e-3 * 1e-2), 1.0);
    EXPECT_DOUBLE_EQ(mid, (kSlugF[2][9] + kSlugF[3][9]) / 2.0);
}

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

struct CPlotFixture {
    CStrataquillDoc doc;
    std::unique_ptr<CProcess> content;
    CRecordingCanvas canvas;
    explicit CPlotFixture(const Given& extra) {
        fixtures::BuildFlowTruthDocument(doc, fixtures::ManyFlowUnits(2));
        std::vector<std::pair<std::string, std::string>> given = {
            {"Select flow trace", "Flow"},
            {"Select time trace", "Time"},
            {"Select water level trace", "Water Level"},
            {"Select flow units delimiter trace", "Flow Units"},
            {"Select borehole diameter trace", "Caliper"},
            {"Time pumping began or slug introduced (h:m:s)", "00:10:00"}};
        given.insert(given.end(), extra.begin(), extra.end());
        const CMethod* m = FindMethod("flow");
        CParamValues v;
        EXPECT_EQ(ReadMethodValues(*m, &doc, given, v).status, CMethodRunOutcome::Status::Ok);
        content = m->MakePlotContent(&doc, v);
        content->SetCurrentIndex(10);  // the station above unit 1
        EXPECT_EQ(content->Process(false), 1);
        EXPECT_TRUE(content->ready);
        content->Draw(canvas);
    }
    CFlowProcess& Flow() { return static_cast<CFlowProcess&>(*content); }
};

bool Inside(CPoint p) { return p.x >= 25 && p.x <= 775 && p.y >= -475 && p.y <= -25; }

}  // namespace

TEST(FlowPlot, FrameValuesFollowTheSettings) {
    CPlotFixture f(Given{{"Model Type", "Est. water level from flow"}});
    CPlotAxes axes;
    f.content->FillAxes(axes);
    EXPECT_EQ(axes.xName, "Time");
    EXPECT_EQ(axes.xUnit, "Seconds");
    EXPECT_FLOAT_EQ(axes.xMin, 1.0f);
    EXPECT_FLOAT_EQ(axes.xMax, 1000000.0f);
    EXPECT_EQ(axes.yName, "Drawdown");
    EXPECT_EQ(axes.yUnit, "Meters");
    EXPECT_FLOAT_EQ(axes.yMin, 0.00001f);
    // The view of mode 5 holds a flow content.
    CPlotViewModel view(&f.doc);
    view.SetMode(kPlotFlow);
    EXPECT_NE(dynamic_cast<CFlowProcess*>(view.content.get()), nullptr);
}

TEST(FlowPlot, DrawsGridDataModelAndLegendLine) {
    CPlotFixture f(Given{{"Y axis max. scale", "0.01"}, {"X axis max. scale", "10000"}, {"X axis decades", "4"}});
    const CFlowProcess& p = f.Flow();
    ASSERT_EQ(p.currentUnit, 0);
    // Grid: interior decades, dotted, (127, 127, 255).
    std::vector<int32_t> verticals;
    for (const auto* i : f.canvas.Of(Op::LineTo))
        if (i->pen.style == kPenDot && i->pen.color == Rgb(127, 127, 255) && i->points[0].x == i->points[1].x) {
            verticals.push_back(i->points[0].x);
            EXPECT_EQ(i->points[0].y, -25);
            EXPECT_EQ(i->points[1].y, -475);
        }
    EXPECT_EQ(verticals, (std::vector<int32_t>{212, 400, 587}));
    // Data and model: one 5 x 5 square per value inside the plot, the data in
    // (150, 100, 100), the model in blue (all flows here are positive).
    int data = 0, model = 0;
    for (const auto* i : f.canvas.Of(Op::FillRect)) {
        const CRect& r = i->rect;
        if (r.right - r.left != 5 || r.top - r.bottom != 5 || r.bottom == -520) continue;
        EXPECT_TRUE(Inside({r.left + 2, r.bottom + 2}));
        data += i->color == Rgb(150, 100, 100);
        model += i->color == Rgb(0, 0, 255);
    }
    EXPECT_EQ(data, 40);
    EXPECT_EQ(model, 40);
    // Legend line: texts on the baseline -520 placed by their measured widths.
    std::vector<const CRecordingCanvas::Item*> legend;
    for (const auto* i : f.canvas.Of(Op::Text))
        if (i->points[0].y == -520) legend.push_back(i);
    ASSERT_EQ(legend.size(), 6u);
    EXPECT_EQ(legend[0]->text, "Flow data (+:");
    EXPECT_EQ(legend[0]->points[0].x, 50);
    EXPECT_TRUE(legend[0]->opaque);
    EXPECT_EQ(legend[0]->font.height, 12);
    EXPECT_EQ(legend[1]->points[0].x, 50 + 13 * 6 + 2 + 5 + 1);
    EXPECT_EQ(legend[2]->text, ")     Modeled flow (+:");
    EXPECT_EQ(legend[4]->text, ")     ");
    char want[256];
    std::snprintf(want, sizeof want, "Transmissivity: %f     Storage: %f     RMS Error: %f     Flow Unit: %i", p.T,
                  p.S, p.rms, 1);
    EXPECT_EQ(legend[5]->text, want);
    EXPECT_EQ(legend[5]->points[0].x, legend[4]->points[0].x + 6 * 6);
}

TEST(FlowPlot, SlugCurvesCoverOnlyTheirBetaRange) {
    CPlotFixture f(Given{{"Model Type", "Est. water level from flow"},
                    {"Plot standard wellhead slug test curves (only applies to entire well or single flow unit)", "1"},
                    {"Y axis max. scale", "1"}});
    const double r = f.Flow().data.units[0].series.radius;
    int curves = 0;
    for (const auto* i : f.canvas.Of(Op::Polyline)) {
        ++curves;
        double T = i->pen.style == kPenSolid ? 1e-4 : i->pen.style == kPenDash ? 1e-2 : 1.0;
        for (CPoint pt : i->points) {
            EXPECT_TRUE(Inside(pt));
            // x back to time: 6 decades over 750 units from 1 s.
            const double t = std::pow(10.0, (pt.x - 25) / 125.0);
            const double beta = T * t / (r * r);
            EXPECT_GE(beta, 0.02 * 0.98) << pt.x;
            EXPECT_LE(beta, 200.0 * 1.02) << pt.x;
        }
    }
    EXPECT_GE(curves, 6);
    std::vector<std::string> legend;
    for (const auto* i : f.canvas.Of(Op::Text))
        if (i->points[0].x == 750) legend.push_back(i->text);
    EXPECT_EQ(legend, (std::vector<std::string>{"Red: S=10E-5", "Grn: S=10E-3", "Blu: S=10E-1", "Sol: T=10E-4",
                                                "Das: T=10E-2", "Dot: T=10E-0"}));
}

TEST(FlowPlot, PumpCurvesInFlowModeShowTheInflow) {
    CPlotFixture f(Given{{"Plot standard wellhead pump test curves (only applies to entire well or single flow unit)", "1"},
                    {"Pump rate (cubic meters/sec)", "0.001"},
                    {"Y axis max. scale", "0.01"}});
    // Late on every curve the well's storage is spent and the inflow is the pump rate.
    int atRate = 0;
    for (const auto* i : f.canvas.Of(Op::Polyline)) {
        for (CPoint pt : i->points) EXPECT_TRUE(Inside(pt));
        const CPoint last = i->points.back();
        // 0.001 m3/s on a 6-decade axis from 1e-8 to 0.01: y = 450 * 5 / 6 - 475 = -100.
        atRate += std::abs(last.y - (-100)) <= 2;
    }
    EXPECT_GE(atRate, 3);
}
