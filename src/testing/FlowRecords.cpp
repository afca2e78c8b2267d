#include "testing/FlowRecords.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <random>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "numerics/LaplaceInversion.h"

namespace sq::fixtures {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Standard normal deviates from the generator's raw output (Box-Muller), the same on
// every standard library.
class CNormal {
public:
    explicit CNormal(uint32_t seed) : gen_(seed) {}
    double operator()() {
        const double u1 = (static_cast<double>(gen_()) + 1.0) / 4294967297.0;
        const double u2 = static_cast<double>(gen_()) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }

private:
    std::mt19937 gen_;
};

std::unique_ptr<CLineTrace> MakeTrace(const std::string& name, const std::string& units) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    t->verticalUnit = kMeters;
    return t;
}
}  // namespace

double TruthDrawdown(const CFlowTruthOptions& o, double t) { return o.drawdown * (1.0 - std::exp(-t / o.tau)); }

double TruthUnitFlow(const CFlowTruthUnit& unit, const CFlowTruthOptions& o, double t) {
    const double r = o.diameter / 2.0;
    auto transform = [&](double p) {
        const double x = r * std::sqrt(unit.S * p / unit.T);
        const double well = 2.0 * kPi * unit.T * x * BesselK1OverK0(x);
        return well * o.drawdown * (1.0 / p - 1.0 / (p + 1.0 / o.tau));
    };
    return StehfestInvert(transform, t);
}

void BuildFlowTruthDocument(CStrataquillDoc& doc, const CFlowTruthOptions& o) {
    CNormal noise(o.seed);
    const size_t n = o.units.size();
    auto flow = MakeTrace("Flow", o.flowUnits);
    auto time = MakeTrace("Time", o.timeUnits);
    auto level = MakeTrace("Water Level", o.levelUnits);
    auto delimiter = MakeTrace("Flow Units", "");
    auto caliper = MakeTrace("Caliper", o.caliperUnits);

    std::vector<double> elapsed;
    for (int i = 0; i < o.readings; ++i)
        elapsed.push_back(o.firstElapsed *
                          std::pow(o.lastElapsed / o.firstElapsed, o.readings > 1 ? double(i) / (o.readings - 1) : 0.0));
    // One station in the middle of the zone above each unit.
    for (size_t k = 0; k < n; ++k) {
        const float zoneTop = k == 0 ? 0.0f : o.units[k - 1].bottom;
        const float station = (zoneTop + o.units[k].top) / 2.0f;
        int sample = 0;
        auto add = [&](double clock, double q, double s) {
            const float depth = station + 0.001f * static_cast<float>(sample++);
            const double qn = q + noise() * (o.flowNoiseRel * std::abs(q) + o.flowNoiseAbs);
            const double ln = o.ambientLevel + s + noise() * o.levelNoise;
            flow->AppendSample(depth, static_cast<float>(qn / o.flowFactor));
            time->AppendSample(depth, static_cast<float>(clock / o.timeFactor));
            level->AppendSample(depth, static_cast<float>(ln / o.levelFactor));
        };
        for (int a = 0; a < o.ambientReadings; ++a)
            add(o.beginTime - 100.0 * (o.ambientReadings - a), o.ambientFlow, 0.0);
        for (double t : elapsed) {
            double q = o.ambientFlow;
            for (size_t u = k; u < n; ++u) q += TruthUnitFlow(o.units[u], o, t);
            add(o.beginTime + t, q, TruthDrawdown(o, t));
        }
    }
    const float bottom = n ? o.units.back().bottom + 10.0f : 10.0f;
    for (float d = 0.0f; d <= bottom + 1e-3f; d += 0.5f) {
        bool inside = false;
        for (const auto& u : o.units) inside = inside || (d >= u.top && d < u.bottom);
        delimiter->AppendSample(d, inside ? 1.0f : 0.0f);
        caliper->AppendSample(d, static_cast<float>(o.diameter / o.caliperFactor));
    }
    doc.AddTrace(std::move(flow), kLineTraceKind, 0);
    doc.AddTrace(std::move(time), kLineTraceKind, 0);
    doc.AddTrace(std::move(level), kLineTraceKind, 0);
    doc.AddTrace(std::move(delimiter), kLineTraceKind, 1);
    doc.AddTrace(std::move(caliper), kLineTraceKind, 1);
}

CFlowTruthOptions ManyFlowUnits(int count) {
    CFlowTruthOptions o;
    for (int k = 0; k < count; ++k) {
        CFlowTruthUnit u;
        u.top = 20.0f + 10.0f * static_cast<float>(k);
        u.bottom = u.top + 4.0f;
        u.T = k % 2 ? 5e-5 : 2e-4;
        u.S = k % 2 ? 4e-3 : 2.5e-4;
        o.units.push_back(u);
    }
    return o;
}

CFlowTruthOptions ExampleFlowRecord() {
    CFlowTruthOptions o = ManyFlowUnits(2);
    o.flowUnits = "GPM";
    o.flowFactor = 6.30833383e-05;
    o.timeUnits = "MIN";
    o.timeFactor = 60.0;
    o.levelUnits = "FT";
    o.levelFactor = 0.3048;
    o.caliperUnits = "IN";
    o.caliperFactor = 0.0254;
    return o;
}

std::string FlowTruthText(const CFlowTruthOptions& o, const std::string& file) {
    std::string s = "# Truth of the flowmeter record in examples/ (written by tools/make-examples).\n\n[" + file + "]\n";
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "traces=Flow (%s), Time (%s), Water Level (%s), Flow Units, Caliper (%s)\n"
                  "begin_time_s=%g (enter %02d:%02d:%02d)\n"
                  "drawdown_m=%g * (1 - exp(-t / %g s)); ambient level %g m, ambient flow %g m3/s upward\n"
                  "diameter_m=%g\nreadings=%d per station, %g s to %g s elapsed, log-spaced\n"
                  "noise=flow %g of reading + %g m3/s, level %g m\n"
                  "# unit top bottom T_m2_per_s S\n",
                  o.flowUnits.c_str(), o.timeUnits.c_str(), o.levelUnits.c_str(), o.caliperUnits.c_str(), o.beginTime,
                  int(o.beginTime) / 3600, int(o.beginTime) % 3600 / 60, int(o.beginTime) % 60, o.drawdown, o.tau,
                  o.ambientLevel, o.ambientFlow, o.diameter, o.readings, o.firstElapsed, o.lastElapsed, o.flowNoiseRel,
                  o.flowNoiseAbs, o.levelNoise);
    s += buf;
    for (size_t k = 0; k < o.units.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%zu %g %g %g %g\n", k + 1, o.units[k].top, o.units[k].bottom, o.units[k].T,
                      o.units[k].S);
        s += buf;
    }
    return s;
}

}  // namespace sq::fixtures
