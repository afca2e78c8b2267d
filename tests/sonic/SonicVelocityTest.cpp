// Mode velocity by semblance: the dialog's checks, the ray-traced windows, the
// semblance itself, the picks on the synthetic borehole against its known slownesses,
// and the same results whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <array>
#include <initializer_list>
#include <random>

#include "canvas/RecordingCanvas.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/SyntheticBorehole.h"
#include "io/RawDataImport.h"
#include "processing/Method.h"
#include "sonic/PlotContentSink.h"
#include "sonic/SonicVelocityParams.h"
#include "sonic/WaveformProcess.h"
#include "view/PlotViewModel.h"
#include "sonic/SonicVelocityProcess.h"
#include "sonic/VelocityOutputTraces.h"
#include "SonicPropsTestUtil.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

using KV = std::vector<std::pair<std::string, std::string>>;

const CMethod& Mode() {
    const CMethod* m = FindMethod("mode-velocity");
    EXPECT_NE(m, nullptr);
    return *m;
}

// The synthetic borehole's logs and waveforms, with a fluid velocity log of the
// generator's fluid over the sonic interval.
void LoadSynthetic(CStrataquillDoc& doc, float fluidVelocity = kFluidVelocity) {
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    CLineTrace* fv = AddOutputLineTrace(doc, "Fluid Velocity", 0, 10000, "m/s", doc.TraceAt(0));
    for (float d = kSonicTop - 5.0f; d <= kSonicBottom + 5.0f; d += 0.5f) fv->AppendSample(d, fluidVelocity);
}

KV SyntheticParams() {
    KV kv = {{"Borehole Diameter Trace", "Caliper"},
             {"Fluid Velocity Trace", "Fluid Velocity"},
             {"TX-RX Depth Offset Units", "Meters"},
             {"Probe Diameter", "38.1"},
             {"Probe Diameter Units", "Millimeters"},
             {"Maximum Slowness", "984.252"}};
    for (int k = 0; k < kSonicReceivers; ++k) {
        kv.push_back({"Wave Traces " + std::to_string(k + 1), "RX " + std::to_string(k + 1)});
        kv.push_back({"TX-RX Offset " + std::to_string(k + 1), std::to_string(kSonicOffsets[k])});
    }
    return kv;
}

CMethodRunOutcome RunMode(CStrataquillDoc& doc, const KV& kv, CRecordingSink& sink, int index = -1) {
    CMethodContext ctx{doc, sink};
    ctx.depthIndex = index;
    return RunMethodWithText(Mode(), ctx, kv);
}

TEST(SonicVelocity, AutomaticPicksRecoverTheSyntheticSlownesses) {
    // Velocity traces, and the dialog's default (slowness image and traces), whose run
    // ends with the re-pick pass from the bottom up: there the shale's P (330 us/m)
    // tracks onto the sandstone's S (390 us/m) above it, which must not replace the
    // sandstone's stored P (230 us/m).
    struct Case {
        const char* types;
        const char* names[3];
        bool velocity;
    } cases[] = {{"Velocity Traces", {"Vp", "Vs", "Vst"}, true},
                 {"Slowness Image and Traces", {"Sp", "Ss", "Sst"}, false}};
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        CRecordingSink sink;
        KV kv = SyntheticParams();
        kv.push_back({"New Trace Types", c.types});
        auto out = RunMode(doc, kv, sink);
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << (sink.Texts().empty() ? "" : sink.Texts()[0]);
        EXPECT_TRUE(sink.Texts().empty());
        const CLineTrace* t[3] = {FindLineTrace(doc, c.names[0]), FindLineTrace(doc, c.names[1]),
                                  FindLineTrace(doc, c.names[2])};
        ASSERT_TRUE(t[0] && t[1] && t[2]) << c.types;
        EXPECT_EQ(t[0]->units, c.velocity ? "m/s" : "us/m");
        EXPECT_EQ(FindImageTrace(doc, "VDL") != nullptr, !c.velocity);
        const float meanOffset = (kSonicOffsets[0] + kSonicOffsets[1] + kSonicOffsets[2] + kSonicOffsets[3]) / 4.0f;
        int checked = 0;
        int bad[3] = {0, 0, 0};
        for (size_t i = 0; i < t[0]->SampleCount(); ++i) {
            const float traceDepth = t[0]->depths[i] - meanOffset;
            const CSyntheticLayer& l = SyntheticLayerAt(traceDepth);
            if (traceDepth < l.top + 2.0f || traceDepth > l.bottom - 2.0f) continue;  // layer interiors
            ++checked;
            const float want[3] = {l.pSlowness, l.sSlowness, l.stoneleySlowness};
            for (int w = 0; w < 3; ++w) {
                const float v = t[w]->values[i];
                const float got = c.velocity ? 1e6f / v : v;
                if (!(std::fabs(got - want[w]) <= 0.02f * want[w]) && bad[w]++ < 3)
                    ADD_FAILURE() << c.types << ": wave " << w << " at " << traceDepth << ": " << got << " vs "
                                  << want[w];
            }
        }
        EXPECT_GT(checked, 150);
        EXPECT_EQ(bad[0], 0) << c.types;
        EXPECT_EQ(bad[1], 0) << c.types;
        EXPECT_EQ(bad[2], 0) << c.types;
    }
}

