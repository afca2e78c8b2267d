#pragma once
// Lengths that a method's dialog opens with in the document's own unit: in a document
// whose depths are in metres, each Feet/Meters (Inches/Millimeters, Inches/Centimeters)
// choice opens on its metric item, and the default numbers given in that choice's unit
// are converted (to six significant digits), so that a metre document never opens with
// feet. Feet documents, time documents and no document keep the defaults as written.
#include <string>
#include <vector>

#include "document/MethodParams.h"

namespace sq {

class CStrataquillDoc;

// A number parameter measured in the unit a choice parameter names: a length (power 1)
// or something per length (power -1, a slowness per foot or per metre).
struct CLengthParam {
    std::string numberKey;
    std::string unitKey;
    int power = 1;
};

std::vector<CParamSpec> WithLengthsInDocumentUnit(const CStrataquillDoc* doc, const std::vector<CLengthParam>& lengths,
                                                  std::vector<CParamSpec> specs);

}  // namespace sq
