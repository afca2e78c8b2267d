// Process/Calibrate (Spectrum View): the spectrum plot view's method. In the program
// it is an interactive view of one depth sample at a time; on the command line it runs
// automatically over every spectrum of the trace, or prepares one depth with --index.
#include "spectral/SpectrumMethod.h"

#include <cmath>
#include <filesystem>

#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"
#include "repository/Repository.h"

namespace sq {

namespace k = spectrum_keys;

namespace {

// The positions in these lists carry meaning: SpectrumSettingsFromValues reads the index, not the
// text. SpectrumValuesFromSettings goes the other way and writes some of the texts out again, so a
// reworded choice must be changed there too.
const std::vector<std::string> kSumChoices = {"Depth", "Time"};
const std::vector<std::string> kCalibrationChoices = {"Time", "Temperature"};
const std::vector<std::string> kModeChoices = {"Automatic", "View Only"};
// The index becomes processingMode, which the spectrum job switches on: 0 for windows, 1 for the
// window model, 2 for the basis model.
const std::vector<std::string> kProcessChoices = {"Windows Only", "Concentration from Window Model",
                                                  "Concentration from Basis Spectra Model"};

// The kind is tested before the cast, which is what makes the static_cast valid. The trace stays
// the document's; null means no document or no spectral trace.
const CSpectralTrace* FirstSpectralTrace(const CStrataquillDoc* doc) {
    if (!doc) return nullptr;
    for (size_t i = 0; i < doc->TraceCount(); ++i)
        if (doc->KindAt(i) == kSpectralTraceKind) return static_cast<const CSpectralTrace*>(doc->TraceAt(i));
    return nullptr;
}

std::string Num(double v) { return FormatParamNumber(v); }

}  // namespace

// Describes the parameters for both the command line and the dialog. The defaults depend on the
// document, so the list is built anew at each call and must not be kept for another document.
std::vector<CParamSpec> SpectrumParamSpecs(const CStrataquillDoc* doc) {
    const CSpectralTrace* first = FirstSpectralTrace(doc);
    // The default for the second bin of both calibration points follows the channel count of the
    // first trace's first spectrum, or 1024 when there is no spectral trace.
    const int bin = DefaultCalibrationBin(first ? static_cast<int>(first->VectorAt(0).size()) : 1024);
    CParamSpec trace =
        CParamSpec::Trace("trace", k::kTrace, kSpectralTraces, true).Help("the spectral trace to process");
    if (first) trace.defaultValue = first->name;
    // The two calibration points start with the same bins and energies and differ only in time or
    // temperature (10 and 25), which describes a calibration without drift until one of them is
    // edited.
    std::vector<CParamSpec> p = {
        trace,
        CParamSpec::Number("scale", k::kScale, 100, 0, 1000000, "CPS")
            .Stored("PlottingScale")
            .Help("count rate at the top of the plot"),
        CParamSpec::Flag("logarithmic", k::kLog, false).Stored("LogPlot"),
        CParamSpec::Integer("decades", k::kDecades, 3, 1, 10).Stored("Decades"),
        CParamSpec::Radio("sum_by", k::kSum, kSumChoices, 0)
            .Stored("SumDepth")
            .Help("sum neighbouring spectra over a depth interval or an acquisition time"),
        CParamSpec::Number("depth_sum", k::kDepthSum, 0, 0, 1000000)
            .Stored("DepthSum")
            .Help("depth interval to sum over, vertical display units"),
        CParamSpec::Number("time_sum", k::kTimeSum, 0, 0, 1000000, "s")
            .Stored("TimeSum")
            .Help("acquisition time to sum over"),
        CParamSpec::Number("time_or_temperature_1", k::kFirstTimeTemp, 10, 0, 1e12).Stored("FirstTimeTemp"),
        CParamSpec::Number("energy_first_point_1", k::kFirstEnergyOne, 0, 0, 3000, "KeV").Stored("FirstEnergyOne"),
        CParamSpec::Number("energy_second_point_1", k::kFirstEnergyTwo, 662, 0, 3000, "KeV").Stored("FirstEnergyTwo"),
        CParamSpec::Integer("bin_first_point_1", k::kFirstBinOne, 0, 0, 1024).Stored("FirstBinOne"),
        CParamSpec::Integer("bin_second_point_1", k::kFirstBinTwo, bin, 0, 1024).Stored("FirstBinTwo"),
        CParamSpec::Number("time_or_temperature_2", k::kSecondTimeTemp, 25, 0, 1e12).Stored("SecondTimeTemp"),
        CParamSpec::Number("energy_first_point_2", k::kSecondEnergyOne, 0, 0, 3000, "KeV").Stored("SecondEnergyOne"),
        CParamSpec::Number("energy_second_point_2", k::kSecondEnergyTwo, 662, 0, 3000, "KeV").Stored("SecondEnergyTwo"),
        CParamSpec::Integer("bin_first_point_2", k::kSecondBinOne, 0, 0, 1024).Stored("SecondBinOne"),
        CParamSpec::Integer("bin_second_point_2", k::kSecondBinTwo, bin, 0, 1024).Stored("SecondBinTwo"),
        CParamSpec::Radio("calibrate_by", k::kCalibrateBy, kCalibrationChoices, 0)
            .Stored("TimeTempCal")
            .Help("the calibration drifts with total time or with temperature"),
        CParamSpec::Radio("mode", k::kMode, kModeChoices, 1)
            .Stored("Automatic")
            .Help("the program's view; run always processes every depth unless --index is given"),
        CParamSpec::Radio("process", k::kProcess, kProcessChoices, 0).Stored("ProcessingMode"),
    };
    // Parameter and stored names count from 1 while the key table counts from 0: w = 0 gives
    // "isotope_1" and "Win1Name".
    for (int w = 0; w < 5; ++w)
        p.push_back(CParamSpec::Text("isotope_" + std::to_string(w + 1), k::kWindow[w], "", 25)
                        .Stored("Win" + std::to_string(w + 1) + "Name")
                        .Help("name of a SpectraWindows record; empty or None: no window"));
    p.push_back(CParamSpec::Model("window_model", k::kWindowModel, "WSpectraModels", true).Stored("WinModelName"));
    p.push_back(CParamSpec::Model("basis_model", k::kBasisModel, "BSpectraModels", true).Stored("BasisModelName"));
    p.push_back(CParamSpec::Number("basis_cutoff", k::kCutoff, 200, 0, 10000, "KeV").Stored("BasisCutoff"));
    return p;
}

// Only keys that are present overwrite a field; the others keep the defaults of CSpectrumSettings.
// Nothing is checked here, that is left to ValidateSpectrumValues and to Apply.
CSpectrumSettings SpectrumSettingsFromValues(const CParamValues& v, const CStrataquillDoc* doc) {
    CSpectrumSettings s;
    auto has = [&](const char* key) { return v.Has(key); };
    if (has(k::kTrace)) {
        const int idx = v.Index(k::kTrace);
        // The parameter holds a document index but the settings keep a name. A missing document or
        // an index without a trace gives an empty name, which ValidateSpectrumValues refuses.
        s.spectrumTraceName = doc && idx >= 0 && doc->TraceAt(size_t(idx)) ? doc->TraceAt(size_t(idx))->name
                                                                            : std::string();
    }
    if (has(k::kScale)) s.plottingScale = v.Float(k::kScale);
    if (has(k::kLog)) s.logPlot = v.Flag(k::kLog);
    if (has(k::kDecades)) s.decades = static_cast<int>(v.Integer(k::kDecades));
    // Any index other than 1, a negative one included, counts as summing by depth; calibrateByTime
    // below falls back to time in the same way.
    if (has(k::kSum)) s.sumByDepth = v.Index(k::kSum) != 1;
    if (has(k::kDepthSum)) s.depthSum = v.Float(k::kDepthSum);
    if (has(k::kTimeSum)) s.timeSum = v.Float(k::kTimeSum);
    if (has(k::kFirstTimeTemp)) s.firstTimeTemp = v.Float(k::kFirstTimeTemp);
    if (has(k::kFirstEnergyOne)) s.firstEnergyOne = v.Float(k::kFirstEnergyOne);
    if (has(k::kFirstEnergyTwo)) s.firstEnergyTwo = v.Float(k::kFirstEnergyTwo);
    if (has(k::kFirstBinOne)) s.firstBinOne = static_cast<int>(v.Integer(k::kFirstBinOne));
    if (has(k::kFirstBinTwo)) s.firstBinTwo = static_cast<int>(v.Integer(k::kFirstBinTwo));
    if (has(k::kSecondTimeTemp)) s.secondTimeTemp = v.Float(k::kSecondTimeTemp);
    if (has(k::kSecondEnergyOne)) s.secondEnergyOne = v.Float(k::kSecondEnergyOne);
    if (has(k::kSecondEnergyTwo)) s.secondEnergyTwo = v.Float(k::kSecondEnergyTwo);
    if (has(k::kSecondBinOne)) s.secondBinOne = static_cast<int>(v.Integer(k::kSecondBinOne));
    if (has(k::kSecondBinTwo)) s.secondBinTwo = static_cast<int>(v.Integer(k::kSecondBinTwo));
    if (has(k::kCalibrateBy)) s.calibrateByTime = v.Index(k::kCalibrateBy) != 1;
    if (has(k::kMode)) s.automatic = v.Index(k::kMode) == 0;
    // A negative index, where no choice is set, becomes windows only.
    if (has(k::kProcess)) s.processingMode = std::max(v.Index(k::kProcess), 0);
    for (int w = 0; w < 5; ++w)
        if (has(k::kWindow[w])) s.winNames[size_t(w)] = v.Text(k::kWindow[w]);
    if (has(k::kWindowModel)) s.winModelName = v.Text(k::kWindowModel);
    if (has(k::kBasisModel)) s.basisModelName = v.Text(k::kBasisModel);
    if (has(k::kCutoff)) s.basisCutoff = v.Float(k::kCutoff);
    return s;
}

// The reverse of SpectrumSettingsFromValues, used to fill the dialog. It starts from the defaults
// and replaces them one by one, so whatever cannot be set still has a usable value.
CParamValues SpectrumValuesFromSettings(const CSpectrumSettings& s, const CStrataquillDoc* doc) {
    const auto specs = SpectrumParamSpecs(doc);
    CParamValues values = DefaultParamValues(specs, doc);
    // Each value passes through ReadParam as text, like typed input. A text that ReadParam does
    // not accept is dropped without a message and the default stays.
    auto set = [&](const char* key, const std::string& text) {
        if (const CParamSpec* spec = FindParam(specs, key)) {
            CParamValue v;
            std::string message;
            if (ReadParam(*spec, text, doc, v, message) == EParamRead::Ok) values.Set(key, v);
        }
    };
    // The first spectral trace with the stored name is taken and passed on by its zero-based
    // index, "#3" for the fourth trace in the document, so an equal name on another trace cannot
    // be picked instead. Without a match the default trace stays.
    if (doc) {
        int found = -1;
        for (size_t i = 0; i < doc->TraceCount() && found < 0; ++i)
            if (doc->KindAt(i) == kSpectralTraceKind && doc->TraceAt(i)->name == s.spectrumTraceName)
                found = static_cast<int>(i);
        if (found >= 0) set(k::kTrace, "#" + std::to_string(found));
    }
    set(k::kScale, Num(s.plottingScale));
    set(k::kLog, s.logPlot ? "1" : "0");
    set(k::kDecades, std::to_string(s.decades));
    set(k::kSum, s.sumByDepth ? "Depth" : "Time");
    set(k::kDepthSum, Num(s.depthSum));
    set(k::kTimeSum, Num(s.timeSum));
    set(k::kFirstTimeTemp, Num(s.firstTimeTemp));
    set(k::kFirstEnergyOne, Num(s.firstEnergyOne));
    set(k::kFirstEnergyTwo, Num(s.firstEnergyTwo));
    set(k::kFirstBinOne, std::to_string(s.firstBinOne));
    // At 9999 the bin is not set, and the default that SpectrumParamSpecs derived from the channel
    // count remains.
    if (s.firstBinTwo != 9999) set(k::kFirstBinTwo, std::to_string(s.firstBinTwo));
    set(k::kSecondTimeTemp, Num(s.secondTimeTemp));
    set(k::kSecondEnergyOne, Num(s.secondEnergyOne));
    set(k::kSecondEnergyTwo, Num(s.secondEnergyTwo));
    set(k::kSecondBinOne, std::to_string(s.secondBinOne));
    if (s.firstBinTwo != 9999) set(k::kSecondBinTwo, std::to_string(s.secondBinTwo));
    set(k::kCalibrateBy, s.calibrateByTime ? "Time" : "Temperature");
    set(k::kMode, "View Only");  // the dialog always opens on View Only
    set(k::kProcess, kProcessChoices[size_t(std::clamp(s.processingMode, 0, 2))]);
    // Unused windows are passed on as well, with whatever name the settings hold for them.
    for (int w = 0; w < 5; ++w) set(k::kWindow[w], s.winNames[size_t(w)]);
    set(k::kWindowModel, s.winModelName);
    set(k::kBasisModel, s.basisModelName);
    set(k::kCutoff, Num(s.basisCutoff));
    return values;
}

// An empty result means the values can be used. The trace and scale checks return at their first
// failure; only after them is a trial Apply made, which may add several messages.
std::vector<std::string> ValidateSpectrumValues(const CStrataquillDoc& doc, const CParamValues& values,
                                                CRepository* repository) {
    std::vector<std::string> messages;
    const CSpectrumSettings s = SpectrumSettingsFromValues(values, &doc);
    if (s.spectrumTraceName.empty() || !FindSpectralTrace(doc, s.spectrumTraceName)) {
        messages.push_back("Error: you must select a spectrum trace.");
        return messages;
    }
    // The parameter itself allows any scale from 0, so the lower limit that depends on the plot
    // type is tested here. A scale of 5 passes on a linear plot and is refused on a logarithmic
    // one.
    if (s.logPlot && s.plottingScale < 10.0f) {
        messages.push_back("Error: plotting scale must be 10 or greater when plotting logarithmically.");
        return messages;
    }
    if (!s.logPlot && s.plottingScale < 0.01f) {
        messages.push_back("Error: plotting scale must be 0.01 or greater when plotting linearly.");
        return messages;
    }
    CRecordingSink quiet;
    // The settings are tried on a throwaway process, so no process in use is changed. The cast is
    // needed because the constructor takes a non-const document; Apply must therefore leave the
    // document as it is, since callers pass it as const.
    CSpectrumProcess scratch(const_cast<CStrataquillDoc*>(&doc));
    // The texts returned by Apply are the result; what goes to the quiet sink is dropped.
    for (auto& m : scratch.Apply(s, repository, quiet)) messages.push_back(m);
    return messages;
}

// The directory of the running program, found through Linux's /proc/self/exe, is the starting
// point for the repository path. The error_code form of read_symlink does not throw on failure,
// and the current directory is then used.
std::unique_ptr<CRepository> OpenProgramRepository(CMessageSink& sink) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string dir = ec ? std::string(".") : exe.parent_path().string();
    return CRepository::Open(ResolveRepositoryPath(dir), sink, CRepository::OpenMode::CreateIfMissing);
}

