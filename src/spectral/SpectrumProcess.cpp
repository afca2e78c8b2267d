/*
 * Prepares and draws one gamma spectrum of a spectral trace and starts automatic runs over the
 * whole trace. Apply turns dialog settings into calibration, count limits and windows;
 * PrepareIndex then sums spectra into displaySpectrum, divides by live time and sets the energy
 * range. Draw, FillAxes, WindowRate and HitTest read that prepared state, so they show whatever
 * PrepareIndex last left. Process drives the order: settings accepted first, then an optional
 * automatic run, then the view. Clicks come back through HitTest, which sets the cursor energy
 * that Draw marks.
 */
#include "spectral/SpectrumProcess.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "canvas/Canvas.h"
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "jobs/Job.h"
#include "repository/Repository.h"
#include "spectral/BasisModel.h"
#include "spectral/SpectrumJob.h"
#include "spectral/WindowModel.h"

namespace sq {

namespace {

// Indexed by window slot, so a window keeps its colour when other slots are empty. Draw uses the
// same entry for the band and for the label's background.
constexpr ColorRef kWindowColors[5] = {Rgb(196, 255, 255), Rgb(255, 196, 255), Rgb(255, 255, 196),
                                       Rgb(196, 196, 255), Rgb(196, 255, 196)};

bool NoWindowName(const std::string& name) { return name.empty() || name == "None"; }

// The window of that name in SpectraWindows; false when there is none.
bool LookUpWindow(CRepository* repository, const std::string& name, CEnergyWindow& out, CMessageSink& sink) {
    // A null repository, a failed open and an unknown name all give the same false, so Apply
    // reports each of them as a window not found.
    if (!repository) return false;
    CSpectraWindowsRepository set(*repository);
    if (!set.Open(sink)) return false;
    auto r = set.FindByName(name);
    if (!r) return false;
    out.name = name;
    out.lower = static_cast<float>(r->lowerEnergy);
    out.upper = static_cast<float>(r->upperEnergy);
    return true;
}

std::string WindowOrderMessage(const std::string& name) {
    return FormatText("Error: window \"%s\": upper energy must be greater than lower energy.", name.c_str());
}

}  // namespace

int DefaultCalibrationBin(int channelCount) {
    switch (channelCount) {
    // The formula below would give 56.5 here and round to 57, so this case is needed to keep 56.
    // The 512 and 1024 cases agree with the formula.
    case 256: return 56;
    case 512: return 113;
    case 1024: return 226;
    // Scales in proportion to 1024 channels: 2048 channels give 452. A count of zero or less falls
    // back to 226.
    default: return channelCount > 0 ? static_cast<int>(std::lround(226.0 * channelCount / 1024.0)) : 226;
    }
}

// The kind is tested before the name because the static_cast is valid only for a trace of that
// kind. A trace of another kind with the same name is passed over.
CSpectralTrace* FindSpectralTrace(const CStrataquillDoc& doc, const std::string& name) {
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) == kSpectralTraceKind && doc.TraceAt(i)->name == name)
            return static_cast<CSpectralTrace*>(doc.TraceAt(i));
    return nullptr;
}

CSpectrumProcess::CSpectrumProcess(CStrataquillDoc* doc) : CProcess(doc) {
    // Both calibration points start with the same bins and energies and differ only in their time
    // or temperature, 10 and 25. Apply replaces this calibration once settings are accepted.
    calibration.Make(0, 226, 0.0f, 662.0f, 10.0f, 0, 226, 0.0f, 662.0f, 25.0f);
}

// Defined here rather than in the header because job_ is a unique_ptr to a class the header only
// declares; its deletion needs the complete type from SpectrumJob.h.
CSpectrumProcess::~CSpectrumProcess() = default;

