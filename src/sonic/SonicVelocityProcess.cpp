#include "sonic/SonicVelocityProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <thread>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "sonic/BandPassFilter.h"
#include "sonic/PlotContentSink.h"
#include "processing/Method.h"
#include "sonic/SonicVelocityParams.h"
#include "sonic/VelocityOutputTraces.h"
#include "units/Units.h"

namespace sq {

namespace {

bool IsNullD(double v) { return v == double(NullValue); }

// The index of a velocity on the slowness axis, limited so that it stays an int.
int IndexOfVelocity(double v, int ns, double maxSlowness) {
    if (!(v > 0.0) || !(maxSlowness > 0.0)) return std::numeric_limits<int>::max();
    const double x = double(ns) * 1e6 / (maxSlowness * v);
    if (x >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(x);
}

// The first j > 0 whose deviation from the mean exceeds both three times the mean
// deviation so far and 50: j x SR less a quarter window (µs after t0); NullValue when
// no sample qualifies.
double DetectFirstBreak(const std::vector<uint16_t>& x, int SR, double window) {
    if (x.empty()) return double(NullValue);
    double mean = 0.0;
    for (uint16_t v : x) mean += v;
    mean /= double(x.size());
    double r = 0.0;
    for (size_t j = 0; j < x.size(); ++j) {
        const double dev = std::fabs(double(x[j]) - mean);
        r += dev;
        if (j > 0 && dev > std::fabs(3.0 * r / double(j)) && dev > 50.0) return double(j) * SR - window / 4.0;
    }
    return double(NullValue);
}

}  // namespace

// ---- parameters ------------------------------------------------------------------------

CSonicVelocityParams SonicVelocityParamsFrom(const CParamValues& v) {
    using namespace velocity_keys;
    CSonicVelocityParams p;
    p.offsetUnits = v.Index(kOffsetUnits) == 1 ? 1 : 0;
    const float lengthFactor = p.offsetUnits == 1 ? 1.0f : 0.3048f;
    for (int k = 0; k < kMaxVelocityReceivers; ++k) {
        p.receivers[size_t(k)] = v.Index(WaveTraceKey(k));
        p.offsets[size_t(k)] = v.Float(OffsetKey(k)) * lengthFactor;
    }
    p.highPass = v.Float(kHighPass);
    p.lowPass = v.Float(kLowPass);
    p.windowIndex = std::max(0, v.Index(kWindowLength));
    p.multiplierIndex = std::clamp(v.Index(kMultiplier), 0, 3);
    const float shown = v.Float(kMaxSlowness);
    p.maxSlowness = p.offsetUnits == 1 ? shown : shown * 3.28084f;
    p.maxTime = v.Float(kMaxTime);
    p.probeUnits = v.Index(kProbeUnits) == 1 ? 1 : 0;
    p.probeDiameter = v.Float(kProbeDiameter) * (p.probeUnits == 1 ? 0.001f : 0.0254f);
    p.caliper = v.Index(kCaliper);
    p.fluid = v.Index(kFluid);
    p.pickP = v.Flag(kPickP);
    p.pickS = v.Flag(kPickS);
    p.pickStoneley = v.Flag(kPickStoneley);
    p.noSemblanceOutside = v.Flag(kNoOutside);
    p.noAutoPicks = v.Flag(kNoAutoPicks);
    p.save = v.Flag(kSave);
    p.newTraceTypes = v.Index(kNewTraceTypes) == 1 ? 1 : 0;
    p.automatic = v.Index(kProcessingMode) == 1 && p.save;
    return p;
}

// ---- ray tracing -------------------------------------------------------------------------

bool RefractedArrival(double s, double vf, double annulus, double offset1, double t0, double& T) {
    const double x = s * vf;
    if (x > 1.0) return false;
    const double theta = std::asin(x);
    T = (2.0 * annulus / (vf * std::cos(theta)) + (offset1 - 2.0 * annulus * std::tan(theta)) * s) * 1e6 - t0;
    return true;
}

double DirectArrival(double s, double offset1, double t0) { return s * offset1 * 1e6 - t0; }

// ---- semblance -----------------------------------------------------------------------------

namespace {
// Adds one receiver's samples at positions q + r / M (q in [q0, q1)), linearly
// interpolated and rounded to the nearest whole number, less zero amplitude 2048, to
// the beam and their squares to the energy. All in whole numbers: |beam| <= 5 x 2048,
// energy <= 5 x 2048^2.
template <int M>
void AccumulateBeam(const int32_t* w, int r, int q0, int q1, int32_t* beam, int32_t* energy) {
    for (int q = q0; q < q1; ++q) {
        const int32_t X = w[q] * M + (w[q + 1] - w[q]) * r;
        const int32_t c = (2 * X + M) / (2 * M) - 2048;
        beam[q] += c;
        energy[q] += c * c;
    }
}
}  // namespace

void ComputeSemblance(const CVelocityDepthSetup& s, bool noOutside, CVelocitySemblance& out) {
    const int nt = s.nt, ns = s.ns, K = s.K, h = s.h, m = s.multiplier;
    out.matrix.assign(size_t(nt + 1) * size_t(ns), 0.0f);
    out.stackSum.assign(size_t(ns), 0.0);
    out.stackCount.assign(size_t(ns), 0);
    out.largest = 0.0f;
    if (nt <= 0 || ns <= 0 || K < 2) return;

    const bool haveBreak = !IsNullD(s.firstBreak);
    std::vector<double> times(static_cast<size_t>(nt));
    for (int i = 0; i < nt; ++i) times[size_t(i)] = double(i + 1) * s.maxTime / double(nt);

    std::vector<uint8_t> flag(static_cast<size_t>(nt));
    std::vector<int32_t> beam(static_cast<size_t>(nt + h)), energy(static_cast<size_t>(nt + h));
    for (int j = 0; j < ns; ++j) {
        // The cells of this slowness that read inside receiver 1's working waveform.
        const int iEnd = std::min(nt, s.N1 - h + 1 - (j / m) * (K - 1));
        if (iEnd <= 0) continue;
        const double sl = double(j) * s.maxSlowness / double(ns) * 1e-6;
        double T = 0.0;
        const bool refracted = RefractedArrival(sl, s.vf, s.annulus, s.offset1, s.t0, T);
        const double D = DirectArrival(sl, s.offset1, s.t0);
        const bool directOk = sl > 0.0 && 1.0 / sl <= s.vf;
        int iLo = iEnd, iHi = -1;
        for (int i = 0; i < iEnd; ++i) {
            const double t = times[size_t(i)];
            const bool inside = refracted && (!haveBreak || t >= s.firstBreak) && T <= t && t <= T + s.window;
            const bool direct = directOk && D <= t && t <= D + s.window;
            const bool f = inside || direct;
            flag[size_t(i)] = f;
            if (f || !noOutside) {
                iLo = std::min(iLo, i);
                iHi = i;
            }
        }
        if (iHi < iLo) continue;

        // Sums over the receivers of the interpolated samples at positions
        // (j / m) k + q, q = iLo .. iHi + h - 1: the beam and its energy.
        const int q0 = iLo, q1 = iHi + h;  // q in [q0, q1)
        std::fill(beam.begin() + q0, beam.begin() + q1, 0);
        std::fill(energy.begin() + q0, energy.begin() + q1, 0);
        for (int k = 0; k < K; ++k) {
            const int jk = j * k;
            const int32_t* w = s.waves[size_t(k)].data() + jk / m;
            switch (m) {  // a constant divisor lets the compiler vectorise the loop
            case 1: AccumulateBeam<1>(w, jk % m, q0, q1, beam.data(), energy.data()); break;
            case 2: AccumulateBeam<2>(w, jk % m, q0, q1, beam.data(), energy.data()); break;
            case 3: AccumulateBeam<3>(w, jk % m, q0, q1, beam.data(), energy.data()); break;
            default: AccumulateBeam<4>(w, jk % m, q0, q1, beam.data(), energy.data()); break;
            }
        }
        // Running window sums over h samples.
        int64_t num = 0, den = 0;
        for (int q = q0; q < q0 + h; ++q) {
            num += int64_t(beam[size_t(q)]) * beam[size_t(q)];
            den += energy[size_t(q)];
        }
        for (int i = iLo; i <= iHi; ++i) {
            if (i > iLo) {
                const int out0 = i - 1, in = i + h - 1;
                num += int64_t(beam[size_t(in)]) * beam[size_t(in)] - int64_t(beam[size_t(out0)]) * beam[size_t(out0)];
                den += energy[size_t(in)] - energy[size_t(out0)];
            }
            const bool f = flag[size_t(i)] != 0;
            if (noOutside && !f) continue;
            const double sem = den > 0 ? double(num) / (double(K) * double(den)) : 0.0;
            out.matrix[size_t(i) * size_t(ns) + size_t(j)] = float(sem);
            if (f) {
                out.stackSum[size_t(j)] += sem;
                ++out.stackCount[size_t(j)];
            }
        }
    }
    float largest = 0.0f;
    for (float v : out.matrix) largest = std::max(largest, v);
    out.largest = largest;
    if (largest > 0.0f) {
        const float scale = 4090.0f / largest;
        for (float& v : out.matrix) v *= scale;
    }
}

// ---- picks -------------------------------------------------------------------------------

void PickSlownesses(const CPickInput& in, CPickTracking& tr, int& P, int& S, int& St) {
    P = S = St = 0;
    const int ns = in.ns;
    const double* v = in.value;
    if (ns < 3 || !v) return;
    const int jf = std::clamp(in.jf, 0, ns);
    auto isMax = [&](int j) { return j >= 1 && j <= ns - 2 && v[j] > v[j - 1] && v[j + 1] < v[j]; };
    auto firstMax = [&](int from, int to) {  // first local maximum in [from, to) above the threshold
        for (int j = std::max(from, 1); j < std::min(to, ns - 1); ++j)
            if (isMax(j) && v[j] > in.threshold) return j;
        return 0;
    };
    // Hill climbing from `start`, right before left (P, Stoneley) or left before right (S).
    auto climb = [&](int start, int prev, bool leftFirst, int lowest, int highest) {
        int idx = std::clamp(start, 0, ns - 1);
        const int lo = int(0.8 * prev), hi = int(1.2 * prev);
        for (int step = 0; step < 100; ++step) {
            if (idx < lowest || idx > highest) return -1;
            if (isMax(idx)) return (lo < idx && idx < hi) ? idx : -1;
            const bool right = idx + 1 < ns && v[idx + 1] > v[idx];
            const bool left = idx - 1 >= 0 && v[idx - 1] > v[idx];
            if (leftFirst) {
                if (left) --idx;
                else if (right) ++idx;
                else return -1;
            } else {
                if (right && !left) ++idx;
                else if (left && !right) --idx;
                else return -1;
            }
        }
        return -1;
    };

    // A tracked pick holds only where its peak is still there: reached by climbing from
    // the previous pick, inside its band, and at least as strong as the first qualified
    // peak (the fresh pick). Where the climb ends outside the band (the slowness jumped
    // at a bed boundary), on a weaker peak (a side lobe, or a peak without semblance),
    // or there is no previous pick, the mode is lost and found again at once as at the
    // first depth, so that a lost mode never stays on another peak.
    auto holds = [&](int got, int fresh) {
        return got > 0 && v[got] > in.threshold && (fresh == 0 || v[got] >= v[fresh]);
    };

    if (in.pickP || in.pickS) {
        // P is the first arrival: the first maximum above the threshold. A peak tracked
        // from the previous depth is either that maximum, or lies behind it (S, reached
        // when P's slowness drops at a boundary and S falls inside P's band), or has
        // too little semblance: P is therefore never taken from tracking.
        P = firstMax(1, ns - 1);
        tr.previous[0] = P;
        tr.misses[0] = P != 0 ? 0 : tr.misses[0] + 1;
    }

    if (in.pickS && P != 0) {
        const double Vp = double(ns) * 1e6 / (double(P) * in.maxSlowness);
        int j1 = Vp >= 1000.0 ? IndexOfVelocity((Vp - 933.3333) * 0.9372071, ns, in.maxSlowness)
                              : IndexOfVelocity(in.vf, ns, in.maxSlowness);
        j1 = std::min(j1, jf);
        int j2 = std::min(jf, ns - 1);
        if (Vp >= 2640.0) j2 = std::min(j2, IndexOfVelocity((Vp - 2633.333) * 0.89525515, ns, in.maxSlowness));
        int got = -1;
        if (tr.previous[1] != 0 && tr.misses[1] < 4) {
            int R = 0;
            if (j1 < j2) {
                R = j1;
                for (int j = j1; j < j2; ++j)
                    if (v[j] > v[R]) R = j;
            }
            const int start = (j1 + 3 * tr.previous[1] + 3 * R) / 7;
            got = climb(start, tr.previous[1], true, j1, j2);
        }
        const int fresh = firstMax(j1, j2);
        S = holds(got, fresh) ? got : fresh;
    }
    if (in.pickS) {
        tr.previous[1] = S;
        tr.misses[1] = S != 0 ? 0 : tr.misses[1] + 1;
    }

    if (in.pickStoneley) {
        const int fresh = firstMax(jf, ns - 1);
        int got = -1;
        if (tr.previous[2] != 0 && tr.misses[2] < 4) got = climb(tr.previous[2], tr.previous[2], false, jf, ns - 4);
        St = holds(got, fresh) ? got : fresh;
        tr.previous[2] = St;
        tr.misses[2] = St != 0 ? 0 : tr.misses[2] + 1;
    }
}

void TrackPicks(const std::vector<CPickInput>& rows, int& P, int& S, int& Stoneley) {
    CPickTracking tr;
    P = S = Stoneley = 0;
    for (const CPickInput& in : rows) PickSlownesses(in, tr, P, S, Stoneley);
}

int RepickChoice(const double* row, int stored, int fresh, int wave) {
    const int o = stored, R = fresh;
    // A stronger new pick replaces the stored one; for P (the first arrival) a later
    // peak does so only when the stored pick is below the pick threshold, or a
    // qualified P would give way to the stronger S behind it.
    const bool stronger = row[o] < row[R] && R != 0 && (wave != 0 || R < o || row[o] <= kImagePickThreshold);
    const bool replace = (row[R] > kImagePickThreshold && R < o && R != 0 && o != 0) || stronger || o == 0;
    return replace ? R : o;
}

// ---- the process -------------------------------------------------------------------------

class CSonicVelocityProcess::CJobImpl : public CDepthJob {
public:
    explicit CJobImpl(CSonicVelocityProcess& p) : p_(p) {}

