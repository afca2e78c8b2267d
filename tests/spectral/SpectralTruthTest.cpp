// Truth: calibration standards of known, asymmetric concentrations made into a window
// model and a basis-spectra model through the program's own calibration methods; the
// synthetic borehole's formation spectra must then give the layers' K, U and Th.
#include <gtest/gtest.h>

#include "document/LineTrace.h"
#include "io/RawDataImport.h"
#include "spectral/SpectralTestUtil.h"

namespace sq {
namespace {

using namespace sqtest;
using fixtures::SyntheticLayerAt;
using fixtures::SyntheticLayers;

// Gives null both for a name that is not found and for a trace of another kind, so callers test
// the pointer before using it.
const CLineTrace* Line(const CStrataquillDoc& doc, const std::string& name) {
    const int i = doc.FindTrace(name);
    return i < 0 ? nullptr : dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(i)));
}

// Depths closer than 0.6 m to the top or bottom of a layer are left out of the comparison. A
// boundary at 100 m would rule out 99.5 and 100.5 but keep 99 and 101.
bool NearBoundary(float depth) {
    for (const auto& l : SyntheticLayers())
        if (std::fabs(depth - l.top) < 0.6f || std::fabs(depth - l.bottom) < 0.6f) return true;
    return false;
}

void ImportFormation(CStrataquillDoc& doc) {
    CRecordingSink sink;
    const auto bytes = fixtures::SyntheticSpectralFile().Bytes();
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with
    // whatever the document holds.
    ASSERT_TRUE(ImportRawDataBytes(doc, bytes, "synthetic-spectral.rd", sink));
}

// Every sample away from a layer boundary within 2 % of its layer's concentrations.
void ExpectLayers(const CStrataquillDoc& doc) {
    const CLineTrace* k = Line(doc, "K");
    const CLineTrace* u = Line(doc, "U");
    const CLineTrace* th = Line(doc, "Th");
    ASSERT_TRUE(k && u && th);
    // The error traces are checked here because their units are read through the pointers below.
    ASSERT_TRUE(Line(doc, "K Err") && Line(doc, "U Err") && Line(doc, "Th Err"));
    // K in per cent, U and Th in ppm (equivalent uranium and thorium).
    EXPECT_EQ(k->units, "%");
    EXPECT_EQ(u->units, "ppm");
    EXPECT_EQ(th->units, "ppm");
    EXPECT_EQ(Line(doc, "K Err")->units, "+/- %");
    EXPECT_EQ(Line(doc, "Th Err")->units, "+/- ppm");
    int checked = 0;
    for (size_t i = 0; i < k->SampleCount(); ++i) {
        const float depth = k->DepthAt(i);
        if (NearBoundary(depth)) continue;
        const auto& layer = SyntheticLayerAt(depth);
        struct {
            const CLineTrace* trace;
            float truth;
        } checks[] = {{k, layer.potassium}, {u, layer.uranium}, {th, layer.thorium}};
        for (const auto& c : checks) {
            const float v = c.trace->ValueAt(i);
            // The tolerance follows the true value: 10 ppm allows 0.2 ppm either way, and a true
            // value of 0 would demand exactly 0.
            EXPECT_NEAR(v, c.truth, 0.02f * c.truth) << c.trace->name << " at " << depth << " m";
        }
        ++checked;
    }
    // Without this count the test would pass if the traces were empty or if the boundary check
    // skipped every sample.
    EXPECT_GT(checked, 250);
}

// Standards of asymmetric make-up: each holds all three isotopes in other proportions.
const std::vector<CSource> kWindowStandards = {{6.0f, 2.0f, 4.0f}, {1.0f, 20.0f, 6.0f}, {2.0f, 5.0f, 40.0f}};
// Basis standards: the first holds K only, the second K and U, the third all three.
const std::vector<CSource> kBasisStandards = {{6.0f, 0.0f, 0.0f}, {1.0f, 20.0f, 0.0f}, {2.0f, 5.0f, 40.0f}};
// A long acquisition keeps the rounding to whole counts small beside the counts themselves. There
// is an upper limit: the test spectra are stored in 16 bits and capped at 65535, which at 3000 s
// is about 21.8 counts per second in one channel.
constexpr double kStandardSeconds = 3000.0;

