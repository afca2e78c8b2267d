/*
 * Records what a command does to a document as a change that can be taken back and made again. The
 * recorder notes the traces, their looks and the settings when it is built; the command then runs,
 * and Finish compares the document with those notes to build the change. Traces are recognised by
 * address throughout, so removed and added objects are moved between document and change, while an
 * altered trace keeps its object and has its contents swapped. Revert and Apply must alternate,
 * and each needs the exact list of traces that the other left.
 */
#include "document/DocumentChange.h"

#include <algorithm>
#include <cstring>

#include "document/ImageTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

namespace {

std::vector<const CTrace*> Identities(const CStrataquillDoc& doc) {
    std::vector<const CTrace*> out;
    out.reserve(doc.traces.size());
    for (const auto& t : doc.traces) out.push_back(t.get());
    return out;
}

bool Contains(const std::vector<const CTrace*>& v, const CTrace* t) { return std::find(v.begin(), v.end(), t) != v.end(); }

// With no spill set, the writer keeps the whole record in its buffer, which can therefore be moved
// out.
std::vector<uint8_t> RecordBytes(const CTrace& t) {
    CBinaryWriter w;
    t.WriteRecord(w);
    return std::move(w.Buffer());
}

// Bit for bit, so that a missing value stored as NaN equals itself.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    // The test for empty arrays keeps memcmp from being given the null pointer an empty vector may
    // return.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Same samples and settings; what the views set while drawing (the depth at the top
// of the window, the header box) does not count.
bool SameState(const CTrace& now, CTrace& prior) {
    // Exact types must agree first, because the casts below rely on it. The prior state is a
    // private copy, so its view fields can be overwritten to drop them from the comparison; a move
    // to another track still shows through the track index.
    if (typeid(now) != typeid(prior)) return false;
    prior.topDepth = now.topDepth;
    prior.headerRect = now.headerRect;
    prior.track = now.track;
    if (typeid(now) == typeid(CLineTrace)) {
        // Line traces, the common case, field by field: every field is a setting or
        // one of the two sample arrays.
        const auto& a = static_cast<const CLineTrace&>(now);
        const auto& b = static_cast<const CLineTrace&>(prior);
        return CTraceLook::Of(a) == CTraceLook::Of(b) && a.inRLeft == b.inRLeft && a.inRRight == b.inRRight &&
               SameBits(a.depths, b.depths) && SameBits(a.values, b.values);
    }
    // The texts are compared whole because fixed texts in a record are cut to 25 bytes: two names
    // that differ only in byte 30 could give equal records.
    return now.name == prior.name && now.units == prior.units && now.description == prior.description &&
           RecordBytes(now) == RecordBytes(prior);
}

// An index outside 0 to 3 gives the first track, so -1 and 7 both link to track 0. The pointer
// leads into the given document's own array.
CTrack* TrackLink(std::array<CTrack, 4>& tracks, int32_t index) {
    return &tracks[static_cast<size_t>(index >= 0 && index <= 3 ? index : 0)];
}

// Takes the trace at index i out of the document with its kind and header entry.
std::unique_ptr<CTrace> TakeTraceAt(CStrataquillDoc& doc, size_t i) {
    // Traces, kinds and header entries run in parallel, so all three must lose the same index. The
    // kinds may be a shorter list, in which case there is none to erase. An index past the end
    // gives null and changes nothing.
    if (i >= doc.traces.size()) return nullptr;
    std::unique_ptr<CTrace> taken = std::move(doc.traces[i]);
    doc.traces.erase(doc.traces.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < doc.traceKinds.size()) doc.traceKinds.erase(doc.traceKinds.begin() + static_cast<std::ptrdiff_t>(i));
    doc.header.RemoveEntry(i);
    return taken;
}

// Puts a trace in at index i with its kind, track link and selection mark.
void InsertTraceAt(CStrataquillDoc& doc, size_t i, std::unique_ptr<CTrace> trace, int32_t kind, bool selected) {
    if (!trace) return;
    i = std::min(i, doc.traces.size());
    trace->track = TrackLink(doc.tracks, trace->trackIndex);
    CTrace* raw = trace.get();
    doc.traces.insert(doc.traces.begin() + static_cast<std::ptrdiff_t>(i), std::move(trace));
    const size_t before = doc.traces.size() - 1;
    // Short lists are padded to the old trace count, so that the new item lands beside its trace.
    // With 5 traces but 3 kinds, an insert at 4 first pads the kinds with two -1 and then puts the
    // new kind at 4, giving 6 of each.
    if (doc.traceKinds.size() < before) doc.traceKinds.resize(before, -1);
    doc.traceKinds.insert(doc.traceKinds.begin() + static_cast<std::ptrdiff_t>(std::min(i, doc.traceKinds.size())), kind);
    CHeader& h = doc.header;
    if (h.entries.size() < before) h.entries.resize(before, nullptr);
    // The selection marks are brought to the length of the entries before either list grows, so
    // that one index serves both.
    h.selected.resize(h.entries.size(), 0);
    const size_t at = std::min(i, h.entries.size());
    h.entries.insert(h.entries.begin() + static_cast<std::ptrdiff_t>(at), raw);
    h.selected.insert(h.selected.begin() + static_cast<std::ptrdiff_t>(at), selected ? 1 : 0);
}

template <class T>
bool SwapAs(CTrace& a, CTrace& b) {
    if (typeid(a) != typeid(T)) return false;
    std::swap(static_cast<T&>(a), static_cast<T&>(b));
    return true;
}

}  // namespace