    void ProcessSample(int32_t index) override {
        auto it = cache_.find(index);
        if (it == cache_.end()) {
            Fill(index);
            it = cache_.find(index);
        }
        if (it == cache_.end()) return;
        CEntry e = std::move(it->second);
        cache_.erase(it);
        p_.setup = std::move(e.setup);
        // The previous depth's semblance buffer goes back to the pool for a later depth.
        std::swap(p_.semblance, e.semblance);
        spare_.push_back(std::move(e.semblance));
        p_.currentIndex = index;
        if (!p_.setup.ok) {
            p_.rows_[index] = CPickRow{};
            ++p_.depthsSkipped;
            p_.picks = CVelocityPicks{};
            p_.ready = false;
            return;
        }
        // Rows behind the look-back are no longer needed.
        while (!p_.rows_.empty() && p_.rows_.begin()->first < index - kPickLookBack) p_.rows_.erase(p_.rows_.begin());
        // The re-pick pass follows at the end of the run.
        p_.PickDepth(p_.setup, p_.semblance, p_.picks, false);
        p_.SaveOutputs(p_.setup, p_.picks, index == 0);
        p_.ready = true;
        if (host()) host()->SetSliderPosition(index);
        if (p_.document) p_.document->UpdateAllViews(kHintSliderOrMode);
    }
    int Percent() const override {
        const int64_t count = int64_t(lastIndex) + 1;
        return count > 0 ? int((int64_t(currentIndex) + 1) * 100 / count) : 100;
    }
    void Finish() override {
        cache_.clear();
        spare_.clear();
        p_.Finish();
    }

private:
    struct CEntry {
        CVelocityDepthSetup setup;
        CVelocitySemblance semblance;
    };
    // Prepares the next batch of depths in order, then computes their semblance on the
    // worker threads.
    void Fill(int32_t from) {
        const int batch = p_.threads > 1 ? 8 * p_.threads : 1;
        std::vector<int32_t> order;
        for (int32_t i = from; i <= lastIndex && int(order.size()) < batch; ++i) {
            CEntry& e = cache_[i];
            p_.PrepareDepth(i, e.setup);
            // Reusing a buffer spares the threads fresh allocations of a whole matrix
            // (which made two threads slower than one); a skipped depth gets none.
            if (e.setup.ok && !spare_.empty()) {
                e.semblance = std::move(spare_.back());
                spare_.pop_back();
            }
            order.push_back(i);
        }
        const bool noOutside = p_.params.noSemblanceOutside;
        auto work = [&](size_t first, size_t step) {
            for (size_t n = first; n < order.size(); n += step) {
                CEntry& e = cache_[order[n]];
                if (e.setup.ok) ComputeSemblance(e.setup, noOutside, e.semblance);
            }
        };
        const size_t nThreads = size_t(std::max(1, std::min<int>(p_.threads, int(order.size()))));
        if (nThreads <= 1) {
            work(0, 1);
            return;
        }
        std::vector<std::thread> pool;
        for (size_t t = 1; t < nThreads; ++t) pool.emplace_back(work, t, nThreads);
        work(0, nThreads);
        for (auto& th : pool) th.join();
    }

