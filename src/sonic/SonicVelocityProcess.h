#pragma once
// Mode velocity by semblance: at each depth the coherence of two to five receivers'
// waveforms over trial slowness and arrival time, inside time windows placed by ray
// tracing through the fluid annulus; the peaks of the semblance stacked over those
// windows are picked as the P, S and Stoneley slownesses. The content of plot view
// mode 1, also run over all depths as a background job.
//
// One depth is done in three stages:
//   1. PrepareDepth   (sequential, cheap): working waveforms, grid, first break
//                      (from the breaks detected at this and the preceding depths),
//                      borehole geometry; a reduced maximum slowness or time carries
//                      over from depth to depth.
//   2. ComputeSemblance (pure, the hot loop): the semblance matrix and the stacks.
//      Depths may be computed on several threads.
//   3. PickDepth      (sequential): the image row, and the picks tracked over the
//                      rows of the preceding depths (kPickLookBack).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jobs/Job.h"
#include "view/Process.h"
#include "document/MethodParams.h"

namespace sq {

class CSonicTrace;
class CLineTrace;
class CImageTrace;
class CMessageSink;

constexpr int kMaxVelocityReceivers = 5;

// The parameters as the process holds them (lengths in metres, slownesses in µs/m).
struct CSonicVelocityParams {
    std::array<int, kMaxVelocityReceivers> receivers{-1, -1, -1, -1, -1};  // document trace indices
    std::array<float, kMaxVelocityReceivers> offsets{-0.9144f, -1.2192f, -1.524f, -1.8288f, -2.1336f};
    int offsetUnits = 0;  // 0 feet, 1 metres
    float highPass = 0.0f, lowPass = 0.0f;  // kHz
    int windowIndex = 2;                    // list index: 25, 50, 100, 200, ... 1000 µs
    int multiplierIndex = 3;                // list index: 1..4
    float maxSlowness = 984.252f;           // µs/m
    float maxTime = 1000.0f;                // µs
    float probeDiameter = 0.0381f;          // m
    int probeUnits = 0;                     // 0 inches, 1 millimetres
    int caliper = -1;                       // document trace index
    int fluid = -1;                         // document trace index
    bool pickP = true, pickS = true, pickStoneley = true;
    bool noSemblanceOutside = true;
    bool noAutoPicks = false;
    bool save = false;
    int newTraceTypes = 0;  // 0 slowness image and traces, 1 velocity traces
    bool automatic = false; // Automatic chosen and Save Results set

