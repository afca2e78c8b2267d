#pragma once
// Writing the line traces of a document into a WellCAD log file (".wcl") by driving
// WellCAD through its automation class "WellCAD.Borehole": one log per line trace with
// its name, scale, column, colour, pen and samples, then WellCAD saves the borehole.
// The file format is WellCAD's; this program never writes the file itself.
#include <functional>
#include <string>

#include "io/Automation.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;

inline constexpr const char* kWellCadClassName = "WellCAD.Borehole";

// Receives the texts of the status window.
using WellCadStatusFn = std::function<void(const std::string& text)>;

// Creates the WellCAD borehole through `client`, adds the document's line traces and
// asks WellCAD to save it as `path` (the command asks for the file after the check of
// ExportCommon.h's CheckLineExport, which this repeats). True when WellCAD was asked to save (whether
// its save succeeded is not known); false after a message: no line traces, "Error:
// WellCAD not installed or dongle not present.", "Error: Requires WellCAD version 3.0
// build 928 or greater.", or the text of a failed automation call (at most 50
// characters); a fault of the remote procedure call layer ends it without a message.
// The document is never changed. Every object is released before it returns.
bool ExportWellCad(const CStrataquillDoc& doc, const std::string& path, CAutomationClient& client,
                   const WellCadStatusFn& status, CMessageSink& sink);

}  // namespace sq