// A row with peaks of the given heights (triangles 100 wide a side on a floor of 100).
std::vector<double> PeakRow(int ns, std::initializer_list<std::pair<int, double>> peaks) {
    std::vector<double> row(size_t(ns), 100.0);
    for (const auto& [at, height] : peaks)
        for (int k = -30; k <= 30; ++k)
            if (at + k >= 0 && at + k < ns)
                row[size_t(at + k)] = std::max(row[size_t(at + k)], height - 100.0 * std::abs(k));
    return row;
}

TEST(SonicVelocity, PIsTheFirstArrivalAndNeverTrackedOntoTheLaterPeak) {
    // P was at 99 (a slow bed); on this row P is at 68 and the stronger S at 116, inside
    // the tracking band 79 .. 118 of the previous P. A climb from 99 reaches S, but P is
    // the first qualified arrival: 68 at once, at every depth.
    const std::vector<double> row = PeakRow(200, {{68, 3800.0}, {116, 4095.0}});
    CPickInput in;
    in.value = row.data();
    in.ns = 200;
    in.jf = 199;
    in.threshold = 2457.0;
    in.maxSlowness = 1000.0;
    in.vf = 1500.0;
    in.pickS = in.pickStoneley = false;
    CPickTracking tr;
    tr.previous[0] = 99;
    tr.misses[0] = 0;
    std::vector<int> got;
    for (int depth = 0; depth < 6; ++depth) {
        int P = 0, S = 0, St = 0;
        PickSlownesses(in, tr, P, S, St);
        got.push_back(P);
    }
    EXPECT_EQ(got, (std::vector<int>{68, 68, 68, 68, 68, 68}));
    EXPECT_EQ(tr.misses[0], 0);
}

