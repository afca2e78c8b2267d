/*
 * Runs the flow method from its dialog values to fitted T and S, output traces and a log-log plot.
 * Process asks for and checks the values, Accept turns them into settings and prepared data, and
 * ProcessUnit fits one flow unit. A manual run fits the unit nearest currentIndex; an automatic
 * run has CUnitJob fit the units one by one and write the traces. ProcessUnit leaves its figures
 * in members such as T, S, modelValues and wellModel, which Draw reads, so Draw shows the unit
 * fitted last. Fitting is done in SI units, and feet appear only in outputs and on the plot.
 */
#include "flow/FlowProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/ParamSummary.h"
#include "flow/FlowParams.h"
#include "flow/TypeCurveTables.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {

namespace {

constexpr double kSqFeetPerSqMeter = 10.76391;
constexpr double kCubicFeetPerCubicMeter = 35.314667;
constexpr double kFeetPerMeter = 3.28084;
constexpr double kPi = 3.14159265358979323846;

// The format must hold exactly one integer conversion. Text beyond 255 characters is cut off.
std::string Format(const char* fmt, int a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// When several line traces share a name, the last one in the document wins. FlowSettingsToValues
// follows the same rule, so the dialog and the calculation pick the same trace.
const CLineTrace* LastLineTraceNamed(const CStrataquillDoc& doc, const std::string& name) {
    const CLineTrace* found = nullptr;
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) == kLineTraceKind && doc.TraceAt(i)->name == name)
            found = static_cast<const CLineTrace*>(doc.TraceAt(i));
    return found;
}

std::string TraceName(const CStrataquillDoc& doc, int index) {
    const CTrace* t = index >= 0 ? doc.TraceAt(static_cast<size_t>(index)) : nullptr;
    return t ? t->name : std::string();
}

// Gives null both for a key with no value and for a negative index, which means that nothing is
// chosen.
const CTrace* ChosenTrace(const CStrataquillDoc& doc, const CParamValues& v, const char* key) {
    const int i = v.Has(key) ? v.Index(key) : -1;
    return i >= 0 ? doc.TraceAt(static_cast<size_t>(i)) : nullptr;
}

}  // namespace

// ---- settings and checks --------------------------------------------------------------

CFlowSettings FlowSettingsFromValues(const CStrataquillDoc& doc, const CParamValues& v) {
    using namespace flowkeys;
    CFlowSettings s;
    // The dialog index is not the enum value: entry 1 is EstimateWaterLevel, whose enum value is
    // 0. A cast would swap the two models.
    s.modelType = v.Index(kModelType) == 1 ? EFlowModelType::EstimateWaterLevel : EFlowModelType::FitFlow;
    s.transmissivityOut = true;
    s.storageOut = v.Flag(kStorageOut);
    s.rmsOut = v.Flag(kRmsOut);
    s.storage = v.Number(kStorage);
    s.beginTime = ParseBeginTime(v.Text(kBeginTime));
    s.automatic = v.Index(kMode) == 1;
    s.xMax = v.Number(kXMax);
    s.xDecades = static_cast<int>(v.Integer(kXDecades));
    s.yMax = v.Number(kYMax);
    s.yDecades = static_cast<int>(v.Integer(kYDecades));
    s.slugCurves = v.Flag(kSlugCurves);
    s.slugSize = v.Number(kSlugSize);
    s.pumpCurves = v.Flag(kPumpCurves);
    s.pumpRate = v.Number(kPumpRate);
    // Traces are kept by name and not by index, since an index shifts when traces are added or
    // removed.
    s.flowTrace = TraceName(doc, v.Index(kFlowTrace));
    s.timeTrace = TraceName(doc, v.Index(kTimeTrace));
    s.levelTrace = TraceName(doc, v.Index(kLevelTrace));
    s.delimiterTrace = TraceName(doc, v.Index(kDelimiterTrace));
    s.diameterTrace = TraceName(doc, v.Index(kDiameterTrace));
    if (const CTrace* t = ChosenTrace(doc, v, kFlowTrace)) {
        // Unknown units fall back to a factor of 1. Process does not get here with them, because
        // ValidateFlowValues reports them first.
        s.flowFactor = FlowUnitFactor(t->units).value_or(1.0);
        // The vertical unit of the flow trace alone decides between metric and feet for outputs
        // and plot.
        s.metric = t->verticalUnit == kMeters;
    }
    if (const CTrace* t = ChosenTrace(doc, v, kTimeTrace)) s.timeFactor = TimeUnitFactor(t->units).value_or(1.0);
    if (const CTrace* t = ChosenTrace(doc, v, kLevelTrace)) s.levelFactor = LengthUnitFactor(t->units).value_or(1.0);
    if (const CTrace* t = ChosenTrace(doc, v, kDiameterTrace))
        s.diameterFactor = LengthUnitFactor(t->units).value_or(1.0);
    return s;
}

