#pragma once
// The traces a method run may change in place besides line traces: those its trace
// parameters name. The program keeps their prior state for the run's undo step.
#include <vector>

#include "processing/Method.h"

namespace sq {

// The traces of the document that the values' trace parameters name, each once, in
// parameter order. Parameters without a value, or naming no trace, give nothing.
std::vector<const CTrace*> TracesOfParams(const CMethod& method, const CStrataquillDoc& doc,
                                          const CParamValues& values);

}  // namespace sq