TEST(SonicVelocity, ALostModeIsFoundAgainAtOnceAsAtTheFirstDepth) {
    // ns 300, maximum slowness 1000 us/m (index = slowness / 3.33), fluid 1500 m/s: jf
    // 200. P at 99 (330 us/m) gives the S range 153 .. 200; Stoneley from jf up.
    // Each case: the previous picks, the row, and the picks wanted on it.
    struct Case {
        const char* what;
        std::array<int, 3> previous;
        std::vector<double> row;
        std::array<int, 3> want;
    } cases[] = {
        // S was at 117 (390 us/m, a sandstone); the shale's S at 186 lies beyond the band
        // 93 .. 140: found again at once (before: no S for four depths).
        {"S jumps beyond its band", {69, 117, 211}, PeakRow(300, {{99, 3000}, {186, 4000}, {232, 4000}}), {99, 186, 232}},
        // Stoneley was at 211; the row's Stoneley is at 260, beyond the band 168 .. 253.
        {"Stoneley jumps beyond its band", {99, 186, 211}, PeakRow(300, {{99, 3000}, {186, 4000}, {260, 4000}}), {99, 186, 260}},
        // No previous picks (the first depth, or a null pick): the first qualified peaks.
        {"previous picks null", {0, 0, 0}, PeakRow(300, {{99, 3000}, {186, 4000}, {232, 4000}}), {99, 186, 232}},
        // The climb from the previous Stoneley ends on a small bump (900, below the
        // threshold 2400) inside its band: no pick of a peak without semblance.
        {"tracked peak without semblance", {99, 186, 240}, PeakRow(300, {{99, 3000}, {186, 4000}, {240, 900}, {285, 4000}}), {99, 186, 285}},
        // A tracked S that still holds stays, though a weaker qualified peak comes first;
        // a tracked Stoneley weaker than the first qualified peak gives way to it at once.
        {"tracked S holds", {99, 190, 262}, PeakRow(300, {{99, 3000}, {160, 3000}, {190, 4000}, {232, 4000}, {262, 3000}}), {99, 190, 232}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPickInput in;
        in.value = c.row.data();
        in.ns = 300;
        in.jf = 200;
        in.threshold = 0.6 * 4000.0;
        in.maxSlowness = 1000.0;
        in.vf = 1500.0;
        CPickTracking tr;
        for (int w = 0; w < 3; ++w) {
            tr.previous[size_t(w)] = c.previous[size_t(w)];
            tr.misses[size_t(w)] = c.previous[size_t(w)] != 0 ? 0 : 10;
        }
        int P = 0, S = 0, St = 0;
        PickSlownesses(in, tr, P, S, St);
        EXPECT_EQ((std::array<int, 3>{P, S, St}), c.want);
        EXPECT_EQ(tr.previous, c.want);
    }
}

// A formation of several beds logged by the synthetic four-receiver probe as the
// example borehole is: the waveforms of a depth carry the head waves and the Stoneley
// wave of the bed at that (the transmitter's) depth. Fluid 1500 m/s, hole 152 mm.
struct CBed {
    const char* name;
    float top;             // metres
    float p, s, stoneley;  // us/m
};
std::vector<CBed> Beds() {
    struct {
        const char* name;
        float top, p, s, rho;
    } beds[] = {{"sandstone", 0.0f, 230, 390, 2.35f},  {"shale", 104.5f, 330, 620, 2.45f},
                {"limestone", 107.5f, 190, 350, 2.65f}, {"shale", 110.5f, 330, 620, 2.45f},
                {"sandstone", 113.5f, 240, 410, 2.40f}};
    std::vector<CBed> out;
    for (const auto& b : beds)
        out.push_back({b.name, b.top, b.p, b.s,
                       float(SyntheticStoneleySlowness(b.p, b.s, b.rho, 0.076, 0.5 * kSonicProbeDiameter, 5000.0))});
    return out;
}
const CBed& BedAt(const std::vector<CBed>& beds, double z) {
    size_t i = 0;
    while (i + 1 < beds.size() && z >= beds[i + 1].top) ++i;
    return beds[i];
}
constexpr float kBedsTop = 100.0f, kBedsStep = 0.2f;
constexpr int kBedsDepths = 86;  // transmitter 100 .. 117 m

void LoadBeds(CStrataquillDoc& doc) {
    const auto beds = Beds();
    const double a = (0.152 - kSonicProbeDiameter) / 2.0;  // annulus, m
    std::vector<float> depths;
    for (int i = 0; i < kBedsDepths; ++i) depths.push_back(kBedsTop + kBedsStep * float(i));
    for (int k = 0; k < kSonicReceivers; ++k) {
        std::vector<std::vector<uint16_t>> waves;
        for (float d : depths) {
            const CBed& bed = BedAt(beds, d);
            // Head wave: across the annulus at the critical angle and back, the rest of
            // the offset along the wall (us).
            auto head = [&](double s) {
                double T = 0.0;
                EXPECT_TRUE(RefractedArrival(s * 1e-6, kFluidVelocity, a, kSonicOffsets[k], 0.0, T));
                return T;
            };
            waves.push_back(SyntheticWaveformOf(head(bed.p), head(bed.s), kSonicOffsets[k] * bed.stoneley, d, k));
        }
        sq::test::AddSonic(doc, "RX " + std::to_string(k + 1), depths, waves, kSonicSampleInterval, kSonicHoldoff);
    }
    sq::test::AddConstant(doc, "Caliper", "mm", {95.0f, 125.0f}, 152.0f);
    sq::test::AddConstant(doc, "Fluid Velocity", "m/s", {95.0f, 125.0f}, kFluidVelocity);
}

KV BedsParams(const char* types) {
    KV kv = SyntheticParams();
    kv.push_back({"Maximum Slowness", "1000"});
    kv.push_back({"New Trace Types", types});
    return kv;
}

TEST(SonicVelocity, PicksHoldAcrossLayerBoundaries) {
    // Away from each boundary (0.5 m on either side) every pick lies within 2 % of its
    // bed's slowness; nowhere is a pick on another mode's slowness of a bed within
    // 0.5 m (and not on its own mode's).
    const auto beds = Beds();
    for (const char* types : {"Slowness Image and Traces", "Velocity Traces"}) {
        SCOPED_TRACE(types);
        CStrataquillDoc doc;
        LoadBeds(doc);
        CRecordingSink sink;
        ASSERT_EQ(RunMode(doc, BedsParams(types), sink).status, CMethodRunOutcome::Status::Ok);
        const bool velocity = std::string(types) == "Velocity Traces";
        const CLineTrace* t[3] = {FindLineTrace(doc, velocity ? "Vp" : "Sp"), FindLineTrace(doc, velocity ? "Vs" : "Ss"),
                                  FindLineTrace(doc, velocity ? "Vst" : "Sst")};
        ASSERT_TRUE(t[0] && t[1] && t[2]);
        ASSERT_EQ(t[0]->SampleCount(), size_t(kBedsDepths));
        float CBed::*modes[3] = {&CBed::p, &CBed::s, &CBed::stoneley};
        int interior = 0, faults = 0;
        for (size_t i = 0; i < t[0]->SampleCount(); ++i) {
            // The output depth is the transmitter's (the trace depth) + 1.35 m.
            const double z = t[0]->depths[i] - 1.35;
            bool nearBoundary = false;
            for (const CBed& b : beds) nearBoundary = nearBoundary || std::fabs(z - b.top) <= 0.5;
            interior += !nearBoundary;
            std::vector<const CBed*> spanned;
            for (double y = z - 0.5; y <= z + 0.5 + 1e-6; y += 0.05)
                if (std::find(spanned.begin(), spanned.end(), &BedAt(beds, y)) == spanned.end())
                    spanned.push_back(&BedAt(beds, y));
            for (int w = 0; w < 3; ++w) {
                const float v = t[w]->values[i];
                const double got = IsNull(v) ? 0.0 : velocity ? 1e6 / v : v;
                auto near = [&](double want) { return std::fabs(got - want) <= 0.02 * want; };
                if (!nearBoundary && !near(BedAt(beds, z).*modes[w])) {
                    if (faults++ < 6)
                        ADD_FAILURE() << "mode " << w << " at " << z << ": " << got << " for "
                                      << BedAt(beds, z).*modes[w];
                }
                bool own = false, other = false;
                for (const CBed* b : spanned)
                    for (int m = 0; m < 3; ++m) (m == w ? own : other) = (m == w ? own : other) || near(b->*modes[m]);
                if (other && !own && faults++ < 6)
                    ADD_FAILURE() << "mode " << w << " at " << z << " on another mode's slowness: " << got;
            }
        }
        EXPECT_GT(interior, 50);
        EXPECT_EQ(faults, 0);
    }
}

TEST(SonicVelocity, PicksAtADepthAreTheAutomaticRunsHoweverTheViewReachesIt) {
    // The automatic run's stored picks, then the plot view of mode 1 moved to depths
    // around every boundary by a jump, by N from above, by P from below and after a
    // visit elsewhere: each time the picks of the run at that depth.
    for (const char* types : {"Slowness Image and Traces", "Velocity Traces"}) {
        SCOPED_TRACE(types);
        const bool velocity = std::string(types) == "Velocity Traces";
        CStrataquillDoc doc;
        LoadBeds(doc);
        CRecordingSink sink;
        ASSERT_EQ(RunMode(doc, BedsParams(types), sink).status, CMethodRunOutcome::Status::Ok);
        std::vector<float> stored[3];
        const char* names[3] = {velocity ? "Vp" : "Sp", velocity ? "Vs" : "Ss", velocity ? "Vst" : "Sst"};
        for (int w = 0; w < 3; ++w) stored[w] = FindLineTrace(doc, names[w])->values;
        CParamValues v;
        ASSERT_EQ(ReadMethodValues(Mode(), &doc, BedsParams(types), v).status, CMethodRunOutcome::Status::Ok);
        auto view = [&] {
            auto m = std::make_unique<CPlotViewModel>(&doc);
            m->SetMode(kPlotModeVelocity);
            dynamic_cast<CSonicVelocityProcess&>(*m->content).SetValues(v);
            return m;
        };
        auto show = [&](CPlotViewModel& m, int32_t index) {
            m.SetDepthIndex(index);
            ASSERT_EQ(m.content->Process(false), 1);
        };
        auto same = [&](CPlotViewModel& m, int32_t index, const char* route) {
            const auto& p = dynamic_cast<const CSonicVelocityProcess&>(*m.content);
            ASSERT_TRUE(p.ready) << route;
            ASSERT_EQ(p.currentIndex, index);
            const double S = p.setup.maxSlownessDisplay, ns = p.setup.ns;
            const int picks[3] = {p.picks.P, p.picks.S, p.picks.Stoneley};
            for (int w = 0; w < 3; ++w) {
                const float want = stored[w][size_t(index)];
                const float got = picks[w] == 0 ? NullValue
                                  : velocity    ? float(ns * 1e6 / (picks[w] * S))
                                                : float(picks[w] * S / ns);
                EXPECT_EQ(got, want) << route << " to " << index << ", mode " << w;
            }
        };
        // The boundaries at 104.5, 107.5, 110.5, 113.5 m are depth indices 22.5, 37.5, 52.5, 67.5.
        for (int32_t target : {0, 3, 21, 22, 23, 24, 37, 38, 52, 53, 67, 69, 85}) {
            auto jump = view();
            show(*jump, target);
            same(*jump, target, "jump");
            auto down = view();
            for (int32_t i = std::max(0, target - 6); i <= target; ++i) show(*down, i);
            same(*down, target, "N");
            auto up = view();
            for (int32_t i = std::min(kBedsDepths - 1, target + 6); i >= target; --i) show(*up, i);
            same(*up, target, "P");
            show(*jump, (target + 40) % kBedsDepths);
            show(*jump, target);
            same(*jump, target, "back");
        }
    }
}

TEST(SonicVelocity, DialogChecksGiveTheirMessagesInOrder) {
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    doc.TraceAt(size_t(doc.FindTrace("Temperature")))->units = "degC";
    struct Case {
        KV change;
        std::vector<std::string> messages;
    } cases[] = {
        {{{"Wave Traces 2", ""}}, {"Error: you must select at least two sonic traces."}},
        {{{"Borehole Diameter Trace", ""}, {"Fluid Velocity Trace", ""}},
         {"Error: you must select a borehole diameter trace.", "Error: you must select a fluid velocity trace."}},
        {{{"Borehole Diameter Trace", "Temperature"}}, {"Error: Diameter trace units must be of type length."}},
        {{{"Fluid Velocity Trace", "Temperature"}, {"Maximum Slowness", "0"}},
         {"Error: Fluid velocity trace units must be of type velocity-slowness."}},
        {{{"Maximum Slowness", "0"}}, {"Error: The maximum slowness must be greater than zero."}},
        {{{"TX-RX Offset 4", "0.9"}}, {"Error: The first and last TX-RX offsets must differ."}},
    };
    for (const auto& c : cases) {
        KV kv = SyntheticParams();
        for (const auto& ch : c.change) kv.push_back(ch);
        CRecordingSink sink;
        const size_t before = doc.TraceCount();
        auto out = RunMode(doc, kv, sink, 10);
        EXPECT_EQ(out.status, CMethodRunOutcome::Status::Refused);
        EXPECT_EQ(sink.Texts(), c.messages);
        EXPECT_EQ(doc.TraceCount(), before);
    }
}

TEST(SonicVelocity, ReceiversMustShareTheSampleRateAndNotStartBeforeTheFirst) {
    struct Case {
        int rate, holdoff;
        const char* message;
    } cases[] = {{8, 10, "Error: All traces must have the same first sample rate."},
                 {4, 9, "Error: Holdoff times must be greater than or equal to the first receiver holdoff."}};
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        auto* rx3 = dynamic_cast<CSonicTrace*>(doc.TraceAt(size_t(doc.FindTrace("RX 3"))));
        rx3->rxSampleRate1 = c.rate;
        rx3->rxHoldoff = c.holdoff;
        CRecordingSink sink;
        const size_t before = doc.TraceCount();
        KV kv = SyntheticParams();
        kv.push_back({"Save Results", "1"});
        auto out = RunMode(doc, kv, sink, 3);
        EXPECT_EQ(out.status, CMethodRunOutcome::Status::Failed);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.TraceCount(), before);
    }
}

