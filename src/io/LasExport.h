#pragma once
// Writing the line traces of a document as a CWLS LAS 2.0 file: one row per stored
// sample (or, on request, per depth of a regular grid), the depths upwards unless
// the options ask otherwise.
#include <string>

#include "io/LineExport.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// Messages and results as ExportText.
bool ExportLas(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
               const CLineExportOptions& options = {});

}  // namespace sq
