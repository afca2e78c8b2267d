/*
 * Implements a document that owns its traces and keeps their kinds, header entries and track links
 * aligned by index. Removed traces are destroyed unless a keeper vector is registered for the
 * document, in which case they move there. Copying writes the selected traces into a byte
 * container; pasting decodes that container, adds each trace and then reconciles its vertical unit
 * with the first trace, resampling line traces when depth meets time. The depth range of the
 * traces determines the page height and opening position, and observers learn of changes through
 * hints that the commands send once their edits are done.
 */
#include "document/StrataquillDoc.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "document/DocumentChange.h"
#include "document/LineTrace.h"

namespace sq {

namespace {
struct TrackDefault {
    const char* name;
    int32_t left, right, visible, majorDivisions;
};
// RLeft and RRight together cover the same 300 to 800 span as the Right track and start hidden, as
// an alternative split of it.
constexpr TrackDefault kTrackDefaults[4] = {
    {"Left Track", 0, 250, 1, 1},
    {"Right Track", 300, 800, 1, 3},
    {"RLeft Track", 300, 550, 0, 2},
    {"RRight Track", 550, 800, 0, 2},
};

// Floor and ceiling of v to a multiple of 100.
int64_t FloorTo100(int64_t v) { return v >= 0 ? v - v % 100 : v - ((v % 100) + 100) % 100; }
// Negating turns the floor into a ceiling: 12340 becomes -12340, floors to -12400 and returns as
// 12400.
int64_t CeilTo100(int64_t v) { return -FloorTo100(-v); }

// NaN gives 0, and the clamp keeps huge or infinite values inside the range where the cast to
// int64_t is defined.
int64_t TruncToInt(double v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -9.0e15, 9.0e15);
    return static_cast<int64_t>(v);
}

// Truncation that forgives the float error of the unit conversion: 1000 ft stored as
// metres reads back as 999.99998 ft and counts as 1000.
int64_t TruncNear(double v) {
    if (!(v == v)) return 0;
    // At 999.99998 the tolerance is about 0.001, so the sum truncates to 1000; below 100 the fixed
    // 0.0001 applies.
    const double tol = std::max(1e-4, std::fabs(v) * 1e-6);
    return TruncToInt(v >= 0 ? v + tol : v - tol);
}

// The keepers of removed traces, by document (see SetRemovedTraceKeeper).
std::map<const CStrataquillDoc*, std::vector<std::unique_ptr<CTrace>>*>& Keepers() {
    // Holds plain pointers, so a keeper vector must outlive its registration or be unregistered
    // first.
    static std::map<const CStrataquillDoc*, std::vector<std::unique_ptr<CTrace>>*> keepers;
    return keepers;
}

std::vector<std::unique_ptr<CTrace>>* KeeperOf(const CStrataquillDoc* doc) {
    auto it = Keepers().find(doc);
    return it == Keepers().end() ? nullptr : it->second;
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::pair<int32_t, int32_t> DefaultTrackEdges(size_t i) {
    const TrackDefault& d = kTrackDefaults[std::min<size_t>(i, 3)];
    return {d.left, d.right};
}

void SetTrackEdges(CStrataquillDoc& doc, const std::array<std::pair<int32_t, int32_t>, 4>& edges) {
    for (size_t i = 0; i < 4; ++i) {
        doc.tracks[i].trackRect.left = edges[i].first;
        doc.tracks[i].trackRect.right = edges[i].second;
    }
}

bool MoveTrackBorder(CStrataquillDoc& doc, int border, int32_t x) {
    std::array<std::pair<int32_t, int32_t>, 4> e;
    for (size_t i = 0; i < 4; ++i) e[i] = {doc.tracks[i].trackRect.left, doc.tracks[i].trackRect.right};
    const int32_t column = DefaultTrackEdges(1).first - DefaultTrackEdges(0).second;  // the depth column
    if (border == 0) {
        // The Left track ends at x; the depth column and the Right tracks start after it.
        const int32_t split = e[2].second;
        // With the default edges the upper limit is 550 - 60 - 50 = 440: x = 500 becomes 440, the
        // Right tracks start at 490 and RLeft keeps its 60 units.
        x = std::clamp(x, kMinTrackWidth, std::min(split, CStrataquillDoc::kPageWidth) - kMinTrackWidth - column);
        e[0].second = x;
        e[1].first = e[2].first = x + column;
    } else if (border == 1) {
        x = std::clamp(x, e[2].first + kMinTrackWidth, e[3].second - kMinTrackWidth);
        e[2].second = e[3].first = x;
    } else {
        return false;
    }
    // The comparison follows the clamping, so a drag held back by a limit reports no movement and
    // changes nothing.
    bool moved = false;
    for (size_t i = 0; i < 4; ++i)
        moved = moved || e[i] != std::pair<int32_t, int32_t>{doc.tracks[i].trackRect.left, doc.tracks[i].trackRect.right};
    if (moved) SetTrackEdges(doc, e);
    return moved;
}

CStrataquillDoc::CStrataquillDoc() { InitTracks(); }
// Dropping the registration stops a later document at the same address from inheriting this one's
// keeper.
CStrataquillDoc::~CStrataquillDoc() { Keepers().erase(this); }

void SetRemovedTraceKeeper(const CStrataquillDoc& doc, std::vector<std::unique_ptr<CTrace>>* keeper) {
    if (keeper) Keepers()[&doc] = keeper;
    else Keepers().erase(&doc);
}

std::vector<std::unique_ptr<CTrace>>* RemovedTraceKeeper(const CStrataquillDoc& doc) { return KeeperOf(&doc); }

// Overwrites names, edges, visibility and divisions, so custom track settings are lost; trackTop,
// pageHeight and majorSpacing must be set before the call.
void CStrataquillDoc::InitTracks() {
    for (int i = 0; i < 4; ++i) {
        CTrack& t = tracks[static_cast<size_t>(i)];
        const TrackDefault& d = kTrackDefaults[i];
        t.trackName = d.name;
        t.trackRect = CRect{d.left, trackTop, d.right, -pageHeight};
        t.visible = d.visible;
        t.logScale = 0;
        t.majorDivisions = d.majorDivisions;
        t.majorSpacing = majorSpacing;
        t.minorDivisions = 4;
        t.minorLines = 4;
    }
}

// Takes ownership and returns a borrowed pointer that is valid while the trace exists. Null adds
// nothing. Observers are not told, so callers send the update hint.
CTrace* CStrataquillDoc::AddTrace(std::unique_ptr<CTrace> trace, int32_t kind, int32_t trackIndex) {
    if (!trace) return nullptr;
    if (trackIndex < 0 || trackIndex > 3) trackIndex = 0;
    trace->trackIndex = trackIndex;
    trace->track = &tracks[static_cast<size_t>(trackIndex)];
    CTrace* raw = trace.get();
    traces.push_back(std::move(trace));
    traceKinds.push_back(kind);
    header.SetEntry(traces.size() - 1, raw);
    modified = true;
    return raw;
}

int CStrataquillDoc::FindTrace(const std::string& name) const {
    for (size_t i = 0; i < traces.size(); ++i)
        if (traces[i]->name == name) return static_cast<int>(i);
    return -1;
}

// With a keeper registered the trace moves there and survives; otherwise the erase destroys it.
// Traces, kinds and header entries share indices, so all three lose entry i.
void CStrataquillDoc::RemoveTraceAt(size_t i) {
    if (i >= traces.size()) return;
    if (auto* keeper = KeeperOf(this)) keeper->push_back(std::move(traces[i]));
    traces.erase(traces.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < traceKinds.size()) traceKinds.erase(traceKinds.begin() + static_cast<std::ptrdiff_t>(i));
    header.RemoveEntry(i);
}

bool CStrataquillDoc::RemoveTrace(const CTrace* trace) {
    for (size_t i = 0; i < traces.size(); ++i) {
        if (traces[i].get() == trace) {
            RemoveTraceAt(i);
            return true;
        }
    }
    return false;
}

const CWellItem* CWellHeader::FindWell(std::string_view mnemonic) const {
    auto upper = [](std::string_view s) {
        std::string u(s);
        for (char& c : u)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return u;
    };
    const std::string key = upper(mnemonic);
    for (const CWellItem& item : well)
        if (upper(item.mnemonic) == key) return &item;
    return nullptr;
}

void CStrataquillDoc::DeleteContents() {
    // Moving leaves null entries in traces until the clear below, so nothing in between may
    // dereference them.
    if (auto* keeper = KeeperOf(this))
        for (auto& t : traces) keeper->push_back(std::move(t));
    header.ClearEntries();
    traceKinds.clear();
    traces.clear();
    wellHeader = CWellHeader{};
}

// The links point into this document's own track array, so they must be set again whenever a
// trackIndex changes; an index outside 0 to 3 is reset to 0.
void CStrataquillDoc::LinkTracks() {
    for (auto& t : traces) {
        if (t->trackIndex < 0 || t->trackIndex > 3) t->trackIndex = 0;
        t->track = &tracks[static_cast<size_t>(t->trackIndex)];
    }
}

float CStrataquillDoc::FirstDepthMin() const {
    bool any = false;
    float m = 0.0f;
    for (const auto& t : traces) {
        // A trace without samples has no first depth to offer and must not influence the minimum.
        if (t->SampleCount() == 0) continue;
        float f = t->FirstDepth();
        if (!any || f < m) m = f;
        any = true;
    }
    return any ? m : 0.0f;
}

float CStrataquillDoc::LastDepthMax() const {
    if (traces.empty()) return 100.0f;
    float m = 0.0f;
    for (const auto& t : traces) m = std::max(m, t->LastDepth());
    return m;
}

// Depths become page units as depth * 100 / depthScale. At scale 10, a range of 12 to 1234 gives
// 120 and 12340, widened to 100 and 12400, so the height is 12300; short ranges get 1200.
int32_t CStrataquillDoc::ComputePageHeight() {
    int64_t b = CeilTo100(TruncNear(double(LastDepthMax() * 100.0f / depthScale)));
    int64_t t = FloorTo100(TruncNear(double(FirstDepthMin() * 100.0f / depthScale)));
    int64_t h = std::max<int64_t>(b - t, 1200);
    pageHeight = static_cast<int32_t>(std::min<int64_t>(h, 0x7FFFFFFF));
    return pageHeight;
}

// Uses the same rounding as ComputePageHeight so that the view opens at the page's top: 12 at
// scale 10 gives 120, then 100, then 10.0.
float CStrataquillDoc::RoundedTopDepth() const {
    int64_t n = FloorTo100(TruncNear(double(FirstDepthMin() * 100.0f / depthScale)));
    return depthScale * static_cast<float>(n) * 0.01f;
}

void CStrataquillDoc::ResetToDefaults() {
    reserved[1] = 0;
    majorSpacing = 100;
    trackTop = -60;
    pageWidth = 850;
    pageHeight = 1100;
    depthScale = 10.0f;
    textHorizontal = 1;
    // Must follow the assignments above, as the tracks are built from them. The traces themselves
    // are kept.
    InitTracks();
    for (auto* o : observers_) o->OnResetToDefaults();
}

int CStrataquillDoc::FirstSelectedTrace() {
    if (header.SelectedCount() == 0) return -1;
    return header.FirstSelected();
}

void CStrataquillDoc::AddObserver(CDocObserver* o) {
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void CStrataquillDoc::RemoveObserver(CDocObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void CStrataquillDoc::UpdateAllViews(int hint) {
    auto copy = observers_;  // an observer may detach itself while notified
    for (auto* o : copy) o->OnDocumentUpdate(hint);
}

void CStrataquillDoc::PositionViews() {
    float top = RoundedTopDepth();
    auto copy = observers_;
    for (auto* o : copy) o->OnPositionView(top);
}

// The position goes out before the hint, so an observer already has the new index when the update
// arrives.
void CStrataquillDoc::NotifySliderPosition(int index) {
    auto copy = observers_;
    for (auto* o : copy) o->OnSliderPosition(index);
    UpdateAllViews(kHintSliderOrMode);
}

void CStrataquillDoc::DeleteSelected() {
    std::vector<int> positions = header.SelectedPositions();
    // Each removal shifts later traces down by one, so k is subtracted: positions 1, 3 and 4 are
    // removed at 1, 2 and 2. This relies on the positions being in ascending order.
    for (size_t k = 0; k < positions.size(); ++k) RemoveTraceAt(static_cast<size_t>(positions[k]) - k);
    UpdateAllViews(kHintRedraw);
    modified = true;
}

// The layout is a trace count, then for each trace its kind, payload size in bytes and payload.
// The size is written as 0 and patched once the payload's length is known.
std::vector<uint8_t> CStrataquillDoc::BuildClipboardContainer() {
    std::vector<int> positions = header.SelectedPositions();
    CBinaryWriter w;
    w.I32(static_cast<int32_t>(positions.size()));
    for (int p : positions) {
        const CTrace* t = traces[static_cast<size_t>(p)].get();
        w.I32(t->Kind());
        size_t sizePos = w.Size();
        w.I32(0);
        size_t start = w.Size();
        t->WriteClipboardPayload(w);
        w.PatchI32(sizePos, static_cast<int32_t>(w.Size() - start));
    }
    return std::move(w.Buffer());
}

void CStrataquillDoc::Copy(CClipboardPort& clipboard, CMessageSink& sink) {
    if (!clipboard.Open()) {
        sink.Notify("Cannot open the Clipboard");
        return;
    }
    if (!clipboard.Empty()) {
        sink.Notify("Cannot empty the Clipboard");
        clipboard.Close();
        return;
    }
    if (!clipboard.SetData(BuildClipboardContainer())) sink.Notify("Unable to set Clipboard data");
    clipboard.Close();
}

void CStrataquillDoc::Cut(CClipboardPort& clipboard, CMessageSink& sink) {
    Copy(clipboard, sink);
    DeleteSelected();
}

std::vector<std::pair<int32_t, std::unique_ptr<CTrace>>> DecodeClipboardContainer(std::span<const uint8_t> c) {
    std::vector<std::pair<int32_t, std::unique_ptr<CTrace>>> out;
    CBinaryReader r(c);
    int32_t blocks = r.I32();
    for (int32_t b = 0; b < blocks; ++b) {
        int32_t kind = r.I32();
        int32_t size = r.I32();
        // Checked before the cast to size_t, which would turn a negative size into a huge one.
        if (size < 0) throw CReadError("negative block size");
        const uint8_t* payload = r.Take(static_cast<size_t>(size));
        auto trace = MakeTrace(kind);
        if (!trace) throw CReadError("unknown trace kind");
        // A separate reader limited to this block keeps a payload from reading into the next one.
        CBinaryReader pr(std::span<const uint8_t>(payload, static_cast<size_t>(size)));
        trace->ReadClipboardPayload(pr);
        out.emplace_back(kind, std::move(trace));
    }
    return out;
}

bool CStrataquillDoc::PasteContainer(std::span<const uint8_t> container, CMessageSink& sink) {
    std::vector<std::pair<int32_t, std::unique_ptr<CTrace>>> blocks;
    try {
        // Everything is decoded before anything is added, so an unreadable late block cannot leave
        // half a paste behind.
        blocks = DecodeClipboardContainer(container);
    } catch (const CReadError&) {
        sink.Warn("Error: The clipboard does not hold readable trace data.");
        return false;
    }
    // Taken once before the loop, so all traces of one container pasted into an empty document
    // follow the same path and are not compared with each other.
    const bool wasEmpty = traces.empty();
    for (auto& [kind, trace] : blocks) {
        int32_t track = trace->trackIndex;
        CTrace* pasted = AddTrace(std::move(trace), kind, track);
        if (wasEmpty) {
            // Traces are drawn at their own scale and the depth column at the document's:
            // a trace pasted into an empty document takes the document's scale.
            pasted->depthScale = depthScale;
            continue;
        }
        const CTrace* first = traces.front().get();
        const int32_t ud = first->verticalUnit, up = pasted->verticalUnit;
        const bool docDepth = IsDepthUnit(ud), docTime = IsTimeUnit(ud);
        const bool pasteDepth = IsDepthUnit(up), pasteTime = IsTimeUnit(up);
        // Only line traces can be resampled onto the other axis; answering no keeps the pasted
        // trace with its own unit.
        if (kind == kLineTraceKind && docDepth && pasteTime) {
            if (sink.AskYesNo("Warning: Vertical axis units in existing document are not the same as trace on "
                              "clipboard.  Would you like to synchronize data with the \"Time\" trace in current "
                              "document?"))
                SynchronizePasted(pasted, ud, sink);
        } else if (kind == kLineTraceKind && docTime && pasteDepth) {
            if (sink.AskYesNo("Warning: Vertical axis in existing document are not the same as trace on "
                              "clipboard.  Would you like to synchronize data with the \"Depth\" trace in current "
                              "document?"))
                SynchronizePasted(pasted, ud, sink);
        } else if ((docDepth && pasteTime) || (docTime && pasteDepth)) {
            sink.Warn("Warning: Depth units in existing document are not the same as trace on clipboard.");
        } else if ((docDepth && pasteDepth) || (docTime && pasteTime)) {
            pasted->verticalUnit = ud;
            pasted->depthScale = first->depthScale;
        }
    }
    if (wasEmpty) PositionViews();
    return true;
}

void CStrataquillDoc::Paste(CClipboardPort& clipboard, CMessageSink& sink) {
    if (!clipboard.Open()) {
        sink.Notify("Cannot open the Clipboard");
        return;
    }
    if (clipboard.HasData()) {
        std::vector<uint8_t> data = clipboard.GetData();
        PasteContainer(data, sink);
    }
    clipboard.Close();
    UpdateAllViews(kHintRecomputePage);
    modified = true;
}

// Re-expresses a pasted line trace on the document's axis. The reference trace R maps each
// document position to a position on the pasted axis, and P is sampled there. P is removed at the
// end or when no reference exists, so the caller must not use its pointer afterwards.
void CStrataquillDoc::SynchronizePasted(CTrace* pasted, int32_t ud, CMessageSink& sink) {
    auto* P = dynamic_cast<CLineTrace*>(pasted);
    if (!P) return;
    const int32_t up = P->verticalUnit;
    const bool timeRef = IsTimeUnit(up);
    // The reference is named after the pasted axis, not the document's: time data pasted into a
    // depth document needs a trace named TIME.
    const std::string refName = timeRef ? "TIME" : "DEPTH";
    const CLineTrace* R = nullptr;
    for (const auto& t : traces) {
        auto* lt = dynamic_cast<const CLineTrace*>(t.get());
        if (lt && Upper(lt->name) == refName) {
            R = lt;
            break;
        }
    }
    if (!R) {
        sink.Warn(timeRef ? "Error: No trace named \"Time\" found for syncronization."
                          : "Error: No trace named \"Depth\" found for syncronization.");
        RemoveTrace(P);
        UpdateAllViews(kHintRedraw);
        modified = true;
        return;
    }
    auto made = std::make_unique<CLineTrace>(P->name, 0, 0, 0, 0.0f, 100.0f, P->units);
    CLineTrace* N = made.get();
    AddTrace(std::move(made), kLineTraceKind, 0);
    N->verticalUnit = ud;
    N->depthScale = traces.front()->depthScale;
    N->SetFlagWord(R->GetFlagWord());

    const std::string U = Upper(R->units);
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (U == n) return true;
        return false;
    };
    // Factor that takes R's values into P's display unit.
    float factor = 1.0f;
    bool secondsToMinutes = false;  // "÷ 60" rather than a rounded factor
    // A unit name not listed leaves the factor at 1, so R's values are then taken as already being
    // in P's unit. "M" means minutes in this branch and metres in the depth branch.
    if (IsTimeUnit(up)) {
        if (is({"SECONDS", "SEC", "S"})) {
            secondsToMinutes = up == kMinutes;
            factor = up == kHours ? 0.00027777778f : up == kDays ? 0.000011574074f : 1.0f;
        } else if (is({"MINUTES", "MIN", "M"})) {
            factor = up == kSeconds ? 60.0f : up == kHours ? 0.016666668f : up == kDays ? 0.00069444446f : 1.0f;
        } else if (is({"HOURS", "HRS"})) {
            factor = up == kSeconds ? 3600.0f : up == kMinutes ? 60.0f : up == kDays ? 0.041666668f : 1.0f;
        } else if (is({"DAYS", "DAY", "D"})) {
            factor = up == kSeconds ? 86400.0f : up == kMinutes ? 1440.0f : up == kHours ? 24.0f : 1.0f;
        }
    } else {
        if (is({"FEET", "FT"}) && up == kMeters) factor = 0.3048f;
        else if (is({"METERS", "MTRS", "MTR", "M"}) && up == kFeet) factor = 3.28084f;
    }
    const size_t n = R->SampleCount();
    N->depths.reserve(n);
    N->values.reserve(n);
    // Produces one sample per reference sample, so N takes its spacing from R rather than from P.
    for (size_t i = 0; i < n; ++i) {
        float a = ToCanonical(ud, R->DepthAt(i));
        float rv = R->ValueAt(i);
        // A reference value of 120 seconds with P in minutes gives q = 2, the position at which P
        // is read.
        float q = secondsToMinutes ? rv / 60.0f : rv * factor;
        N->AppendSample(a, P->ValueAtDepth(q));
    }
    // Must come after the loop, which still reads from P.
    RemoveTrace(P);
    UpdateAllViews(kHintRedraw);
    modified = true;
}

}  // namespace sq
