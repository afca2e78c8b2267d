#pragma once
// Reading a delimited text table of logs into a document. A names line, a units line
// and optional presentation lines say which columns become which line traces and how
// they are drawn; data lines carry one vertical position and one value per trace.
#include <cstddef>
#include <string>

#include "io/ImportDataChoice.h"
#include "io/ImportOptions.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CByteSource;

// The import command on a new document: sets a default title to the file's title and
// reads the file. False, after "Error: unable to open file.", when it cannot be
// opened; true when it was read, whatever it held.
bool ImportText(CStrataquillDoc& doc, const std::string& path, CImportDataChooser& chooser, CMessageSink& sink,
                const CImportOptions& options = {});

// Reads a table from a source; then sets the trace flags, positions the views, sends
// hint 0 and marks the document modified. Data lines whose depth or time is not a
// finite number are passed over; the result is how many (ImportText warns with
// SkippedDepthRowsText).
// blockSize: the read block (lines longer than it arrive in pieces).
size_t ReadTextTable(CStrataquillDoc& doc, CByteSource& source, CImportDataChooser& chooser,
                     size_t blockSize = size_t(1) << 20, const CImportOptions& options = {});

// "Warning: 3 rows with a depth that is not a finite number were not imported."
std::string SkippedDepthRowsText(size_t rows);

// Seconds of a time token: a decimal number of seconds, or colon-separated fields
// read from the right as seconds, minutes, hours and so on (1:02:03 is 3723).
double ParseTimeSeconds(std::string_view token);

}  // namespace sq
