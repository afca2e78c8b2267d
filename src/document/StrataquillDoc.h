#pragma once
// The document of one borehole: its traces, four tracks, header band and page
// settings; the add, delete, copy, cut and paste operations; update hints.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/Clipboard.h"
#include "document/Header.h"
#include "base/MessageSink.h"
#include "document/Trace.h"
#include "document/Track.h"

namespace sq {

// Update hints sent to every view of a document.
enum UpdateHint : int {
    kHintRedraw = 0,
    kHintRedrawToo = 1,
    kHintRecomputePage = 2,
    kHintHeaderOnly = 3,
    kHintSliderOrMode = 4,
};

// A window showing the document (log view, plot view) or anything else that
// follows it.
class CDocObserver {
public:
    virtual ~CDocObserver() = default;
    virtual void OnDocumentUpdate(int hint) = 0;
    // Log views: scroll so that the given display position is at the top.
    virtual void OnPositionView(float /*topDepth*/) {}
    // Plot views: the depth slider moved to a sample index.
    virtual void OnSliderPosition(int /*index*/) {}
    // The document was reset to its defaults (the main frame resets its slider).
    virtual void OnResetToDefaults() {}
};

// One item of a LAS header section (a ~Well or ~Parameter line): "MNEM.UNIT VALUE :
// DESCRIPTION".
struct CWellItem {
    std::string mnemonic;
    std::string unit;
    std::string value;
    std::string description;
    bool operator==(const CWellItem&) const = default;
};

// What the file a borehole came from says of it besides the curves: the items of its
// ~Well and ~Parameter sections in file order. Saved with the document and written back
// by the LAS export; the curves' descriptions are kept by their traces.
struct CWellHeader {
    std::vector<CWellItem> well;
    std::vector<CWellItem> parameters;
    bool Empty() const { return well.empty() && parameters.empty(); }
    // The first ~Well item with this mnemonic (compared in upper case), nullptr when none.
    const CWellItem* FindWell(std::string_view mnemonic) const;
    bool operator==(const CWellHeader&) const = default;
};

class CStrataquillDoc {
public:
    // Width of the page in page units (8 inches).
    static constexpr int32_t kPageWidth = 800;

    CStrataquillDoc();
    ~CStrataquillDoc();
    CStrataquillDoc(const CStrataquillDoc&) = delete;
    CStrataquillDoc& operator=(const CStrataquillDoc&) = delete;

    // ---- fields -------------------------------------------------------------------
    std::vector<std::unique_ptr<CTrace>> traces;
    std::vector<int32_t> traceKinds;
    std::array<CTrack, 4> tracks;
    CHeader header;
    float depthScale = 10.0f;
    int32_t pageWidth = 850;
    int32_t pageHeight = 1100;
    int32_t majorSpacing = 100;
    int32_t trackTop = -60;
    int32_t textHorizontal = 1;
    std::array<int32_t, 6> reserved{};  // reserved words 1..6 at index 0..5
    int32_t propertyPage = 0;
    std::string title;  // the window title: the file or import source's title
    bool modified = false;
    // The well header of the LAS file the document was imported from (or as the user
    // edited it); stored in the document file.
    CWellHeader wellHeader;

    // ---- traces -------------------------------------------------------------------
    // Appends a trace; a track index outside 0..3 puts it in track 0.
    CTrace* AddTrace(std::unique_ptr<CTrace> trace, int32_t kind, int32_t trackIndex);
    size_t TraceCount() const { return traces.size(); }
    CTrace* TraceAt(size_t i) const { return i < traces.size() ? traces[i].get() : nullptr; }
    int32_t KindAt(size_t i) const { return i < traceKinds.size() ? traceKinds[i] : -1; }
    // Index of the first trace with exactly this name, -1 when none.
    int FindTrace(const std::string& name) const;
    // Removes the trace at index i (destroying it) with its kind and header entry.
    void RemoveTraceAt(size_t i);
    // Removes a trace given by address; returns false when it is not in the document.
    bool RemoveTrace(const CTrace* trace);
    void DeleteContents();
    // Sets every trace's track link from its trackIndex.
    void LinkTracks();

    int32_t VerticalUnit() const { return traces.empty() ? kMeters : traces.front()->verticalUnit; }
    bool IsTimeAxis() const { return IsTimeUnit(VerticalUnit()); }
    float FirstDepthMin() const;
    float LastDepthMax() const;
    // Recomputes pageHeight from the depth range and returns it.
    int32_t ComputePageHeight();
    // The rounded shallowest position at which views open: depthScale × n × 0.01 with
    // n = trunc(FirstDepthMin × 100 ÷ depthScale) lowered to a multiple of 100.
    float RoundedTopDepth() const;
    void ResetToDefaults();
    // Lays the four tracks out anew from trackTop, pageHeight and majorSpacing.
    void RebuildTracks() { InitTracks(); }

    // ---- selection (through the header) -------------------------------------------
    int SelectedCount() const { return header.SelectedCount(); }
    int FirstSelectedTrace();  // -1 when nothing is selected

    // ---- observers and hints ------------------------------------------------------
    void AddObserver(CDocObserver* o);
    void RemoveObserver(CDocObserver* o);
    const std::vector<CDocObserver*>& Observers() const { return observers_; }
    void UpdateAllViews(int hint);
    void PositionViews();
    void NotifySliderPosition(int index);
    void SetModified(bool m = true) { modified = m; }

    // ---- commands -----------------------------------------------------------------
    void DeleteSelected();
    // The clipboard container of the selected traces.
    std::vector<uint8_t> BuildClipboardContainer();
    void Copy(CClipboardPort& clipboard, CMessageSink& sink);
    void Cut(CClipboardPort& clipboard, CMessageSink& sink);
    void Paste(CClipboardPort& clipboard, CMessageSink& sink);
    // Adds the traces of a container as Paste does (steps 2 to 4); false with a
    // message when the container cannot be read (nothing is added then).
    bool PasteContainer(std::span<const uint8_t> container, CMessageSink& sink);

private:
    void InitTracks();
    void SynchronizePasted(CTrace* pasted, int32_t ud, CMessageSink& sink);
    std::vector<CDocObserver*> observers_;
};

// Left and right edge (page units) of track i (0..3) as a new document lays it out.
std::pair<int32_t, int32_t> DefaultTrackEdges(size_t i);
// Sets the left and right edges of the four tracks (tops and bottoms unchanged).
void SetTrackEdges(CStrataquillDoc& doc, const std::array<std::pair<int32_t, int32_t>, 4>& edges);
// Moves the border between the Left track and the depth column (the Right tracks
// follow), or the border between RLeft and RRight, to page x `x`, keeping every track
// at least kMinTrackWidth wide. border 0: Left track's right edge; 1: RLeft/RRight.
// Returns true when an edge moved.
inline constexpr int32_t kMinTrackWidth = 60;
bool MoveTrackBorder(CStrataquillDoc& doc, int border, int32_t x);

// Decodes a clipboard container into traces with their kinds; throws CReadError when
// a block is malformed or of an unknown kind.
std::vector<std::pair<int32_t, std::unique_ptr<CTrace>>> DecodeClipboardContainer(std::span<const uint8_t> c);

}  // namespace sq