// Returns a process with its settings applied, or null after sending each message of Apply to the
// sink.
std::unique_ptr<CSpectrumProcess> MakeSpectrumProcess(CStrataquillDoc* doc, const CParamValues& values,
                                                      std::function<CRepository*()> opener, CMessageSink& sink) {
    auto p = std::make_unique<CSpectrumProcess>(doc);
    // The process keeps its own copy of the opener, which the spectrum job calls again when it
    // loads a model. Whatever the opener refers to must live as long as the process.
    p->repository = opener;
    const CSpectrumSettings s = SpectrumSettingsFromValues(values, doc);
    // An empty opener is allowed and gives Apply a null repository.
    const auto messages = p->Apply(s, opener ? opener() : nullptr, sink);
    if (!messages.empty()) {
        for (const auto& m : messages) sink.Warn(m);
        return nullptr;
    }
    return p;
}

namespace {
// Returns a reference so that SetSpectrumViewHooks can assign through it. The static inside the
// function is set up at first use, so it does not depend on the order in which global objects are
// constructed.
CMessageSink*& ViewSink() {
    static CMessageSink* sink = nullptr;
    return sink;
}
std::function<void()>& ViewRightButton() {
    static std::function<void()> f;
    return f;
}
}  // namespace

// Each view copies the hooks when it is constructed, so they must be set before the first view is
// made, and a later change does not reach views that already exist. The sink is not owned and must
// outlive them.
void SetSpectrumViewHooks(CMessageSink* sink, std::function<void()> rightButton) {
    ViewSink() = sink;
    ViewRightButton() = std::move(rightButton);
}

