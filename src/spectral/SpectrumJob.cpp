/*
 * Turns the spectra of a trace into line traces, one depth sample at a time. Prepare checks the
 * trace, loads the model for the chosen mode and sets outputCount_. CreateOutputs then adds traces
 * filled with nulls to the document and keeps raw pointers to them, ProcessSample fills in one
 * index of each, and Finish brings the view's own sample back. The calls must come in that order,
 * as each relies on members set by the one before. All of them work on the shared process_, whose
 * prepared spectrum changes with each sample.
 */
#include "spectral/SpectrumJob.h"

#include <algorithm>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/MethodTraces.h"
#include "repository/Repository.h"
#include "spectral/BasisModel.h"
#include "spectral/SpectrumProcess.h"
#include "spectral/WindowModel.h"

namespace sq {

CSpectrumJob::CSpectrumJob(CSpectrumProcess& process, CMessageSink& sink) : process_(process), sink_(sink) {}

// Defined here because the header only declares the two model classes, and unique_ptr needs their
// full types to delete them.
CSpectrumJob::~CSpectrumJob() = default;

// Call it once per job: windowIndex_ is appended to and not cleared. The trace is checked before
// the repository is touched, so a bad trace is reported without looking up a model.
bool CSpectrumJob::Prepare(CSpectralTrace& trace) {
    const CSpectrumSettings& s = process_.settings;
    const std::string& name = trace.name;
    if (trace.vectors.empty()) {
        sink_.Warn(FormatText("Error: spectrum trace \"%s\" holds no spectra.", name.c_str()));
        return false;
    }
    const size_t channels = trace.vectors.front().size();
    for (size_t i = 0; i < trace.vectors.size(); ++i) {
        if (trace.vectors[i].size() != channels) {
            sink_.Warn(FormatText("Error: the spectra of trace \"%s\" do not all have the same number of channels "
                                  "(spectrum %zu has %zu, the first %zu).",
                                  name.c_str(), i + 1, trace.vectors[i].size(), channels));
            return false;
        }
        // Written as a negated comparison so that a NaN time is refused along with zero and
        // negative ones.
        if (!(trace.AcquisitionTimeAt(i) > 0.0f)) {
            sink_.Warn(FormatText("Error: spectrum %zu of trace \"%s\" has no acquisition time.", i + 1, name.c_str()));
            return false;
        }
    }
    // The loop has shown that all spectra are as long as the first, so a zero here means that
    // every one of them is empty.
    if (channels == 0) {
        sink_.Warn(FormatText("Error: spectrum trace \"%s\" holds no spectra.", name.c_str()));
        return false;
    }
    CRepository* repository = process_.repository ? process_.repository() : nullptr;
    // The models are read from the repository inside this block; a repository error becomes a
    // message and a false result instead of leaving Prepare.
    try {
        switch (s.processingMode) {
        case 1: {
            if (!repository) return false;
            windowModel_ = std::make_unique<CWindowModel>(*repository, s.winModelName, sink_);
            const CWindowModel& m = *windowModel_;
            if (!m.Found()) {
                sink_.Warn(FormatText("Error: window model \"%s\" was not found in the repository.",
                                      s.winModelName.c_str()));
                return false;
            }
            if (m.IsotopeCount() == 0) {
                sink_.Warn(FormatText("Error: window model \"%s\" names no isotopes.", s.winModelName.c_str()));
                return false;
            }
            // Counts the isotopes whose row of count rates has at least one non-zero entry. With 3
            // isotopes and one row all zero, measured is 2 and the model is refused.
            int measured = 0;
            for (int k = 0; k < m.IsotopeCount(); ++k)
                for (float v : m.Record().cps[size_t(k)])
                    if (v != 0.0f) {
                        ++measured;
                        break;
                    }
            if (measured < m.IsotopeCount()) {
                sink_.Warn(FormatText("Error: window model \"%s\" has %d isotopes but count rates of only %d tested "
                                      "standards.",
                                      s.winModelName.c_str(), m.IsotopeCount(), measured));
                return false;
            }
            if (!m.Solved()) return false;
            for (int j = 0; j < m.IsotopeCount(); ++j)
                if (m.WindowName(j).empty()) {
                    sink_.Warn("Error: a window must be specified for each named isotope.");
                    return false;
                }
            outputCount_ = m.IsotopeCount();
            break;
        }
        case 2: {
            if (!repository) return false;
            // These are the lengths that ExpandTo1024 can spread: 512 passes, while 300 (not a
            // divisor) and 2048 (too long) are refused.
            if (channels > 1024 || 1024 % channels != 0) {
                sink_.Warn(FormatText("Error: a basis spectra model needs spectra of 256, 512 or 1024 channels; trace "
                                      "\"%s\" has %zu.",
                                      name.c_str(), channels));
                return false;
            }
            basisModel_ = std::make_unique<CBasisModel>(*repository, s.basisModelName, s.basisCutoff, sink_);
            const CBasisModel& m = *basisModel_;
            if (!m.Found()) {
                sink_.Warn(FormatText("Error: basis model \"%s\" was not found in the repository.",
                                      s.basisModelName.c_str()));
                return false;
            }
            if (m.IsotopeCount() == 0) {
                sink_.Warn(FormatText("Error: basis model \"%s\" names no isotopes.", s.basisModelName.c_str()));
                return false;
            }
            if (!m.Problem().empty()) return false;
            outputCount_ = m.IsotopeCount();
            break;
        }
        default:
            // Keeps the positions of the defined windows, so outputs stay dense when some are
            // unset: with only windows 0 and 3 defined, output 1 belongs to window 3.
            for (size_t k = 0; k < 5; ++k)
                if (process_.windows[k].Defined()) windowIndex_.push_back(k);
            if (windowIndex_.empty()) {
                sink_.Warn("Error: no energy window is chosen.");
                return false;
            }
            outputCount_ = static_cast<int>(windowIndex_.size());
            break;
        }
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink_, e);
        return false;
    }
    // Set only after every check has passed; until then ProcessSample returns at once because
    // trace_ is null.
    trace_ = &trace;
    return true;
}

