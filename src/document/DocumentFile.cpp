#include "document/DocumentFile.h"

#include "base/Text.h"

#include <cmath>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "base/MessageSink.h"
#include "base/OutputFile.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

namespace {
constexpr size_t kTagLength = 26;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
constexpr uint16_t kSchema = 1;

const char* WantedClass(int32_t kind) {
    switch (kind) {
    case kLineTraceKind: return "CLineTrace";
    case kImageTraceKind: return "CImageTrace";
    case kSonicTraceKind: return "CSonicTrace";
    case kSpectralTraceKind: return "CSpectralTrace";
    default: return nullptr;
    }
}

class CFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

size_t EstimateSize(const CStrataquillDoc& doc) {
    size_t n = 256;
    for (const auto& t : doc.traces) {
        n += 200 + t->depths.size() * 8;
        if (auto* im = dynamic_cast<const CImageTrace*>(t.get()))
            for (const auto& v : im->vectors) n += 4 + v.size() * 2;
    }
    return n;
}
}  // namespace

std::vector<uint8_t> SerializeDocument(const CStrataquillDoc& doc) {
    CBinaryWriter w;
    w.Reserve(EstimateSize(doc));
    SerializeDocumentTo(doc, w);
    return std::move(w.Buffer());
}

void SerializeDocumentTo(const CStrataquillDoc& doc, CBinaryWriter& w) {
    w.Bytes(kDocumentFileTag, kTagLength);
    w.I32(doc.pageWidth);
    w.I32(doc.pageHeight);
    w.I32(doc.reserved[0]);
    w.I32(doc.reserved[1]);
    w.I32(doc.textHorizontal);
    w.I32(doc.majorSpacing);
    w.I32(doc.trackTop);
    w.I32(doc.reserved[2]);
    w.I32(doc.reserved[0]);
    w.I32(doc.reserved[3]);
    w.I32(doc.reserved[4]);
    w.I32(doc.reserved[5]);
    w.F32(doc.depthScale);
    w.I32(static_cast<int32_t>(doc.traces.size()));

    uint32_t counter = 1;
    std::map<std::string, uint32_t> classIndex;
    for (size_t i = 0; i < doc.traces.size(); ++i) {
        const CTrace& t = *doc.traces[i];
        w.I32(doc.KindAt(i));
        const std::string cls = t.ClassName();
        auto it = classIndex.find(cls);
        if (it == classIndex.end()) {
            w.U16(kNewClassTag);
            w.U16(kSchema);
            w.U16(static_cast<uint16_t>(cls.size()));
            w.Bytes(cls.data(), cls.size());
            classIndex[cls] = counter++;
        } else if (it->second < kBigTag) {
            w.U16(static_cast<uint16_t>(kClassTag + it->second));
        } else {
            w.U16(kBigTag);
            w.U32(kBigClassTag + it->second);
        }
        ++counter;  // the object
        t.WriteRecord(w);
    }
    doc.header.WriteRecord(w);
    WriteDisplayRecord(doc, w);
    WriteTextRecord(doc, w);
    WriteOutputsRecord(doc, w);
}

// ---- the display record ------------------------------------------------------------------
// Display settings that the records above have no room for (scale types, fills, track
// edges) follow the header record as one optional record: the tag "SQDisplay", a
// uint16 version, a uint32 length L and L bytes. Readers that stop after the header
// never see it; a document that uses none of these settings has no such record and
// its bytes are what they always were.
//
// Version 1 payload: int32 count E, then E curve entries (int32 trace position, int32
// scale type, int32 fill kind, float fill value, uint16 length and bytes of the fill's
// curve name, uint32 fill colour, uint32 other-side colour); then int32 count T (0 or
// 4) and T pairs of int32 (left, right edge of track 0..3). Later versions may append
// fields; a reader takes what it knows and skips the rest by L.