// Works on locals and gathers every message before touching a member, so the dialog can show all
// problems at once and a refused set of settings leaves the previous ones in force.
std::vector<std::string> CSpectrumProcess::Apply(const CSpectrumSettings& s, CRepository* repo, CMessageSink& sink) {
    std::vector<std::string> messages;
    CEnergyCalibration cal;
    if (!cal.Make(s.firstBinOne, s.firstBinTwo, s.firstEnergyOne, s.firstEnergyTwo, s.firstTimeTemp, s.secondBinOne,
                  s.secondBinTwo, s.secondEnergyOne, s.secondEnergyTwo, s.secondTimeTemp))
        messages.push_back("Error: the two bins of a calibration point must differ.");
    // Value-initialised, so a slot without a name ends with lower equal to upper and counts as
    // undefined. Outside an automatic window-model run, model stays empty and clears any earlier
    // modelWindows.
    std::array<CEnergyWindow, 5> shown{}, model{};
    try {
        for (size_t k = 0; k < 5; ++k) {
            const std::string& name = s.winNames[k];
            if (NoWindowName(name)) continue;
            if (!LookUpWindow(repo, name, shown[k], sink))
                messages.push_back(FormatText("Error: window \"%s\" was not found in the repository.", name.c_str()));
            else if (shown[k].upper < shown[k].lower)
                messages.push_back(WindowOrderMessage(name));
        }
        // The window model or basis model is looked up only for an automatic run; plain viewing
        // accepts settings whose model name does not exist.
        if (s.processingMode == 1 && s.automatic) {
            std::optional<CWSpectraModelsRecord> record;
            if (repo) {
                CWSpectraModelsRepository set(*repo);
                if (set.Open(sink)) record = set.FindByName(s.winModelName);
            }
            if (!record) {
                messages.push_back(FormatText("Error: window model \"%s\" was not found in the repository.",
                                              s.winModelName.c_str()));
            } else {
                // Missing model windows are collected into one message, while wrongly ordered ones
                // are reported by name.
                bool missing = false;
                for (size_t j = 0; j < 5; ++j) {
                    const std::string& name = record->windowNames[j];
                    if (name.empty()) continue;
                    if (!LookUpWindow(repo, name, model[j], sink)) missing = true;
                    else if (model[j].upper < model[j].lower) messages.push_back(WindowOrderMessage(name));
                }
                if (missing) messages.push_back("Error: not all specified windows exist in the repository.");
            }
        } else if (s.processingMode == 2 && s.automatic) {
            bool found = false;
            if (repo) {
                CBSpectraModelsRepository set(*repo);
                found = set.Open(sink) && set.Generic().Contains(set.Generic().Def().NameColumn(), s.basisModelName);
            }
            if (!found)
                messages.push_back(FormatText("Error: basis model \"%s\" was not found in the repository.",
                                              s.basisModelName.c_str()));
        }
    } catch (const CRepositoryError& e) {
        // A repository failure becomes one more message beside those already gathered, so it also
        // blocks the assignments below.
        messages.push_back(std::string("Error: ") + e.what());
    }
    // Nothing above this line changes the object. New checks belong before it, new assignments
    // after it.
    if (!messages.empty()) return messages;
    settings = s;
    settings.plottingScale = RoundPlottingScale(s.plottingScale);
    countTop = settings.plottingScale;
    // The lower limit lies the chosen number of decades under the top: scale 100 with 3 decades
    // gives 0.1. Draw computes the same value again for its logarithmic curve, so the two formulas
    // must stay in step.
    countBottom = settings.logPlot ? settings.plottingScale * std::pow(0.1f, static_cast<float>(settings.decades))
                                   : 0.0f;
    calibration = cal;
    windows = shown;
    modelWindows = model;
    parametersValid = true;
    return messages;
}

float CSpectrumProcess::DisplayValue(int channel) const {
    // Without this return, last would be -1 and the clamp would have an upper limit below its
    // lower one.
    if (displaySpectrum.empty()) return 0.0f;
    const int last = static_cast<int>(displaySpectrum.size()) - 1;
    return displaySpectrum[static_cast<size_t>(std::clamp(channel, 0, last))];
}

float CSpectrumProcess::WindowRate(float lower, float upper, float* counts) const {
    // The sq:: is needed because the member of the same name hides the free function.
    return sq::WindowRate(displaySpectrum, rawLength, energyMin, energyMax, lower, upper, summedLiveTime, counts);
}

