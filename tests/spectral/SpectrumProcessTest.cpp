/*
 * Drives spectrum processing at three levels: a CSpectrumProcess on its own, the validation of the
 * "spectrum" method, and whole runs that write line traces into a document. ThreeSpectra supplies
 * the input, with counts a factor of ten apart so that a sum shows which spectra went into it.
 * Settings go through Apply or are set directly, PrepareIndex then builds the summed spectrum, and
 * DisplayValue and Draw read what it left, so an index has to be prepared first. Method runs also
 * need a repository holding the windows and models they name.
 */
#include <gtest/gtest.h>

#include "canvas/RecordingCanvas.h"
#include "document/LineTrace.h"
#include "spectral/SpectralTestUtil.h"
#include "spectral/SpectrumMethod.h"

namespace sq {
namespace {

using namespace sqtest;

// Three 4-channel spectra at 1, 2 and 3 m, spectrum i holding 10^i counts per channel,
// each acquired for 10 s.
CSpectralTrace* ThreeSpectra(CStrataquillDoc& doc) {
    auto t = std::make_unique<CSpectralTrace>("Spectra", 0.0f, 4.0f, "Channel");
    t->SetChannelCount(4);
    for (int i = 0; i < 3; ++i) {
        const auto c = static_cast<uint16_t>(i == 0 ? 1 : i == 1 ? 10 : 100);
        t->AddSpectrum(float(i + 1), 10.0f, 0.0f, 20.0f + float(i), 1100.0f, {c, c, c, c});
    }
    // Turns the 10 s acquisition times into running totals of 10, 20 and 30 s, so it has to follow
    // the last AddSpectrum; the drawn title reads the 30.
    t->AccumulateTotalTimes();
    // The document owns the trace from here on. The returned pointer is for access only and must
    // not outlive the document.
    return static_cast<CSpectralTrace*>(doc.AddTrace(std::move(t), kSpectralTraceKind, 2));
}

TEST(SpectrumProcess, SummingAddsNeighboursAlternatelyAndReflectsAtTheEnds) {
    CStrataquillDoc doc;
    CSpectralTrace* t = ThreeSpectra(doc);
    CSpectrumProcess p(&doc);
    // No sum: the spectrum divided by its own time.
    ASSERT_TRUE(p.PrepareIndex(*t, 1));
    // The count includes the centre spectrum, so 1 means that nothing was added to it.
    EXPECT_EQ(p.summedCount, 1);
    EXPECT_FLOAT_EQ(p.DisplayValue(0), 1.0f);
    EXPECT_FLOAT_EQ(p.summedLiveTime, 10.0f);
    // Mean step 2/3 m: a 2 m sum at the first spectrum adds spectrum 1 and then spectrum
    // 1 again (the reflection of -1).
    p.settings.depthSum = 2.0f;
    ASSERT_TRUE(p.PrepareIndex(*t, 0));
    // 2 m divided by the 2/3 m step gives 3 spectra. Their 1 + 10 + 10 = 21 counts over 30 s make
    // 0.7 counts per second.
    EXPECT_EQ(p.summedCount, 3);
    EXPECT_FLOAT_EQ(p.summedLiveTime, 30.0f);
    EXPECT_FLOAT_EQ(p.DisplayValue(3), (1.0f + 10.0f + 10.0f) / 30.0f);
    // A time sum beyond the whole trace stops when the counters run out.
    p.settings.sumByDepth = false;
    p.settings.timeSum = 1.0e6f;
    ASSERT_TRUE(p.PrepareIndex(*t, 0));
    // Seven exceeds the three spectra there are, so reflected ones count repeatedly; 7 x 10 s
    // gives the 70 s, far short of the time asked for.
    EXPECT_EQ(p.summedCount, 7);
    EXPECT_FLOAT_EQ(p.summedLiveTime, 70.0f);
    // Clamped channel reads; no spectrum beyond the trace.
    EXPECT_EQ(p.DisplayValue(-5), p.DisplayValue(0));
    EXPECT_EQ(p.DisplayValue(99), p.DisplayValue(3));
    // Valid indices are 0 to 2. A refused index also empties displaySpectrum, so the previous sum
    // does not stay on show.
    EXPECT_FALSE(p.PrepareIndex(*t, 3));
    EXPECT_TRUE(p.displaySpectrum.empty());
}

TEST(SpectrumProcess, OkRoundsTheScaleAndChecksTheCalibration) {
    CStrataquillDoc doc;
    ThreeSpectra(doc);
    CSpectrumProcess p(&doc);
    CRecordingSink sink;
    CSpectrumSettings s;
    // The second-point bins must differ from the first-point bins, or Apply returns an error
    // instead of an empty list.
    s.firstBinTwo = s.secondBinTwo = 113;
    s.plottingScale = 1500.0f;
    s.logPlot = true;
    EXPECT_TRUE(p.Apply(s, nullptr, sink).empty());
    // 1500 goes up to the round figure 2000, and the count axis follows the rounded scale: its top
    // is 2000 and its logarithmic bottom three decades lower, 2000 / 1000 = 2.
    EXPECT_FLOAT_EQ(p.settings.plottingScale, 2000.0f);
    EXPECT_FLOAT_EQ(p.countTop, 2000.0f);
    EXPECT_FLOAT_EQ(p.countBottom, 2.0f);
    s.secondBinOne = s.secondBinTwo;
    EXPECT_EQ(p.Apply(s, nullptr, sink), std::vector<std::string>{"Error: the two bins of a calibration point must differ."});
}

TEST(SpectrumMethod, DialogChecksComeInOrder) {
    CStrataquillDoc doc;
    ThreeSpectra(doc);
    const CMethod* m = FindMethod("spectrum");
    ASSERT_TRUE(m);
    // Validate reports just the first failing check. The first case also has a bad scale, yet only
    // the missing trace is named; in the second, 5 would pass the linear limit of 0.01 but not the
    // logarithmic limit of 10.
    struct {
        Given given;
        std::string message;
    } cases[] = {
        {{{"Select Spectrum", ""}, {"Scale", "0.001"}}, "Error: you must select a spectrum trace."},
        {{{"Logarithmic", "1"}, {"Scale", "5"}}, "Error: plotting scale must be 10 or greater when plotting logarithmically."},
        {{{"Scale", "0.001"}}, "Error: plotting scale must be 0.01 or greater when plotting linearly."},
        {{{"Bin Second Point 2", "0"}}, "Error: the two bins of a calibration point must differ."},
    };
    for (const auto& c : cases) {
        CParamValues values;
        // Reading succeeds for these values too: it only parses them, and Validate judges them
        // afterwards.
        ASSERT_EQ(ReadMethodValues(*m, &doc, c.given, values).status, CMethodRunOutcome::Status::Ok);
        EXPECT_EQ(m->Validate(doc, values), std::vector<std::string>{c.message});
    }
    // The unset second-point bins take the default of the trace's channel count.
    CParamValues values;
    ReadMethodValues(*m, &doc, {}, values);
    EXPECT_EQ(values.Integer("Bin Second Point 1"), DefaultCalibrationBin(4));
    EXPECT_TRUE(m->Validate(doc, values).empty());
}

TEST(SpectrumMethod, WindowsOnlyWritesTheRatesOfTheDefinedWindows) {
    CSpectralRepo repo;
    repo.AddWindow("Low", 0, 2.5);    // channels 0..1 of a 4-channel spectrum over 0..10 keV
    repo.AddWindow("High", 5, 10);    // channels 2..4, of which 2 and 3 exist
    CStrataquillDoc doc;
    ThreeSpectra(doc);
    CRecordingSink sink;
    // Gain 2.5 keV per channel: spectra over 0..10 keV.
    const Given calibration = {{"Energy Second Point 1", "10"}, {"Bin Second Point 1", "4"},
                               {"Energy Second Point 2", "10"}, {"Bin Second Point 2", "4"}};
    // The isotope slots are taken in order and "None" is passed over, so Low and High become
    // traces 1 and 2, behind the spectra at index 0.
    auto out = repo.Run("spectrum", doc, sink,
                        With(calibration, {{"Isotope 1", "Low"}, {"Isotope 2", "None"}, {"Isotope 3", "High"}}));
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(sink.Texts());
    EXPECT_EQ(out.result.added, (std::vector<std::string>{"Low", "High"}));
    const auto* low = dynamic_cast<const CLineTrace*>(doc.TraceAt(1));
    const auto* high = dynamic_cast<const CLineTrace*>(doc.TraceAt(2));
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->units, "CPS");
    EXPECT_EQ(low->trackIndex, 2);
    EXPECT_EQ(low->depths, doc.TraceAt(0)->depths);
    // Spectrum i: 10^i counts in 10 s per channel; each window holds two channels.
    EXPECT_FLOAT_EQ(low->ValueAt(0), 0.2f);
    EXPECT_FLOAT_EQ(low->ValueAt(1), 2.0f);
    EXPECT_FLOAT_EQ(high->ValueAt(2), 20.0f);

