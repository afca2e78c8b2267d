#pragma once
// The automatic run of the spectrum job: every spectrum of a trace summed and
// calibrated as the view does it, then turned into window count rates, or into
// concentrations and errors by a window model or a basis-spectra model, one depth
// sample per step.
#include <memory>
#include <string>
#include <vector>

#include "jobs/Job.h"

namespace sq {

class CSpectrumProcess;
class CSpectralTrace;
class CLineTrace;
class CMessageSink;
class CWindowModel;
class CBasisModel;

// The producer (method name) recorded on the spectrum job's outputs.
inline constexpr const char* kSpectrumProducer = "spectrum";

// The units of a concentration trace, by the isotope's name: "%" for potassium (K,
// K40, Potassium), "ppm" for uranium and thorium (U, eU, Bi214, Th, eTh, Tl208 and
// their names), "pCi/g" for any other isotope.
std::string ConcentrationUnits(const std::string& isotope);

class CSpectrumJob : public CDepthJob {
public:
    CSpectrumJob(CSpectrumProcess& process, CMessageSink& sink);
    ~CSpectrumJob() override;

    // Checks the trace and loads the model; false with the messages in the sink.
    bool Prepare(CSpectralTrace& trace);
    // Adds the output traces to the document (their names to `added`).
    void CreateOutputs(std::vector<std::string>* added);

    int OutputCount() const { return outputCount_; }
    int processed = 0;

protected:
    void ProcessSample(int32_t index) override;
    void Finish() override;

private:
    CSpectrumProcess& process_;
    CMessageSink& sink_;
    CSpectralTrace* trace_ = nullptr;
    std::unique_ptr<CWindowModel> windowModel_;
    std::unique_ptr<CBasisModel> basisModel_;
    std::vector<size_t> windowIndex_;  // windows only: the defined displayed windows
    int outputCount_ = 0;
    std::vector<CLineTrace*> outputs_;
    std::vector<float> rates_, concentrations_, errors_;
};

}  // namespace sq