TEST(SpectralTruth, WindowModelMadeFromStandardsRecoversTheLayers) {
    CSpectralRepo repo;
    // The model refers to its windows by name, so they are put into the repository before any
    // spectrum is processed.
    repo.AddKUThWindows();
    {
        // The block ends the record set before the runs below open the same repository file
        // through a connection of their own.
        CRecordingSink sink;
        CWSpectraModelsRepository set(repo.Repo());
        ASSERT_TRUE(set.Open(sink));
        CWSpectraModelsRecord m;
        m.name = "KUTh";
        m.isoNames = {"K", "U", "Th", "", ""};
        m.windowNames = {"K", "U", "Th", "", ""};
        for (size_t k = 0; k < 3; ++k) {
            // The known concentrations are entered here; the rates are left for the calibration
            // runs to fill in. Column order must match isoNames: K, U, Th.
            m.iso[k][0] = kWindowStandards[k].potassium;
            m.iso[k][1] = kWindowStandards[k].uranium;
            m.iso[k][2] = kWindowStandards[k].thorium;
        }
        set.Add(m);
    }
    CStrataquillDoc standards;
    AddSourceSpectra(standards, "Standards", kWindowStandards, kStandardSeconds);
    // Standards are numbered from 1 in the method's text but from 0 among the spectra, so standard
    // k is read from spectrum k - 1.
    for (int k = 1; k <= 3; ++k) {
        CRecordingSink sink;
        auto out = repo.Run("window-model-use-current-spectrum", standards, sink,
                            With(SixKevCalibration(), {{"Select Spectrum", "Standards"},
                                                       {"Window Model Name", "KUTh"},
                                                       {"Tested Standard", std::to_string(k)}}),
                            k - 1);
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << k << ": " << ::testing::PrintToString(sink.Texts());
    }
    {
        // A newly opened set shows what the runs stored in the repository, not the record built
        // above.
        CRecordingSink sink;
        CWSpectraModelsRepository set(repo.Repo());
        set.Open(sink);
        const auto m = set.FindByName("KUTh");
        ASSERT_TRUE(m);
        for (size_t k = 0; k < 3; ++k)
            for (size_t j = 0; j < 3; ++j) {
                // Each of the nine rates must be filled, which shows that a run for one standard
                // keeps the rows written by the runs before it.
                EXPECT_GT(m->cps[k][j], 0.0f);
                EXPECT_GT(m->cErr[k][j], 0.0f);
                EXPECT_LT(m->cErr[k][j], 0.1f);
            }
    }

    // The formation goes into a document of its own, so the standards' spectra cannot be picked up
    // by the run.
    CStrataquillDoc doc;
    ImportFormation(doc);
    CRecordingSink sink;
    // No depth index is given, unlike in the calibration runs, and traces over the whole borehole
    // are expected.
    auto out = repo.Run("spectrum", doc, sink,
                        With(SixKevCalibration(), {{"Process for generating traces", "Concentration from Window Model"},
                                                   {"Window Model Name", "KUTh"}}));
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(sink.Texts());
    // The concentrations come first, in the model's isotope order, and their errors follow in the
    // same order.
    EXPECT_EQ(out.result.added, (std::vector<std::string>{"K", "U", "Th", "K Err", "U Err", "Th Err"}));
    ExpectLayers(doc);
}

TEST(SpectralTruth, BasisModelMadeFromStandardsRecoversTheLayers) {
    CSpectralRepo repo;
    {
        CRecordingSink sink;
        CBSpectraModelsRepository set(repo.Repo());
        ASSERT_TRUE(set.Open(sink));
        CBSpectraModelsRecord m;
        m.name = "KUTh basis";
        m.testNames = {"K", "U", "Th", "", ""};
        for (size_t k = 0; k < 3; ++k) {
            const float c[3] = {kBasisStandards[k].potassium, kBasisStandards[k].uranium, kBasisStandards[k].thorium};
            // Standard k is given concentrations for isotopes 0 to k. The entries left out are the
            // zeros of kBasisStandards, so nothing is lost: the second standard has K 1 and U 20,
            // and its Th is 0.
            for (size_t j = 0; j <= k; ++j) m.iso[k][j] = c[j];
        }
        set.Add(m);
    }
    CStrataquillDoc standards;
    AddSourceSpectra(standards, "Standards", kBasisStandards, kStandardSeconds);
    // As with the window model, each run stores one standard's spectrum in the model, and the
    // three must be there before the model is used.
    for (int k = 1; k <= 3; ++k) {
        CRecordingSink sink;
        auto out = repo.Run("basis-model-use-current-spectrum", standards, sink,
                            With(SixKevCalibration(), {{"Select Spectrum", "Standards"},
                                                       {"Basis Model Name", "KUTh basis"},
                                                       {"Tested Standard", std::to_string(k)}}),
                            k - 1);
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << k << ": " << ::testing::PrintToString(sink.Texts());
    }
    CStrataquillDoc doc;
    ImportFormation(doc);
    CRecordingSink sink;
    auto out = repo.Run("spectrum", doc, sink,
                        With(SixKevCalibration(),
                             {{"Process for generating traces", "Concentration from Basis Spectra Model"},
                              {"Basis Model Name", "KUTh basis"}}));
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(sink.Texts());
    ExpectLayers(doc);
}

