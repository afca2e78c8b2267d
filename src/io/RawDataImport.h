#pragma once
// Import of an MSLog/AltLog raw data file (*.rd) into a document: recognises the
// probe from the header text and runs its reader.
#include <cstdint>
#include <span>
#include <string>

namespace sq {

class CStrataquillDoc;
class CMessageSink;

inline constexpr const char* kFormatNotRecognized = "Error: Format not recognized.";
inline constexpr const char* kUnableToOpenFile = "Error: unable to open file.";

// Reads the file at `path` into `doc`. True when a reader ran; false (the document
// then unchanged) for an empty path, a file that cannot be opened or a format that
// is not recognised. On success the title of a new document becomes the file name,
// the views are positioned and updated and the document is marked modified.
bool ImportRawData(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink);

// The same on the bytes of a file already read; `path` gives the title.
bool ImportRawDataBytes(CStrataquillDoc& doc, std::span<const uint8_t> file, const std::string& path,
                        CMessageSink& sink);

}  // namespace sq
