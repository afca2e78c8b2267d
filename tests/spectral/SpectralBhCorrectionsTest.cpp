/*
 * Tests the borehole-diameter correction of K, U and Th logs, from the single response factor up
 * to a full run of the method. The first test calls the factor functions directly. The others
 * build a document of four constant logs, pass the trace choices as pairs of prompt and text, and
 * look at the added traces or the validation messages. A corrected value is the input times the
 * factor at the caliper diameter, divided by the factor at the model diameter.
 */
#include <gtest/gtest.h>

#include "document/LineTrace.h"
#include "spectral/SpectralBhCorrections.h"
#include "spectral/SpectralTestUtil.h"

namespace sq {
namespace {

using sqtest::Given;

TEST(SpectralBhCorrections, FactorsFollowTheResponseCurves) {
    // Diameters are in inches. Below 1.5 the first slope is carried on: potassium rises 0.13 from
    // 1.5 to 3.0, or 0.0866667 per inch, so 0.5 gives 1 - 0.0866667. From 12 up the curves are
    // level, so 20 repeats the row for 12.
    struct {
        double d, k, u, th;
    } cases[] = {{1.5, 1.0, 1.0, 1.0},          {3.0, 1.13, 1.03, 1.05},         {4.0, 1.1966667, 1.11, 1.1166667},
                 {7.0, 1.39, 1.27, 1.31},        {9.0, 1.44, 1.42, 1.37},          {12.0, 1.5, 1.48, 1.46},
                 {20.0, 1.5, 1.48, 1.46},        {0.5, 1.0 - 0.086666666, 0.98, 1.0 - 0.0333333}};
    for (const auto& c : cases) {
        EXPECT_NEAR(BoreholeFactor(EElement::Potassium, c.d), c.k, 1e-6) << c.d;
        EXPECT_NEAR(BoreholeFactor(EElement::Uranium, c.d), c.u, 1e-6) << c.d;
        EXPECT_NEAR(BoreholeFactor(EElement::Thorium, c.d), c.th, 1e-6) << c.d;
    }
    EXPECT_EQ(CaliperFactorToInches("m"), 39.37008);
    EXPECT_EQ(CaliperFactorToInches("Inches"), 1.0);
    EXPECT_EQ(CaliperFactorToInches("mm"), 0.03937008);
    // A unit that is not a length is answered with 0.
    EXPECT_EQ(CaliperFactorToInches("API"), 0.0);
}

std::unique_ptr<CLineTrace> Log(const std::string& name, const std::string& units, float value) {
    auto t = std::make_unique<CLineTrace>(name, 1, 0, 2, 0.0f, 10.0f, units);
    for (int i = 0; i < 5; ++i) t->AppendSample(10.0f + float(i), value);
    return t;
}

// The order of adding matters: the inputs take indices 0 to 3, so the run test finds the corrected
// traces at 4 to 6. K is added with 1 where the others have 0, so that the check of its track
// means something.
void Borehole(CStrataquillDoc& doc, const std::string& caliperUnits, float caliper) {
    doc.AddTrace(Log("K", "pCi/g", 2.0f), kLineTraceKind, 1);
    doc.AddTrace(Log("U", "pCi/g", 3.0f), kLineTraceKind, 0);
    doc.AddTrace(Log("Th", "pCi/g", 4.0f), kLineTraceKind, 0);
    doc.AddTrace(Log("Caliper", caliperUnits, caliper), kLineTraceKind, 0);
}

const Given kAll = {{"K", "K"}, {"U", "U"}, {"Th", "Th"}, {"Select caliper trace", "Caliper"}};

TEST(SpectralBhCorrections, ScalesFromTheModelHoleToTheCaliper) {
    // At 7 in the K factor is 1.39 / 1.1966667 = 1.1616, which turns 2.0 into about 2.323. The
    // 0.1016 m hole and the 10.16 cm model both come to 4 in, where the ratio is 1.
    struct {
        const char* units;
        float caliper;
        Given model;
        double k, u, th;  // expected factors
    } cases[] = {
        {"IN", 7.0f, {}, 1.39 / 1.1966667, 1.27 / 1.11, 1.31 / 1.1166667},
        {"M", 0.1016f, {}, 1.0, 1.0, 1.0},  // 4 in, as the model
        {"in", 4.0f, {{"Enter borehole diameter of calibration model", "10.16"}, {"Calibration model diameter units", "Centimeters"}},
         1.0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        Borehole(doc, c.units, c.caliper);
        CRecordingSink sink;
        sqtest::CSpectralRepo repo;
        auto out = repo.Run("spectral-bh-corrections", doc, sink, sqtest::With(kAll, c.model));
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(sink.Texts());
        EXPECT_EQ(out.result.added, (std::vector<std::string>{"Corrected K", "Corrected U", "Corrected Th"}));
        const auto* k = dynamic_cast<const CLineTrace*>(doc.TraceAt(4));
        const auto* u = dynamic_cast<const CLineTrace*>(doc.TraceAt(5));
        const auto* th = dynamic_cast<const CLineTrace*>(doc.TraceAt(6));
        ASSERT_TRUE(k && u && th);
        ASSERT_EQ(k->SampleCount(), 5u);
        EXPECT_NEAR(k->ValueAt(2), 2.0 * c.k, 1e-4) << c.units;
        EXPECT_NEAR(u->ValueAt(2), 3.0 * c.u, 1e-4) << c.units;
        EXPECT_NEAR(th->ValueAt(2), 4.0 * c.th, 1e-4) << c.units;
        EXPECT_EQ(k->trackIndex, 1);
        EXPECT_EQ(k->units, "pCi/g");
        EXPECT_EQ(k->penWidth, 1);
        EXPECT_EQ(k->colorIndex, 2);
    }
}

TEST(SpectralBhCorrections, ChecksEveryChoice) {
    CStrataquillDoc doc;
    Borehole(doc, "API", 7.0f);
    const CMethod* m = FindMethod("spectral-bh-corrections");
    ASSERT_TRUE(m);
    CParamValues values;
    ReadMethodValues(*m, &doc, {}, values);
    EXPECT_EQ(m->Validate(doc, values),
              (std::vector<std::string>{"Error: No potassium trace selected.", "Error: No uranium trace selected.",
                                        "Error: No thorium trace selected.", "Error: No caliper trace selected."}));
    // Once the four traces are chosen the selection errors go, and the caliper's unit is what
    // remains to be refused.
    ReadMethodValues(*m, &doc, kAll, values);
    EXPECT_EQ(m->Validate(doc, values), std::vector<std::string>{"Error: Caliper trace units must be of type length."});
}

}  // namespace
}  // namespace sq
