#pragma once
// Writing one image trace (waveforms, spectra) as a text table: one line per sample
// with the depth and the sample's whole vector.
#include <string>

namespace sq {

class CStrataquillDoc;
class CImageTrace;
class CMessageSink;

// The export command on the traces selected in the header band: exactly one
// selected image trace is written ("Error: No image trace selected for export.",
// "Error: Only one image trace must be selected for export." otherwise; selected line
// traces are ignored). False after a message when nothing was written.
bool ExportImageAscii(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink);
// The selection check of that command, made before a file is chosen: the one selected
// image trace, or null after its message.
const CImageTrace* ImageTraceToExport(CStrataquillDoc& doc, CMessageSink& sink);

// Writes the table of one image trace ("Error: unable to create file.", "File I/O
// Error: %s" on failure).
bool WriteImageAscii(const CImageTrace& trace, const std::string& path, CMessageSink& sink);

}  // namespace sq