void FlowSettingsToValues(const CStrataquillDoc& doc, const CFlowSettings& s, CParamValues& values) {
    using namespace flowkeys;
    auto trace = [&](const std::string& name) {
        // The inner lambda runs at once and keeps the last match. A trace at index 3 becomes the
        // text "#3"; an empty or vanished name becomes an empty text.
        const int i = name.empty() ? -1 : [&] {
            int found = -1;
            for (size_t k = 0; k < doc.TraceCount(); ++k)
                if (doc.KindAt(k) == kLineTraceKind && doc.TraceAt(k)->name == name) found = static_cast<int>(k);
            return found;
        }();
        return i >= 0 ? "#" + std::to_string(i) : std::string();
    };
    const std::vector<std::pair<const char*, std::string>> texts = {
        {kModelType, s.modelType == EFlowModelType::FitFlow ? kFitFlow : kEstimateLevel},
        {kTransmissivity, "1"},
        {kStorageOut, s.storageOut ? "1" : "0"},
        {kRmsOut, s.rmsOut ? "1" : "0"},
        {kFlowTrace, trace(s.flowTrace)},
        {kTimeTrace, trace(s.timeTrace)},
        {kLevelTrace, trace(s.levelTrace)},
        {kDelimiterTrace, trace(s.delimiterTrace)},
        {kDiameterTrace, trace(s.diameterTrace)},
        {kBeginTime, FormatBeginTime(s.beginTime)},
        {kStorage, FormatParamNumber(s.storage)},
        {kYMax, FormatParamNumber(s.yMax)},
        {kXMax, FormatParamNumber(s.xMax)},
        {kYDecades, std::to_string(s.yDecades)},
        {kXDecades, std::to_string(s.xDecades)},
        {kSlugCurves, s.slugCurves ? "1" : "0"},
        {kSlugSize, FormatParamNumber(s.slugSize)},
        {kPumpCurves, s.pumpCurves ? "1" : "0"},
        {kPumpRate, FormatParamNumber(s.pumpRate)},
        {kMode, kViewOnly},  // the dialog always opens on "View only"
    };
    // The texts go through the same reader as typed input. A key without a spec, or a text that
    // does not read, leaves the value that the caller already put there.
    const auto specs = FlowParamSpecs();
    for (const auto& [key, text] : texts) {
        const CParamSpec* spec = FindParam(specs, key);
        if (!spec) continue;
        CParamValue v;
        std::string message;
        if (ReadParam(*spec, text, &doc, v, message) == EParamRead::Ok) values.Set(key, v);
    }
}

std::vector<std::string> ValidateFlowValues(const CStrataquillDoc& doc, const CParamValues& v) {
    using namespace flowkeys;
    // A missing choice or a bad begin time ends the check with that one message. The unit checks
    // further down need the traces to exist, and their messages are collected so that the user
    // sees them together.
    const CTrace* flow = ChosenTrace(doc, v, kFlowTrace);
    const CTrace* time = ChosenTrace(doc, v, kTimeTrace);
    const CTrace* level = ChosenTrace(doc, v, kLevelTrace);
    const CTrace* delimiter = ChosenTrace(doc, v, kDelimiterTrace);
    const CTrace* diameter = ChosenTrace(doc, v, kDiameterTrace);
    if (!flow) return {"Error: Please select a flow trace."};
    // The first trace of the document stands for the vertical unit of the whole document.
    const bool depthData = doc.TraceCount() == 0 || IsDepthUnit(doc.TraceAt(0)->verticalUnit);
    if (!time && depthData) return {"Error: Please select a time trace.  A time trace is needed with depth referenced data."};
    if (!level) return {"Error: Please select a water level trace."};
    if (!delimiter) return {"Error: Please select a flow units trace."};
    if (!diameter) return {"Error: Please select a caliper trace."};
    if (!IsValidBeginTime(v.Text(kBeginTime))) return {"Error: Invalid begin time."};
    std::vector<std::string> out;
    if (!FlowUnitFactor(flow->units)) out.push_back("Error: Flow trace units must be of type flow.");
    if (time && !TimeUnitFactor(time->units)) out.push_back("Error: Time trace units must be of type time.");
    if (!LengthUnitFactor(level->units)) out.push_back("Error: Water level trace units must be of type length.");
    if (!LengthUnitFactor(diameter->units)) out.push_back("Error: Water caliper trace units must be of type length.");
    return out;
}

// ---- the automatic job ------------------------------------------------------------------

class CFlowProcess::CUnitJob : public CDepthJob {
public:
    explicit CUnitJob(CFlowProcess& p) : p_(p) {}
    // The order is fixed: ProcessUnit writes T, S and RMS to entries 0, 1 and 2. The document owns
    // the traces.
    std::vector<CLineTrace*> outputs;  // Transmissivity, Storage, RMS Error (null when off)

protected:
    void ProcessSample(int32_t unit) override {
        const size_t u = static_cast<size_t>(unit);
        // The slider counts flow samples, not units, so the middle depth of the unit is translated
        // to the nearest flow sample.
        const int32_t index = static_cast<int32_t>(p_.NearestFlowSample(p_.data.units[u].Middle()));
        // Neighbouring units can share the nearest sample; the slider and the views are then left
        // alone.
        const bool moved = index != p_.currentIndex;
        p_.currentIndex = index;
        p_.ProcessUnit(u, true, *p_.jobSink_);
        if (moved && host()) {
            host()->SetSliderPosition(index);
            if (p_.document) p_.document->UpdateAllViews(kHintRedraw);
        }
    }
    int Percent() const override {
        const CLineTrace* flow = p_.document ? LastLineTraceNamed(*p_.document, p_.settings.flowTrace) : nullptr;
        const int64_t n = flow ? static_cast<int64_t>(flow->SampleCount()) : 0;
        if (n <= 0) return 100;
        // Progress follows the slider position along the flow trace and not the number of units
        // done: index 50 of 200 samples gives 25.
        return static_cast<int>(std::clamp<int64_t>(int64_t{p_.currentIndex} * 100 / n, 0, 100));
    }
    void Finish() override {
        if (p_.document) {
            p_.document->SetModified(true);
            p_.document->UpdateAllViews(kHintRedraw);
        }
        // The run has moved the index down the trace; it goes back to the start together with the
        // slider.
        p_.currentIndex = 0;
        if (host()) host()->SetSliderPosition(0);
    }

private:
    // The process holds this job in job_, and the job works directly on the members of the
    // process.
    CFlowProcess& p_;
};