    // One depth: what the view shows, nothing stored.
    CStrataquillDoc one;
    ThreeSpectra(one);
    // The trailing 1 is a spectrum index that limits the run to one depth. Such a run still ends
    // with Ok, but with an empty added list.
    out = repo.Run("spectrum", one, sink, With(calibration, {{"Isotope 1", "Low"}}), 1);
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok);
    EXPECT_EQ(one.TraceCount(), 1u);
    EXPECT_TRUE(out.result.added.empty());
}

// A window model with three isotopes in its five slots. The first index of cps and iso is the
// tested standard, the second the window or isotope; each standard is richest in its own isotope,
// which keeps the matrices invertible.
CWSpectraModelsRecord KUThModel(const std::string& name) {
    CWSpectraModelsRecord m;
    m.name = name;
    m.isoNames = {"K", "U", "Th", "", ""};
    m.windowNames = {"K", "U", "Th", "", ""};
    const float rates[3][3] = {{40, 6, 2}, {9, 30, 5}, {14, 11, 25}};
    for (size_t k = 0; k < 3; ++k)
        for (size_t j = 0; j < 3; ++j) {
            m.cps[k][j] = rates[k][j];
            m.iso[k][j] = k == j ? 5.0f : 1.0f;
        }
    return m;
}

TEST(SpectrumMethod, BadInputIsReportedAndNothingIsStored) {
    CSpectralRepo repo;
    repo.AddKUThWindows();
    // The reversed limits are stored as given, so the run itself has to reject them.
    repo.AddWindow("Upside down", 2000, 1500);
    {
        CRecordingSink sink;
        CWSpectraModelsRepository set(repo.Repo());
        set.Open(sink);
        auto m = KUThModel("Complete");
        set.Add(m);
        m = KUThModel("Lost window");
        m.windowNames[1] = "Bi-214";
        set.Add(m);
        m = KUThModel("Two standards");
        // Clearing the third standard's count rates leaves a zero row, which makes the matrix
        // singular: the solver's message comes first, then the one naming the model.
        m.cps[2] = {};
        set.Add(m);
    }
    const Given model = {{"Process for generating traces", "Concentration from Window Model"}};
    struct {
        const char* what;
        std::function<void(CSpectralTrace&)> spoil;
        Given given;
        std::vector<std::string> messages;
    } cases[] = {
        {"upside-down window", nullptr, {{"Isotope 1", "Upside down"}},
         {"Error: window \"Upside down\": upper energy must be greater than lower energy."}},
        {"unknown window", nullptr, {{"Isotope 1", "Radon"}}, {"Error: window \"Radon\" was not found in the repository."}},
        {"model window gone", nullptr, With(model, {{"Window Model Name", "Lost window"}}),
         {"Error: not all specified windows exist in the repository."}},
        {"model missing", nullptr, With(model, {{"Window Model Name", "Nowhere"}}),
         {"Error: window model \"Nowhere\" was not found in the repository."}},
        {"fewer standards than isotopes", nullptr, With(model, {{"Window Model Name", "Two standards"}}),
         {"Singular matrix in routine ludcmp",
          "Error: window model \"Two standards\" has 3 isotopes but count rates of only 2 tested standards."}},
        {"mixed channel counts", [](CSpectralTrace& t) { t.vectors[2].resize(8); },
         With(model, {{"Window Model Name", "Complete"}}),
         {"Error: the spectra of trace \"Spectra\" do not all have the same number of channels (spectrum 3 has 8, "
          "the first 4)."}},
        {"live time 0", [](CSpectralTrace& t) { t.acquisitionTimes[1] = 0.0f; },
         With(model, {{"Window Model Name", "Complete"}}),
         {"Error: spectrum 2 of trace \"Spectra\" has no acquisition time."}},
        {"basis model missing", nullptr,
         {{"Process for generating traces", "Concentration from Basis Spectra Model"}, {"Basis Model Name", "B"}},
         {"Error: basis model \"B\" was not found in the repository."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CSpectralTrace* t = ThreeSpectra(doc);
        // A null spoil leaves the spectra intact. The messages count spectra from 1, so the change
        // to vectors[2] is reported as spectrum 3.
        if (c.spoil) c.spoil(*t);
        CRecordingSink sink;
        auto out = repo.Run("spectrum", doc, sink, c.given);
        EXPECT_NE(out.status, CMethodRunOutcome::Status::Ok) << c.what;
        EXPECT_EQ(sink.Texts(), c.messages) << c.what;
        EXPECT_EQ(doc.TraceCount(), 1u) << c.what;
    }
}

TEST(SpectrumProcess, DrawsWindowsSpectrumCursorAndTitle) {
    CStrataquillDoc doc;
    CSpectralTrace* t = ThreeSpectra(doc);
    CSpectrumProcess p(&doc);
    CRecordingSink sink;
    CSpectrumSettings s;
    s.firstBinTwo = s.secondBinTwo = 4;
    s.firstEnergyTwo = s.secondEnergyTwo = 3000.0f;  // 750 keV per channel: 0..3000 keV
    s.plottingScale = 20.0f;
    ASSERT_TRUE(p.Apply(s, nullptr, sink).empty());
    p.windows[0] = {"K", 1500.0f, 2250.0f};  // channels 2..3
    // 100 counts in 10 s are 10 CPS per channel, so the two channels of window K add up to the
    // 20.00 drawn after its name.
    ASSERT_TRUE(p.PrepareIndex(*t, 2));
    p.titleLine = CSpectrumProcess::TitleLine(*t, 2);
    p.cursorEnergy = 1500.0f;
    CRecordingCanvas dc;
    p.Draw(dc);
    auto fills = dc.Of(CRecordingCanvas::Op::FillRect);
    ASSERT_EQ(fills.size(), 1u);
    // Channel i lies at 25 + i x 581 / 3, which puts channel 2 at 412 and channel 3 at 606. The
    // fill starts one unit further right, at 413, and covers the full frame height.
    EXPECT_EQ(fills[0]->rect, (CRect{413, -25, 606, -475}));
    EXPECT_EQ(fills[0]->color, Rgb(196, 255, 255));
    std::vector<std::string> texts;
    for (const auto* it : dc.Of(CRecordingCanvas::Op::Text)) texts.push_back(it->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"K", "(20.00)", "1500.00 KeV (Bin 2)",
                                               "Acq. Time: 10.00 seconds    Total Time:  30.00 seconds    "
                                               "Temperature: 22.00 degrees C    HV: 1100.00 Volts"}));
    auto lines = dc.Of(CRecordingCanvas::Op::Polyline);
    // Four channels give five points, because the line first rises from the baseline at -475.
    ASSERT_EQ(lines.size(), 1u);
    // 10 CPS on a scale of 20: half-way up the 450-unit frame (-249.5 truncated toward zero).
    EXPECT_EQ(lines[0]->points, (std::vector<CPoint>{{25, -475}, {25, -249}, {218, -249}, {412, -249}, {606, -249}}));
    // The cursor follows a click inside the plot and goes with one outside.
    EXPECT_EQ(p.HitTest(412, 100, CRect{0, 0, 800, 600}), 1);
    // x 412 is where the polyline puts channel 2, at 1500 keV. One unit is about 3.9 keV (750 /
    // 193.7), so a whole-number position needs the tolerance.
    EXPECT_NEAR(p.cursorEnergy, 1500.0f, 5.0f);
    EXPECT_EQ(p.HitTest(5, 5, CRect{0, 0, 800, 600}), 0);
    // -1 stands for no cursor.
    EXPECT_EQ(p.cursorEnergy, -1.0f);
}

}  // namespace
}  // namespace sq