// Exchanges the contents of two traces while both objects stay where they are, so pointers to them
// remain valid. Each attempt needs the exact type, so the whole object is swapped and not just a
// base part. False, with nothing swapped, when the types differ or are none of the four.
bool SwapTraceState(CTrace& a, CTrace& b) {
    if (typeid(a) != typeid(b)) return false;
    return SwapAs<CLineTrace>(a, b) || SwapAs<CSonicTrace>(a, b) || SwapAs<CSpectralTrace>(a, b) ||
           SwapAs<CImageTrace>(a, b);
}

CDocumentOutline CDocumentOutline::Of(const CStrataquillDoc& doc) {
    CDocumentOutline o;
    for (size_t i = 0; i < doc.traces.size(); ++i)
        o.entries.push_back({doc.traces[i].get(), doc.KindAt(i), doc.traces[i]->SampleCount()});
    return o;
}

// An estimate from element counts, not from allocated capacity: 1000 depths and 1000 values add
// 8000 bytes to the fixed part and the texts.
size_t TraceByteSize(const CTrace& t) {
    size_t n = sizeof(CTrace) + t.name.size() + t.units.size() + t.depths.size() * sizeof(float);
    if (const auto* line = dynamic_cast<const CLineTrace*>(&t)) n += line->values.size() * sizeof(float);
    if (const auto* image = dynamic_cast<const CImageTrace*>(&t)) {
        for (const auto& v : image->vectors) n += sizeof(v) + v.size() * sizeof(uint16_t);
    }
    if (const auto* spectral = dynamic_cast<const CSpectralTrace*>(&t)) {
        n += (spectral->acquisitionTimes.size() + spectral->totalTimes.size() + spectral->temperatures.size() +
              spectral->highVoltages.size()) *
             sizeof(float);
    }
    return n;
}

// ---- looks and settings ---------------------------------------------------------------------

CTraceLook CTraceLook::Of(const CTrace& t) {
    CTraceLook k;
    k.name = t.name;
    k.units = t.units;
    k.description = t.description;
    k.scaleMin = t.scaleMin;
    k.scaleMax = t.scaleMax;
    k.trackIndex = t.trackIndex;
    k.flags = t.GetFlagWord();
    k.depthScale = t.depthScale;
    k.plotRatio = t.plotRatio;
    k.verticalUnit = t.verticalUnit;
    // Fields that do not apply to the trace's kind keep their defaults, so they never make two
    // looks of one kind differ.
    if (const auto* line = dynamic_cast<const CLineTrace*>(&t)) {
        k.penWidth = line->penWidth;
        k.penStyle = line->penStyle;
        k.colorIndex = line->colorIndex;
        k.color = line->color;
        k.pen = line->pen;
        k.scaleType = line->scaleType;
        k.fill = line->fill;
    }
    if (const auto* sonic = dynamic_cast<const CSonicTrace*>(&t)) k.rxGain = sonic->rxGain;
    return k;
}