TEST(SonicVelocity, ADepthWithoutGeometryIsReportedAndLeftUnwritten) {
    struct Case {
        const char* what;
        const char* message;
    } cases[] = {{"narrow", "Error: The borehole diameter is smaller than the probe diameter at this depth."},
                 {"no fluid", "Error: The fluid velocity trace has no value at this depth."},
                 {"no caliper", "Error: The borehole diameter trace has no value at this depth."}};
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        KV kv = SyntheticParams();
        kv.push_back({"Save Results", "1"});
        const std::string what = c.what;
        if (what == "narrow") kv.push_back({"Probe Diameter", "400"});
        if (what == "no fluid") FindLineTrace(doc, "Fluid Velocity")->values.assign(200, NullValue);
        if (what == "no caliper") FindLineTrace(doc, "Caliper")->values.assign(4000, NullValue);
        CRecordingSink sink;
        const size_t before = doc.TraceCount();
        auto out = RunMode(doc, kv, sink, 5);
        EXPECT_EQ(out.status, CMethodRunOutcome::Status::Failed) << what;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(doc.TraceCount(), before) << what;
    }
}

TEST(SonicVelocity, RayTracedWindowStartsMatchAHandComputation) {
    // Annulus 0.05 m, fluid 1500 m/s, offset 1 m, slowness 250 us/m:
    // sin c = 0.375, cos c = 0.9270248, tan c = 0.4045199;
    // T = 0.1 / (1500 x 0.9270248) + (1 - 0.1 x 0.4045199) x 250e-6 = 71.9146 + 239.8870 = 311.8016 us after firing.
    double T = 0.0;
    ASSERT_TRUE(RefractedArrival(250e-6, 1500.0, 0.05, 1.0, 100.0, T));
    EXPECT_NEAR(T, 311.8016 - 100.0, 1e-3);
    EXPECT_NEAR(DirectArrival(700e-6, 1.0, 100.0), 600.0, 1e-9);
    EXPECT_FALSE(RefractedArrival(700e-6, 1500.0, 0.05, 1.0, 100.0, T));  // slower than the fluid: no head wave
}

