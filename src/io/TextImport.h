#pragma once
// Reading a delimited text table of logs into a document. A names line, a units line
// and optional presentation lines say which columns become which line traces and how
// they are drawn; data lines carry one vertical position and one value per trace.
// Lines are split on runs of blanks, commas, double quotes and tabs; but a table whose
// names line holds a tab is split on tabs only from that line on (names and units keep
// their blanks: "Water Level"), each field without the blanks and quotes around it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
// blockSize: the read block (lines longer than it arrive in pieces). Text that is not
// UTF-8 is converted as it is read, and ends at a ^Z. What else the reading had to
// change or skip goes to `warnings`, one line each: values that are not numbers (stored
// as -9999.99), data lines that do not start with a number (skipped), and, for curves
// (not points), rows whose depth runs back (sorted into place) and rows at a depth
// already read (the first row at a depth is kept).
size_t ReadTextTable(CStrataquillDoc& doc, CByteSource& source, CImportDataChooser& chooser,
                     size_t blockSize = size_t(1) << 20, const CImportOptions& options = {},
                     std::vector<std::string>* warnings = nullptr);

// "Warning: 3 rows with a depth that is not a finite number were not imported."
std::string SkippedDepthRowsText(size_t rows);

// Seconds of a time token: a decimal number of seconds, or colon-separated fields
// read from the right as seconds, minutes, hours and so on (1:02:03 is 3723).
double ParseTimeSeconds(std::string_view token);

}  // namespace sq