namespace {

// The content of a spectrum plot view in the program: it asks for its parameters
// through the method's dialog and keeps the repository it opened.
class CSpectrumContent : public CSpectrumProcess {
public:
    explicit CSpectrumContent(CStrataquillDoc* doc) : CSpectrumProcess(doc) {
        sink = ViewSink();
        onRightButton = ViewRightButton();
        // The function captures this, so the object must stay at its address; both places that
        // make one hold it by unique_ptr.
        repository = [this]() -> CRepository* {
            // Opened at the first request and then reused. If opening gave null, the next request
            // tries again.
            if (!repo_) {
                CRecordingSink quiet;
                repo_ = OpenProgramRepository(quiet);
            }
            return repo_.get();
        };
    }

private:
    // Owned by the view's content, so pointers handed out by the repository function are valid
    // only while that content lives.
    std::unique_ptr<CRepository> repo_;
};

// Ties the settings, checks and process of the spectrum view to the method framework. Run serves
// the command line, MakePlotContent the plot views, and both go through the same conversion from
// values to settings, so a new parameter takes effect in both once it is handled there.
class CSpectrumMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        // The dialog hook at the end of the file finds the method by this name, so the two strings
        // must stay equal.
        i.name = "spectrum";
        i.menuText = "&Process/Calibrate (Spectrum View)";
        i.commandId = 32841;
        i.menuPlace = "Spectral Gamma Logs";
        i.notice = "Notice: This is a beta release of the spectral gamma module and should be used for testing only!";
        i.statusTip = "Process and calibrate gamma spectra";
        i.summary = "Sums and calibrates gamma spectra; writes window count rates or isotope concentrations";
        i.dialogTitle = "Process Gamma Spectrum";
        i.helpTopic = 131236;
        // The same plot mode is given to contentRegistrar below, which supplies the content for
        // views of this mode.
        i.plotMode = kPlotSpectrum;
        i.settingsGroup = "SpectralDialog";
        i.ownDialog = true;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override { return SpectrumParamSpecs(doc); }