void CTraceLook::ApplyTo(CTrace& t, std::array<CTrack, 4>& tracks) const {
    t.name = name;
    t.units = units;
    t.description = description;
    t.scaleMin = scaleMin;
    t.scaleMax = scaleMax;
    // The index is brought into range before the link is made, so the stored index and the track
    // pointer agree.
    t.trackIndex = trackIndex >= 0 && trackIndex <= 3 ? trackIndex : 0;
    t.track = TrackLink(tracks, t.trackIndex);
    t.SetFlagWord(flags);
    t.depthScale = depthScale;
    t.plotRatio = plotRatio;
    t.verticalUnit = verticalUnit;
    if (auto* line = dynamic_cast<CLineTrace*>(&t)) {
        line->penWidth = penWidth;
        line->penStyle = penStyle;
        line->colorIndex = colorIndex;
        line->color = color;
        line->pen = pen;
        line->scaleType = scaleType;
        line->fill = fill;
    }
    if (auto* sonic = dynamic_cast<CSonicTrace*>(&t)) sonic->rxGain = rxGain;
}

CDocumentSettings CDocumentSettings::Of(const CStrataquillDoc& doc) {
    CDocumentSettings s;
    s.depthScale = doc.depthScale;
    s.majorSpacing = doc.majorSpacing;
    s.textHorizontal = doc.textHorizontal;
    s.pageWidth = doc.pageWidth;
    s.trackTop = doc.trackTop;
    s.boreholeId = doc.header.boreholeId;
    s.wellHeader = doc.wellHeader;
    s.tracks = doc.tracks;
    return s;
}

void CDocumentSettings::ApplyTo(CStrataquillDoc& doc) const {
    doc.depthScale = depthScale;
    doc.majorSpacing = majorSpacing;
    doc.textHorizontal = textHorizontal;
    doc.pageWidth = pageWidth;
    doc.trackTop = trackTop;
    doc.header.boreholeId = boreholeId;
    doc.wellHeader = wellHeader;
    for (size_t i = 0; i < tracks.size(); ++i) {
        // The track's height follows the page, which the views lay out anew.
        CRect rect = tracks[i].trackRect;
        rect.top = doc.tracks[i].trackRect.top;
        rect.bottom = doc.tracks[i].trackRect.bottom;
        // Assigned in place: the array's elements do not move, so the track pointers held by
        // traces stay good.
        doc.tracks[i] = tracks[i];
        doc.tracks[i].trackRect = rect;
    }
}

// Track tops and bottoms are left out, since ApplyTo does not restore them; a mere new page layout
// thus does not count as a changed setting.
bool CDocumentSettings::SameAs(const CDocumentSettings& o) const {
    if (depthScale != o.depthScale || majorSpacing != o.majorSpacing || textHorizontal != o.textHorizontal ||
        pageWidth != o.pageWidth || trackTop != o.trackTop || boreholeId != o.boreholeId || !(wellHeader == o.wellHeader))
        return false;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const CTrack &a = tracks[i], &b = o.tracks[i];
        if (a.trackName != b.trackName || a.trackRect.left != b.trackRect.left ||
            a.trackRect.right != b.trackRect.right || a.visible != b.visible || a.logScale != b.logScale ||
            a.majorDivisions != b.majorDivisions || a.majorSpacing != b.majorSpacing ||
            a.minorDivisions != b.minorDivisions || a.minorLines != b.minorLines)
            return false;
    }
    return true;
}

// ---- the change -------------------------------------------------------------------------------

CDocumentChange::CDocumentChange() = default;
CDocumentChange::~CDocumentChange() = default;

bool CDocumentChange::Empty() const {
    return removed_.empty() && added_.empty() && replaced_.empty() && restyled_.empty() && !settings_;
}

// Counts only traces the change owns at the moment: the removed ones while it is applied, the
// added ones after a Revert. Replaced traces count in both states, as one version is always held
// here.
size_t CDocumentChange::ByteSize() const {
    size_t n = sizeof(*this) + (before_.size() + after_.size()) * sizeof(const CTrace*);
    for (const auto& r : removed_)
        if (r.trace) n += TraceByteSize(*r.trace);
    for (const auto& a : added_)
        if (a.held) n += TraceByteSize(*a.held);
    for (const auto& r : replaced_)
        if (r.other) n += TraceByteSize(*r.other);
    n += restyled_.size() * sizeof(Restyled);
    return n;
}