// A setup of K receivers carrying the given waveforms, grid nt x ns, all cells inside.
CVelocityDepthSetup HandSetup(const std::vector<std::vector<int32_t>>& waves, int h, int ns, int m) {
    CVelocityDepthSetup s;
    s.ok = true;
    s.K = int(waves.size());
    s.SR = 4;
    s.h = h;
    s.N1 = int(waves[0].size());
    s.nt = s.N1 - h;
    s.ns = ns;
    s.multiplier = m;
    s.maxTime = s.nt * 4.0;
    s.maxSlowness = 1000.0;
    s.firstBreak = NullValue;
    s.vf = 1500.0;
    s.offset1 = 1.0;
    s.window = h * 4.0;
    for (const auto& w : waves) {
        std::vector<int32_t> padded = w;
        padded.resize(w.size() + size_t(ns * s.K / m + s.nt + h + 8), 2048);
        s.waves.push_back(padded);
        s.lengths.push_back(int(w.size()));
    }
    return s;
}

TEST(SonicVelocity, SemblanceOfIdenticalWaveformsIsOneAndOfNoiseAboutOneOverK) {
    std::mt19937 rng(7);
    std::normal_distribution<double> g(0.0, 300.0);
    const int N = 400, K = 4;
    std::vector<int32_t> common(N);
    for (auto& v : common) v = 2048 + int32_t(std::lround(g(rng)));
    std::vector<std::vector<int32_t>> same(K, common), noise(K);
    for (auto& w : noise) {
        w.resize(N);
        for (auto& v : w) v = 2048 + int32_t(std::lround(g(rng)));
    }
    CVelocitySemblance a, b;
    ComputeSemblance(HandSetup(same, 25, 8, 1), false, a);
    ComputeSemblance(HandSetup(noise, 25, 8, 1), false, b);
    // Slowness index 0 has no moveout: identical waveforms are fully coherent there.
    ASSERT_GT(a.largest, 0.0f);
    EXPECT_NEAR(a.largest, 1.0f, 1e-6);
    for (int i = 0; i < 300; ++i) EXPECT_NEAR(a.matrix[size_t(i) * 8] * a.largest / 4090.0f, 1.0f, 1e-5);
    double mean = 0.0;
    int n = 0;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 8; ++j) {
            mean += b.matrix[size_t(i) * 8 + size_t(j)] * b.largest / 4090.0;
            ++n;
        }
    EXPECT_NEAR(mean / n, 1.0 / K, 0.03);
}

