// The "Use Current Spectrum" buttons of the two calibration-model editors as methods
// of their own: the spectrum at one depth, prepared as the spectrum view prepares it,
// measured into a stored model. For a window model: the count rates of the model's
// windows become the rates of one tested standard; for a basis-spectra model: the
// summed spectrum becomes the spectrum of one tested standard.
#include <cmath>
#include <optional>

#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "repository/Repository.h"
#include "spectral/BasisModel.h"
#include "spectral/SpectralCalibration.h"
#include "spectral/SpectrumMethod.h"

namespace sq {

std::vector<std::string> MeasureWindowStandard(CRepository& repository, CWSpectraModelsRecord& model, int standard,
                                               const CSpectrumProcess* job, CMessageSink& sink) {
    std::vector<std::string> messages;
    if (!job || job->displaySpectrum.empty()) return {"Error: Can't find spectral view!"};
    CSpectraWindowsRepository set(repository);
    if (!set.Open(sink)) return {"Error: not all specified windows exist in the repository."};
    std::array<std::optional<CSpectraWindowsRecord>, 5> windows;
    for (size_t j = 0; j < 5; ++j)
        if (!model.windowNames[j].empty()) windows[j] = set.FindByName(model.windowNames[j]);
    for (size_t j = 0; j < 5; ++j)
        if (!model.windowNames[j].empty() && !windows[j])
            return {"Error: not all specified windows exist in the repository."};
    for (size_t j = 0; j < 5; ++j)
        if (!model.isoNames[j].empty() && !windows[j])
            return {"Error: a window must be specified for each named isotope."};
    if (standard < 1 || standard > 5) return {"Error: the number of isotopes specified must match the number of tested standards."};
    for (size_t j = 0; j < static_cast<size_t>(standard); ++j)
        if (!windows[j]) return {"Error: the number of isotopes specified must match the number of tested standards."};
    const size_t k = static_cast<size_t>(standard - 1);
    for (size_t j = 0; j < 5; ++j) {
        if (!windows[j]) continue;
        float counts = 0.0f;
        const float rate = job->WindowRate(static_cast<float>(windows[j]->lowerEnergy),
                                           static_cast<float>(windows[j]->upperEnergy), &counts);
        model.cps[k][j] = rate;
        model.cErr[k][j] = counts > 0.0f ? std::sqrt(counts) / counts : 0.0f;
    }
    return messages;
}

std::vector<std::string> CaptureBasisStandard(CBSpectraModelsRecord& model, int standard, const CSpectrumProcess* job) {
    if (!job || job->displaySpectrum.empty()) return {"Error: Can't find spectral view!"};
    if (standard < 1 || standard > 5) return {"Error: Can't find spectral view!"};
    const size_t k = static_cast<size_t>(standard - 1);
    model.spectrum[k] = FormatStoredSpectrum(job->displaySpectrum);
    model.leftSpectrum[k] = job->energyMin;
    model.rightSpectrum[k] = job->energyMax;
    model.timeSpectrum[k] = job->summedLiveTime;
    return {};
}

namespace {

constexpr const char* kStandardKey = "Tested Standard";

// The spectrum "job" of the command line: the chosen trace at the --index depth,
// prepared with the spectrum view's settings.
std::unique_ptr<CSpectrumProcess> CurrentSpectrum(CMethodContext& ctx, const CParamValues& values) {
    CParamValues viewOnly = values;
    CParamValue mode;
    mode.text = "View Only";
    mode.index = 1;
    viewOnly.Set(spectrum_keys::kMode, mode);
    auto p = MakeSpectrumProcess(&ctx.doc, viewOnly, ctx.repository, ctx.sink);
    if (!p) return nullptr;
    const CSpectralTrace* trace = FindSpectralTrace(ctx.doc, p->settings.spectrumTraceName);
    if (!trace || !p->PrepareIndex(*trace, static_cast<size_t>(std::max(ctx.depthIndex, 0)))) return nullptr;
    return p;
}

std::vector<CParamSpec> CalibrationParams(const CStrataquillDoc* doc, bool basis) {
    std::vector<CParamSpec> p;
    for (auto& spec : SpectrumParamSpecs(doc)) {
        const std::string key = spec.Key();
        // The view's settings that shape the spectrum; the processing choices are not
        // used here, apart from the model's name.
        if (key == spectrum_keys::kMode || key == spectrum_keys::kProcess || key == spectrum_keys::kCutoff ||
            key == (basis ? spectrum_keys::kWindowModel : spectrum_keys::kBasisModel))
            continue;
        p.push_back(spec);
    }
    p.push_back(CParamSpec::Integer("standard", kStandardKey, 1, 1, 5)
                    .Help("the tested standard whose spectrum is at --index"));
    return p;
}

class CWindowStandardMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "window-model-use-current-spectrum";
        i.menuText = "Use Current Spectrum";
        // A button of the dialog of this menu command.
        i.commandId = 32844;
        i.menuPlace = "Spectral Gamma Logs > Add/Edit Windowed Calibration Model";
        i.summary = "Measures the windows of a stored window model on the spectrum at --index as one tested standard";
        i.dialogTitle = "Isotopic Concentration from Energy Window Models";
        i.helpTopic = 131238;
        i.ownDialog = true;  // a button of the model editor
        return i;
    }
    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override { return CalibrationParams(doc, false); }
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        if (v.Text(spectrum_keys::kWindowModel).empty()) return {"Error: no name specified."};
        return ValidateViewValues(doc, v);
    }
    bool Run(CMethodContext& ctx, const CParamValues& values, CMethodResult& result) const override {
        CRepository* repo = ctx.Repository();
        if (!repo) return false;
        const std::string name = values.Text(spectrum_keys::kWindowModel);
        try {
            CWSpectraModelsRepository set(*repo);
            if (!set.Open(ctx.sink)) return false;
            auto model = set.FindByName(name);
            if (!model) {
                ctx.sink.Warn(FormatText("Error: window model \"%s\" was not found in the repository.", name.c_str()));
                return false;
            }
            auto job = CurrentSpectrum(ctx, values);
            const int standard = static_cast<int>(values.Integer(kStandardKey));
            const auto messages = MeasureWindowStandard(*repo, *model, standard, job.get(), ctx.sink);
            if (!messages.empty()) {
                for (const auto& m : messages) ctx.sink.Warn(m);
                return false;
            }
            set.Change(*model);
            std::vector<std::pair<std::string, CJsonValue>> rates;
            for (size_t j = 0; j < 5; ++j)
                if (!model->windowNames[j].empty())
                    rates.push_back({model->windowNames[j], JsonNumber(model->cps[size_t(standard - 1)][j])});
            result.SetResult("standard", standard);
            result.SetResult("rates", JsonObject(std::move(rates)));
        } catch (const CRepositoryError& e) {
            ReportRepositoryError(ctx.sink, e);
            return false;
        }
        return true;
    }

