#pragma once
// Reading CWLS LAS files (version 2.0 and the common variants) into a document: every
// curve but the depth curve becomes a line trace.
#include <cstddef>
#include <string>

#include "io/ImportOptions.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CByteSource;

// The import command on a new document: sets a default title to the file's title,
// reads the file, positions the views, sends hint 0 and marks the document modified.
// False, after "Error: unable to open file.", when the file cannot be opened; true
// when it was read, whatever it held.
bool ImportLas(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
               const CImportOptions& options = {});

// Reads LAS text from a source into the document (without touching the title);
// blockSize: the read block (lines longer than it arrive in pieces).
//
// Besides the curves, the reader keeps what the header says: the ~Well items become
// the document's wellItems and each curve's description its trace's description; the
// well name (WELL, or UWI when WELL is empty) becomes the borehole ID of a document
// that has none. A LAS 3.0 file (VERS 3.0) reads its ~Log_Definition and ~Log_Data
// sections with the delimiter that DLM names (SPACE, COMMA or TAB), one record per
// line. In the other files a word of a data line such as 123,420 (one comma between
// digits, no full stop, on a line of several words) is one number with a decimal
// comma.
void ReadLas(CStrataquillDoc& doc, CByteSource& source, size_t blockSize = size_t(1) << 20,
             const CImportOptions& options = {});

// True for the title of a new, unsaved document (empty, or beginning with
// "Strataquill"), which an importer replaces with the file's title.
bool IsDefaultTitle(const std::string& title);

}  // namespace sq