namespace {
constexpr char kDisplayTag[9] = {'S', 'Q', 'D', 'i', 's', 'p', 'l', 'a', 'y'};
constexpr uint16_t kDisplayVersion = 1;

bool TracksAtDefaultEdges(const CStrataquillDoc& doc) {
    for (size_t i = 0; i < doc.tracks.size(); ++i) {
        const auto [l, r] = DefaultTrackEdges(i);
        if (doc.tracks[i].trackRect.left != l || doc.tracks[i].trackRect.right != r) return false;
    }
    return true;
}

bool UsesDisplaySettings(const CLineTrace& t) { return t.scaleType != kScaleLinear || t.fill.Used(); }
}  // namespace

void WriteDisplayRecord(const CStrataquillDoc& doc, CBinaryWriter& w) {
    std::vector<size_t> curves;
    for (size_t i = 0; i < doc.traces.size(); ++i)
        if (const auto* t = dynamic_cast<const CLineTrace*>(doc.traces[i].get()); t && UsesDisplaySettings(*t))
            curves.push_back(i);
    const bool tracks = !TracksAtDefaultEdges(doc);
    if (curves.empty() && !tracks) return;
    CBinaryWriter p;
    p.I32(static_cast<int32_t>(curves.size()));
    for (size_t i : curves) {
        const auto& t = static_cast<const CLineTrace&>(*doc.traces[i]);
        p.I32(static_cast<int32_t>(i));
        p.I32(t.scaleType);
        p.I32(t.fill.kind);
        p.F32(t.fill.value);
        const size_t n = std::min<size_t>(t.fill.curve.size(), 0xFFFF);
        p.U16(static_cast<uint16_t>(n));
        p.Bytes(t.fill.curve.data(), n);
        p.U32(t.fill.color);
        p.U32(t.fill.otherColor);
    }
    p.I32(tracks ? 4 : 0);
    if (tracks)
        for (const CTrack& tr : doc.tracks) {
            p.I32(tr.trackRect.left);
            p.I32(tr.trackRect.right);
        }
    w.Bytes(kDisplayTag, sizeof kDisplayTag);
    w.U16(kDisplayVersion);
    w.U32(static_cast<uint32_t>(p.Buffer().size()));
    w.Bytes(p.Buffer().data(), p.Buffer().size());
}

bool ReadDisplayRecord(std::span<const uint8_t> rest, CDisplayRecord& out) {
    out = CDisplayRecord{};
    if (rest.size() < sizeof kDisplayTag + 6 || std::memcmp(rest.data(), kDisplayTag, sizeof kDisplayTag) != 0)
        return false;
    try {
        CBinaryReader r(rest);
        r.Skip(sizeof kDisplayTag);
        const uint16_t version = r.U16();
        const uint32_t length = r.U32();
        if (version < 1 || length > r.Remaining()) return false;
        CBinaryReader p(std::span<const uint8_t>(r.Take(length), length));
        const int32_t count = p.I32();
        if (count < 0 || size_t(count) > p.Remaining() / 22) return false;
        for (int32_t k = 0; k < count; ++k) {
            CDisplayRecord::Curve c;
            c.position = p.I32();
            c.scaleType = p.I32();
            c.fill.kind = p.I32();
            c.fill.value = p.F32();
            const uint16_t n = p.U16();
            c.fill.curve.assign(reinterpret_cast<const char*>(p.Take(n)), n);
            c.fill.color = p.U32();
            c.fill.otherColor = p.U32();
            out.curves.push_back(std::move(c));
        }
        const int32_t tracks = p.I32();
        if (tracks == 4)
            for (auto& e : out.trackEdges) {
                e.first = p.I32();
                e.second = p.I32();
            }
        out.hasTrackEdges = tracks == 4;
        return true;
    } catch (const CReadError&) {
        out = CDisplayRecord{};
        return false;
    }
}