    int WindowLength() const { return windowIndex <= 0 ? 25 : windowIndex == 1 ? 50 : (windowIndex - 1) * 100; }
    int Multiplier() const { return multiplierIndex + 1; }
};

// The grid and inputs of one depth, and why a depth could not be done.
struct CVelocityDepthSetup {
    int32_t index = 0;
    bool ok = false;
    std::string problem;  // the message when not ok
    int K = 0;
    int SR = 0;           // µs per sample
    int h = 0;            // window in samples
    int N1 = 0;           // working length of receiver 1
    int nt = 0, ns = 0;
    int multiplier = 1;
    double t0 = 0.0;       // µs
    double timeSpan = 0.0; // µs shown
    double maxTime = 0.0;  // µs
    double maxSlowness = 0.0;        // µs/m
    double maxSlownessDisplay = 0.0; // µs/ft or µs/m
    double firstBreak = 0.0;         // L, µs after t0 (NullValue before any)
    double annulus = 0.0;            // m
    double vf = 0.0;                 // m/s
    double offset1 = 0.0;            // |offset 1|, m
    double window = 0.0;             // µs
    // Working waveforms: int32 samples, each followed by 2048s far enough that every
    // read of the semblance stays inside (a position past the end reads zero amplitude).
    std::vector<std::vector<int32_t>> waves;
    std::vector<int> lengths;  // working lengths
};

// What the semblance gives for one depth.
struct CVelocitySemblance {
    std::vector<float> matrix;       // (nt + 1) rows of ns, row-major by time index
    std::vector<double> stackSum;    // per slowness
    std::vector<int32_t> stackCount; // per slowness
    float largest = 0.0f;            // largest cell before scaling
};

// The picks and the stacked row of one depth.
struct CVelocityPicks {
    int P = 0, S = 0, Stoneley = 0;  // slowness indices, 0 = none
    int jf = 0;
    double Mf = 0.0, Ms = 0.0;
    std::vector<double> stack;       // stack per slowness (mean)
    std::vector<uint16_t> imageRow;  // ns values 0..4095
};

// Tracking state of the picks between depths.
struct CPickTracking {
    std::array<int, 3> previous{0, 0, 0};
    std::array<int, 3> misses{10, 10, 10};
};

// The whole semblance of one depth; pure (safe on any thread).
void ComputeSemblance(const CVelocityDepthSetup& setup, bool noSemblanceOutside, CVelocitySemblance& out);

// Ray-traced window starts of one slowness (µs after t0): the refracted arrival (false
// when the slowness has no critical angle) and the direct arrival.
bool RefractedArrival(double slownessSperM, double vf, double annulus, double offset1, double t0, double& T);
double DirectArrival(double slownessSperM, double offset1, double t0);

// The picks on a stacked row (step of the per-depth work). threshold: the level a
// fresh pick must exceed (0.6 × the largest stack below the fluid slowness, or 2457 on
// image rows). Updates the tracking state.
struct CPickInput {
    const double* value = nullptr;  // ns values
    int ns = 0;
    int jf = 0;
    double threshold = 0.0;
    double maxSlowness = 0.0;  // µs/m
    double vf = 0.0;
    bool pickP = true, pickS = true, pickStoneley = true;
};
void PickSlownesses(const CPickInput& in, CPickTracking& tracking, int& P, int& S, int& Stoneley);

// The picks of a depth follow from the rows of a few depths before it, never from how
// the depth was reached: tracking starts afresh this many depths before (or at the
// first depth) and is carried up to it. The re-pick pass of an automatic run looks the
// same number of rows below each row. So the plot view's picks at a depth, reached by
// any route, are those of the automatic run there.
constexpr int kPickLookBack = 8;
// The pick threshold on stored image rows (0.6 x 4095).
constexpr double kImagePickThreshold = 2457.0;
// Tracking started afresh on rows[0] and carried to the last row: its picks.
void TrackPicks(const std::vector<CPickInput>& rows, int& P, int& S, int& Stoneley);
// The re-pick rule of one wave (0 P, 1 S, 2 Stoneley) on an image row: the stored
// index or the new pick that replaces it.
int RepickChoice(const double* row, int stored, int fresh, int wave);

// What the picks of one depth read from it.
struct CPickRow {
    bool ok = false;
    float outputDepth = 0.0f;   // metres
    int ns = 0, jf = 0;
    double Mf = 0.0;
    double maxSlowness = 0.0;   // µs/m
    double vf = 0.0;            // m/s at receiver 1
    std::vector<double> stack;  // stack per slowness (mean)
    std::vector<double> image;  // the image row as stored (0..4095)
};

class CSonicVelocityProcess : public CProcess {
public:
    explicit CSonicVelocityProcess(CStrataquillDoc* doc);
    ~CSonicVelocityProcess() override;

    // The dialog's values (as the method's parameters read them).
    void SetValues(const CParamValues& values);
    const CParamValues& Values() const { return values_; }

    int Process(bool fromMenu) override;
    void Draw(CCanvas& canvas) override;
    void OnRightButton() override;
    void FillAxes(CPlotAxes& axes) const override;
    std::string MethodName() const override;
    std::vector<std::string> ParameterTexts() const override;
    bool PickAtMouse(int which, int32_t x, int32_t y, const CRect& client) override;
    // The first receiver's trace.
    const CTrace* DepthTrace() const override;

