// The formation-evaluation methods on the command line, run as a real process with a
// repository of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/DocumentFile.h"
#include "formation/FormationTestUtil.h"
#include "base/Json.h"
#include "repository/RepoTestUtil.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"

namespace sq {
namespace {

using sqtest::CTempDir;

struct CRun {
    int status;
    std::string out, err;
};

// The fixture is built anew for each test and saves its document to disk, as the program under
// test runs in another process and cannot see objects made here.
struct FormationCli : ::testing::Test {
    CTempDir dir;
    std::string repo, doc;

    void SetUp() override {
        repo = dir.File("repo.mdb");
        doc = dir.File("well.stv");
        // Archie rocks (Rw 0.1, a 1, m 2) with a gamma log and fresh water.
        CStrataquillDoc d;
        // The 61 samples run from depth 100 to 130. Porosity goes from 0.05 to 0.29 and GR from 20
        // to 140, both linear in k, so the GR and porosity points lie on one straight line, which
        // the graphical model test relies on.
        std::vector<float> depths, rt, phi, rw, gr;
        for (int k = 0; k < 61; ++k) {
            depths.push_back(100.0f + 0.5f * k);
            phi.push_back(0.05f + 0.004f * k);
            rt.push_back(0.1f / (phi.back() * phi.back()));
            rw.push_back(0.1f);
            gr.push_back(20.0f + 2.0f * k);
        }
        test::AddLog(d, "RT", depths, rt, "ohmm");
        test::AddLog(d, "PHI", depths, phi, "v/v");
        test::AddLog(d, "RW", depths, rw, "ohmm");
        test::AddLog(d, "GR", depths, gr, "API");
        std::string error;
        ASSERT_TRUE(SaveDocument(d, doc, error)) << error;
    }

    // Goes through the shell: the repository variable is set for this one command, and arguments
    // with spaces must bring their own single quotes. Output goes to two files that the next run
    // overwrites, so their text is copied into the result at once.
    CRun Run(const std::string& args) {
        const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
        const std::string cmd =
            "STRATAQUILL_REPOSITORY='" + repo + "' '" SQ_CLI_PATH "' " + args + " >'" + out + "' 2>'" + err + "'";
        const int rc = std::system(cmd.c_str());
        return {WEXITSTATUS(rc), sqtest::ReadFileText(out), sqtest::ReadFileText(err)};
    }

    // A missing key gives NaN, which fails an EXPECT_EQ or EXPECT_NEAR against any number, so an
    // absent result cannot pass as 0.
    static double Result(const std::string& json, const std::string& key) {
        CJsonValue v;
        std::string error;
        EXPECT_TRUE(ParseJson(json, v, error)) << error << json;
        const CJsonValue* results = v.Find("results");
        const CJsonValue* x = results ? results->Find(key) : nullptr;
        return x ? x->number : NAN;
    }