// ---- the content ----------------------------------------------------------------------------

CFlowProcess::CFlowProcess(CStrataquillDoc* doc) : CProcess(doc) {}

// Defined here because destroying job_ needs the complete CUnitJob, which only this source file
// has.
CFlowProcess::~CFlowProcess() = default;

// Returns a reference so that the program can install its own factory. Until then the function is
// empty, and ProcessUnit tests for that before it calls it.
std::function<std::unique_ptr<CStatusReporter>()>& CFlowProcess::StatusWindowFactory() {
    static std::function<std::unique_ptr<CStatusReporter>()> factory;
    return factory;
}

// The sink used by a process that has none of its own; null until the program sets it.
CMessageSink*& CFlowProcess::DefaultSink() {
    static CMessageSink* sink = nullptr;
    return sink;
}

std::function<void()>& FlowRightButtonCommand() {
    static std::function<void()> command;
    return command;
}

void CFlowProcess::OnRightButton() {
    // The command is empty until the program sets it, and calling an empty std::function would
    // throw.
    if (FlowRightButtonCommand()) FlowRightButtonCommand()();
}

// Returns 1 when valid parameters are in place and 0 when the dialog was cancelled or the input
// refused. A call from the menu always asks again; other calls ask only while paramsValid is
// false.
int CFlowProcess::Process(bool fromMenu) {
    // Static because StartAutomatic keeps the address of the chosen sink in jobSink_, and a job
    // run by a host can still use it after this call has returned.
    static CNullSink nullSink;
    CMessageSink& out = sink ? *sink : DefaultSink() ? *DefaultSink() : nullSink;
    // A running job changes data, settings and the current figures, so a second pass must not
    // touch them.
    if (job_ && job_->IsRunning()) return 1;  // the automatic run owns the content
    if (fromMenu) paramsValid = false;
    if (!paramsValid) {
        if (!document) return 0;
        CParamValues v = DefaultParamValues(FlowParamSpecs(), document);
        // Overlays the defaults with the current settings, so the dialog reopens with what was
        // entered last.
        FlowSettingsToValues(*document, settings, v);
        const CMethod* method = FindMethod("flow");
        if (!method || !AskMethodParams(*method, document, v)) return 0;
        const auto messages = ValidateFlowValues(*document, v);
        for (const auto& m : messages) out.Warn(m);
        if (!messages.empty()) return 0;
        Accept(v, out);
    }
    if (paramsValid) {
        if (startAutomatic) {
            // Cleared before the start so that the next call does not launch the run again.
            startAutomatic = false;
            StartAutomatic(ApplicationJobHost(), out);
        } else if (!ready) {
            const int unit = UnitAtCurrentIndex();
            if (unit >= 0) ProcessUnit(static_cast<size_t>(unit), false, out);
        }
        // Later calls with unchanged parameters skip the fit and keep the figures on display.
        ready = true;
    }
    return paramsValid ? 1 : 0;
}