void ApplyDisplayRecord(const CDisplayRecord& rec, CStrataquillDoc& doc) {
    for (const auto& c : rec.curves) {
        if (c.position < 0 || size_t(c.position) >= doc.traces.size()) continue;
        auto* t = dynamic_cast<CLineTrace*>(doc.traces[size_t(c.position)].get());
        if (!t) continue;
        t->scaleType = c.scaleType == kScaleLogarithmic ? kScaleLogarithmic : kScaleLinear;
        t->fill = c.fill;
        if (t->fill.kind < CCurveFill::None || t->fill.kind > CCurveFill::Curve) t->fill = CCurveFill{};
        if (!std::isfinite(t->fill.value)) t->fill.value = 0.0f;
    }
    if (rec.hasTrackEdges) {
        // Edges that would not make a track of the page are left at their defaults.
        std::array<std::pair<int32_t, int32_t>, 4> e = rec.trackEdges;
        bool sound = true;
        for (const auto& [l, r] : e) sound = sound && l >= 0 && r <= CStrataquillDoc::kPageWidth && r - l >= 20;
        if (sound) SetTrackEdges(doc, e);
    }
}

// ---- the text record -------------------------------------------------------------------
// Texts the fixed records cannot hold follow the display record (or the header record
// when there is none) as one optional record in the same framing: the tag "SQWellHdr",
// a uint16 version, a uint32 length L and L bytes.
//
// Version 1 payload, every text a uint32 byte count and the bytes: uint32 count W and W
// ~Well items (mnemonic, unit, value, description); uint32 count P and P ~Parameter
// items alike; uint32 count T and T trace entries (int32 trace position, full name, full
// unit, description). A trace has an entry only when its name or unit is longer than its
// fixed field or it has a description.

namespace {
constexpr char kTextTag[9] = {'S', 'Q', 'W', 'e', 'l', 'l', 'H', 'd', 'r'};
constexpr uint16_t kTextVersion = 1;
constexpr size_t kRecordFrame = 9 + 2 + 4;

void PutText(CBinaryWriter& p, std::string_view s) {
    p.U32(static_cast<uint32_t>(s.size()));
    p.Bytes(s.data(), s.size());
}
std::string TakeText(CBinaryReader& r) {
    const uint32_t n = r.U32();
    if (n > r.Remaining()) throw CReadError("text past the end of the record");
    return std::string(reinterpret_cast<const char*>(r.Take(n)), n);
}
void PutItems(CBinaryWriter& p, const std::vector<CWellItem>& items) {
    p.U32(static_cast<uint32_t>(items.size()));
    for (const CWellItem& i : items) {
        PutText(p, i.mnemonic);
        PutText(p, i.unit);
        PutText(p, i.value);
        PutText(p, i.description);
    }
}
std::vector<CWellItem> TakeItems(CBinaryReader& r) {
    const uint32_t n = r.U32();
    if (n > r.Remaining() / 16) throw CReadError("more items than the record holds");
    std::vector<CWellItem> items(n);
    for (CWellItem& i : items) {
        i.mnemonic = TakeText(r);
        i.unit = TakeText(r);
        i.value = TakeText(r);
        i.description = TakeText(r);
    }
    return items;
}
bool NeedsTextEntry(const CTrace& t) {
    return t.name.size() > kFixedTextLength || t.units.size() > kFixedTextLength || !t.description.empty();
}
}  // namespace

void WriteTextRecord(const CStrataquillDoc& doc, CBinaryWriter& w) {
    std::vector<size_t> entries;
    for (size_t i = 0; i < doc.traces.size(); ++i)
        if (NeedsTextEntry(*doc.traces[i])) entries.push_back(i);
    if (entries.empty() && doc.wellHeader.Empty()) return;
    CBinaryWriter p;
    PutItems(p, doc.wellHeader.well);
    PutItems(p, doc.wellHeader.parameters);
    p.U32(static_cast<uint32_t>(entries.size()));
    for (size_t i : entries) {
        const CTrace& t = *doc.traces[i];
        p.I32(static_cast<int32_t>(i));
        PutText(p, t.name);
        PutText(p, t.units);
        PutText(p, t.description);
    }
    w.Bytes(kTextTag, sizeof kTextTag);
    w.U16(kTextVersion);
    w.U32(static_cast<uint32_t>(p.Buffer().size()));
    w.Bytes(p.Buffer().data(), p.Buffer().size());
}

