#pragma once
// Writing the line traces of a document as a delimited text table: one row per stored
// sample (or, on request, per depth of a regular grid), the depths downwards unless
// the options ask otherwise.
#include <string>

#include "io/LineExport.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// False, after its message, when the document has no line trace ("Error: No line
// traces present to export."), an option cannot be used, the file cannot be created
// ("Error: unable to create file.") or a write fails ("File I/O Error: %s"); no partial
// file remains then. Values written otherwise than stored (not finite, or equal to
// the NULL value) are said in warnings.
bool ExportText(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
                const CLineExportOptions& options = {});

}  // namespace sq
