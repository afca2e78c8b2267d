#pragma once
// Writing the line traces of a document, resampled onto one regular depth grid, as a
// delimited text table.
#include <string>

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// False, after its message, when the document has no line trace ("Error: No line
// traces present to export."), the file cannot be created ("Error: unable to create
// file.") or a write fails ("File I/O Error: %s"); no partial file remains then.
bool ExportText(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink);

}  // namespace sq