bool ReadTextRecord(std::span<const uint8_t> payload, CTextRecord& out) {
    out = CTextRecord{};
    try {
        CBinaryReader r(payload);
        out.header.well = TakeItems(r);
        out.header.parameters = TakeItems(r);
        const uint32_t n = r.U32();
        if (n > r.Remaining() / 16) return out = CTextRecord{}, false;
        out.traces.resize(n);
        for (auto& t : out.traces) {
            t.position = r.I32();
            t.name = TakeText(r);
            t.units = TakeText(r);
            t.description = TakeText(r);
        }
        return true;
    } catch (const CReadError&) {
        out = CTextRecord{};
        return false;
    }
}

bool ApplyTextRecord(const CTextRecord& rec, CStrataquillDoc& doc) {
    doc.wellHeader = rec.header;
    bool all = true;
    for (const auto& e : rec.traces) {
        CTrace* t = e.position >= 0 ? doc.TraceAt(size_t(e.position)) : nullptr;
        // The full texts must extend what the fixed fields hold, as the writer made them.
        if (!t || FixedTextCut(e.name) != t->name || FixedTextCut(e.units) != t->units) {
            all = false;
            continue;
        }
        t->name = e.name;
        t->units = e.units;
        t->description = e.description;
    }
    return all;
}

// ---- the record of outputs -------------------------------------------------------------
// Which method made which trace follows the other optional records as one record in the
// same framing: the tag "SQOutputs", a uint16 version, a uint32 length L and L bytes.
// Version 1 payload: uint32 count N and N entries (int32 trace position, uint32 byte
// count and the bytes of the method's name). Only traces that a method made have an
// entry; a document without such traces has no record.

namespace {
constexpr char kOutputsTag[9] = {'S', 'Q', 'O', 'u', 't', 'p', 'u', 't', 's'};
constexpr uint16_t kOutputsVersion = 1;
}  // namespace

void WriteOutputsRecord(const CStrataquillDoc& doc, CBinaryWriter& w) {
    std::vector<size_t> entries;
    for (size_t i = 0; i < doc.traces.size(); ++i)
        if (!doc.traces[i]->producer.empty()) entries.push_back(i);
    if (entries.empty()) return;
    CBinaryWriter p;
    p.U32(static_cast<uint32_t>(entries.size()));
    for (size_t i : entries) {
        p.I32(static_cast<int32_t>(i));
        PutText(p, doc.traces[i]->producer);
    }
    w.Bytes(kOutputsTag, sizeof kOutputsTag);
    w.U16(kOutputsVersion);
    w.U32(static_cast<uint32_t>(p.Buffer().size()));
    w.Bytes(p.Buffer().data(), p.Buffer().size());
}

bool ReadOutputsRecord(std::span<const uint8_t> payload, std::vector<std::pair<int32_t, std::string>>& out) {
    out.clear();
    try {
        CBinaryReader r(payload);
        const uint32_t n = r.U32();
        if (n > r.Remaining() / 8) return false;
        out.reserve(n);
        for (uint32_t k = 0; k < n; ++k) {
            const int32_t position = r.I32();
            out.emplace_back(position, TakeText(r));
        }
        return true;
    } catch (const CReadError&) {
        out.clear();
        return false;
    }
}