// Takes over checked dialog values. The settings are kept even when a later step fails, so the
// next dialog shows them, but paramsValid turns true only at the very end.
bool CFlowProcess::Accept(const CParamValues& v, CMessageSink& out) {
    if (!document) return paramsValid = false;
    const CFlowSettings next = FlowSettingsFromValues(*document, v);
    // A change in one of these makes the present fit stale, and Process then fits again. Changes
    // to the axis ranges or type curves alone leave ready as it is, since Draw picks them up
    // without a new fit.
    if (next.modelType != settings.modelType || next.storageOut != settings.storageOut ||
        next.rmsOut != settings.rmsOut || next.beginTime != settings.beginTime || next.storage != settings.storage ||
        next.automatic)
        ready = false;
    settings = next;
    values = v;
    startAutomatic = settings.automatic;
    // Each early return below leaves this false, so Process reports 0 and asks again next time.
    paramsValid = false;

    CFlowInputs in;
    in.flow = LastLineTraceNamed(*document, settings.flowTrace);
    in.time = LastLineTraceNamed(*document, settings.timeTrace);
    in.level = LastLineTraceNamed(*document, settings.levelTrace);
    in.delimiter = LastLineTraceNamed(*document, settings.delimiterTrace);
    in.diameter = LastLineTraceNamed(*document, settings.diameterTrace);
    if (!in.flow || !in.time || !in.level || !in.delimiter || !in.diameter) return false;
    in.flowFactor = settings.flowFactor;
    in.timeFactor = settings.timeFactor;
    in.levelFactor = settings.levelFactor;
    in.diameterFactor = settings.diameterFactor;
    in.beginTime = settings.beginTime;
    // An empty message means success. The data must be prepared before the unit checks, which read
    // data.units.
    const std::string message = PrepareFlowData(in, data);
    if (!message.empty()) {
        out.Warn(message);
        return false;
    }
    // Comes before the old outputs are removed, so a unit that fails the check does not cost the
    // user the earlier results.
    if (settings.automatic && !CheckAllUnits(out)) return false;
    if (settings.automatic) {
        // The outputs of an earlier flow run give way to the new ones; a trace of the
        // same name that this method did not make stays (the new one takes a free name).
        for (const char* name : {"Transmissivity", "Storage", "RMS Error"}) {
            const bool checked = std::string(name) == "Transmissivity" ? settings.transmissivityOut
                                 : std::string(name) == "Storage"      ? settings.storageOut
                                                                       : settings.rmsOut;
            if (!checked) continue;
            // Looks the trace up again after each removal, because the removed pointer is dead and
            // more than one own trace may carry the name.
            for (CTrace* t = OwnOutputTrace(*document, name, kFlowProducer); t;
                 t = OwnOutputTrace(*document, name, kFlowProducer))
                document->RemoveTrace(t);
        }
    }
    paramsValid = true;
    return true;
}

// Stops at the first unit that fails, so the user gets one warning and not one per unit.
bool CFlowProcess::CheckAllUnits(CMessageSink& out) const {
    for (size_t u = 0; u < data.units.size(); ++u) {
        const std::string m = CheckFlowUnit(data, u, settings.storageOut);
        if (!m.empty()) {
            out.Warn(m);
            return false;
        }
    }
    return true;
}

// Equal distances go to the earlier sample because the comparison is strict. Without a flow trace
// or samples the result is 0.
size_t CFlowProcess::NearestFlowSample(float depth) const {
    const CLineTrace* flow = document ? LastLineTraceNamed(*document, settings.flowTrace) : nullptr;
    if (!flow || flow->SampleCount() == 0) return 0;
    size_t best = 0;
    float bestDist = std::numeric_limits<float>::max();
    for (size_t i = 0; i < flow->SampleCount(); ++i) {
        const float dist = std::abs(flow->DepthAt(i) - depth);
        if (dist < bestDist) best = i, bestDist = dist;
    }
    return best;
}

std::string CFlowProcess::MethodName() const { return "Transmissivity and Storage"; }

// Describes the values accepted last, not those of a cancelled dialog.
std::vector<std::string> CFlowProcess::ParameterTexts() const {
    const CMethod* method = FindMethod("flow");
    return method ? DescribeParamValues(*method, document, values) : std::vector<std::string>{};
}

const CTrace* CFlowProcess::DepthTrace() const {
    return document ? LastLineTraceNamed(*document, settings.flowTrace) : nullptr;
}

// The reverse of NearestFlowSample: from a slider position to the unit whose middle is closest.
// Returns -1 when there is no flow trace, no sample or no unit.
int CFlowProcess::UnitAtCurrentIndex() const {
    const CLineTrace* flow = document ? LastLineTraceNamed(*document, settings.flowTrace) : nullptr;
    if (!flow || flow->SampleCount() == 0 || data.units.empty()) return -1;
    // Holds the index inside the trace: with 200 samples, -3 becomes 0 and 500 becomes 199.
    const size_t i = std::min<size_t>(static_cast<size_t>(std::max(currentIndex, 0)), flow->SampleCount() - 1);
    const float depth = flow->DepthAt(i);
    int best = 0;
    for (size_t u = 1; u < data.units.size(); ++u)
        if (std::abs(data.units[u].Middle() - depth) < std::abs(data.units[static_cast<size_t>(best)].Middle() - depth))
            best = static_cast<int>(u);
    return best;
}

