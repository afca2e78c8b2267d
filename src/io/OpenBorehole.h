#pragma once
// Opens the file of one borehole for a run over many: a document file as Open reads
// it, a LAS file (named *.las, any case) as the LAS import reads it into a new document.
#include <string>

namespace sq {

class CStrataquillDoc;
class CMessageSink;

// True for a path whose name ends in ".las" (any case).
bool IsLasPath(const std::string& path);

// Reads `path` into `doc` (a new, empty document). False with a one-line reason;
// the import's own messages go to the sink.
bool OpenBorehole(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink, std::string& error);

}  // namespace sq