namespace {
// Reads the optional records that follow the header record. Each is a 9-byte tag, a
// uint16 version and a uint32 length; one of an unknown tag (a later writer's) is
// passed over by its length. A record that cannot be read, or bytes that are no record,
// end the walk with a warning: the document opens without what they held.
void ReadOptionalRecords(std::span<const uint8_t> rest, CDisplayRecord& display, std::optional<CTextRecord>& text,
                         std::vector<std::pair<int32_t, std::string>>& outputs, std::vector<std::string>& warnings) {
    size_t at = 0;
    while (at < rest.size()) {
        const std::span<const uint8_t> here = rest.subspan(at);
        const bool isDisplay = here.size() >= 9 && std::memcmp(here.data(), kDisplayTag, 9) == 0;
        const bool isText = here.size() >= 9 && std::memcmp(here.data(), kTextTag, 9) == 0;
        const bool isOutputs = here.size() >= 9 && std::memcmp(here.data(), kOutputsTag, 9) == 0;
        const char* what = isDisplay   ? "the display settings (scales, fills, track widths)"
                           : isText    ? "the well header and long trace names"
                           : isOutputs ? "the methods that made the traces"
                                       : "data after the document's header";
        auto fail = [&] {
            warnings.push_back(std::string("Warning: the document's record of ") + what +
                               " cannot be read and was ignored.");
        };
        if (here.size() < kRecordFrame) return fail();
        uint16_t version;
        uint32_t length;
        std::memcpy(&version, here.data() + 9, 2);
        std::memcpy(&length, here.data() + 11, 4);
        if (version < 1 || length > here.size() - kRecordFrame) return fail();
        if (isDisplay) {
            if (!ReadDisplayRecord(here.subspan(0, kRecordFrame + length), display)) return fail();
        } else if (isText) {
            CTextRecord rec;
            if (!ReadTextRecord(here.subspan(kRecordFrame, length), rec)) return fail();
            text = std::move(rec);
        } else if (isOutputs) {
            if (!ReadOutputsRecord(here.subspan(kRecordFrame, length), outputs)) return fail();
        }
        at += kRecordFrame + length;
    }
}
}  // namespace

namespace {
// Layout fields far outside anything the program writes would overflow the page and
// track arithmetic; they are brought back into bounds that every page fits in.
void ClampLayout(CStrataquillDoc& d) {
    constexpr int32_t kLimit = 100000000;  // a page a million inches long
    d.pageWidth = std::clamp(d.pageWidth, 0, kLimit);
    d.pageHeight = std::clamp(d.pageHeight, 0, kLimit);
    d.trackTop = std::clamp(d.trackTop, -kLimit, kLimit);
    d.majorSpacing = std::clamp(d.majorSpacing, 1, kLimit);
    if (!std::isfinite(d.depthScale) || d.depthScale <= 0.0f) d.depthScale = 10.0f;
}
}  // namespace

std::string TraceFileFault(const CTrace& trace) {
    const std::string who = "trace \"" + EscapeForMessage(trace.name) + "\"";
    for (float d : trace.depths)
        if (!std::isfinite(d)) return who + " has a depth that is not a finite number";
    if (trace.trackIndex < 0 || trace.trackIndex > 3)
        return who + " has track index " + std::to_string(trace.trackIndex) + " (expected 0 to 3)";
    constexpr size_t kMaxCount = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    if (trace.depths.size() > kMaxCount) return who + " has more samples than a document file can hold";
    return {};
}