// Fits one unit and publishes the figures for Draw. A unit that fails its check returns false and
// leaves the previous figures in place; a fit that does not converge still counts, with a warning.
bool CFlowProcess::ProcessUnit(size_t unit, bool writeOutputs, CMessageSink& out) {
    const std::string check = CheckFlowUnit(data, unit, settings.storageOut);
    if (!check.empty()) {
        out.Warn(check);
        return false;
    }
    const CFlowUnitSeries& series = data.units[unit].series;
    CFlowForwardModel model(series, data.wellTimes, data.wellDrawdowns, settings.modelType);
    std::unique_ptr<CStatusReporter> status;
    // An automatic run sets statusOff_, which keeps a status window from opening for every unit.
    if (!statusOff_ && StatusWindowFactory()) status = StatusWindowFactory()();
    if (status) status->SetStatus("Inverting for water level...please wait.");
    const auto report = [&](const std::string& text) {
        if (status) status->SetStatus(text);
    };
    // The sign carries the choice of the user: a storage of 0.001 is passed as 0.001 when storage
    // is an output and as -0.001 when it is not.
    const double storageArg = settings.storageOut ? settings.storage : -settings.storage;
    const CFlowFitResult fit = InvertFlowUnit(model, storageArg, report, fitLimit);
    status.reset();

    currentUnit = static_cast<int>(unit);
    T = fit.T;
    S = fit.S;
    rms = fit.rms;
    // Evaluates once more at the final T and S, so that the plotted curve belongs to the printed
    // figures. It must come before the evaluation count is read below.
    modelValues = model.Values(T, S);
    // Only the flow model is driven by the whole-well drawdown, so only it yields a curve over the
    // whole-well times. For water levels Draw shows the record itself.
    wellModel = settings.modelType == EFlowModelType::FitFlow ? model.ValuesAt(data.wellTimes, T, S)
                                                              : std::vector<double>{};
    evaluations += model.evaluations;
    if (settings.storageOut) settings.storage = S;  // the next unit starts from it
    if (!fit.converged)
        out.Warn(Format("Warning: The fit of flow unit %i did not converge; its figures are those of its last step.",
                        static_cast<int>(unit + 1)));
    if (writeOutputs && job_) {
        // The fit works in m2/s: a T of 0.01 is written as 0.01 in a metric document and as about
        // 0.108 otherwise. Storage has no dimension and needs no factor.
        const double tFactor = settings.metric ? 1.0 : kSqFeetPerSqMeter;
        const double rmsFactor = settings.metric ? 1.0
                                 : settings.modelType == EFlowModelType::FitFlow ? kCubicFeetPerCubicMeter
                                                                                 : kFeetPerMeter;
        WriteOutputs(unit, T * tFactor, job_->outputs[0]);
        WriteOutputs(unit, S, job_->outputs[1]);
        WriteOutputs(unit, rms * rmsFactor, job_->outputs[2]);
    }
    if (writeOutputs) {
        CFlowUnitResult r;
        r.unit = static_cast<int>(unit);
        r.T = T, r.S = S, r.rms = rms;
        r.converged = fit.converged;
        r.searchIterations = fit.search.iterations;
        r.evaluations = model.evaluations;
        results.push_back(r);
    }
    return true;
}

// Fills the depth range of one unit with a constant, at the depths of the delimiter samples. A
// null trace is an output that was not asked for.
void CFlowProcess::WriteOutputs(size_t unit, double value, CLineTrace* trace) const {
    if (!trace || !document) return;
    const CLineTrace* delimiter = LastLineTraceNamed(*document, settings.delimiterTrace);
    if (!delimiter) return;
    const size_t n = data.units.size();
    // A range starts at the bottom of the unit above, not at the top of its own. The first and
    // last units stretch to the ends of the document, so the ranges join without gaps.
    const float lo = unit == 0 ? document->FirstDepthMin() : data.units[unit - 1].bottom;
    const bool last = unit + 1 == n;
    const float hi = last ? document->LastDepthMax() : data.units[unit].bottom;
    for (size_t i = 0; i < delimiter->SampleCount(); ++i) {
        const float d = delimiter->DepthAt(i);
        // A sample exactly on a shared boundary goes to the lower unit. With bottoms at 100 and
        // 200, depth 100 is skipped for the first unit and taken by the second; only the last unit
        // keeps its end, or that sample would be lost.
        if (d < lo || d > hi || (d == hi && !last)) continue;
        const float v = delimiter->ValueAt(i);
        // The stored depth is copied as it is, which fits because OutputTrace gave the trace the
        // same depthScale. Samples where the delimiter is null or not positive get 0.
        trace->AppendSample(delimiter->depths[i], v > 0.0f && !IsNull(v) ? static_cast<float>(value) : 0.0f);
    }
}

// Makes an empty trace and hands it to the document; the returned pointer does not own it. Storage
// keeps an empty unit text. The name is claimed before the trace is added.
CLineTrace* CFlowProcess::OutputTrace(const char* name) {
    const CLineTrace* delimiter = LastLineTraceNamed(*document, settings.delimiterTrace);
    std::string units;
    const std::string n = name;
    if (n == "Transmissivity") units = settings.metric ? "square meters/sec" : "square feet/sec";
    if (n == "RMS Error")
        units = settings.modelType == EFlowModelType::FitFlow ? (settings.metric ? "cubic meters/sec" : "cubic feet/sec")
                                                              : (settings.metric ? "meters" : "feet");
    auto trace = std::make_unique<CLineTrace>(n, 0, 0, 0, 0.0f, 100.0f, units);
    if (delimiter) {
        trace->verticalUnit = delimiter->verticalUnit;
        trace->depthScale = delimiter->depthScale;
    }
    ClaimOutputName(*document, *trace, kFlowProducer, jobSink_);
    return static_cast<CLineTrace*>(document->AddTrace(std::move(trace), kLineTraceKind, 0));
}