// Clears the previous result first, so a failed call never leaves an old spectrum on display. The
// energy range is written only on success and otherwise keeps its earlier values.
bool CSpectrumProcess::PrepareIndex(const CSpectralTrace& trace, size_t i) {
    displaySpectrum.clear();
    rawLength = 0;
    summedLiveTime = 0.0f;
    summedCount = 0;
    const size_t count = trace.vectors.size();
    if (i >= count) return false;
    const std::vector<uint16_t>& raw = trace.vectors[i];
    rawLength = raw.size();
    displaySpectrum.assign(raw.begin(), raw.end());
    summedLiveTime = trace.AcquisitionTimeAt(i);
    summedCount = 1;

    const float step = trace.MeanStep();
    const bool byDepth = settings.sumByDepth;
    // Neighbours are added only while the current spectrum alone falls short of the requested
    // depth or time. With the default sums of 0 it is normally shown by itself.
    if (byDepth ? step < settings.depthSum : summedLiveTime < settings.timeSum) {
        const int64_t n = static_cast<int64_t>(count);
        float interval = step;
        // The floor keeps the covered interval growing even when the mean step is 0. With step 0.5
        // and a depth sum of 1.6, interval goes 0.5, 1.0, 1.5, 2.0, so three neighbours are added.
        const float increment = std::max(step, 0.001f);
        auto done = [&] { return byDepth ? interval >= settings.depthSum : summedLiveTime >= settings.timeSum; };
        auto add = [&](int64_t k) {
            const std::vector<uint16_t>& v = trace.vectors[static_cast<size_t>(k)];
            // Spectra may differ in length: only the channels shared with the current spectrum are
            // added, and the display keeps the current one's length.
            const size_t m = std::min(v.size(), displaySpectrum.size());
            for (size_t c = 0; c < m; ++c) displaySpectrum[c] += v[c];
            summedLiveTime += trace.AcquisitionTimeAt(static_cast<size_t>(k));
            interval += increment;
            ++summedCount;
        };
        // Neighbours alternately below and above; beyond either end the counters
        // reflect back into the trace.
        int64_t u = static_cast<int64_t>(i) + 1, d = static_cast<int64_t>(i) - 1;
        // With n = 5 and i = 1 the order is 2, 0, 3, 1, 4, 2, 3 and so on. A spectrum can
        // therefore be added more than once, each time with both its counts and its live time. The
        // limits on u and d end the loop when the target is never reached.
        while (u < 2 * n || d >= -n) {
            if (u < 2 * n) {
                // Index n gives -1 and is skipped; beyond it the counter runs back down, so for n
                // = 5 u = 6 gives 4 and u = 9 gives 1.
                const int64_t k = u < n ? u : u == n ? -1 : 2 * n - u;
                ++u;
                if (k >= 0 && k < n) {
                    add(k);
                    if (done()) break;
                }
            }
            if (d >= -n) {
                const int64_t k = d >= 0 ? d : -d < n ? -d : -1;
                --d;
                if (k >= 0 && k < n) {
                    add(k);
                    if (done()) break;
                }
            }
        }
    }
    // Written as a negated comparison so that a NaN live time is refused as well as zero, before
    // it is used as a divisor.
    if (!(summedLiveTime > 0.0f)) {
        displaySpectrum.clear();
        return false;
    }
    for (float& v : displaySpectrum) v /= summedLiveTime;
    // The calibration is taken at the time or temperature of spectrum i itself, not at an average
    // over the summed neighbours.
    const float x = settings.calibrateByTime ? trace.TotalTimeAt(i) : trace.TemperatureAt(i);
    calibration.RangeAt(x, raw.size(), energyMin, energyMax);
    return true;
}

// The times and temperature are those of the single spectrum i, even when the display sums
// several; summedLiveTime holds the total.
std::string CSpectrumProcess::TitleLine(const CSpectralTrace& trace, size_t i) {
    return FormatText("Acq. Time: %4.2f seconds    Total Time: %6.2f seconds    Temperature: %4.2f degrees C    "
                      "HV: %5.2f Volts",
                      trace.AcquisitionTimeAt(i), trace.TotalTimeAt(i), trace.TemperatureAt(i),
                      trace.HighVoltageAt(i));
}

const CTrace* CSpectrumProcess::DepthTrace() const {
    return document ? FindSpectralTrace(*document, settings.spectrumTraceName) : nullptr;
}