bool DeserializeDocument(std::span<const uint8_t> bytes, CStrataquillDoc& doc, std::string& error,
                         std::vector<std::string>* warnings) {
    CStrataquillDoc fresh;
    CDisplayRecord display;
    std::optional<CTextRecord> text;
    std::vector<std::pair<int32_t, std::string>> outputs;
    std::vector<std::string> notes;
    size_t traceNo = 0, traceCount = 0;
    try {
        CBinaryReader r(bytes);
        if (r.Remaining() < kTagLength || std::memcmp(r.Take(kTagLength), kDocumentFileTag, kTagLength) != 0)
            throw CFormatError("Unexpected file format: this is not a Strataquill document.");
        fresh.pageWidth = r.I32();
        fresh.pageHeight = r.I32();
        fresh.reserved[0] = r.I32();
        fresh.reserved[1] = r.I32();
        fresh.textHorizontal = r.I32();
        fresh.majorSpacing = r.I32();
        fresh.trackTop = r.I32();
        fresh.reserved[2] = r.I32();
        fresh.reserved[0] = r.I32();  // stored twice; the second value wins
        fresh.reserved[3] = r.I32();
        fresh.reserved[4] = r.I32();
        fresh.reserved[5] = r.I32();
        fresh.depthScale = r.F32();
        ClampLayout(fresh);
        int32_t n = r.I32();
        if (n < 0) throw CFormatError("Unexpected file format: negative trace count.");
        traceCount = static_cast<size_t>(n);

        uint32_t counter = 1;
        std::map<uint32_t, std::string> classes;
        for (traceNo = 1; traceNo <= traceCount; ++traceNo) {
            int32_t kind = r.I32();
            const char* wanted = WantedClass(kind);
            if (!wanted)
                throw CFormatError("Unexpected file format: trace " + std::to_string(traceNo) +
                                   " has the unknown kind " + std::to_string(kind) + ".");
            uint16_t tag = r.U16();
            std::string cls;
            if (tag == kNewClassTag) {
                uint16_t schema = r.U16();
                uint16_t len = r.U16();
                const char* p = reinterpret_cast<const char*>(r.Take(len));
                cls.assign(p, len);
                if (!MakeTraceByClassName(cls))
                    throw CFormatError("Unexpected file format: unknown class \"" + cls + "\".");
                if (schema != kSchema)
                    throw CFormatError("Unexpected file format: class " + cls + " has schema " +
                                       std::to_string(schema) + ", expected 1.");
                classes[counter++] = cls;
            } else {
                uint32_t ref;
                if (tag == kBigTag) {
                    uint32_t big = r.U32();
                    if (!(big & kBigClassTag))
                        throw CFormatError("Unexpected file format: a trace refers back to another object.");
                    ref = big & ~kBigClassTag;
                } else if (tag & kClassTag) {
                    ref = tag & ~kClassTag;
                } else {
                    throw CFormatError(tag == 0 ? "Unexpected file format: a trace entry holds no object."
                                                : "Unexpected file format: a trace refers back to another object.");
                }
                auto it = classes.find(ref);
                if (it == classes.end())
                    throw CFormatError("Unexpected file format: a trace refers to an unknown class.");
                cls = it->second;
            }
            if (!IsClassDerivedFrom(cls, wanted))
                throw CFormatError("Unexpected file format: trace " + std::to_string(traceNo) + " is a " + cls +
                                   " where a " + wanted + " is expected.");
            ++counter;  // the object
            auto trace = MakeTraceByClassName(cls);
            trace->ReadRecord(r);
            if (const std::string fault = TraceFileFault(*trace); !fault.empty())
                throw CFormatError("Unexpected file format: " + fault + ".");
            const int32_t trackIndex = trace->trackIndex;
            fresh.AddTrace(std::move(trace), kind, trackIndex);
        }
        traceNo = 0;
        fresh.header.ReadRecord(r);
        // What follows the header are optional records: none is needed to open the
        // document.
        ReadOptionalRecords(std::span<const uint8_t>(bytes.data() + (bytes.size() - r.Remaining()), r.Remaining()),
                            display, text, outputs, notes);
    } catch (const CFormatError& e) {
        error = e.what();
        return false;
    } catch (const CReadError&) {
        if (traceNo > 0)
            error = "The file ends early: trace " + std::to_string(traceNo) + " of " + std::to_string(traceCount) +
                    " is incomplete.";
        else
            error = "The file ends early: it is not a complete Strataquill document.";
        return false;
    } catch (const std::bad_alloc&) {
        error = "The document is too large to be read into memory.";
        return false;
    }
    // Install: the reader's data replaces the document's, observers stay.
    doc.DeleteContents();
    doc.ResetToDefaults();
    doc.traces = std::move(fresh.traces);
    doc.traceKinds = std::move(fresh.traceKinds);
    doc.depthScale = fresh.depthScale;
    doc.pageWidth = fresh.pageWidth;
    doc.pageHeight = fresh.pageHeight;
    doc.majorSpacing = fresh.majorSpacing;
    doc.trackTop = fresh.trackTop;
    doc.textHorizontal = fresh.textHorizontal;
    doc.reserved = fresh.reserved;
    std::string keepFile = doc.header.fileName;
    doc.header = fresh.header;
    doc.header.fileName = keepFile;
    doc.header.ClearEntries();
    for (size_t i = 0; i < doc.traces.size(); ++i) doc.header.SetEntry(i, doc.traces[i].get());
    doc.RebuildTracks();
    doc.LinkTracks();
    ApplyDisplayRecord(display, doc);
    if (text && !ApplyTextRecord(*text, doc))
        notes.push_back("Warning: the document's record of long trace names names traces it does not have; "
                        "those entries were ignored.");
    // An entry for a trace the document does not have is passed over.
    for (const auto& [position, producer] : outputs)
        if (CTrace* t = position >= 0 ? doc.TraceAt(size_t(position)) : nullptr) t->producer = producer;
    doc.modified = false;
    if (warnings) warnings->insert(warnings->end(), notes.begin(), notes.end());
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    // Opened without waiting (a FIFO would wait for a writer); only a regular file is
    // read: a folder opens for reading on this system, and a device such as /dev/zero
    // or a FIFO has no size and may never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "Unable to open \"" + ShownInMessage(path) + "\": " + std::strerror(errno) + ".";
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        error = "Unable to open \"" + ShownInMessage(path) + "\": " + (folder ? std::strerror(EISDIR) : "it is not a regular file") + ".";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        error = "Unable to open \"" + ShownInMessage(path) + "\": " + std::strerror(errno) + ".";
        return false;
    }
    out.clear();
    bool ok = true;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0) {
            std::rewind(f);
            try {
                out.resize(static_cast<size_t>(size));
            } catch (const std::bad_alloc&) {
                std::fclose(f);
                error = "The file \"" + ShownInMessage(path) + "\" is too large to be read into memory.";
                return false;
            }
            size_t got = std::fread(out.data(), 1, out.size(), f);
            if (got != out.size()) ok = false;
        } else if (size < 0) {
            ok = false;
        }
    } else {
        ok = false;
    }
    if (!ok) error = "Unable to read \"" + ShownInMessage(path) + "\": " + std::strerror(errno ? errno : EIO) + ".";
    std::fclose(f);
    return ok;
}

