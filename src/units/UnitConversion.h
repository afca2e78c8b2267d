#pragma once
// Converting the values of one line trace into another unit of its family, in place.
// The dialog fills CUnitConversionParams, shows the messages of Validate and calls
// Run; the command line does the same from its flags.
#include <string>
#include <vector>

#include "units/Units.h"

namespace sq {

class CStrataquillDoc;
class CLineTrace;
class CMessageSink;

struct CUnitConversionParams {
    int traceIndex = -1;   // index in the document's trace list of the chosen line trace; -1 none
    std::string newUnits;  // canonical text of the chosen new unit; empty for none
};

// "Units: %s; Type: %s" for the unit text of a trace.
std::string UnitConversionLabel(const std::string& unitText);

// The messages that keep the dialog open; empty when Run may go ahead.
std::vector<std::string> ValidateUnitConversion(const CStrataquillDoc& doc, const CUnitConversionParams& p);

// Converts every value of the trace (missing values included) and sets its units to
// the new canonical text. No check: call ValidateUnitConversion first.
void ConvertTraceUnits(CLineTrace& trace, const std::string& newUnits);

// Validates, reports each message through the sink as a warning and stops, or
// converts, marks the document modified and sends hint 0. True when converted.
bool RunUnitConversion(CStrataquillDoc& doc, const CUnitConversionParams& p, CMessageSink& sink);

}  // namespace sq