// Spaces and hyphens are dropped and ASCII letters raised before the comparison, so "K-40" and "k
// 40" both become "K40" and give "%". The order of the parts still counts: "40K" matches nothing
// and gives "pCi/g".
std::string ConcentrationUnits(const std::string& isotope) {
    std::string u;
    for (char c : isotope)
        if (c != ' ' && c != '-') u += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (u == "K" || u == "K40" || u == "POTASSIUM" || u == "%K") return "%";
    if (u == "U" || u == "EU" || u == "U238" || u == "URANIUM" || u == "BI214") return "ppm";
    if (u == "TH" || u == "ETH" || u == "TH232" || u == "THORIUM" || u == "TL208") return "ppm";
    return "pCi/g";
}

// Needs a successful Prepare, since it reads trace_, the loaded model and outputCount_ without
// testing them.
void CSpectrumJob::CreateOutputs(std::vector<std::string>* added) {
    CStrataquillDoc& doc = *process_.document;
    const int mode = process_.settings.processingMode;
    const int k = outputCount_;
    // A model run has two blocks of k traces, concentrations first and then their errors. With k =
    // 3, output 1 is the second isotope's concentration and output 4 its error; ProcessSample
    // relies on this layout.
    const int total = mode == 0 ? k : 2 * k;
    for (int t = 0; t < total; ++t) {
        std::string name, units;
        if (mode == 0) {
            name = process_.windows[windowIndex_[size_t(t)]].name;
            units = "CPS";
        } else {
            const int s = t % k;
            name = mode == 1 ? windowModel_->IsotopeName(s) : basisModel_->IsotopeName(s);
            units = ConcentrationUnits(name);
            if (t >= k) {
                name += " Err";
                units = "+/- " + units;
            }
        }
        auto line = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
        line->verticalUnit = trace_->verticalUnit;
        line->depthScale = trace_->depthScale;
        line->depths = trace_->depths;
        // Samples that ProcessSample skips keep this null value.
        line->values.assign(trace_->depths.size(), NullValue);
        // An earlier spectrum run's trace of this name is replaced; any other trace
        // of the name is kept and the new one takes a free name.
        auto* added_ = static_cast<CLineTrace*>(
            AddMethodOutput(doc, std::move(line), kLineTraceKind, trace_->trackIndex, kSpectrumProducer, &sink_));
        // The unique_ptr has been given away, so these pointers own nothing and the traces must
        // outlive the job's run.
        outputs_.push_back(added_);
        // The name is read from the added trace and not from the local variable, as it may have
        // been changed to a free one.
        if (added) added->push_back(added_->name);
    }
}

void CSpectrumJob::ProcessSample(int32_t index) {
    const size_t i = static_cast<size_t>(index);
    // PrepareIndex must come first: the rates and fits below read the spectrum, energy range and
    // live time held in process_. If it fails, the sample is not counted in processed.
    if (!trace_ || !process_.PrepareIndex(*trace_, i)) return;
    ++processed;
    const int k = outputCount_;
    switch (process_.settings.processingMode) {
    case 1:
        rates_.resize(size_t(k));
        for (int j = 0; j < k; ++j) {
            // The rates are passed on by position, so modelWindows has to be in the same order as
            // the model's isotopes.
            const CEnergyWindow& w = process_.modelWindows[size_t(j)];
            rates_[size_t(j)] = process_.WindowRate(w.lower, w.upper);
        }
        windowModel_->Concentrations(rates_, process_.summedLiveTime, concentrations_, errors_);
        break;
    case 2:
        basisModel_->FitSpectrum(process_.displaySpectrum, process_.summedLiveTime, process_.energyMin,
                                 process_.energyMax, concentrations_, errors_, sink_);
        break;
    default:
        for (int t = 0; t < k; ++t) {
            const CEnergyWindow& w = process_.windows[windowIndex_[size_t(t)]];
            outputs_[size_t(t)]->SetValue(i, process_.WindowRate(w.lower, w.upper));
        }
        return;
    }
    // A result shorter than k leaves the remaining outputs null at this sample. errors_ is read
    // under the same bound and so must be at least as long as concentrations_.
    for (int t = 0; t < k && t < static_cast<int>(concentrations_.size()); ++t) {
        outputs_[size_t(t)]->SetValue(i, concentrations_[size_t(t)]);
        outputs_[size_t(k + t)]->SetValue(i, errors_[size_t(t)]);
    }
}

void CSpectrumJob::Finish() {
    CStrataquillDoc* doc = process_.document;
    // Cleared while the process still holds the last sample of the run, and set again once the
    // view's sample has been prepared and before the views are notified.
    process_.ready = false;
    if (!doc) return;
    if (CJobHost* h = host()) h->SetSliderPosition(process_.currentIndex);
    // The view shows the current sample again, as the depth slider gave it.
    const size_t i = static_cast<size_t>(std::max(process_.currentIndex, 0));
    if (trace_ && process_.PrepareIndex(*trace_, i)) process_.titleLine = CSpectrumProcess::TitleLine(*trace_, i);
    process_.ready = true;
    doc->SetModified();
    doc->NotifySliderPosition(process_.currentIndex);
    doc->UpdateAllViews(0);
}

}  // namespace sq