TEST(SonicVelocity, ThreadsGiveBitIdenticalResults) {
    std::vector<std::vector<float>> results[2];
    std::vector<std::vector<std::vector<uint16_t>>> images(2);
    for (int run = 0; run < 2; ++run) {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        CParamValues v;
        KV kv = SyntheticParams();
        kv.push_back({"Save Results", "1"});
        kv.push_back({"Processing Mode", "Automatic (all depths)"});
        kv.push_back({"No Semblance Outside Windows", "0"});
        ASSERT_EQ(ReadMethodValues(Mode(), &doc, kv, v).status, CMethodRunOutcome::Status::Ok);
        CSonicVelocityProcess p(&doc);
        p.threads = run == 0 ? 1 : 2;
        p.SetValues(v);
        CRecordingSink sink;
        ASSERT_TRUE(p.Accept(sink));
        p.ResetTracking();
        p.RunAutomatic(true);
        for (const char* name : {"Sp", "Ss", "Sst"}) results[run].push_back(FindLineTrace(doc, name)->values);
        images[size_t(run)] = FindImageTrace(doc, "VDL")->vectors;
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(images[0], images[1]);
    EXPECT_EQ(images[0].size(), size_t(251));
}

TEST(SonicVelocity, ALargerHoldoffIsPaddedAtTheStartAndGivesTheSamePicks) {
    // Receiver 3 starts 40 us later: its waveforms shifted by 10 samples, with the
    // holdoff saying so, give the same picks as the aligned original.
    CStrataquillDoc a, b;
    LoadSynthetic(a);
    LoadSynthetic(b);
    auto* rx3 = dynamic_cast<CSonicTrace*>(b.TraceAt(size_t(b.FindTrace("RX 3"))));
    rx3->rxHoldoff += 4;
    for (auto& w : rx3->vectors) w.erase(w.begin(), w.begin() + 10);
    CVelocityPicks picks[2];
    CStrataquillDoc* docs[2] = {&a, &b};
    for (int r = 0; r < 2; ++r) {
        CParamValues v;
        ASSERT_EQ(ReadMethodValues(Mode(), docs[r], SyntheticParams(), v).status, CMethodRunOutcome::Status::Ok);
        CSonicVelocityProcess p(docs[r]);
        p.SetValues(v);
        CRecordingSink sink;
        ASSERT_TRUE(p.Accept(sink));
        ASSERT_TRUE(p.ProcessDepth(40, sink));
        picks[r] = p.picks;
        EXPECT_EQ(p.setup.lengths[2], p.setup.lengths[0]);
    }
    EXPECT_EQ(picks[0].P, picks[1].P);
    EXPECT_EQ(picks[0].S, picks[1].S);
    EXPECT_EQ(picks[0].Stoneley, picks[1].Stoneley);
}

TEST(SonicVelocity, GridFollowsTheWindowAndSlownessRules) {
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    KV kv = SyntheticParams();
    kv.push_back({"Window Length", "25 us"});
    CParamValues v;
    ASSERT_EQ(ReadMethodValues(Mode(), &doc, kv, v).status, CMethodRunOutcome::Status::Ok);
    CSonicVelocityProcess p(&doc);
    p.SetValues(v);
    CRecordingSink sink;
    ASSERT_TRUE(p.Accept(sink));
    ASSERT_TRUE(p.ProcessDepth(0, sink));
    EXPECT_EQ(p.setup.h, 6);           // 25 us at 4 us a sample
    EXPECT_EQ(p.setup.nt, 250);        // limited by the maximum time of 1000 us
    EXPECT_EQ(p.setup.ns, 295);        // 0.9 m x 984.252 us/m x 4 / 3 / 4 us
    EXPECT_DOUBLE_EQ(p.setup.t0, 100.0);
    // "Automatic" without "Save Results" is interactive.
    kv.push_back({"Processing Mode", "Automatic (all depths)"});
    ASSERT_EQ(ReadMethodValues(Mode(), &doc, kv, v).status, CMethodRunOutcome::Status::Ok);
    EXPECT_FALSE(SonicVelocityParamsFrom(v).automatic);
}

TEST(SonicVelocity, PicksAreDrawnWithTheirSlownessAndVelocity) {
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    CParamValues v;
    ASSERT_EQ(ReadMethodValues(Mode(), &doc, SyntheticParams(), v).status, CMethodRunOutcome::Status::Ok);
    CSonicVelocityProcess p(&doc);
    p.SetValues(v);
    CRecordingSink sink;
    ASSERT_TRUE(p.Accept(sink));
    ASSERT_TRUE(p.ProcessDepth(0, sink));
    ASSERT_GT(p.picks.P, 0);
    CRecordingCanvas dc;
    p.Draw(dc);
    // Each picked wave: its name, slowness and velocity (1e6 / slowness) as text, and a
    // line wider than a hairline across the plot at the pick.
    const double S = p.setup.maxSlownessDisplay, ns = p.setup.ns;
    struct Wave {
        int pick;
        const char* name;
    } waves[] = {{p.picks.P, "P"}, {p.picks.S, "S"}, {p.picks.Stoneley, "Stoneley"}};
    for (const Wave& w : waves) {
        if (w.pick <= 0) continue;
        SCOPED_TRACE(w.name);
        const double slowness = w.pick * S / ns;
        char want[96];
        std::snprintf(want, sizeof want, "%s  %.1f us/m  %.0f m/s", w.name, slowness, 1e6 / slowness);
        const auto texts = dc.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(want)), texts.end()) << want;
        const int32_t y = int32_t(std::lround(w.pick * 450.0 / ns - 475.0));
        bool line = false;
        for (const auto& item : dc.items)
            line = line || (item.op == CRecordingCanvas::Op::LineTo && item.pen.width >= 2 && item.points[0].y == y &&
                            item.points[1].y == y && item.points[1].x - item.points[0].x == 700);
        EXPECT_TRUE(line);
    }
}