    // Checks the values as the automatic run will use them, whatever mode was given. The
    // repository is opened only for this call and closed on return.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& values) const override {
        CRecordingSink quiet;
        std::unique_ptr<CRepository> repo;
        const CSpectrumSettings s = SpectrumSettingsFromValues(values, &doc);
        // Windows and models are looked up only when the settings name some.
        bool needsRepository = s.processingMode != 0;
        // An empty name and the word "None" both mean no window. In windows-only mode, one real
        // window name is enough to have the repository opened.
        for (const auto& w : s.winNames) needsRepository = needsRepository || !(w.empty() || w == "None");
        if (needsRepository) repo = OpenProgramRepository(quiet);
        // The command line always processes automatically; the models are checked.
        CParamValues checked = values;
        // Both text and index are filled in, because the conversion to settings reads only the
        // index.
        CParamValue automatic;
        automatic.text = "Automatic";
        automatic.index = 0;
        checked.Set(spectrum_keys::kMode, automatic);
        return ValidateSpectrumValues(doc, checked, repo.get());
    }

    // The mode the caller gave is replaced: a depth index of 0 or more prepares that one sample, a
    // negative one processes the whole trace and adds outputs to the document.
    bool Run(CMethodContext& ctx, const CParamValues& given, CMethodResult& result) const override {
        // All depths: the automatic run, with the models looked up; one depth: the view.
        CParamValues values = given;
        CParamValue mode;
        mode.index = ctx.depthIndex >= 0 ? 1 : 0;
        mode.text = mode.index == 0 ? "Automatic" : "View Only";
        values.Set(spectrum_keys::kMode, mode);
        auto p = MakeSpectrumProcess(&ctx.doc, values, ctx.repository, ctx.sink);
        if (!p) return false;
        // The settings hold only a name, so the trace is looked up again to get an object that can
        // be prepared.
        CSpectralTrace* trace = FindSpectralTrace(ctx.doc, p->settings.spectrumTraceName);
        if (!trace) {
            ctx.sink.Warn("Error: you must select a spectrum trace.");
            return false;
        }
        if (ctx.depthIndex >= 0) {
            // One depth, as the view prepares it: what the plot would show.
            const auto i = static_cast<size_t>(ctx.depthIndex);
            // The results below are read from the process after this call and describe the
            // spectrum it prepared; on failure nothing is put in the result.
            if (!p->PrepareIndex(*trace, i)) {
                ctx.sink.Warn(FormatText("Error: trace \"%s\" has no spectrum %zu with an acquisition time.",
                                         trace->name.c_str(), i));
                return false;
            }
            result.SetResult("index", static_cast<double>(i));
            result.SetResult("energyMin", p->energyMin);
            result.SetResult("energyMax", p->energyMax);
            result.SetResult("summedLiveTime", p->summedLiveTime);
            result.SetResult("summedSpectra", p->summedCount);
            std::vector<std::pair<std::string, CJsonValue>> rates;
            // Undefined windows are left out, so the object can be empty. The rates come from the
            // chosen windows in all processing modes; no concentrations are worked out for a
            // single depth.
            for (const auto& w : p->windows)
                if (w.Defined()) rates.push_back({w.name, JsonNumber(p->WindowRate(w.lower, w.upper))});
            result.SetResult("windowRates", JsonObject(std::move(rates)));
            result.SetResult("titleLine", CSpectrumProcess::TitleLine(*trace, i));
            return true;
        }
        p->settings.automatic = true;
        std::vector<std::string> added;
        // Run has to wait for the end, since the process p is destroyed on return and the names in
        // added are read right after.
        if (!p->RunAutomatic(ctx.sink, &added, /*synchronous=*/true)) return false;
        for (const auto& name : added) result.added.push_back(name);
        // This is the number of spectra in the trace, including samples the job had to skip.
        result.SetResult("spectra", static_cast<double>(trace->vectors.size()));
        return true;
    }

    // Content is returned even when the settings cannot be applied; parametersValid is set here
    // only if Apply had no complaint, and its messages are dropped.
    std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& values) const override {
        auto p = std::make_unique<CSpectrumContent>(doc);
        CRecordingSink quiet;
        if (p->Apply(SpectrumSettingsFromValues(values, doc), p->repository(), quiet).empty())
            p->parametersValid = true;
        return p;
    }
};

