#pragma once
// Measuring the current spectrum of the spectrum view into a calibration model, as the
// model editors' "Use Current Spectrum" buttons do.
#include <string>
#include <vector>

#include "repository/RepositoryRecords.h"

namespace sq {

class CRepository;
class CMessageSink;
class CSpectrumProcess;

// Tested standard `standard` (1..5) of a window model measured on the job's current
// summed spectrum: the count rates of the model's windows and their relative errors.
// The messages of the checks, in order (the model is unchanged when there are any).
std::vector<std::string> MeasureWindowStandard(CRepository& repository, CWSpectraModelsRecord& model, int standard,
                                               const CSpectrumProcess* job, CMessageSink& sink);

// The job's current summed spectrum (CPS), its energy range and live time become the
// spectrum of tested standard `standard` (1..5) of a basis model.
std::vector<std::string> CaptureBasisStandard(CBSpectraModelsRecord& model, int standard, const CSpectrumProcess* job);

}  // namespace sq