private:
    static std::vector<std::string> ValidateViewValues(const CStrataquillDoc& doc, const CParamValues& v) {
        return ValidateSpectrumValues(doc, v, nullptr);
    }
};

class CBasisStandardMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "basis-model-use-current-spectrum";
        i.menuText = "Use Current Spectrum";
        i.commandId = 32842;
        i.menuPlace = "Spectral Gamma Logs > Add/Edit Spectrum Calibration Model";
        i.summary = "Stores the spectrum at --index as the spectrum of one tested standard of a basis spectra model";
        i.dialogTitle = "Add/Edit Basis Spectra";
        i.helpTopic = 131237;
        i.ownDialog = true;
        return i;
    }
    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override { return CalibrationParams(doc, true); }
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        if (v.Text(spectrum_keys::kBasisModel).empty()) return {"Error: no name specified."};
        return ValidateSpectrumValues(doc, v, nullptr);
    }
    bool Run(CMethodContext& ctx, const CParamValues& values, CMethodResult& result) const override {
        CRepository* repo = ctx.Repository();
        if (!repo) return false;
        const std::string name = values.Text(spectrum_keys::kBasisModel);
        try {
            CBSpectraModelsRepository set(*repo);
            if (!set.Open(ctx.sink)) return false;
            auto model = set.FindByName(name);
            if (!model) {
                ctx.sink.Warn(FormatText("Error: basis model \"%s\" was not found in the repository.", name.c_str()));
                return false;
            }
            auto job = CurrentSpectrum(ctx, values);
            const int standard = static_cast<int>(values.Integer(kStandardKey));
            const auto messages = CaptureBasisStandard(*model, standard, job.get());
            if (!messages.empty()) {
                for (const auto& m : messages) ctx.sink.Warn(m);
                return false;
            }
            set.Change(*model);
            result.SetResult("standard", standard);
            result.SetResult("channels", static_cast<double>(job->displaySpectrum.size()));
            result.SetResult("leftEnergy", job->energyMin);
            result.SetResult("rightEnergy", job->energyMax);
            result.SetResult("liveTime", job->summedLiveTime);
        } catch (const CRepositoryError& e) {
            ReportRepositoryError(ctx.sink, e);
            return false;
        }
        return true;
    }
};

CMethodRegistrar<CWindowStandardMethod> windowRegistrar;
CMethodRegistrar<CBasisStandardMethod> basisRegistrar;

}  // namespace
}  // namespace sq
