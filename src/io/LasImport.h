#pragma once
// Reading CWLS LAS files (version 2.0 and the common variants) into a document: every
// curve but the depth curve becomes a line trace.
#include <cstddef>
#include <string>

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CByteSource;

// The import command on a new document: sets a default title to the file's title,
// reads the file, positions the views, sends hint 0 and marks the document modified.
// False, after "Error: unable to open file.", when the file cannot be opened; true
// when it was read, whatever it held.
bool ImportLas(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink);

// Reads LAS text from a source into the document (without touching the title);
// blockSize: the read block (lines longer than it arrive in pieces).
void ReadLas(CStrataquillDoc& doc, CByteSource& source, size_t blockSize = size_t(1) << 20);

// True for the title of a new, unsaved document (empty, or beginning with
// "Strataquill"), which an importer replaces with the file's title.
bool IsDefaultTitle(const std::string& title);

}  // namespace sq
