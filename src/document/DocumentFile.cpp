#include "document/DocumentFile.h"

#include "base/Text.h"

#include <cmath>
#include <algorithm>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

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

bool DeserializeDocument(std::span<const uint8_t> bytes, CStrataquillDoc& doc, std::string& error) {
    CStrataquillDoc fresh;
    CDisplayRecord display;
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
        // What follows the header is the display record, or anything else a writer
        // appended: neither is needed to open the document.
        ReadDisplayRecord(std::span<const uint8_t>(bytes.data() + (bytes.size() - r.Remaining()), r.Remaining()),
                          display);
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
    doc.modified = false;
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "Unable to open \"" + ShownInMessage(path) + "\": " + std::strerror(errno) + ".";
        return false;
    }
    // A folder opens for reading on this system, and its "size" is no file size.
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        error = "Unable to open \"" + ShownInMessage(path) + "\": " + std::strerror(EISDIR) + ".";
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

bool LoadDocument(CStrataquillDoc& doc, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    if (!DeserializeDocument(bytes, doc, error)) return false;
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