// Returns 0 only when the dialog is refused and no valid parameters remain; otherwise 1, even if
// there is no document or no spectrum to show.
int CSpectrumProcess::Process(bool fromMenu) {
    if (fromMenu) {
        // A call from the menu drops the acceptance and the prepared view, which forces the dialog
        // to be asked again and the spectrum to be rebuilt.
        parametersValid = false;
        ready = false;
    }
    bool automaticChosen = false;
    if (!parametersValid) {
        if (askParameters) {
            if (!askParameters(*this)) return parametersValid ? 1 : 0;
        }
        parametersValid = true;
        // Set only when parameters have just been accepted, so later calls that merely refresh the
        // view do not start another automatic run.
        automaticChosen = settings.automatic;
    }
    if (ready && !automaticChosen) return 1;
    if (!document) return 1;
    if (automaticChosen) {
        CNullSink quiet;
        RunAutomatic(sink ? *sink : static_cast<CMessageSink&>(quiet));
        // The next run (a move of the depth slider) only views.
        settings.automatic = false;
        if (job_ && job_->IsRunning()) return 1;  // the job prepares the view when it ends
    }
    const CSpectralTrace* trace = FindSpectralTrace(*document, settings.spectrumTraceName);
    // A negative index is held to 0, since converting it to size_t would give a huge number and no
    // spectrum.
    const size_t i = static_cast<size_t>(std::max(currentIndex, 0));
    if (trace && PrepareIndex(*trace, i)) titleLine = TitleLine(*trace, i);
    else titleLine.clear();
    ready = true;
    return 1;
}

bool CSpectrumProcess::RunAutomatic(CMessageSink& messages, std::vector<std::string>* added, bool synchronous) {
    if (!document) return false;
    CSpectralTrace* trace = FindSpectralTrace(*document, settings.spectrumTraceName);
    auto job = std::make_unique<CSpectrumJob>(*this, messages);
    if (!trace) {
        messages.Warn("Error: you must select a spectrum trace.");
        return false;
    }
    // Prepare must succeed before CreateOutputs adds traces, so a refused run leaves the document
    // as it was. Only a prepared job replaces the one in job_.
    if (!job->Prepare(*trace)) return false;
    job->CreateOutputs(added);
    job_ = std::move(job);
    const auto count = static_cast<int64_t>(trace->vectors.size());
    if (synchronous) {
        CSynchronousJobRunner runner;
        job_->Start(runner, count);
        runner.Run();
    } else {
        RunDepthJob(*job_, count);
    }
    return true;
}

// ---- drawing ---------------------------------------------------------------------------

std::string CSpectrumProcess::MethodName() const { return "Gamma Spectrum"; }

// The trace and window lines appear only when there is something to name; the sum, calibration and
// plot lines are always present.
std::vector<std::string> CSpectrumProcess::ParameterTexts() const {
    const CSpectrumSettings& s = settings;
    std::vector<std::string> out;
    if (!s.spectrumTraceName.empty()) out.push_back("Spectrum Trace: " + s.spectrumTraceName);
    out.push_back(s.sumByDepth ? FormatText("Summed over: %g depth units", double(s.depthSum))
                               : FormatText("Summed over: %g seconds", double(s.timeSum)));
    out.push_back(std::string("Calibrated by: ") + (s.calibrateByTime ? "Time" : "Temperature"));
    std::string names;
    for (const CEnergyWindow& w : windows)
        if (w.Defined()) names += (names.empty() ? "" : ", ") + w.name;
    if (!names.empty()) out.push_back("Windows: " + names);
    out.push_back(s.logPlot ? FormatText("Plot: logarithmic, %d decades below %g CPS", s.decades,
                                         double(s.plottingScale))
                            : FormatText("Plot: linear to %g CPS", double(s.plottingScale)));
    return out;
}

void CSpectrumProcess::FillAxes(CPlotAxes& axes) const {
    axes.xMin = energyMin;
    axes.xMax = energyMax;
    axes.yMin = countBottom;
    axes.yMax = countTop;
    // Energy runs linearly over x 25 to 800; counts from the bottom (-475) to the top
    // (-25), by decades on a logarithmic plot.
    axes.xLabels = CAxisLabels{true, false, 25, 800};
    axes.yLabels = CAxisLabels{true, settings.logPlot, -475, -25};
}

