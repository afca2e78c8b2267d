#pragma once
// Trace lookups and output traces shared by the formation-evaluation methods.
#include <memory>
#include <string>

#include "document/LineTrace.h"

namespace sq {

class CStrataquillDoc;

// The last line trace of the document with exactly this name; null when none.
const CLineTrace* FindLastLineTrace(const CStrataquillDoc& doc, const std::string& name);

// A new output log: scale 0 to 1, default pen, with the vertical unit and depth scale
// of the document's first trace (metres and 10 when it has none).
std::unique_ptr<CLineTrace> MakeOutputLog(const CStrataquillDoc& doc, const std::string& name,
                                          const std::string& units);

}  // namespace sq