// The help's recipe: the borehole's own layers as standards, each with every isotope
// it holds: the granite (K, U and Th), a shale and the limestone. The model made from
// them gives every layer's K, U and Th; a second run replaces its own traces.
TEST(SpectralTruth, BasisModelFromTheLayersOfTheHelpRecoversTheLayers) {
    CSpectralRepo repo;
    CStrataquillDoc doc;
    ImportFormation(doc);
    // The depth picks the layer that serves as the standard, and the isotope is the name the model
    // gives to that standard.
    struct Standard {
        float depth;
        const char* isotope;
    } standards[] = {{240.0f, "K"}, {60.0f, "U"}, {190.0f, "Th"}};
    {
        CRecordingSink sink;
        CBSpectraModelsRepository set(repo.Repo());
        ASSERT_TRUE(set.Open(sink));
        CBSpectraModelsRecord m;
        m.name = "Layers";
        for (size_t k = 0; k < 3; ++k) {
            const auto& layer = SyntheticLayerAt(standards[k].depth);
            m.testNames[k] = standards[k].isotope;
            // Here the full row is entered, not just the isotopes up to k. Each layer holds a
            // share of the three isotopes, so the basis spectra cannot be had by stripping one
            // standard after another from a pure first one.
            m.iso[k][0] = layer.potassium;
            m.iso[k][1] = layer.uranium;
            m.iso[k][2] = layer.thorium;
        }
        set.Add(m);
    }
    const CTrace* spectra = nullptr;
    // Takes the first spectral trace, whatever its name; the loop stops as soon as one is found.
    for (size_t i = 0; i < doc.TraceCount() && !spectra; ++i)
        if (doc.KindAt(i) == kSpectralTraceKind) spectra = doc.TraceAt(i);
    ASSERT_NE(spectra, nullptr);
    // Counted before any concentration trace exists, as the base for the check after each run.
    const size_t traces = doc.TraceCount();
    for (int k = 1; k <= 3; ++k) {
        CRecordingSink sink;
        // The standards lie at depths in the log, so the sample index is looked up from the depth
        // and is not k - 1.
        const int index = int(spectra->LowerBoundDepth(standards[k - 1].depth));
        auto out = repo.Run("basis-model-use-current-spectrum", doc, sink,
                            With(SixKevCalibration(), {{"Select Spectrum", spectra->name},
                                                       {"Basis Model Name", "Layers"},
                                                       {"Tested Standard", std::to_string(k)}}),
                            index);
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << k << ": " << ::testing::PrintToString(sink.Texts());
    }
    for (int run = 0; run < 2; ++run) {
        // Adds the run number to failure messages, including those raised inside ExpectLayers.
        SCOPED_TRACE(run);
        CRecordingSink sink;
        auto out = repo.Run("spectrum", doc, sink,
                            With(SixKevCalibration(),
                                 {{"Process for generating traces", "Concentration from Basis Spectra Model"},
                                  {"Basis Model Name", "Layers"}}));
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(sink.Texts());
        EXPECT_EQ(out.result.added, (std::vector<std::string>{"K", "U", "Th", "K Err", "U Err", "Th Err"}));
        EXPECT_TRUE(sink.entries.empty()) << ::testing::PrintToString(sink.Texts());
        ExpectLayers(doc);
        // Six more traces after the first run and still six after the second: if the second run
        // added its own beside the old ones, there would be twelve.
        EXPECT_EQ(doc.TraceCount(), traces + 6);
    }
}

}  // namespace
}  // namespace sq