// The stored indices mean something only for this very list of traces, so addresses and order must
// both match before anything is touched.
bool CDocumentChange::Holds(const CStrataquillDoc& doc, const std::vector<const CTrace*>& expected) const {
    if (doc.traces.size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (doc.traces[i].get() != expected[i]) return false;
    return true;
}

// Its own inverse: a second call restores the first state, which is why Revert and Apply share it.
void CDocumentChange::SwapReplaced(CStrataquillDoc& doc) {
    for (auto& r : replaced_) {
        // The views' own fields stay with the trace in the document.
        const float top = r.identity->topDepth;
        const CRect box = r.identity->headerRect;
        SwapTraceState(*r.identity, *r.other);
        r.identity->topDepth = top;
        r.identity->headerRect = box;
        // The swap also exchanged track pointers and indices, so the link is made again from the
        // index now in place. The held copy belongs to no track.
        r.identity->track = TrackLink(doc.tracks, r.identity->trackIndex);
        r.other->track = nullptr;
    }
}

// Undoes the steps of Apply in reverse order. False, with the document untouched, when the change
// is not applied or the traces are not those it left.
bool CDocumentChange::Revert(CStrataquillDoc& doc) {
    if (!applied_ || !Holds(doc, after_)) return false;
    SwapReplaced(doc);
    for (auto& r : restyled_) r.before.ApplyTo(*r.identity, doc.tracks);
    if (settings_) settings_->first.ApplyTo(doc);
    // Added traces leave from the highest index down, so the lower indices still hold; removed
    // ones return from the lowest up, so each lands at its old place. If A B C D became A X C, X
    // leaves from 1, then B goes in at 1 and D at 3.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) it->held = TakeTraceAt(doc, it->index);
    for (auto& r : removed_) InsertTraceAt(doc, r.index, std::move(r.trace), r.kind, r.selected);
    applied_ = false;
    doc.modified = true;
    return true;
}

bool CDocumentChange::Apply(CStrataquillDoc& doc) {
    if (applied_ || !Holds(doc, before_)) return false;
    // The same rule the other way: from A B C D, D is taken at 3 and then B at 1, and X goes in at
    // 1 to give A X C.
    for (auto it = removed_.rbegin(); it != removed_.rend(); ++it) it->trace = TakeTraceAt(doc, it->index);
    for (auto& a : added_) InsertTraceAt(doc, a.index, std::move(a.held), a.kind, a.selected);
    for (auto& r : restyled_) r.after.ApplyTo(*r.identity, doc.tracks);
    if (settings_) settings_->second.ApplyTo(doc);
    SwapReplaced(doc);
    applied_ = true;
    doc.modified = true;
    return true;
}

// ---- the recorder -------------------------------------------------------------------------------

CChangeRecorder::CChangeRecorder(CStrataquillDoc& doc) : doc_(doc) {
    before_ = Identities(doc);
    for (size_t i = 0; i < doc.traces.size(); ++i) {
        kinds_.push_back(doc.KindAt(i));
        selected_.push_back(doc.header.IsSelected(i));
        looks_.push_back(CTraceLook::Of(*doc.traces[i]));
    }
    settings_ = CDocumentSettings::Of(doc);
    // Removed traces are collected here, where Finish looks them up by address. While they live,
    // no new trace can be given the address of an old one.
    SetRemovedTraceKeeper(doc_, &removed_);
}

CChangeRecorder::~CChangeRecorder() {
    // Without a Finish the document would be left with a pointer to a list that is about to die.
    if (!finished_) SetRemovedTraceKeeper(doc_, nullptr);
}

// Must be called before the command alters the trace. The first copy counts and later calls do
// nothing; traces that were not there at the start are ignored, since they can only be recorded as
// added.
void CChangeRecorder::KeepPriorState(const CTrace& trace) {
    if (finished_ || !Contains(before_, &trace)) return;
    for (const auto& p : prior_)
        if (p.first == &trace) return;
    prior_.emplace_back(&trace, trace.Clone());
}

// A trace that appears in both groups is copied once, because KeepPriorState skips repeats.
void CChangeRecorder::KeepLineTracesAnd(const std::vector<const CTrace*>& others) {
    for (const auto& t : doc_.traces)
        if (t->Kind() == kLineTraceKind) KeepPriorState(*t);
    for (const CTrace* t : others)
        if (t) KeepPriorState(*t);
}

// Works once; a later call gives null. Null also means that nothing recordable changed, so the
// caller must read `complete` as well: it turns false when the change cannot fully restore the
// earlier state.
std::unique_ptr<CDocumentChange> CChangeRecorder::Finish(bool& complete, const std::vector<std::string>& reportedChanged) {
    complete = true;
    if (finished_) return nullptr;
    finished_ = true;
    SetRemovedTraceKeeper(doc_, nullptr);
    auto change = std::make_unique<CDocumentChange>();
    change->before_ = before_;
    change->after_ = Identities(doc_);
    const auto& after = change->after_;

    // The traces the command kept must keep their order.
    std::vector<const CTrace*> keptBefore, keptAfter;
    for (const CTrace* t : before_)
        if (Contains(after, t)) keptBefore.push_back(t);
    for (const CTrace* t : after)
        if (Contains(before_, t)) keptAfter.push_back(t);
    // Removals and insertions cannot express a new order. If A B C becomes C A, the kept traces
    // read A C before and C A after, and the change is incomplete.
    if (keptBefore != keptAfter) complete = false;

    for (size_t i = 0; i < before_.size(); ++i) {
        if (Contains(after, before_[i])) continue;
        auto it = std::find_if(removed_.begin(), removed_.end(), [&](const auto& r) { return r.get() == before_[i]; });
        if (it == removed_.end()) {
            complete = false;  // destroyed while nothing kept it
            continue;
        }
        // Entries arrive in rising index order, which the loops of Revert and Apply depend on.
        change->removed_.push_back({i, kinds_[i], selected_[i], std::move(*it)});
    }
    for (size_t j = 0; j < after.size(); ++j) {
        if (Contains(before_, after[j])) continue;
        // The document still owns the added trace, so nothing is held until Revert takes it out.
        change->added_.push_back({j, doc_.KindAt(j), doc_.header.IsSelected(j), after[j], nullptr});
    }
    for (auto& [identity, state] : prior_) {
        if (!Contains(after, identity)) continue;
        if (SameState(*identity, *state)) continue;
        // The kept copy becomes the other side of the swap; copies that prove equal are not
        // recorded.
        change->replaced_.push_back({const_cast<CTrace*>(identity), std::move(state)});
    }
    for (size_t i = 0; i < before_.size(); ++i) {
        const CTrace* t = before_[i];
        if (!Contains(after, t)) continue;
        bool replaced = false;
        for (const auto& r : change->replaced_) replaced = replaced || r.identity == t;
        // A replaced trace brings its look along in the swapped state, so only the remaining ones
        // need a look of their own.
        if (replaced) continue;
        CTraceLook now = CTraceLook::Of(*t);
        if (!(now == looks_[i])) change->restyled_.push_back({const_cast<CTrace*>(t), looks_[i], std::move(now)});
    }
    CDocumentSettings settingsNow = CDocumentSettings::Of(doc_);
    if (!settingsNow.SameAs(settings_)) change->settings_.emplace(settings_, std::move(settingsNow));

    // Every trace the command says it changed must be one whose prior state was kept,
    // or one it added.
    for (const std::string& name : reportedChanged) {
        // Matched by the name the trace has now. A kept trace covers its name even if it proved
        // unchanged. One known only by its look does not, since a change to its samples would go
        // unnoticed.
        bool covered = false;
        for (const auto& a : change->added_) covered = covered || a.identity->name == name;
        for (const auto& [identity, state] : prior_)
            covered = covered || (Contains(after, identity) && identity->name == name);
        for (const auto& r : change->replaced_) covered = covered || r.identity->name == name;
        if (!covered) complete = false;
    }
    prior_.clear();
    // Frees what was not moved into the change, such as a trace the command both added and
    // removed.
    removed_.clear();
    if (change->Empty()) return nullptr;
    return change;
}

}  // namespace sq
