#pragma once
// The document file "*.stv": file tag, page settings, traces in object framing and
// the header record.
#include <array>
#include <cstdint>
#include <utility>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include <span>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CTrace;
class CMessageSink;

inline constexpr const char* kDocumentFileTag = "Strataquill Document V.1.0";

// The optional display record after the header record (see DocumentFile.cpp): the
// display settings of curves (scale type, fill) by position, and the track edges.
struct CDisplayRecord {
    struct Curve {
        int32_t position = 0;
        int32_t scaleType = 0;
        CCurveFill fill;
    };
    std::vector<Curve> curves;
    bool hasTrackEdges = false;
    std::array<std::pair<int32_t, int32_t>, 4> trackEdges{};
};
class CBinaryWriter;
// Appends the record when the document uses any of its settings; nothing otherwise.
void WriteDisplayRecord(const CStrataquillDoc& doc, CBinaryWriter& w);
// Reads the record from the bytes after the header; false (and an empty record) when
// they hold none or one that cannot be read.
bool ReadDisplayRecord(std::span<const uint8_t> rest, CDisplayRecord& out);
// Gives a read document's curves and tracks the record's settings (positions and
// edges that do not fit the document are passed over).
void ApplyDisplayRecord(const CDisplayRecord& rec, CStrataquillDoc& doc);

// The optional text record after the header record: the document's well header and
// the texts of traces that their fixed fields cannot hold whole (names and units longer
// than 25 bytes) or do not hold at all (descriptions).
struct CTextRecord {
    struct Trace {
        int32_t position = 0;
        std::string name, units, description;
    };
    CWellHeader header;
    std::vector<Trace> traces;
};
// Appends the record when the document has a well header, a long name or unit, or a
// description; nothing otherwise.
void WriteTextRecord(const CStrataquillDoc& doc, CBinaryWriter& w);
// Reads the record's payload; false (and an empty record) when it cannot be read.
bool ReadTextRecord(std::span<const uint8_t> payload, CTextRecord& out);
// Gives a read document the record's texts. A full name or unit is taken only where it
// begins with what the trace's fixed field holds (so a record that does not belong to
// the traces changes nothing); false when an entry was passed over.
bool ApplyTextRecord(const CTextRecord& rec, CStrataquillDoc& doc);

// The record of the methods that made traces (CTrace::producer): written only when a
// trace has one. Reading gives (trace position, method) pairs; false when the payload
// cannot be read.
void WriteOutputsRecord(const CStrataquillDoc& doc, CBinaryWriter& w);
bool ReadOutputsRecord(std::span<const uint8_t> payload, std::vector<std::pair<int32_t, std::string>>& out);

// The bytes of a document file.
std::vector<uint8_t> SerializeDocument(const CStrataquillDoc& doc);
// The same bytes into a writer (which may stream them on).
class CBinaryWriter;
void SerializeDocumentTo(const CStrataquillDoc& doc, CBinaryWriter& w);

// The rules a trace must keep to be read back from a document file: every depth a
// finite number, a track index of 0 to 3, and counts that the records can hold. Empty
// when the trace keeps them; otherwise why not ("trace "GR" has ..."). The reader
// refuses a file with such a trace, and saving refuses to write one.
std::string TraceFileFault(const CTrace& trace);

// Reads document file bytes into `doc`, replacing its contents. On failure the
// document is left as it was and `error` says what is wrong. An optional record after
// the header that cannot be read is ignored (the document opens without it) and, when
// `warnings` is given, said there ("Warning: ...").
bool DeserializeDocument(std::span<const uint8_t> bytes, CStrataquillDoc& doc, std::string& error,
                         std::vector<std::string>* warnings = nullptr);

// Reads a whole file; false with the system's error text on failure.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// Open: reads the file, sets the header's fileName and the title, positions the views
// and sends hint 0. The document is unchanged on failure.
// What the reader had to ignore goes to `sink` as warnings (when one is given).
bool LoadDocument(CStrataquillDoc& doc, const std::string& path, std::string& error, CMessageSink* sink = nullptr);
// Save: writes the file, sets the header's fileName and sends hint 0. A document with a
// trace that the reader would refuse (TraceFileFault) is not written: false, the file
// is left as it was, and `error` names the trace.
bool SaveDocument(CStrataquillDoc& doc, const std::string& path, std::string& error);

// The title of a path as a new document shows it: the file name without its folder
// and extension.
std::string TitleOfPath(const std::string& path);

}  // namespace sq