    // Opens the repository file directly, to see what the command really stored. The set is built
    // on the repository object, which is declared first and so outlives it.
    std::vector<CGraphicalModelsRecord> GraphicalModels() {
        CNullSink sink;
        auto r = CRepository::Open(repo, sink);
        CGraphicalModelsRepository set(*r);
        EXPECT_TRUE(set.Open(sink));
        return set.Walk();
    }
};

TEST_F(FormationCli, PickettFitInTheResults) {
    const CRun r = Run("run cross-plot '" + doc +
                       "' --set 'Horizontal Trace=RT' --set 'Vertical Trace=PHI' --set 'Plotting Mode=1' "
                       "--set 'Horizontal Plotting Scale Minimum=0.1' --set 'Horizontal Plotting Scale Maximum=100' "
                       "--set 'Vertical Plotting Scale Minimum=0.01' --set 'Vertical Plotting Scale Maximum=1' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    // With Rw 0.1 and an exponent of 2, log10(phi) = -0.5 * log10(Rt) + 0.5 * log10(0.1). The
    // slope is -0.5, and the intercept happens to be -0.5 as well for this Rw.
    EXPECT_NEAR(Result(r.out, "m"), -2.0, 1e-4);
    EXPECT_NEAR(Result(r.out, "Rw"), 0.1, 1e-5);
    EXPECT_NEAR(Result(r.out, "slope"), -0.5, 1e-5);
    EXPECT_NEAR(Result(r.out, "intercept"), -0.5, 1e-5);  // log10(phi) at Rt = 1
    EXPECT_EQ(Result(r.out, "points"), 61.0);
    // One depth: the window around it.
    const CRun one = Run("run cross-plot '" + doc +
                         "' --set 'Horizontal Trace=RT' --set 'Vertical Trace=PHI' --set 'Plotting Mode=1' "
                         "--set 'Depth Interval=2' --index 30 --json");
    ASSERT_EQ(one.status, 0) << one.err;
    // An interval of 2 reaches 1 each way, two steps of 0.5 on both sides of index 30, which makes
    // 5 points.
    EXPECT_EQ(Result(one.out, "points"), 5.0);
    // The dialog's checks.
    const CRun bad = Run("run cross-plot '" + doc + "' --set 'Horizontal Trace=RT'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Error: you must select vertical and horizontal traces."), std::string::npos) << bad.err;
}

// Without scales, plot and run take the curves' own: the picture is the one drawn with
// those scales given, not the one of 0 to 1000.
TEST_F(FormationCli, AxesWithoutScalesTakeTheirCurves) {
    CStrataquillDoc d;
    std::string error;
    ASSERT_TRUE(LoadDocument(d, doc, error)) << error;
    auto* rt = dynamic_cast<CLineTrace*>(d.TraceAt(0));
    ASSERT_TRUE(rt && rt->name == "RT");
    rt->scaleMin = 0.2f, rt->scaleMax = 2000.0f, rt->scaleType = kScaleLogarithmic;
    const std::string scaled = dir.File("scaled.stv");
    ASSERT_TRUE(SaveDocument(d, scaled, error)) << error;
    const std::string plot = "plot cross-plot '" + scaled + "' --index 30 --set x_trace=RT --set y_trace=PHI ";
    // The first two must give the same bytes: no scales at all, and RT's display scale with PHI's
    // 0 to 100 spelled out. The third uses 0 to 1000 on both axes and must differ, which shows
    // that the scales reach the picture.
    const struct {
        std::string scales, file;
    } plots[] = {
        {"", "curves.png"},
        {"--set x_min=0.2 --set x_max=2000 --set x_logarithmic=1 --set y_min=0 --set y_max=100 ", "given.png"},
        {"--set x_min=0 --set x_max=1000 --set y_min=0 --set y_max=1000 ", "old.png"},
    };
    for (const auto& p : plots) {
        const CRun r = Run(plot + p.scales + "-o '" + dir.File(p.file) + "'");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string curves = sqtest::ReadFileText(dir.File("curves.png"));
    // Two empty reads would also be equal, so emptiness is ruled out first.
    EXPECT_FALSE(curves.empty());
    EXPECT_EQ(curves, sqtest::ReadFileText(dir.File("given.png")));
    EXPECT_NE(curves, sqtest::ReadFileText(dir.File("old.png")));

    const CRun r = Run("run cross-plot '" + scaled + "' --set x_trace=RT --set y_trace=PHI --json");
    ASSERT_EQ(r.status, 0) << r.err;
    // The logarithmic axis is reported as widened: 0.2 goes down to 0.1 and 2000 up to 10000.
    // PHI's axis is linear and keeps 0 to 100.
    EXPECT_FLOAT_EQ(static_cast<float>(Result(r.out, "horizontal minimum")), 0.1f);  // whole decades
    EXPECT_FLOAT_EQ(static_cast<float>(Result(r.out, "horizontal maximum")), 10000.0f);
    EXPECT_EQ(Result(r.out, "vertical minimum"), 0.0);
    EXPECT_EQ(Result(r.out, "vertical maximum"), 100.0);
    EXPECT_EQ(Result(r.out, "plotted"), 61.0);
}

TEST_F(FormationCli, GraphicalModelEditorAndFractionLogs) {
    // The two constituents sit at the ends of the document's GR and porosity line, at samples 0
    // and 60.
    const std::string model =
        "--set 'Model Type=Binary' --set 'Name of Constituent 1=Clean' --set 'X Value 1=20' --set 'Y Value 1=0.05' "
        "--set 'Name of Constituent 2=Shaly' --set 'X Value 2=140' --set 'Y Value 2=0.29' ";
    // The later --set for the second Y value overrides the one in model, making both 0.05. The
    // refusal must leave nothing stored.
    CRun r = Run("run graphical-model '" + doc + "' " + model + "--set 'Y Value 2=0.05' --set 'Model Name=GR-PHI'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: equal Y values cause singularity."), std::string::npos) << r.err;
    EXPECT_TRUE(GraphicalModels().empty());
    r = Run("run graphical-model '" + doc + "' " + model + "--set 'Model Name=GR-PHI' --set 'New Model Description=two'");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run("run graphical-model '" + doc + "' " + model + "--set 'Model Name=GR-PHI'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: a model with this name already exists in the repository!"), std::string::npos);
    auto models = GraphicalModels();
    // The refused second run neither added a record nor changed the first one's description.
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].description, "two");
    EXPECT_EQ(models[0].modelType, 1);

    const std::string out = dir.File("fractions.stv");
    r = Run("run cross-plot '" + doc +
            "' --set 'Horizontal Trace=GR' --set 'Vertical Trace=PHI' --set 'Plotting Mode=Graphical Model' "
            "--set 'Select Model=GR-PHI' --set 'Generate Logs From Model=1' --set 'Horizontal Plotting Scale Maximum=200' "
            "--set 'Vertical Plotting Scale Maximum=0.5' -o '" + out + "' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"added\":[\"Clean\",\"Shaly\"]"), std::string::npos) << r.out;
    CStrataquillDoc d;
    std::string error;
    ASSERT_TRUE(LoadDocument(d, out, error)) << error;
    // Four source logs and two fraction logs, in the order of the constituents.
    ASSERT_EQ(d.TraceCount(), 6u);
    // The samples lie on the line of the two constituents: lever-rule fractions.
    const CLineTrace* clean = test::LineAt(d, 4);
    // The clean fraction is (140 - GR) / (140 - 20) with GR = 20 + 2k: 1 at k = 0, 0.5 at k = 30
    // and 0 at k = 60.
    for (size_t k = 0; k < 61; k += 10) EXPECT_NEAR(clean->ValueAt(k), 1.0f - (2.0f * k) / 120.0f, 1e-4f) << k;

    r = Run("run graphical-model '" + doc + "' --set 'Name=GR-PHI' --set Button=Delete");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(GraphicalModels().empty());
}