std::string TitleOfPath(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

bool LoadDocument(CStrataquillDoc& doc, const std::string& path, std::string& error, CMessageSink* sink) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    std::vector<std::string> warnings;
    if (!DeserializeDocument(bytes, doc, error, &warnings)) return false;
    if (sink)
        for (const std::string& w : warnings) sink->Warn(w);
    doc.header.fileName = path;
    doc.title = std::filesystem::path(path).filename().string();
    doc.PositionViews();
    doc.UpdateAllViews(kHintRedraw);
    return true;
}

bool SaveDocument(CStrataquillDoc& doc, const std::string& path, std::string& error) {
    // What the reader would refuse is not written: the file on disk stays readable.
    for (const auto& t : doc.traces)
        if (const std::string fault = TraceFileFault(*t); !fault.empty()) {
            error = "Error: the document was not saved: " + fault + ".";
            return false;
        }
    // The records are streamed into the temporary file, so saving needs no second copy
    // of the document in memory.
    COutputFile f;
    bool ok = f.Create(path);
    if (ok) {
        CBinaryWriter w;
        w.StreamTo([&f](const uint8_t* p, size_t n) {
            return f.Write(std::string_view(reinterpret_cast<const char*>(p), n));
        });
        try {
            SerializeDocumentTo(doc, w);
        } catch (const std::bad_alloc&) {
            f.Abandon();
            error = "Not enough memory to save \"" + ShownInMessage(path) + "\" (about " +
                    std::to_string(EstimateSize(doc) / 1000000 + 1) + " MB of data).";
            return false;
        }
        ok = w.Flush() && f.Commit();
    }
    if (!ok) {
        error = DescribeOutputFailure(f, path);
        return false;
    }
    doc.header.fileName = path;
    doc.title = std::filesystem::path(path).filename().string();
    doc.modified = false;
    doc.UpdateAllViews(kHintRedraw);
    return true;
}

}  // namespace sq