void CFlowProcess::StartAutomatic(CJobHost* host, CMessageSink& out) {
    if (!document || data.units.empty()) return;
    statusOff_ = true;
    // Must be set before the output traces are made, since OutputTrace passes it on, and before
    // the job starts, since ProcessSample dereferences it. The sink has to outlive the job.
    jobSink_ = &out;
    // ProcessUnit appends one entry per unit written, so the list starts empty for each run.
    results.clear();
    job_ = std::make_unique<CUnitJob>(*this);
    job_->outputs = {settings.transmissivityOut ? OutputTrace("Transmissivity") : nullptr,
                     settings.storageOut ? OutputTrace("Storage") : nullptr,
                     settings.rmsOut ? OutputTrace("RMS Error") : nullptr};
    // With a host the job goes on after this returns; without one it runs to its end right here.
    if (host) {
        job_->Start(*host, static_cast<int64_t>(data.units.size()));
        return;
    }
    CSynchronousJobRunner runner;
    job_->Start(runner, static_cast<int64_t>(data.units.size()));
    runner.Run();
}

// ---- the plot -----------------------------------------------------------------------------

void CFlowProcess::FillAxes(CPlotAxes& axes) const {
    axes.xName = "Time";
    axes.xUnit = "Seconds";
    axes.xMax = static_cast<float>(settings.xMax);
    // The axis spans whole decades down from its maximum: 100000 with 5 decades starts at 1. Draw
    // derives its map limits the same way, and the two must agree or points and labels drift
    // apart.
    axes.xMin = static_cast<float>(settings.xMax / std::pow(10.0, settings.xDecades));
    const bool flow = settings.modelType == EFlowModelType::FitFlow;
    axes.yName = flow ? "Flow" : "Drawdown";
    axes.yUnit = flow ? (settings.metric ? "Cubic meters/s" : "Cubic feet/s") : (settings.metric ? "Meters" : "Feet");
    axes.yMax = static_cast<float>(settings.yMax);
    axes.yMin = static_cast<float>(settings.yMax / std::pow(10.0, settings.yDecades));
    // Both axes are logarithmic over the plot area (x 25 to 800, y -475 to -25).
    axes.xLabels = CAxisLabels{true, true, 25, 800};
    axes.yLabels = CAxisLabels{true, true, -475, -25};
}

namespace {

// Bilinear interpolation in log coordinates of a table with rows alpha and columns x.
double TableLookup(const double* xs, size_t nx, const double* table, double alpha, double x) {
    const double* alphas = kTypeCurveAlphas;
    // Written as a negated conjunction so that a NaN argument also ends here. Callers get NaN, not
    // an extrapolated value.
    if (!(alpha >= alphas[0] && alpha <= alphas[4] && x >= xs[0] && x <= xs[nx - 1])) return std::nan("");
    // The search stops at the last but one row, so ia + 1 stays inside the five alphas even when
    // alpha equals the largest. The column search does the same with ix.
    size_t ia = 0;
    while (ia + 2 < 5 && alpha > alphas[ia + 1]) ++ia;
    size_t ix = 0;
    while (ix + 2 < nx && x > xs[ix + 1]) ++ix;
    // Only the coordinates are logarithmic; the table values are blended as they are. An alpha at
    // the geometric mean of its two neighbours gives fa = 0.5.
    const double fa = (std::log(alpha) - std::log(alphas[ia])) / (std::log(alphas[ia + 1]) - std::log(alphas[ia]));
    const double fx = (std::log(x) - std::log(xs[ix])) / (std::log(xs[ix + 1]) - std::log(xs[ix]));
    auto at = [&](size_t a, size_t j) { return table[a * nx + j]; };
    const double lo = at(ia, ix) + fx * (at(ia, ix + 1) - at(ia, ix));
    const double hi = at(ia + 1, ix) + fx * (at(ia + 1, ix + 1) - at(ia + 1, ix));
    return lo + fa * (hi - lo);
}

}  // namespace

// The table has one row per alpha and one column per beta.
double SlugTestF(double alpha, double beta) { return TableLookup(kSlugBetas, 21, &kSlugF[0][0], alpha, beta); }
// Takes the column variable first, unlike SlugTestF, so the arguments change places on the way to
// the lookup.
double PumpTestW(double u, double alpha) { return TableLookup(kPumpUs, 29, &kPumpW[0][0], alpha, u); }

namespace {

struct CPlotMap {
    double ltmin, ltmax, lvmin, lvmax;
    // False for values that cannot be drawn (t or v not positive, outside the area).
    bool Point(double t, double v, CPoint& p) const {
        // A log axis has no place for negative values, so the magnitude is plotted and the caller
        // shows the sign by colour. Zero is rejected.
        v = std::abs(v);
        if (!(t > 0.0) || !(v > 0.0) || !std::isfinite(t) || !std::isfinite(v)) return false;
        const double fx = (std::log10(t) - ltmin) / (ltmax - ltmin);
        const double fy = (std::log10(v) - lvmin) / (lvmax - lvmin);
        if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0)) return false;
        // Maps the fraction onto x 25 to 775 and y -475 to -25, with larger values higher up. For
        // axes from 1 to 10000, t = 100 gives fx = 0.5 and x = 400.
        p.x = 25 + static_cast<int32_t>(750.0 * fx);
        p.y = static_cast<int32_t>(450.0 * fy) - 475;
        return true;
    }
};

// For size 5, lo is 2 and the square runs from p.x - 2 to p.x + 3. The second CRect member is the
// larger y, because y grows upward here.
void Square(CCanvas& c, CPoint p, int size, ColorRef color) {
    const int lo = size / 2;
    c.FillRect(CRect{p.x - lo, p.y + size - lo, p.x + size - lo, p.y - lo}, color);
}

}  // namespace