TEST(SonicVelocity, RepickKeepsAStrongerStoredPickAndFillsMissingOnes) {
    // Two image rows: P at 20, S at 40, Stoneley at 80 (jf = 66 at 1500 m/s).
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    CParamValues v;
    KV kv = SyntheticParams();
    kv.push_back({"Maximum Slowness", "1000"});
    ASSERT_EQ(ReadMethodValues(Mode(), &doc, kv, v).status, CMethodRunOutcome::Status::Ok);
    CSonicVelocityProcess p(&doc);
    p.SetValues(v);
    CRecordingSink sink;
    ASSERT_TRUE(p.Accept(sink));
    auto bump = [](std::vector<uint16_t>& r, int at, int height) {
        for (int k = -3; k <= 3; ++k) r[size_t(at + k)] = uint16_t(std::max<int>(r[size_t(at + k)], height - 300 * std::abs(k)));
    };
    std::vector<uint16_t> row(100, 100);
    bump(row, 20, 3000);
    bump(row, 40, 4095);
    bump(row, 80, 3500);
    auto* vdl = new CImageTrace("VDL", 0, 1000, "us/m");
    vdl->AppendVector(110.0f, row);
    doc.AddTrace(std::unique_ptr<CTrace>(vdl), kImageTraceKind, 0);
    CLineTrace* sp = AddOutputLineTrace(doc, "Sp", 0, 1000, "us/m", nullptr);
    CLineTrace* ss = AddOutputLineTrace(doc, "Ss", 0, 1000, "us/m", nullptr);
    sp->AppendSample(110.0f, NullValue);  // missing: filled
    ss->AppendSample(110.0f, 410.0f);     // index 41, weaker than 40: replaced
    p.params.save = true;
    p.Repick();
    EXPECT_FLOAT_EQ(sp->values[0], 200.0f);
    EXPECT_FLOAT_EQ(ss->values[0], 400.0f);
}