    CSonicVelocityProcess& p_;
    std::map<int32_t, CEntry> cache_;
    std::vector<CVelocitySemblance> spare_;
};

CSonicVelocityProcess::CSonicVelocityProcess(CStrataquillDoc* doc) : CProcess(doc) {
    values_ = DefaultParamValues(SonicVelocityParamSpecs(doc), doc);
    params = SonicVelocityParamsFrom(values_);
    ResetTracking();
}

CSonicVelocityProcess::~CSonicVelocityProcess() = default;

void CSonicVelocityProcess::SetValues(const CParamValues& values) {
    values_ = values;
    parametersValid = false;
}

CSonicTrace* CSonicVelocityProcess::Receiver(int k) const { return rx_[size_t(k)]; }

const CTrace* CSonicVelocityProcess::DepthTrace() const { return InDocument(rx_[0]) ? rx_[0] : nullptr; }

bool CSonicVelocityProcess::TracesLost() const {
    for (const CSonicTrace* r : rx_)
        if (r && !InDocument(r)) return true;
    return (caliper_ && !InDocument(caliper_)) || (fluid_ && !InDocument(fluid_));
}

int64_t CSonicVelocityProcess::DepthCount() const { return rx_[0] ? int64_t(rx_[0]->SampleCount()) : 0; }

void CSonicVelocityProcess::ResetTracking() {
    rows_.clear();
    detectedBreaks_.clear();
    inputsPrint_ = InputsFingerprint();
    depthsSkipped = 0;
}

uint64_t CSonicVelocityProcess::InputsFingerprint() const {
    // FNV-1a over what the rows are computed from besides the parameters: the caliper
    // and fluid samples and the receivers' sample counts.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const CLineTrace* t : {caliper_, fluid_}) {
        if (!t || !InDocument(t)) continue;
        mix(t->depths.data(), t->depths.size() * sizeof(float));
        mix(t->values.data(), t->values.size() * sizeof(float));
    }
    for (const CSonicTrace* r : rx_) {
        const uint64_t n = r && InDocument(r) ? uint64_t(r->SampleCount()) : 0;
        mix(&n, sizeof n);
    }
    return h;
}

double CSonicVelocityProcess::DetectedBreak(int32_t index) {
    if (auto it = detectedBreaks_.find(index); it != detectedBreaks_.end()) return it->second;
    double L = double(NullValue);
    const CSonicTrace* r1 = rx_[0];
    if (r1 && index >= 0 && size_t(index) < r1->SampleCount() && r1->rxSampleRate1 > 0) {
        std::vector<uint16_t> work = r1->VectorAt(size_t(index));
        if (params.lowPass > 0.0f || params.highPass > 0.0f)
            BandPassFilter(work, params.lowPass, params.highPass, r1->rxSampleRate1);
        L = DetectFirstBreak(work, r1->rxSampleRate1, params.WindowLength());
    }
    detectedBreaks_[index] = L;
    return L;
}

double CSonicVelocityProcess::FirstBreakAt(int32_t index) {
    // Replayed from kPickLookBack depths before: each depth's break is the one
    // detected there or the one before it; the five last are averaged.
    std::array<double, 5> history;
    history.fill(double(NullValue));
    double last = double(NullValue);
    for (int32_t d = std::max(0, index - kPickLookBack); d <= index; ++d) {
        double L = DetectedBreak(d);
        if (IsNullD(L)) L = last;
        last = L;
        std::rotate(history.begin(), history.begin() + 1, history.end());
        history.back() = L;
    }
    double sum = 0.0;
    int n = 0;
    for (double e : history)
        if (!IsNullD(e)) {
            sum += e;
            ++n;
        }
    if (n == 0) return double(NullValue);
    // The break bounds the head-wave windows from below: where this depth's arrival
    // comes earlier than the mean (the first depths of a faster bed), the mean would
    // shut its P out of the windows, so the earlier one counts.
    const double here = DetectedBreak(index);
    return IsNullD(here) ? sum / n : std::min(here, sum / n);
}

namespace {
// The stack per slowness, the fluid slowness's index, the largest stacks below and
// from it, and the image row.
void StackAndImage(const CVelocityDepthSetup& s, const CVelocitySemblance& sem, CVelocityPicks& pk) {
    pk = CVelocityPicks{};
    const int ns = s.ns;
    pk.stack.assign(size_t(ns), 0.0);
    for (int j = 0; j < ns; ++j)
        if (j < int(sem.stackCount.size()) && sem.stackCount[size_t(j)] > 0)
            pk.stack[size_t(j)] = sem.stackSum[size_t(j)] / sem.stackCount[size_t(j)];
    const double jfReal = double(ns) * 1e6 / (s.maxSlowness * s.vf);
    pk.jf = jfReal >= double(ns) ? ns : int(jfReal);
    for (int j = 0; j < ns; ++j) {
        if (j < pk.jf) pk.Mf = std::max(pk.Mf, pk.stack[size_t(j)]);
        else pk.Ms = std::max(pk.Ms, pk.stack[size_t(j)]);
    }
    pk.imageRow.assign(size_t(ns), 0);
    for (int j = 0; j < ns; ++j) {
        const double den = j < pk.jf ? pk.Mf : pk.Ms;
        const double v = den > 0.0 ? pk.stack[size_t(j)] * 4095.0 / den : 0.0;
        pk.imageRow[size_t(j)] = uint16_t(std::clamp(v, 0.0, 4095.0));
    }
    int f = 0;
    while (f < ns && pk.imageRow[size_t(f)] == 0) ++f;
    if (f < ns && f > 0) {
        const int vf = pk.imageRow[size_t(f)];
        for (int k = 0; k < f; ++k) pk.imageRow[size_t(k)] = uint16_t(k * vf / f);
    }
}
}  // namespace

void CSonicVelocityProcess::KeepRow(int32_t index, const CVelocityDepthSetup& s, const CVelocityPicks& pk) {
    CPickRow row;
    row.ok = true;
    row.outputDepth = OutputDepth(s);
    row.ns = s.ns;
    row.jf = pk.jf;
    row.Mf = pk.Mf;
    row.maxSlowness = s.maxSlowness;
    row.vf = s.vf;
    row.stack = pk.stack;
    row.image.assign(pk.imageRow.begin(), pk.imageRow.end());
    rows_[index] = std::move(row);
}

const CPickRow* CSonicVelocityProcess::RowAt(int32_t index) {
    if (auto it = rows_.find(index); it != rows_.end()) return &it->second;
    CVelocityDepthSetup s;
    if (!PrepareDepth(index, s)) {
        rows_[index] = CPickRow{};
        return &rows_[index];
    }
    CVelocitySemblance sem;
    ComputeSemblance(s, params.noSemblanceOutside, sem);
    CVelocityPicks pk;
    StackAndImage(s, sem, pk);
    KeepRow(index, s, pk);
    return &rows_[index];
}

double CSonicVelocityProcess::RepickFluidVelocity(float metres) const {
    double vf = 1524.0;
    if (fluid_ && InDocument(fluid_)) {
        const float fv = ValueAtMetres(*fluid_, metres);
        if (!IsNull(fv) && fv != 0.0f) vf = fluidIsSlowness_ ? double(fluidFactor_) / fv : double(fv) * fluidFactor_;
        if (!(vf > 0.0)) vf = 1524.0;
    }
    return vf;
}

CPickInput CSonicVelocityProcess::ImageRowInput(const double* row, int ns, float metres) const {
    CPickInput in;
    in.value = row;
    in.ns = ns;
    const double vf = RepickFluidVelocity(metres);
    const double jfReal = double(ns) * 1e6 / (maxSlowness_ * vf);
    in.jf = jfReal >= ns ? ns : int(jfReal);
    in.threshold = kImagePickThreshold;
    in.maxSlowness = maxSlowness_;
    in.vf = vf;
    in.pickP = params.pickP;
    in.pickS = params.pickS;
    in.pickStoneley = params.pickStoneley;
    return in;
}

void CSonicVelocityProcess::PicksFromRows(int32_t index, bool withRepick, CVelocityPicks& pk) {
    // Rows are looked up first (a lookup may compute and add one), pointers taken after.
    const int32_t first = std::max(0, index - kPickLookBack);
    const int32_t last = std::min<int32_t>(int32_t(std::max<int64_t>(DepthCount() - 1, 0)), index + kPickLookBack);
    for (int32_t d = first; d <= (withRepick ? last : index); ++d) RowAt(d);
    std::vector<CPickInput> rows;
    for (int32_t d = first; d <= index; ++d) {
        const CPickRow& r = rows_[d];
        if (!r.ok) continue;
        CPickInput in;
        in.value = r.stack.data();
        in.ns = r.ns;
        in.jf = r.jf;
        in.threshold = 0.6 * r.Mf;
        in.maxSlowness = r.maxSlowness;
        in.vf = r.vf;
        in.pickP = params.pickP;
        in.pickS = params.pickS;
        in.pickStoneley = params.pickStoneley;
        rows.push_back(in);
    }
    TrackPicks(rows, pk.P, pk.S, pk.Stoneley);
    if (!withRepick) return;
    // The re-pick pass of an automatic run, on this depth's image row.
    const CPickRow& me = rows_[index];
    if (!me.ok) return;
    rows.clear();
    for (int32_t d = last; d >= index; --d) {
        const CPickRow& r = rows_[d];
        if (r.ok) rows.push_back(ImageRowInput(r.image.data(), r.ns, r.outputDepth));
    }
    int fresh[3] = {0, 0, 0};
    TrackPicks(rows, fresh[0], fresh[1], fresh[2]);
    int* picked[3] = {&pk.P, &pk.S, &pk.Stoneley};
    const bool wanted[3] = {params.pickP, params.pickS, params.pickStoneley};
    for (int w = 0; w < 3; ++w) {
        if (!wanted[w]) continue;
        const int o = *picked[w] > me.ns - 1 ? 0 : *picked[w];
        *picked[w] = RepickChoice(me.image.data(), o, fresh[w], w);
    }
}

bool CSonicVelocityProcess::Accept(CMessageSink& out) {
    parametersValid = false;
    if (!document) return false;
    CStrataquillDoc& doc = *document;
    const CMethod* method = FindMethod("mode-velocity");
    if (method) {
        auto messages = method->Validate(doc, values_);
        if (!messages.empty()) {
            for (const auto& m : messages) out.Warn(m);
            return false;
        }
    }
    params = SonicVelocityParamsFrom(values_);
    // The receivers in dialog order, each with its own offset.
    rx_.fill(nullptr);
    std::array<float, kMaxVelocityReceivers> offsets{};
    int K = 0;
    for (int k = 0; k < kMaxVelocityReceivers; ++k) {
        const int idx = params.receivers[size_t(k)];
        if (idx < 0 || doc.KindAt(size_t(idx)) != kSonicTraceKind) continue;
        rx_[size_t(K)] = static_cast<CSonicTrace*>(doc.TraceAt(size_t(idx)));
        offsets[size_t(K)] = params.offsets[size_t(k)];
        ++K;
    }
    if (K < 2) {
        out.Warn("Error: you must select at least two sonic traces.");
        return false;
    }
    params.offsets = offsets;
    setup.K = K;
    caliper_ = doc.KindAt(size_t(params.caliper)) == kLineTraceKind
                   ? static_cast<CLineTrace*>(doc.TraceAt(size_t(params.caliper)))
                   : nullptr;
    fluid_ = doc.KindAt(size_t(params.fluid)) == kLineTraceKind
                 ? static_cast<CLineTrace*>(doc.TraceAt(size_t(params.fluid)))
                 : nullptr;
    if (!caliper_ || !fluid_) return false;  // Validate has spoken
    VelocityUnitFactors(caliper_->units, fluid_->units, diameterFactor_, fluidFactor_, fluidIsSlowness_);

    bool ok = true;
    for (int k = 1; k < K; ++k)
        if (rx_[size_t(k)]->rxSampleRate1 != rx_[0]->rxSampleRate1) {
            out.Warn("Error: All traces must have the same first sample rate.");
            ok = false;
            break;
        }
    for (int k = 1; k < K; ++k)
        if (rx_[size_t(k)]->rxHoldoff < rx_[0]->rxHoldoff) {
            out.Warn("Error: Holdoff times must be greater than or equal to the first receiver holdoff.");
            ok = false;
            break;
        }
    if (ok && rx_[0]->rxSampleRate1 <= 0) {
        out.Warn("Error: The first sample rate of the wave traces must be greater than zero.");
        ok = false;
    }
    if (!ok) return false;
    maxSlowness_ = params.maxSlowness;
    maxSlownessDisplay_ = params.offsetUnits == 1 ? params.maxSlowness : params.maxSlowness * 0.3048;
    maxTime_ = params.maxTime;
    rows_.clear();
    detectedBreaks_.clear();
    inputsPrint_ = InputsFingerprint();
    parametersValid = true;
    return true;
}

bool CSonicVelocityProcess::PrepareDepth(int32_t index, CVelocityDepthSetup& s) {
    s = CVelocityDepthSetup{};
    s.index = index;
    const int K = [&] {
        int n = 0;
        while (n < kMaxVelocityReceivers && rx_[size_t(n)]) ++n;
        return n;
    }();
    s.K = K;
    CSonicTrace* r1 = rx_[0];
    if (!r1 || K < 2 || index < 0 || size_t(index) >= r1->SampleCount()) {
        s.problem = "Error: There is no waveform at this depth.";
        return false;
    }
    const float metres = r1->depths[size_t(index)];
    const int SR = r1->rxSampleRate1;
    s.SR = SR;
    s.multiplier = params.Multiplier();
    s.window = params.WindowLength();
    s.h = params.WindowLength() / SR;

    // 1. Working waveforms, aligned on receiver 1's holdoff and band-passed.
    std::vector<std::vector<uint16_t>> work(static_cast<size_t>(K));
    for (int k = 0; k < K; ++k) {
        CSonicTrace* rk = rx_[size_t(k)];
        const std::vector<uint16_t>* w =
            k == 0 ? &r1->VectorAt(size_t(index)) : rk->NearestVector(ToDisplay(rk->verticalUnit, metres));
        if (!w || w->empty()) {
            s.problem = "Error: There is no waveform at this depth.";
            return false;
        }
        const int shift = k == 0 ? 0
                                 : rk->rxHoldoff * 10 / rk->rxSampleRate1 - r1->rxHoldoff * 10 / r1->rxSampleRate1;
        auto& out = work[size_t(k)];
        out.assign(size_t(std::max(shift, 0)), w->front());
        out.insert(out.end(), w->begin(), w->end());
        if (params.lowPass > 0.0f || params.highPass > 0.0f) BandPassFilter(out, params.lowPass, params.highPass, SR);
    }

    // 2. Grid.
    const int N1 = int(work[0].size());
    s.N1 = N1;
    const int h = s.h;
    if (N1 - h < 1) {
        s.problem = "Error: The waveforms are shorter than the window length.";
        return false;
    }
    int nt = N1 - h;
    if (maxTime_ < double(SR) * double(N1 - h)) nt = int(maxTime_ / SR);
    s.t0 = r1->rxHoldoff * 10.0;
    const double endTime = double(N1 - h) * SR + s.t0;
    if (!(endTime > maxTime_)) maxTime_ = endTime - s.t0;
    s.timeSpan = maxTime_;
    s.maxTime = maxTime_;
    s.nt = nt;
    if (nt < 1) {
        s.problem = "Error: The maximum time is shorter than one sample interval.";
        return false;
    }

    // 3. Slowness steps.
    const int m = s.multiplier;
    const double aperture = std::fabs(double(params.offsets[size_t(K - 1)]) - double(params.offsets[0]));
    int ns = (N1 - h) / (K - 1) * m;
    const double smax = double(SR) * ns * (K - 1) / aperture / m;
    if (smax > maxSlowness_) {
        ns = int(aperture * maxSlowness_ * m / (K - 1) / SR);
    } else if (smax < maxSlowness_) {
        ns = int(aperture * smax * m / (K - 1) / SR);
        maxSlowness_ = smax;
        maxSlownessDisplay_ = params.offsetUnits == 1 ? smax : smax * 0.3048;
    }
    s.ns = ns;
    s.maxSlowness = maxSlowness_;
    s.maxSlownessDisplay = maxSlownessDisplay_;
    if (ns < 3) {
        s.problem = "Error: The maximum slowness is too small for the receiver spacing.";
        return false;
    }

    // 4. First break from receiver 1: the mean over the last five depths, each the
    //    break detected there or, where none is, the one before it (no later than
    //    this depth's own).
    detectedBreaks_[index] = DetectFirstBreak(work[0], SR, s.window);
    {
        const double L = FirstBreakAt(index);
        s.firstBreak = IsNullD(L) ? L : L - s.window / 2.0;
    }

    // 5. Geometry at the depth of receiver 1.
    const float cal = caliper_ ? ValueAtMetres(*caliper_, metres) : NullValue;
    const float fv = fluid_ ? ValueAtMetres(*fluid_, metres) : NullValue;
    if (IsNull(cal)) {
        s.problem = "Error: The borehole diameter trace has no value at this depth.";
        return false;
    }
    if (IsNull(fv)) {
        s.problem = "Error: The fluid velocity trace has no value at this depth.";
        return false;
    }
    s.annulus = (double(cal) * diameterFactor_ - params.probeDiameter) / 2.0;
    if (s.annulus < 0.0) {
        s.problem = "Error: The borehole diameter is smaller than the probe diameter at this depth.";
        return false;
    }
    s.vf = fluidIsSlowness_ ? (fv != 0.0f ? double(fluidFactor_) / fv : 0.0) : double(fv) * fluidFactor_;
    if (!(s.vf > 0.0)) {
        s.problem = "Error: The fluid velocity must be greater than zero.";
        return false;
    }
    s.offset1 = std::fabs(double(params.offsets[0]));

    // Working waveforms as whole numbers with zero amplitude (2048) behind each, far
    // enough for the largest moveout of the scan.
    const int reach = (ns * (K - 1)) / m + nt + h + 4;
    s.waves.resize(size_t(K));
    s.lengths.resize(size_t(K));
    for (int k = 0; k < K; ++k) {
        const auto& src = work[size_t(k)];
        auto& dst = s.waves[size_t(k)];
        dst.assign(std::max(src.size(), size_t(reach)) + size_t(reach), 2048);
        std::copy(src.begin(), src.end(), dst.begin());
        s.lengths[size_t(k)] = int(src.size());
    }
    s.ok = true;
    return true;
}

void CSonicVelocityProcess::PickDepth(const CVelocityDepthSetup& s, const CVelocitySemblance& sem,
                                      CVelocityPicks& pk, bool withRepick) {
    StackAndImage(s, sem, pk);
    KeepRow(s.index, s, pk);
    const int ns = s.ns;
    if (params.noAutoPicks && document) {
        // The picks come from the existing output traces.
        const float z = OutputDepth(s);
        const double S = s.maxSlownessDisplay;
        auto fromTrace = [&](const char* vName, const char* sName) {
            int idx = 0;
            if (CLineTrace* t = FindLineTrace(*document, vName)) {
                const float v = ValueAtMetres(*t, z);
                if (!IsNull(v) && v > 0.0f) idx = int(double(ns) * 1e6 / (double(v) * S));
            } else if (CLineTrace* t2 = FindLineTrace(*document, sName)) {
                const float v = ValueAtMetres(*t2, z);
                if (!IsNull(v) && v > 0.0f) idx = int(double(ns) * double(v) / S);
            }
            return idx > ns || idx < 0 ? 0 : idx;
        };
        pk.P = fromTrace("Vp", "Sp");
        pk.S = fromTrace("Vs", "Ss");
        pk.Stoneley = fromTrace("Vst", "Sst");
        return;
    }
    // P serves the S range even when it is not picked; it is written only when picked.
    PicksFromRows(s.index, withRepick, pk);
}

float CSonicVelocityProcess::OutputDepth(const CVelocityDepthSetup& s) const {
    const CSonicTrace* r1 = rx_[0];
    if (!r1 || size_t(s.index) >= r1->depths.size()) return 0.0f;
    float sum = 0.0f;
    for (int k = 0; k < s.K; ++k) sum += params.offsets[size_t(k)];
    return r1->depths[size_t(s.index)] + sum / float(s.K);
}

void CSonicVelocityProcess::SaveOutputs(const CVelocityDepthSetup& s, CVelocityPicks& pk, bool atStart) {
    if (!params.save || !document) return;
    CStrataquillDoc& doc = *document;
    const bool metresUnits = params.offsetUnits == 1;
    const double S = s.maxSlownessDisplay;
    const int ns = s.ns;
    const float z = OutputDepth(s);
    const bool emptyFirst = params.automatic && atStart && !params.noAutoPicks;
    struct CWave {
        bool picked;
        int index;
        const char* vName;
        const char* sName;
    } waves[3] = {{params.pickP, pk.P, "Vp", "Sp"}, {params.pickS, pk.S, "Vs", "Ss"},
                  {params.pickStoneley, pk.Stoneley, "Vst", "Sst"}};
    for (const auto& w : waves) {
        CLineTrace* t = FindLineTrace(doc, w.vName);
        bool velocity = true;
        if (!t) {
            t = FindLineTrace(doc, w.sName);
            velocity = false;
        }
        if (!t) {
            if (!w.picked) continue;
            velocity = params.newTraceTypes == 1;
            const float top = velocity ? (metresUnits ? 10000.0f : 20000.0f) : float(S);
            t = AddOutputLineTrace(doc, velocity ? w.vName : w.sName, 0.0f, top, "", rx_[0]);
            addedNames.push_back(t->name);
        } else if (std::find(changedNames.begin(), changedNames.end(), t->name) == changedNames.end() &&
                   std::find(addedNames.begin(), addedNames.end(), t->name) == addedNames.end()) {
            changedNames.push_back(t->name);
        }
        t->units = velocity ? (metresUnits ? "m/s" : "ft/s") : (metresUnits ? "us/m" : "us/ft");
        if (emptyFirst) t->ClearSamples();
        float value = NullValue;
        if (w.index != 0)
            value = velocity ? float(double(ns) * 1e6 / (double(w.index) * S)) : float(double(w.index) * S / ns);
        SetValueAtMetres(*t, z, value);
    }
    if (params.automatic && params.newTraceTypes == 0) {
        CImageTrace* vdl = FindImageTrace(doc, "VDL");
        if (!vdl) {
            auto img = std::make_unique<CImageTrace>("VDL", 0.0f, float(S), metresUnits ? "us/m" : "us/ft");
            img->verticalUnit = rx_[0]->verticalUnit;
            img->depthScale = rx_[0]->depthScale;
            img->timeAxis = rx_[0]->timeAxis;
            vdl = static_cast<CImageTrace*>(doc.AddTrace(std::move(img), kImageTraceKind, 0));
            addedNames.push_back("VDL");
        } else if (atStart) {
            vdl->ClearSamples();
            vdl->scaleMax = float(S);
            if (std::find(changedNames.begin(), changedNames.end(), "VDL") == changedNames.end())
                changedNames.push_back("VDL");
        }
        SetVectorAtMetres(*vdl, z, pk.imageRow);
        vdl->UpdatePlotRatio();
    }
    doc.SetModified();
}

void CSonicVelocityProcess::Repick() {
    if (!document) return;
    CStrataquillDoc& doc = *document;
    CImageTrace* vdl = FindImageTrace(doc, "VDL");
    if (!vdl) return;
    CLineTrace* out[3] = {FindLineTrace(doc, "Sp"), FindLineTrace(doc, "Ss"), FindLineTrace(doc, "Sst")};
    const double S = maxSlownessDisplay_;
    const size_t count = std::min(vdl->vectors.size(), vdl->depths.size());
    std::vector<std::vector<double>> rows(count);
    for (size_t n = 0; n < count; ++n) rows[n].assign(vdl->vectors[n].begin(), vdl->vectors[n].end());
    std::vector<CPickInput> track;
    for (size_t n = count; n-- > 0;) {
        const int ns = int(rows[n].size());
        if (ns < 3) continue;
        // Tracking starts afresh kPickLookBack rows below and is carried up to this row.
        track.clear();
        for (size_t m = std::min(count - 1, n + size_t(kPickLookBack)) + 1; m-- > n;)
            if (rows[m].size() >= 3) track.push_back(ImageRowInput(rows[m].data(), int(rows[m].size()), vdl->depths[m]));
        int picked[3] = {0, 0, 0};
        TrackPicks(track, picked[0], picked[1], picked[2]);
        const float z = vdl->depths[n];
        for (int w = 0; w < 3; ++w) {
            if (!out[w]) continue;
            const float stored = ValueAtMetres(*out[w], z);
            // The stored value is index x S / ns: round it back to its index.
            long o = IsNull(stored) || !(stored > 0.0f) ? 0 : std::lround(double(ns) * stored / S);
            if (o > ns - 1) o = 0;
            const int R = picked[w];
            if (RepickChoice(rows[n].data(), int(o), R, w) != R || R == int(o)) continue;
            SetValueAtMetres(*out[w], z, R != 0 ? float(double(R) * S / ns) : NullValue);
        }
    }
}

bool CSonicVelocityProcess::ProcessDepth(int32_t index, CMessageSink& out) {
    currentIndex = index;
    ready = false;
    if (!parametersValid) return false;
    // Rows kept for the picks are forgotten when what they were computed from changed,
    // and thinned out far from this depth.
    if (const uint64_t now = InputsFingerprint(); now != inputsPrint_) {
        rows_.clear();
        detectedBreaks_.clear();
        inputsPrint_ = now;
    }
    if (rows_.size() > size_t(16 * kPickLookBack)) {
        for (auto it = rows_.begin(); it != rows_.end();)
            it = std::abs(it->first - index) > 2 * kPickLookBack + 1 ? rows_.erase(it) : std::next(it);
    }
    if (!PrepareDepth(index, setup)) {
        out.Warn(setup.problem);
        picks = CVelocityPicks{};
        return false;
    }
    ComputeSemblance(setup, params.noSemblanceOutside, semblance);
    PickDepth(setup, semblance, picks, params.newTraceTypes == 0);
    SaveOutputs(setup, picks, false);
    ready = true;
    return true;
}

void CSonicVelocityProcess::RunAutomatic(bool synchronous) {
    if (!parametersValid || !rx_[0]) return;
    if (const uint64_t now = InputsFingerprint(); now != inputsPrint_) {
        rows_.clear();
        detectedBreaks_.clear();
        inputsPrint_ = now;
    }
    if (!job_) job_ = std::make_unique<CJobImpl>(*this);
    if (!synchronous) {
        RunDepthJob(*job_, DepthCount());
        return;
    }
    CSynchronousJobRunner runner;
    job_->Start(runner, DepthCount());
    runner.Run();
}

void CSonicVelocityProcess::Finish() {
    if (params.save && params.newTraceTypes == 0) Repick();
    CMessageSink& out = sink ? *sink : PlotContentSink();
    if (depthsSkipped > 0) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "Warning: %d depths were not processed (no waveform, caliper or fluid velocity value there, "
                      "or a borehole narrower than the probe).",
                      depthsSkipped);
        out.Warn(buf);
    }
    currentIndex = 0;
    if (document) {
        document->NotifySliderPosition(0);
        document->UpdateAllViews(kHintSliderOrMode);
    }
}