    // Takes the values into the parameters and checks the traces; false (messages to
    // the sink) when the parameters are not usable.
    bool Accept(CMessageSink& sink);
    // Processes one depth at once (interactive), or all depths as a job: on the
    // application's job host, or (synchronous) to its end before returning.
    bool ProcessDepth(int32_t index, CMessageSink& sink);
    void RunAutomatic(bool synchronous);
    // The re-pick pass over the stored image rows.
    void Repick();
    // Depth samples of receiver 1 (0 before the parameters are accepted).
    int64_t DepthCount() const;

    // Worker threads for the semblance of an automatic run (1: all on this thread).
    int threads = 1;

    // Results of the current depth.
    CSonicVelocityParams params;
    CVelocityDepthSetup setup;
    CVelocitySemblance semblance;
    CVelocityPicks picks;
    bool parametersValid = false;
    int depthsSkipped = 0;

    // Stages (public for tests and the benchmark).
    bool PrepareDepth(int32_t index, CVelocityDepthSetup& out);
    // The picks of a depth (its row is kept for the picks of its neighbours).
    // withRepick: the re-pick rule of an automatic run's end is applied too (the plot
    // view's depths, so that they show what the run stores).
    void PickDepth(const CVelocityDepthSetup& s, const CVelocitySemblance& sem, CVelocityPicks& out,
                   bool withRepick = false);
    // Forgets the rows and first breaks kept for the picks (new parameters, a new run).
    void ResetTracking();
    // The output depth of a depth's picks (metres): receiver 1's depth plus the mean
    // of the offsets.
    float OutputDepth(const CVelocityDepthSetup& s) const;
    // Output traces the process made and those it wrote into (names).
    std::vector<std::string> addedNames, changedNames;

private:
    class CJobImpl;
    friend class CJobImpl;
    void SaveOutputs(const CVelocityDepthSetup& s, CVelocityPicks& pk, bool atStart);
    void Finish();
    CSonicTrace* Receiver(int k) const;
    // A trace the parameters name is no longer in the document.
    bool TracesLost() const;

    CParamValues values_;
    std::array<CSonicTrace*, kMaxVelocityReceivers> rx_{};
    CLineTrace* caliper_ = nullptr;
    CLineTrace* fluid_ = nullptr;
    bool tracesLost_ = false;  // until the dialog is accepted again
    float diameterFactor_ = 1.0f;
    float fluidFactor_ = 1.0f;
    bool fluidIsSlowness_ = false;
    // The first break detected on receiver 1 at a depth (NullValue where none is);
    // kept per depth. The first break a depth uses follows from those of the depths
    // up to kPickLookBack before it.
    double DetectedBreak(int32_t index);
    double FirstBreakAt(int32_t index);
    std::map<int32_t, double> detectedBreaks_;
    // Rows of the depths computed since the last reset, for the picks of their
    // neighbours; and what they were computed from.
    std::map<int32_t, CPickRow> rows_;
    uint64_t inputsPrint_ = 0;
    uint64_t InputsFingerprint() const;
    // The row of a depth: kept, or computed (false when the depth cannot be done).
    const CPickRow* RowAt(int32_t index);
    void KeepRow(int32_t index, const CVelocityDepthSetup& s, const CVelocityPicks& pk);
    // The picks of a depth from the kept rows before it (and after it, withRepick).
    void PicksFromRows(int32_t index, bool withRepick, CVelocityPicks& pk);
    // The fluid velocity of the re-pick pass at an output depth (1524 m/s where none).
    double RepickFluidVelocity(float metres) const;
    CPickInput ImageRowInput(const double* row, int ns, float metres) const;
    // Mutable grid state carried from depth to depth.
    double maxSlowness_ = 0.0, maxSlownessDisplay_ = 0.0, maxTime_ = 0.0;
    std::unique_ptr<CJobImpl> job_;
};

// Reads the method's dialog values into the parameters (lengths converted to metres).
CSonicVelocityParams SonicVelocityParamsFrom(const CParamValues& v);

}  // namespace sq