TEST(SonicVelocity, RepickNeverMovesAQualifiedStoredPOntoALaterStrongerPeak) {
    // Bottom row: P alone at 35. Row above: P at 20 and the stronger S at 40, inside
    // the band 28 .. 42 of the P tracked from below. The stored P of the upper row (20,
    // above the pick threshold) stays; an empty stored P is filled.
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    CParamValues v;
    KV kv = SyntheticParams();
    kv.push_back({"Maximum Slowness", "1000"});
    kv.push_back({"Pick S Wave", "0"});
    kv.push_back({"Pick Stoneley Wave", "0"});
    ASSERT_EQ(ReadMethodValues(Mode(), &doc, kv, v).status, CMethodRunOutcome::Status::Ok);
    CSonicVelocityProcess p(&doc);
    p.SetValues(v);
    CRecordingSink sink;
    ASSERT_TRUE(p.Accept(sink));
    auto peak = [](std::vector<uint16_t>& r, int at, int height) {
        for (int k = -15; k <= 15; ++k)
            r[size_t(at + k)] = uint16_t(std::max<int>(r[size_t(at + k)], height - 150 * std::abs(k)));
    };
    std::vector<uint16_t> upper(100, 100), lower(100, 100);
    peak(upper, 20, 3000);
    peak(upper, 40, 4095);
    peak(lower, 35, 4095);
    auto* vdl = new CImageTrace("VDL", 0, 1000, "us/m");
    vdl->AppendVector(110.0f, upper);
    vdl->AppendVector(110.2f, lower);
    vdl->AppendVector(110.4f, lower);
    doc.AddTrace(std::unique_ptr<CTrace>(vdl), kImageTraceKind, 0);
    CLineTrace* sp = AddOutputLineTrace(doc, "Sp", 0, 1000, "us/m", nullptr);
    sp->AppendSample(110.0f, 200.0f);     // index 20: a qualified P, kept
    sp->AppendSample(110.2f, NullValue);  // missing: filled with 35
    sp->AppendSample(110.4f, 350.0f);
    p.params.save = true;
    p.Repick();
    EXPECT_FLOAT_EQ(sp->values[0], 200.0f);
    EXPECT_FLOAT_EQ(sp->values[1], 350.0f);
}

TEST(SonicVelocity, PlotContentsReportToTheInstalledSink) {
    // The contents the plot view makes have no sink of their own: what they report
    // during interactive processing goes to the sink the program installs.
    CRecordingSink shown;
    CMessageSink* before = SetPlotContentSink(&shown);
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    KV kv = SyntheticParams();
    kv.push_back({"Probe Diameter", "400"});  // wider than the hole
    CParamValues v;
    ASSERT_EQ(ReadMethodValues(Mode(), &doc, kv, v).status, CMethodRunOutcome::Status::Ok);
    auto content = MakePlotContent(kPlotModeVelocity, &doc);
    auto* velocity = dynamic_cast<CSonicVelocityProcess*>(content.get());
    ASSERT_NE(velocity, nullptr);
    velocity->SetValues(v);
    velocity->SetCurrentIndex(5);
    EXPECT_EQ(velocity->Process(false), 1);
    EXPECT_EQ(shown.Texts(), std::vector<std::string>{
                                 "Error: The borehole diameter is smaller than the probe diameter at this depth."});
    shown.Clear();
    CStrataquillDoc empty;
    auto wave = MakePlotContent(kPlotWaveView, &empty);
    ASSERT_NE(dynamic_cast<CWaveformProcess*>(wave.get()), nullptr);
    EXPECT_EQ(wave->Process(true), 0);
    EXPECT_EQ(shown.Texts(), std::vector<std::string>{"Error: no sonic traces present."});
    SetPlotContentSink(before);
}

}  // namespace