void CFlowProcess::Draw(CCanvas& canvas) {
    // Kept so that the caller gets its canvas back with the same pen and font.
    const CPen oldPen = canvas.Pen();
    const CFont oldFont = canvas.Font();
    const bool fitFlow = settings.modelType == EFlowModelType::FitFlow;
    // Converts the SI figures to the unit named on the y axis.
    const double valueFactor = settings.metric ? 1.0 : (fitFlow ? kCubicFeetPerCubicMeter : kFeetPerMeter);
    CPlotMap map;
    map.ltmax = std::log10(settings.xMax);
    map.ltmin = map.ltmax - settings.xDecades;
    map.lvmax = std::log10(settings.yMax);
    map.lvmin = map.lvmax - settings.yDecades;

    CFont small{"Arial", 8, 500};
    CFont large{"Arial", 12, 500};
    canvas.SetTextColor(Rgb(0, 0, 0));

    // Grid.
    canvas.SetPen(CPen{kPenDot, 0, Rgb(127, 127, 255)});
    // Draws the inner decade lines only: 5 decades give 4 lines, 150 units apart in x.
    if (settings.xDecades > 1)
        for (int i = 1; i < settings.xDecades; ++i) {
            const int32_t x = 25 + static_cast<int32_t>(750.0 * i / settings.xDecades);
            canvas.MoveTo(x, -25);
            canvas.LineTo(x, -475);
        }
    if (settings.yDecades > 1)
        for (int i = 1; i < settings.yDecades; ++i) {
            const int32_t y = static_cast<int32_t>(450.0 * i / settings.yDecades) - 475;
            canvas.MoveTo(25, y);
            canvas.LineTo(775, y);
        }

    // Null before the first fit, or when newly prepared data has fewer units than currentUnit
    // needs. Type curves and unit squares are then left out.
    const CFlowUnit* unit = currentUnit >= 0 && static_cast<size_t>(currentUnit) < data.units.size()
                                ? &data.units[static_cast<size_t>(currentUnit)]
                                : nullptr;
    // Type curves.
    if ((settings.slugCurves || settings.pumpCurves) && unit && unit->series.radius > 0.0) {
        const double r = unit->series.radius;
        const double area = kPi * r * r;
        // Nine curves in all: colour tells the storage and pen style the transmissivity.
        const double storages[3] = {1e-5, 1e-3, 1e-1};
        const ColorRef colors[3] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
        const double transmissivities[3] = {1e-4, 1e-2, 1.0};
        const int32_t styles[3] = {kPenSolid, kPenDash, kPenDot};
        auto time = [&](int i) {
            // Index 3 is the left edge of the plot and index 103 the right edge, so one step is a
            // hundredth of the width. With 5 decades that is 0.05 of a decade.
            return std::pow(10.0, 0.01 * settings.xDecades * (i - 3) + std::log10(settings.xMax) - settings.xDecades);
        };
        for (int si = 0; si < 3; ++si)
            for (int ti = 0; ti < 3; ++ti) {
                const double Sc = storages[si], Tc = transmissivities[ti];
                // Drawdown of the curve at time t; NaN where the curve is not valid.
                auto drawdown = [&](double t) {
                    // Slug curves take precedence when both kinds are switched on.
                    if (settings.slugCurves) {
                        const double beta = Tc * t / (r * r);
                        if (beta < 0.02 || beta > 200.0) return std::nan("");
                        // The slug volume over the bore area is the initial change of level, and
                        // the tabulated function gives the share that remains at time t.
                        return SlugTestF(Sc, beta) * settings.slugSize / area;
                    }
                    const double u = r * r * Sc / (4.0 * Tc * t);
                    // The usable range of u depends on the curve: storage 1e-5 is drawn up to u =
                    // 1e-5, 1e-3 up to 0.001 and 1e-1 up to 1. For T = 1 that last limit drops to
                    // 0.1.
                    const bool valid = u >= 1e-8 && u <= 1.0 && (u <= 1e-5 || Sc >= 1e-4) &&
                                       (u <= 1e-4 || Sc >= 0.001) && (u <= 0.001 || Sc >= 0.01) &&
                                       (u <= 0.1 || Tc <= 0.5);
                    if (!valid) return std::nan("");
                    return settings.pumpRate / (4.0 * kPi * Tc) * PumpTestW(u, Sc);
                };
                canvas.SetPen(CPen{styles[ti], 0, colors[si]});
                std::vector<CPoint> piece;
                // Ends the current run of points. A curve can leave the plot or its valid range
                // and come back, and joining the runs would draw a false line across the gap. A
                // lone point is dropped.
                auto flush = [&] {
                    if (piece.size() > 1) canvas.Polyline(piece);
                    piece.clear();
                };
                // Starting at 10 keeps the earliest difference point, i - 6 = 4, inside the plot.
                // Points past 103 lie beyond the right edge and are rejected by the map.
                for (int i = 10; i <= 110; ++i) {
                    double v = 0.0;
                    if (fitFlow) {
                        const double a = drawdown(time(i - 6)), b = drawdown(time(i - 3)), c = drawdown(time(i + 3)),
                                     d = drawdown(time(i + 6));
                        // The mean of two central differences, 3 and 6 steps to each side, which
                        // evens out the kinks of the interpolated table. If one of the four
                        // drawdowns is NaN the slope is NaN too, and the curve breaks there.
                        const double slope =
                            ((c - b) / (time(i + 3) - time(i - 3)) + (d - a) / (time(i + 6) - time(i - 6))) / 2.0;
                        // After a slug the inflow is the rate at which the bore volume recovers.
                        // While pumping, the formation supplies the pump rate less what the bore
                        // itself gives up: 0.001 m3/s with an area of 0.01 m2 and a fall of 0.02
                        // m/s leaves 0.0008.
                        v = settings.slugCurves ? area * -slope : std::abs(settings.pumpRate - area * slope);
                    } else {
                        v = drawdown(time(i));
                    }
                    CPoint p;
                    if (std::isfinite(v) && map.Point(time(i), v * valueFactor, p)) piece.push_back(p);
                    else flush();
                }
                flush();
            }
        canvas.SetFont(small);
        canvas.SetBackground(false, Rgb(255, 255, 255));
        canvas.SetTextAlign(kAlignLeft | kAlignTop);
        const char* legend[6] = {"Red: S=10E-5", "Grn: S=10E-3", "Blu: S=10E-1",
                                 "Sol: T=10E-4", "Das: T=10E-2", "Dot: T=10E-0"};
        // Six lines, each 10 units below the one before.
        for (int k = 0; k < 6; ++k) canvas.TextOut(750, -415 - 10 * k, legend[k]);
    }

    const ColorRef dataPlus = Rgb(150, 100, 100), dataMinus = Rgb(0, 255, 0);
    const ColorRef modelPlus = Rgb(0, 0, 255), modelMinus = Rgb(255, 0, 0);
    // Current unit.
    if (unit) {
        const CFlowUnitSeries& s = unit->series;
        // Picks the same series that the model was fitted to, so data and model squares can be
        // compared.
        const std::vector<double>& measured = fitFlow ? s.flows : s.drawdowns;
        for (size_t j = 0; j < s.times.size() && j < measured.size(); ++j) {
            CPoint p;
            // The colour comes from the signed value, since the map has already dropped the sign
            // from the position.
            if (map.Point(s.times[j], measured[j] * valueFactor, p))
                Square(canvas, p, 5, measured[j] > 0.0 ? dataPlus : dataMinus);
        }
        // modelValues stays empty until a unit has been fitted, and then nothing is drawn here.
        for (size_t j = 0; j < s.times.size() && j < modelValues.size(); ++j) {
            CPoint p;
            if (map.Point(s.times[j], modelValues[j] * valueFactor, p))
                Square(canvas, p, 5, modelValues[j] > 0.0 ? modelPlus : modelMinus);
        }
    }

    // Legend line.
    canvas.SetFont(large);
    canvas.SetBackground(true, Rgb(255, 255, 255));
    canvas.SetTextAlign(kAlignLeft | kAlignBaseline);
    constexpr int32_t base = -520;
    // The text and square lambdas share this cursor and move it on, so the calls below must stay
    // in reading order.
    int32_t x = 50;
    auto text = [&](const std::string& t) {
        canvas.TextOut(x, base, t);
        x += canvas.TextExtent(t).cx;
    };
    auto square = [&](ColorRef c) {
        // One square takes 8 units of the line: a gap of 2, a width of 5 and 1 after it.
        x += 2;
        canvas.FillRect(CRect{x, base + 5, x + 5, base}, c);
        x += 5 + 1;
    };
    text(fitFlow ? "Flow data (+:" : "Drawdown data (+:");
    square(dataPlus);
    text(", -:");
    square(dataMinus);
    text(fitFlow ? ")     Modeled flow (+:" : ")     Modeled drawdown (+:");
    square(modelPlus);
    text(", -:");
    square(modelMinus);
    text(")     ");
    char params[256];
    // T is held in m2/s and converted only for display. Units count from 0 inside and from 1 for
    // the user.
    std::snprintf(params, sizeof params, "Transmissivity: %f     Storage: %f     RMS Error: %f     Flow Unit: %i",
                  T * (settings.metric ? 1.0 : kSqFeetPerSqMeter), S, rms, currentUnit + 1);
    text(params);

    // Whole-well record.
    for (size_t j = 0; j < data.wellTimes.size(); ++j) {
        // For the flow model this is the modelled curve in model colours, for water levels the
        // measured record in data colours. A missing model value becomes 0, which the map rejects,
        // so nothing is drawn for it.
        const double v = fitFlow ? (j < wellModel.size() ? wellModel[j] : 0.0) : data.wellDrawdowns[j];
        CPoint p;
        if (!map.Point(data.wellTimes[j], v * valueFactor, p)) continue;
        Square(canvas, p, 2, fitFlow ? (v > 0.0 ? modelPlus : modelMinus) : (v > 0.0 ? dataPlus : dataMinus));
    }
    canvas.SetBackground(false, Rgb(255, 255, 255));
    canvas.SetFont(oldFont);
    canvas.SetPen(oldPen);
}

}  // namespace sq
