#pragma once
// Writing the line traces of a document, resampled onto one regular depth grid, as a
// CWLS LAS 2.0 file listing the depths upwards.
#include <string>

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// Messages and results as ExportText.
bool ExportLas(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink);

}  // namespace sq
