/*
 * Finds the travel time of the casing wave to two receivers at a depth, measures each waveform's
 * amplitude in a window from that time, and turns the mean amplitude into a bond percentage.
 * CementBondAt does this work for one depth: UseCurrentCementBond calls it at two depths to fill
 * the reference amplitudes, ApplyCementBondModel at each near-trace sample to build the output
 * traces. Both run CheckCementBondInputs first, because CementBondAt itself reports nothing. The
 * model class below keeps the reference amplitudes in the repository and opens the table anew in
 * each call, so no table handle outlives a call.
 */
#include "sonic/CementBondLog.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/Repository.h"
#include "sonic/AcousticAmplitude.h"
#include "sonic/SonicPropertyTraces.h"

namespace sq {

namespace {

// Null for a trace of another type as well as for a negative index, so one null test covers both
// cases.
template <class T>
const T* TraceOf(const CStrataquillDoc& doc, int index) {
    // The sign is tested before the cast, since size_t(-1) would become a huge index.
    return index >= 0 ? dynamic_cast<const T*>(doc.TraceAt(static_cast<size_t>(index))) : nullptr;
}

// Keeps the sign: -3 ft gives -0.9144 m. A units value other than 0 counts as metres.
double OffsetMetres(const CCementBondParams& p, float offset) {
    return double(offset) * (p.offsetUnits == 0 ? 0.3048 : 1.0);
}

// Peak-to-peak amplitude (counts) of one receiver's waveform nearest depth z in the
// window from the steel arrival.
double ReceiverAmplitude(const CSonicTrace& t, float z, double arrival, int windowLength) {
    const std::vector<uint16_t>* wave = t.NearestVector(z);
    if (!wave || wave->empty()) return 0.0;
    // The clamp bounds the arrival before it is rounded and turned into an index: a fluid velocity
    // close to zero gives an enormous but finite time. Subtracting the holdoff makes the start
    // relative to the beginning of the recorded waveform.
    const double start = std::round(std::clamp(arrival, -1e9, 1e9)) - t.HoldoffTime();
    const int64_t first = WindowIndex(start, t.rxSampleRate1);
    const int64_t last = WindowIndex(start + windowLength, t.rxSampleRate1);
    // In counts: the percent of full scale times 4095 / 100, without the rounding of
    // going through percent.
    const int64_t lastSample = static_cast<int64_t>(wave->size()) - 1;
    // Both ends are limited to the last sample, and b is exclusive. With 500 samples, a window of
    // 480 to 530 reads 480..498; one lying wholly past the end collapses to a == b.
    const int64_t a = std::min(first, lastSample), b = std::min(last, lastSample);
    // A window that starts before the recording is given up with 0, not shortened.
    if (!(a >= 0 && a < b)) return 0.0;
    const auto [lo, hi] = std::minmax_element(wave->begin() + a, wave->begin() + b);
    return double(*hi - *lo);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can have.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Collects the failures instead of stopping at the first. The unit checks at the end run just for
// traces that were found, so a missing trace gives one message and not two.
std::vector<std::string> CheckCementBondInputs(const CStrataquillDoc& doc, const CCementBondParams& p, bool withDepths) {
    std::vector<std::string> out;
    const auto* vf = TraceOf<CLineTrace>(doc, p.fluidVelocity);
    const auto* cal = TraceOf<CLineTrace>(doc, p.caliper);
    if (!vf) out.push_back("Error: No fluid velocity trace selected.");
    if (!cal) out.push_back("Error: No caliper trace selected.");
    if (!TraceOf<CSonicTrace>(doc, p.near) || !TraceOf<CSonicTrace>(doc, p.far))
        out.push_back("Error: Two wave traces must be selected.");
    if (withDepths) {
        const float lo = doc.FirstDepthMin(), hi = doc.LastDepthMax();
        // Written as a negated range test so that a NaN depth also counts as outside.
        auto outside = [&](float d) { return !(d >= lo && d <= hi); };
        if (outside(p.bondedDepth) || outside(p.unbondedDepth))
            out.push_back("Error: Specified depths are beyond data in current document.");
    }
    if (cal && !LengthFactorToSI(cal->units)) out.push_back("Error: Caliper trace units must be of type length.");
    if (vf && !VelocityFactorToSI(vf->units)) out.push_back("Error: Fluid velocity trace units must be of type velocity.");
    return out;
}

// Follows the critically refracted ray: through the fluid to the casing, along the steel, and back
// through the fluid. Callers must test `defined` before using the arrivals, because they may
// already hold non-finite values when it is false.
CCementBondAt CementBondAt(const CStrataquillDoc& doc, const CCementBondParams& p, float z) {
    CCementBondAt r;
    const auto* vfTrace = TraceOf<CLineTrace>(doc, p.fluidVelocity);
    const auto* calTrace = TraceOf<CLineTrace>(doc, p.caliper);
    const auto* near = TraceOf<CSonicTrace>(doc, p.near);
    const auto* far = TraceOf<CSonicTrace>(doc, p.far);
    if (!vfTrace || !calTrace || !near || !far) return r;
    const double cal = double(calTrace->ValueAtDepth(z)) * LengthFactorToSI(calTrace->units).value_or(1.0);
    const double vf = double(vfTrace->ValueAtDepth(z)) * VelocityFactorToSI(vfTrace->units).value_or(1.0);
    // Snell's law at the critical angle: the sine is fluid velocity over steel velocity. At 1500
    // m/s it is about 0.2805, an angle of about 16.3 degrees.
    const double sine = vf * kSteelSlowness;
    // No refraction angle into the casing: a missing, zero or negative fluid velocity,
    // or one at or above the steel's.
    if (!(vf > 0.0) || !(sine < 1.0)) return r;
    const double theta = std::asin(sine);
    // The full diameter difference is used because the ray crosses the gap twice, so tF and h
    // cover both crossings together. With a 0.2 m caliper and 1500 m/s, g = 0.1619 m, tF is about
    // 112.4 us and h about 0.0473 m.
    const double g = cal - kProbeDiameter;
    const double tF = g / (std::cos(theta) * vf);
    const double h = std::tan(theta) * g;
    // Just the part of the offset not covered in the fluid is travelled in steel. Continuing the
    // example with -3 ft: (0.9144 - 0.0473) m takes about 162.2 us, so the arrival is near 274.6
    // us. The absolute value makes the offset's sign irrelevant here.
    r.nearArrival = (tF + (std::fabs(OffsetMetres(p, p.nearOffset)) - h) * kSteelSlowness) * 1e6;
    r.farArrival = (tF + (std::fabs(OffsetMetres(p, p.farOffset)) - h) * kSteelSlowness) * 1e6;
    if (!std::isfinite(r.nearArrival) || !std::isfinite(r.farArrival)) return r;
    // Set before the amplitudes are measured: a depth with an arrival but no usable waveform
    // window stays defined, with amplitude 0.
    r.defined = true;
    r.nearAmplitude = ReceiverAmplitude(*near, z, r.nearArrival, p.windowLength);
    r.farAmplitude = ReceiverAmplitude(*far, z, r.farArrival, p.windowLength);
    r.amplitude = (r.nearAmplitude + r.farAmplitude) / 2.0;
    return r;
}

bool UseCurrentCementBond(const CStrataquillDoc& doc, CCementBondParams& p, CMessageSink& sink) {
    const auto messages = CheckCementBondInputs(doc, p, true);
    for (const auto& m : messages) sink.Warn(m);
    if (!messages.empty()) return false;
    // CementBondAt does not read the reference amplitudes, so overwriting one before measuring the
    // other does not affect the second result.
    p.bondedAmplitude = CementBondAt(doc, p, p.bondedDepth).amplitude;
    p.unbondedAmplitude = CementBondAt(doc, p, p.unbondedDepth).amplitude;
    return true;
}

// Linear scale: the bonded amplitude gives 100, the unbonded one 0. With 200 and 1000, an
// amplitude of 400 gives 75. Nothing is limited, so 1200 gives -25. The two references must
// differ, or the division is by zero.
double PercentBonded(double amplitude, double bonded, double unbonded) {
    return 100.0 - (amplitude - bonded) / (unbonded - bonded) * 100.0;
}

bool ApplyCementBondModel(CStrataquillDoc& doc, const CCementBondParams& p, CMessageSink& sink,
                          std::vector<std::string>* added) {
    auto messages = CheckCementBondInputs(doc, p, false);
    // Equal reference amplitudes leave no scale to measure bond on.
    if (p.bondedAmplitude == p.unbondedAmplitude) messages.push_back(kCblAmplitudeOrder);
    for (const auto& m : messages) sink.Warn(m);
    if (!messages.empty()) return false;
    const auto* near = TraceOf<CSonicTrace>(doc, p.near);
    const auto* far = TraceOf<CSonicTrace>(doc, p.far);
    auto arrival1 = NewOutputLineTrace(doc, "Steel Arrival1", "us", near->scaleMin, near->scaleMax);
    arrival1->trackIndex = near->trackIndex;
    auto arrival2 = NewOutputLineTrace(doc, "Steel Arrival2", "us", near->scaleMin, near->scaleMax);
    arrival2->trackIndex = far->trackIndex;
    auto cbl = NewOutputLineTrace(doc, "CBL", "Percent Bonded", 0.0f, 100.0f);
    // Signed shift in metres of half the far offset, applied to the three outputs: -4 ft moves a
    // sample at 30 m to 29.3904 m.
    const double shift = OffsetMetres(p, p.farOffset) / 2.0;
    for (size_t i = 0; i < near->SampleCount(); ++i) {
        // Two depths are in play: z, in display units, is where the inputs are read, while `at`,
        // in metres, is where the results are stored.
        const float z = near->DepthAt(i);
        const float at = static_cast<float>(near->depths[i] + shift);
        const CCementBondAt r = CementBondAt(doc, p, z);
        // Undefined depths are written as NullValue instead of being skipped, so each output has
        // one sample for each near-waveform sample.
        auto value = [&](double v) { return r.defined && std::isfinite(v) ? static_cast<float>(v) : NullValue; };
        arrival1->AppendSample(at, value(r.nearArrival));
        arrival2->AppendSample(at, value(r.farArrival));
        cbl->AppendSample(at, value(PercentBonded(r.amplitude, p.bondedAmplitude, p.unbondedAmplitude)));
    }
    // Track numbers are read before the first AddTrace, so near and far are not touched once the
    // document starts changing. The braced list is evaluated left to right, which fixes the order
    // of the new traces.
    const int32_t nearTrack = near->trackIndex, farTrack = far->trackIndex;
    for (auto* t : {doc.AddTrace(std::move(arrival1), kLineTraceKind, nearTrack),
                    doc.AddTrace(std::move(arrival2), kLineTraceKind, farTrack),
                    doc.AddTrace(std::move(cbl), kLineTraceKind, 0)})
        if (added) added->push_back(t->name);
    return true;
}

// ---- the models ---------------------------------------------------------------------------

CCementBondModels::CCementBondModels(CRepository& repository) : repository_(repository) {}

// The table object is local, so this call mainly tells the user whether the table can be opened;
// the other methods open their own.
bool CCementBondModels::Open(CMessageSink& sink) {
    CCBLModelsRepository set(repository_);
    open_ = set.Open(sink);
    return open_;
}

// An empty list can mean an empty table or one that could not be opened, as the null sink swallows
// the message.
std::vector<std::string> CCementBondModels::Names() {
    std::vector<std::string> out;
    CCBLModelsRepository set(repository_);
    CNullSink quiet;
    if (!set.Open(quiet)) return out;
    for (const auto& r : set.Walk()) out.push_back(r.name);
    return out;
}

std::optional<CCBLModelsRecord> CCementBondModels::Find(const std::string& name) {
    CCBLModelsRepository set(repository_);
    CNullSink quiet;
    if (!set.Open(quiet)) return std::nullopt;
    return set.FindByName(name);
}

bool CCementBondModels::Save(const std::string& name, const std::string& description, double bonded,
                             double unbonded, int windowLength, CMessageSink& sink) {
    if (bonded >= unbonded) {
        sink.Warn(kCblAmplitudeOrder);
        return false;
    }
    CCBLModelsRepository set(repository_);
    if (!set.Open(sink)) return false;
    // The stored record is edited and not built afresh, so its id and whatever is not assigned
    // below keep their values for Change.
    std::optional<CCBLModelsRecord> r = set.FindByName(name);
    if (!r) return false;
    r->name = name;
    r->description = description;
    r->bondedAmplitude = bonded;
    r->unbondedAmplitude = unbonded;
    r->windowLength = windowLength;
    return set.Change(*r);
}

bool CCementBondModels::Delete(const std::string& name) {
    CCBLModelsRepository set(repository_);
    CNullSink quiet;
    if (!set.Open(quiet)) return false;
    std::optional<CCBLModelsRecord> r = set.FindByName(name);
    return r && set.Delete(r->id);
}

bool CCementBondModels::Add(const std::string& name, const std::string& description, double bonded, double unbonded,
                            int windowLength, CMessageSink& sink) {
    if (name.empty()) {
        sink.Warn("Error: No name specified.");
        return false;
    }
    CCBLModelsRepository set(repository_);
    if (!set.Open(sink)) return false;
    // The whole table is walked because the comparison ignores case, unlike the lookup by exact
    // name: "Casing A" is refused if "CASING A" exists.
    for (const auto& r : set.Walk())
        if (Lower(r.name) == Lower(name)) {
            sink.Warn("Error: A model with this name already exists in the repository!");
            return false;
        }
    if (bonded >= unbonded) {
        sink.Warn(kCblAmplitudeOrder);
        return false;
    }
    CCBLModelsRecord r;
    r.name = name;
    r.description = description;
    r.bondedAmplitude = bonded;
    r.unbondedAmplitude = unbonded;
    r.windowLength = windowLength;
    set.Add(r);
    return true;
}

}  // namespace sq