// Constructing this global object is what registers the method, so nothing needs to call it by
// name.
CMethodRegistrar<CSpectrumMethod> registrar;

// Spectrum-mode plot views of the program get the spectrum content, which asks for its
// parameters through the method's dialog.
CPlotContentRegistrar contentRegistrar{kPlotSpectrum, [](CStrataquillDoc* doc) -> std::unique_ptr<CProcess> {
    auto content = std::make_unique<CSpectrumContent>(doc);
    // Captures nothing and works on the process it is handed. False means that the method was not
    // found, the dialog was cancelled or the settings were not accepted.
    content->askParameters = [](CSpectrumProcess& p) {
        const CMethod* method = FindMethod("spectrum");
        if (!method) return false;
        // The dialog edits a copy made from the current settings, so cancelling it leaves the
        // process unchanged.
        CParamValues values = SpectrumValuesFromSettings(p.settings, p.document);
        if (!AskMethodParams(*method, p.document, values)) return false;
        CRecordingSink quiet;
        const CSpectrumSettings s = SpectrumSettingsFromValues(values, p.document);
        // The repository function opens the content's repository if this is its first use; only an
        // empty message list counts as success.
        return p.Apply(s, p.repository(), quiet).empty();
    };
    return content;
}};

}  // namespace
}  // namespace sq