// Depths 102 and 120 are samples 4 and 40, whose porosities are 0.05 + 0.016 = 0.066 and 0.05 +
// 0.16 = 0.21. The ground truth thus agrees with the document, and coefficients near 1 and -2 must
// come back.
TEST_F(FormationCli, EquationModelCalibratedFromGroundTruthAndReused) {
    // Archie a and m from two depths of known porosity, stored as a new model.
    CRun r = Run("run equation-model '" + doc +
                 "' --set 'Basic Equation=3' --set 'Logs 1=RT' --set 'Logs 2=RW' --set 'Calculate from ground truth 1=1' "
                 "--set 'Depth 1=102' --set 'Ground Truth 1=0.066' --set 'Depth 2=120' --set 'Ground Truth 2=0.21' "
                 "--set Button=New --set 'Model Name=Archie' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    CNullSink sink;
    {
        // The inner block ends the life of the repository object before the next command uses the
        // file from its own process.
        auto repository = CRepository::Open(repo, sink);
        CEquationModelsRepository set(*repository);
        ASSERT_TRUE(set.Open(sink));
        auto rec = set.FindByName("Archie");
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->formula, 3);
        EXPECT_NEAR(rec->coef[0], 1.0f, 2e-3f);
        EXPECT_NEAR(rec->coef[1], -2.0f, 2e-3f);
    }
    // This run names the stored model and gives no coefficients, so the right porosities show that
    // they were read back from the repository.
    const std::string out = dir.File("porosity.stv");
    r = Run("run equation-model '" + doc +
            "' --set Name=Archie --set 'Generate new log from equation=1' --set 'Logs 1=RT' --set 'Logs 2=RW' -o '" + out +
            "'");
    ASSERT_EQ(r.status, 0) << r.err;
    CStrataquillDoc d;
    std::string error;
    ASSERT_TRUE(LoadDocument(d, out, error)) << error;
    const CLineTrace* p = test::LineAt(d, 4);
    ASSERT_EQ(p->name, "Porosity");
    for (size_t k = 0; k < 61; k += 12) EXPECT_NEAR(p->ValueAt(k), 0.05f + 0.004f * k, 1e-3f);
    // Save without a model.
    r = Run("run equation-model '" + doc + "' --set Button=Save");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: No model selected."), std::string::npos);
}

TEST_F(FormationCli, PrincipalComponentsChecksAndLogs) {
    // Log 2 is left out between 1 and 3, and such a gap in the selection is refused.
    CRun r = Run("run principal-components '" + doc + "' --set 'Log 1=RT' --set 'Log 3=PHI'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: Selected logs must be contiguous beginning with the first log."), std::string::npos);
    r = Run("run principal-components '" + doc + "' --set 'Log 1=PHI' --set 'Log 2=GR' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"added\":[\"Component 1\",\"Component 2\"]"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace sq