void CSpectrumProcess::Draw(CCanvas& dc) {
    const double d = static_cast<double>(energyMax) - energyMin;
    // Stops on an empty, reversed or non-finite energy range, since every x position below divides
    // by d.
    if (!(d > 0.0) || !std::isfinite(d)) return;
    // Positions are worked out in doubles and held to the drawable range: an energy
    // range of a damaged calibration may be anything a float holds.
    const double shift = std::trunc(energyMin * 775.0 / d + 0.5);
    // Maps energyMin to x 25 and energyMax to about 800. For a range of 0 to 3000, 662 lands at 25
    // + 171 = 196.
    auto X = [&](float e) { return ToCoordinate(25.0 + std::trunc(e * 775.0 / d + 0.5) - shift); };

    // 1. window bands
    for (size_t k = 0; k < 5; ++k) {
        // Bands are drawn first so that the grid, labels and spectrum lie on top of them.
        const CEnergyWindow& w = windows[k];
        if (!w.Defined()) continue;
        dc.FillRect(CRect{X(w.lower), -25, X(w.upper), -475}, kWindowColors[k]);
    }
    // 2. vertical grid, one line per 100 keV, dark per 1000 keV
    const CPen light{kPenSolid, 1, Rgb(200, 200, 200)}, dark{kPenSolid, 1, Rgb(128, 128, 128)};
    // More lines than the plot is wide would only fill it: then none are drawn.
    const double firstLine = std::trunc(std::trunc(double(energyMin)) / 100.0);
    const double lastLine = std::trunc(std::trunc(double(energyMax)) / 100.0);
    // A range of 0 to 3000 gives indices 0 to 30, so 31 lines. The difference is compared as a
    // double before the cast, which keeps a huge range from overflowing int.
    const int lines = lastLine - firstLine <= 775.0 ? int(lastLine - firstLine) + 1 : 0;
    for (int k = 0; k < lines; ++k) {
        const double i = firstLine + k;
        const int32_t x = ToCoordinate(25.0 + std::trunc(i * 77500.0 / d + 0.5) - shift);
        // Truncation can start at a line left of the plot: with energyMin 150 the first index is
        // 1, or 100 keV. Such lines, and one on the left edge, are skipped.
        if (x <= 25) continue;
        dc.SetPen(std::fmod(i, 10.0) == 0.0 ? dark : light);
        dc.MoveTo(x, -25);
        dc.LineTo(x, -475);
    }
    // 3. horizontal grid
    if (settings.logPlot) {
        dc.SetPen(dark);
        // At least one decade, to avoid dividing by zero. Three decades put the lines at y -25,
        // -175 and -325.
        const int decades = std::max(settings.decades, 1);
        for (int i = 0; i < decades; ++i) {
            const int32_t y = -(450 * i / decades) - 25;
            dc.MoveTo(25, y);
            dc.LineTo(800, y);
        }
    } else {
        for (int32_t y = -25; y >= -430; y -= 45) {
            dc.SetPen(y == -25 || y == -250 ? dark : light);
            dc.MoveTo(25, y);
            dc.LineTo(800, y);
        }
    }
    // 4. window labels
    CFont font;
    font.family = "Arial";
    font.height = 12;
    font.weight = 500;
    dc.SetFont(font);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetTextAlign(kAlignCenter | kAlignBaseline);
    for (size_t k = 0; k < 5; ++k) {
        const CEnergyWindow& w = windows[k];
        if (!w.Defined()) continue;
        const int32_t a = X(w.lower) - 25, b = X(w.upper) - 25;
        const int32_t xc = 25 + a + (b - a) / 2;
        dc.SetBackground(true, kWindowColors[k]);
        dc.TextOut(xc, -40, w.name);
        dc.TextOut(xc, -60, FormatText("(%2.2f)", static_cast<double>(WindowRate(w.lower, w.upper))));
    }
    dc.SetBackground(false, Rgb(255, 255, 255));
    // 5. the spectrum, in the default pen
    dc.SetPen(CPen{});
    const size_t n = displaySpectrum.size();
    if (n > 0) {
        std::vector<CPoint> pts;
        pts.reserve(n + 1);
        // The curve starts in the lower left corner, which is why one point more than the channel
        // count is reserved.
        pts.push_back(CPoint{25, -475});
        const float scale = settings.plottingScale;
        const float m = scale * std::pow(0.1f, static_cast<float>(settings.decades));
        for (size_t i = 0; i < n; ++i) {
            const float v = displaySpectrum[i];
            int32_t y = 0;
            if (settings.logPlot) {
                // The fraction of the plot height on a logarithmic scale: with scale 100 and 3
                // decades, a rate of 10 is two thirds up, at y about -175, on the second grid
                // line.
                float o = v > 0.0f ? std::log10(v / m) / std::log10(scale / m) : 0.0f;
                // Rates below the lowest decade would give a negative fraction; they are held to
                // the bottom line, and the negated test catches NaN too.
                if (!(o >= 0.0f)) o = 0.0f;
                y = ToCoordinate(std::trunc(450.0 * o) - 475.0);
            } else {
                const double yy = scale != 0.0f ? std::trunc(v * 450.0 / scale - 475.0 + 0.5) : -475.0;
                // Rates above the scale are not cut at the top line, so the clamp is there to keep
                // the cast to int32_t within range.
                y = static_cast<int32_t>(std::clamp(yy, -1.0e6, 1.0e6));
            }
            // Channels are spread evenly by index: of 1024, channel 512 falls at x 412 and the
            // last at 799.
            pts.push_back(CPoint{25 + static_cast<int32_t>(775 * static_cast<int64_t>(i) / static_cast<int64_t>(n)), y});
        }
        dc.Polyline(pts);
    }
    // 6. cursor
    if (cursorEnergy > 0.0f) {
        const int32_t x = ToCoordinate(std::trunc((cursorEnergy - energyMin) * 775.0 / d + 0.5) + 25.0);
        dc.MoveTo(x, -25);
        dc.LineTo(x, -475);
        // The inverse of the channel spread: 662 in a range of 0 to 3000 with 1024 channels gives
        // bin 226.
        const int bin = ToCoordinate(std::trunc(static_cast<double>(n) * (cursorEnergy - energyMin) / d + 0.5), 1.0e9);
        const std::string text = FormatText("%6.2f KeV (Bin %i)", static_cast<double>(cursorEnergy), bin);
        // The text goes to the right of a cursor in the left part of the plot and to the left of
        // it otherwise, which keeps it from running off the side.
        if (x < 388) {
            dc.SetTextAlign(kAlignLeft | kAlignBaseline);
            dc.TextOut(x + 10, -470, text);
        } else {
            dc.SetTextAlign(kAlignRight | kAlignBaseline);
            dc.TextOut(x - 10, -470, text);
        }
    }
    // 7. the acquisition line
    dc.SetTextAlign(kAlignCenter | kAlignBaseline);
    dc.TextOut(400, -520, titleLine);
}

