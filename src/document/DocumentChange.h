#pragma once
// One command's change to a document, kept so that the command can be taken back and
// done again: the traces it removed and added, the traces whose samples it changed (as
// their other state), the display settings of the traces it restyled and the
// document's own settings. A recorder notes the document before the command and, after
// it, keeps only what differs, never a copy of the whole document.
//
// Traces are known by identity (their address): a change can only be taken back from
// the state right after it and done again from the state right before it. Both
// operations check the document's traces first and leave the document untouched when
// it is not in that state, so a history replayed out of order cannot corrupt it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "document/Track.h"

namespace sq {

class CStrataquillDoc;
class CTrace;

// The settings of a trace that the property sheet and templates change: everything
// but its samples.
struct CTraceLook {
    std::string name, units, description;
    float scaleMin = 0.0f, scaleMax = 0.0f;
    int32_t trackIndex = 0;
    int32_t flags = 0;
    float depthScale = 0.0f;
    float plotRatio = 0.0f;
    int32_t verticalUnit = 0;
    // Line traces.
    int32_t penWidth = 0, penStyle = 0, colorIndex = 0;
    uint32_t color = 0;
    CPenSpec pen;
    int32_t scaleType = 0;
    CCurveFill fill;
    // Sonic traces.
    int32_t rxGain = 0;

    static CTraceLook Of(const CTrace& t);
    // Sets the trace's settings (its track link from `tracks`).
    void ApplyTo(CTrace& t, std::array<CTrack, 4>& tracks) const;
    bool operator==(const CTraceLook&) const = default;
};

// The document's own settings (scale, spacing, text direction, borehole, tracks).
struct CDocumentSettings {
    float depthScale = 0.0f;
    int32_t majorSpacing = 0;
    int32_t textHorizontal = 0;
    int32_t pageWidth = 0;
    int32_t trackTop = 0;
    std::string boreholeId;
    CWellHeader wellHeader;
    std::array<CTrack, 4> tracks;

    static CDocumentSettings Of(const CStrataquillDoc& doc);
    void ApplyTo(CStrataquillDoc& doc) const;
    bool SameAs(const CDocumentSettings& o) const;
};

class CDocumentChange {
public:
    CDocumentChange();
    ~CDocumentChange();
    CDocumentChange(const CDocumentChange&) = delete;
    CDocumentChange& operator=(const CDocumentChange&) = delete;

    // Takes the change back. The document must hold exactly the traces it held right
    // after the change; false (the document untouched) otherwise or when already taken
    // back.
    bool Revert(CStrataquillDoc& doc);
    // Does the change again from the state right before it; false (untouched) otherwise.
    bool Apply(CStrataquillDoc& doc);
    bool IsApplied() const { return applied_; }
    bool Empty() const;
    // Bytes of trace data the change holds, to bound the history.
    size_t ByteSize() const;

    // What the change holds (tests, the history's bounds).
    size_t RemovedCount() const { return removed_.size(); }
    size_t AddedCount() const { return added_.size(); }
    size_t ReplacedCount() const { return replaced_.size(); }
    size_t RestyledCount() const { return restyled_.size(); }
    bool ChangesSettings() const { return settings_.has_value(); }

private:
    friend class CChangeRecorder;
    struct Removed {
        size_t index;  // in the document before the change
        int32_t kind;
        bool selected;
        std::unique_ptr<CTrace> trace;  // held while the change is applied
    };
    struct Added {
        size_t index;  // in the document after the change
        int32_t kind;
        bool selected;
        const CTrace* identity;
        std::unique_ptr<CTrace> held;  // held while the change is taken back
    };
    struct Replaced {
        CTrace* identity;
        std::unique_ptr<CTrace> other;  // the state the document does not hold now
    };
    struct Restyled {
        CTrace* identity;
        CTraceLook before, after;
    };
    bool Holds(const CStrataquillDoc& doc, const std::vector<const CTrace*>& expected) const;
    void SwapReplaced(CStrataquillDoc& doc);

    std::vector<const CTrace*> before_, after_;
    std::vector<Removed> removed_;
    std::vector<Added> added_;
    std::vector<Replaced> replaced_;
    std::vector<Restyled> restyled_;
    std::optional<std::pair<CDocumentSettings, CDocumentSettings>> settings_;
    bool applied_ = true;
};

// Notes a document before a command and builds the command's change after it. While a
// recorder lives, the document hands the traces it removes to the recorder instead of
// destroying them.
class CChangeRecorder {
public:
    explicit CChangeRecorder(CStrataquillDoc& doc);
    ~CChangeRecorder();
    CChangeRecorder(const CChangeRecorder&) = delete;
    CChangeRecorder& operator=(const CChangeRecorder&) = delete;

    // Keeps the state of a trace of the document that the command may change in place
    // (its samples); only traces kept so can have their samples taken back.
    void KeepPriorState(const CTrace& trace);
    // Keeps the state of every line trace and of the given traces.
    void KeepLineTracesAnd(const std::vector<const CTrace*>& others);

    // The change the command made; null when it changed nothing. `complete` is false
    // when the command did something the change cannot take back: it reports a trace
    // changed whose prior state was not kept (`reportedChanged`: names), or it
    // reordered the traces it kept. The caller must then drop its history.
    std::unique_ptr<CDocumentChange> Finish(bool& complete, const std::vector<std::string>& reportedChanged = {});

private:
    CStrataquillDoc& doc_;
    std::vector<const CTrace*> before_;
    std::vector<int32_t> kinds_;
    std::vector<bool> selected_;
    std::vector<CTraceLook> looks_;
    CDocumentSettings settings_;
    std::vector<std::pair<const CTrace*, std::unique_ptr<CTrace>>> prior_;
    std::vector<std::unique_ptr<CTrace>> removed_;
    bool finished_ = false;
};

// Approximate bytes of a trace's samples.
size_t TraceByteSize(const CTrace& t);

// Exchanges every field of two traces of exactly the same class; false (nothing
// exchanged) for traces of different classes.
bool SwapTraceState(CTrace& a, CTrace& b);

// The outline of a document's traces: identity, kind and sample count of each. A
// history compares it to notice a change that none of its steps recorded.
struct CDocumentOutline {
    struct Entry {
        const CTrace* trace;
        int32_t kind;
        size_t samples;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    static CDocumentOutline Of(const CStrataquillDoc& doc);
    bool operator==(const CDocumentOutline&) const = default;
};

// While a keeper is set for a document, the traces it removes are moved into the
// keeper instead of being destroyed (a recorder keeps them for its change). Null: removed
// traces are destroyed again. (Defined with the document.)
void SetRemovedTraceKeeper(const CStrataquillDoc& doc, std::vector<std::unique_ptr<CTrace>>* keeper);
// The keeper set for a document, or null.
std::vector<std::unique_ptr<CTrace>>* RemovedTraceKeeper(const CStrataquillDoc& doc);

}  // namespace sq