int CSonicVelocityProcess::Process(bool fromMenu) {
    CMessageSink& out = sink ? *sink : PlotContentSink();
    if (fromMenu) {
        parametersValid = false;
        tracesLost_ = false;
        const CMethod* method = FindMethod("mode-velocity");
        if (!method) return 0;
        CParamValues v = values_;
        // The dialog always opens on Interactive.
        const std::vector<CParamSpec> specs = method->Params(document);
        if (const CParamSpec* spec = FindParam(specs, velocity_keys::kProcessingMode); spec && !spec->choices.empty()) {
            CParamValue pv;
            std::string message;
            if (ReadParam(*spec, spec->choices[0], document, pv, message) == EParamRead::Ok)
                v.Set(spec->Key(), pv);
        }
        if (!AskMethodParams(*method, document, v)) return 0;
        values_ = v;
        if (!Accept(out)) return 0;
        ResetTracking();
        if (params.automatic) {
            RunAutomatic(false);
            ready = true;
            return 1;
        }
        ProcessDepth(currentIndex, out);
        ready = true;
        return 1;
    }
    if (parametersValid && TracesLost()) {
        // A receiver, the caliper or the fluid trace was deleted: nothing to show until
        // the dialog is accepted again.
        rx_.fill(nullptr);
        caliper_ = fluid_ = nullptr;
        parametersValid = false;
        tracesLost_ = true;
        ready = false;
    }
    if (tracesLost_) return 0;
    if (!parametersValid) {
        // Values given without the dialog (the command line's plot).
        if (!Accept(out)) return 0;
        ResetTracking();
    }
    ProcessDepth(currentIndex, out);
    return parametersValid ? 1 : 0;
}

void CSonicVelocityProcess::OnRightButton() {
    if (document) Process(true);
}

}  // namespace sq