// Changes cursorEnergy as well as answering: a point inside the plot sets it, any other point
// resets it to -1.
int CSpectrumProcess::HitTest(int32_t x, int32_t y, const CRect& client) {
    const int32_t w = client.right - client.left;
    if (w <= 0) {
        cursorEnergy = -1.0f;
        return 0;
    }
    // The same rectangle Draw uses, scaled to the client width: 1/32 is 25/800 and 0.59375 is
    // 475/800.
    double left = std::trunc(w / 32.0), top = left, right = client.right, bottom = std::trunc(w * 0.59375);
    const double h = client.bottom - client.top;
    const double ratio = std::fabs(h) / w;
    // When the client is lower than 525/800 of its width, the height sets the scale instead;
    // 1.5238096 is 1/0.65625. A client of 1600 by 525 gives f = 0.5, so left 25, right 800 and
    // bottom 475.
    if (ratio < 0.65625) {
        const double f = ratio * 1.5238096;
        left *= f, top *= f, right *= f, bottom *= f;
    }
    if (x >= left && x < right && y >= top && y < bottom && right > left) {
        cursorEnergy = static_cast<float>(energyMin + (static_cast<double>(energyMax) - energyMin) * (x - left) /
                                                          (right - left));
        return 1;
    }
    cursorEnergy = -1.0f;
    return 0;
}

bool CSpectrumProcess::Click(int32_t x, int32_t y, const CRect& client) {
    const float before = cursorEnergy;
    const int hit = HitTest(x, y, client);
    // Also true when a click outside the plot removes a visible cursor; a second click outside
    // changes nothing and gives false.
    return hit != 0 || before != cursorEnergy;
}

void CSpectrumProcess::OnRightButton() {
    // Calling an empty std::function would throw, so an unset hook makes the right click do
    // nothing.
    if (onRightButton) onRightButton();
}

}  // namespace sq
