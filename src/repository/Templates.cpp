/*
 * Stores the look of a document as one template record plus one record for each trace, and puts it
 * back onto a document. The template record names its trace records in a comma-separated list of
 * IDs, so AddNew and Save write the trace records first, and Save and Delete follow the list to
 * remove old ones. Writing runs in a transaction that rolls back on any exit before Commit. Apply
 * reads all it needs from the repository before it changes the document. Open must have succeeded
 * first; without it the other operations do nothing to the repository or the document.
 */
#include "repository/Templates.h"
#include "base/Text.h"

#include <charconv>
#include <cmath>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

std::vector<int64_t> ParseTraceTemplateList(const std::string& list) {
    std::vector<int64_t> ids;
    // For "12, 13,x,,14" the result is 12, 13 and 14: spaces around a piece are trimmed, while x
    // and the empty piece are dropped. A piece such as "5a" or a number too large for 64 bits is
    // dropped too.
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        size_t b = start, e = comma;
        while (b < e && list[b] == ' ') ++b;
        while (e > b && list[e - 1] == ' ') --e;
        int64_t id = 0;
        auto [p, ec] = std::from_chars(list.data() + b, list.data() + e, id);
        if (b < e && ec == std::errc() && p == list.data() + e) ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

int32_t MajorSpacingForScale(float s) {
    // Exact comparison works because these whole numbers have exact float values. A scale of 5
    // gives 100, while 2.5 gives 120.
    for (float k : {1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f})
        if (s == k) return 100;
    return 120;
}

bool CTemplateStore::Open(const std::string& repositoryPath, CMessageSink& sink) {
    // The members are filled in only after everything has opened, so a failed Open leaves the
    // store closed and IsOpen never answers true with a record set missing.
    Close();
    auto repo = CRepository::Open(repositoryPath, sink);
    if (!repo) return false;
    auto templates = std::make_unique<CTemplatesRepository>(*repo);
    auto traces = std::make_unique<CTraceTemplatesRepository>(*repo);
    if (!templates->Open(sink) || !traces->Open(sink)) return false;
    repo_ = std::move(repo);
    templates_ = std::move(templates);
    traces_ = std::move(traces);
    return true;
}

void CTemplateStore::Close() {
    // The record sets were built on *repo_, so they go before it.
    templates_.reset();
    traces_.reset();
    repo_.reset();
}

std::vector<std::string> CTemplateStore::Names(CMessageSink& sink) {
    std::vector<std::string> names;
    if (!IsOpen()) return names;
    try {
        for (const auto& t : templates_->Walk()) names.push_back(t.name);
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        // A fault gives an empty list, not part of one.
        names.clear();
    }
    return names;
}

std::optional<std::string> CTemplateStore::Description(const std::string& name, CMessageSink& sink) {
    // An empty result can mean a closed store, an unknown name or a fault; only the fault is
    // reported.
    if (!IsOpen()) return std::nullopt;
    try {
        if (auto t = templates_->FindByName(name)) return t->description;
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
    }
    return std::nullopt;
}

void CTemplateStore::SetFromDocument(CTemplatesRecord& t, const CStrataquillDoc& doc) {
    // Despite its name, depthMeters holds a unit code, which Apply tests as a depth or time unit.
    // It comes from the first trace, or is kMeters for a document without traces.
    t.depthMeters = doc.TraceCount() > 0 ? doc.TraceAt(0)->verticalUnit : kMeters;
    t.depthScale = doc.depthScale;
    t.depthVertical = doc.textHorizontal;
}

// Adds one record for each trace in document order and returns their IDs as a list, empty for a
// document without traces. The caller must hold a transaction, or a fault halfway would leave
// records that no template names.
std::string CTemplateStore::WriteTraceRecords(const CStrataquillDoc& doc) {
    std::string list;
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const CTrace& trace = *doc.TraceAt(i);
        CTraceTemplatesRecord r;
        r.traceName = trace.name;
        r.track = trace.trackIndex;
        r.scaleMin = trace.scaleMin;
        r.scaleMax = trace.scaleMax;
        r.hide = trace.hidden ? 1 : 0;
        if (const auto* line = dynamic_cast<const CLineTrace*>(&trace)) {
            // Width and style share one number: width 3 and style 2 give 3 + 256 * 2 = 515, which
            // Apply splits again. This works for widths from 0 to 255.
            r.lineType = line->penWidth + 256 * line->penStyle;
            r.color = line->colorIndex;
            // Aux1, which older programs write as 0 and never read, holds the scale type.
            r.aux1 = line->scaleType == kScaleLogarithmic ? kScaleLogarithmic : kScaleLinear;
        }
        list += std::to_string(traces_->Add(r)) + ",";
    }
    return list;
}

void CTemplateStore::DeleteTraceRecords(const std::string& list) {
    for (int64_t id : ParseTraceTemplateList(list)) traces_->Delete(id);
}

bool CTemplateStore::AddNew(const std::string& name, const std::string& description, const CStrataquillDoc& doc,
                            CMessageSink& sink) {
    if (!IsOpen()) return false;
    try {
        bool present = templates_->FindByName(name).has_value();
        if (name.empty()) {
            sink.Warn("Error: No name specified.");
            return false;
        }
        if (present) {
            sink.Warn("Error: A template with this name already exists in the repository!");
            return false;
        }
        // When something below throws, tx is destroyed before the catch block runs, so the
        // rollback is done by the time the fault is reported.
        CSqliteTransaction tx(repo_->Database());
        CTemplatesRecord t;
        t.name = name;
        t.description = description;
        SetFromDocument(t, doc);
        // The list is made of the IDs that Add returns, so the trace records have to be written
        // before the template.
        t.traceTemplateList = WriteTraceRecords(doc);
        templates_->Add(t);
        tx.Commit();
        return true;
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        return false;
    }
}

bool CTemplateStore::Save(const std::string& selected, const std::string& description, const CStrataquillDoc& doc,
                          CMessageSink& sink) {
    if (selected.empty()) {
        sink.Warn("Error: No template selected.");
        return false;
    }
    if (!IsOpen()) return false;
    try {
        CSqliteTransaction tx(repo_->Database());
        // The lookup lies inside the transaction, so no other writer can change the template
        // between this read and Change. An unknown name returns without a message, and tx rolls
        // back.
        auto t = templates_->FindByName(selected);
        if (!t) return false;
        t->description = description;
        SetFromDocument(*t, doc);
        // The old trace records go while the list still names them; once it is overwritten,
        // nothing leads to them.
        DeleteTraceRecords(t->traceTemplateList);
        t->traceTemplateList = WriteTraceRecords(doc);
        templates_->Change(*t);
        tx.Commit();
        return true;
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        return false;
    }
}

bool CTemplateStore::Delete(const std::string& selected, CMessageSink& sink) {
    if (selected.empty() || !IsOpen()) return false;
    try {
        CSqliteTransaction tx(repo_->Database());
        auto t = templates_->FindByName(selected);
        if (!t) return false;
        // As in Save, the list is needed to find the trace records, so they are deleted before the
        // template that holds it.
        DeleteTraceRecords(t->traceTemplateList);
        templates_->Delete(t->id);
        tx.Commit();
        return true;
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        return false;
    }
}

bool CTemplateStore::Apply(const std::string& selected, CStrataquillDoc& doc, CMessageSink& sink) {
    if (selected.empty()) {
        sink.Warn("Error: no template selected.");
        return false;
    }
    if (!IsOpen()) return false;
    std::optional<CTemplatesRecord> t;
    std::vector<CTraceTemplatesRecord> records;
    try {
        t = templates_->FindByName(selected);
        if (!t) {
            sink.Warn("Error: no template selected.");
            return false;
        }
        // An ID without a record is passed over, and the rest of the template is still applied.
        for (int64_t id : ParseTraceTemplateList(t->traceTemplateList))
            if (auto r = traces_->FindById(id)) records.push_back(*r);
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);  // nothing applied
        return true;
    }

    const int32_t unit = t->depthMeters;
    // An unknown unit code counts as neither depth nor time: it gives no warning and is not copied
    // to the traces.
    const bool validUnit = IsDepthUnit(unit) || IsTimeUnit(unit);
    std::string names;
    bool incomplete = false;
    for (const auto& r : records) {
        if (!names.empty()) names += ", ";
        names += ShownInMessage(r.traceName);
        // Compared with the document's first trace; a document without traces has no
        // units to differ from.
        const bool hasTraces = doc.TraceCount() > 0;
        const bool docTime = doc.IsTimeAxis();
        // A depth template on a time document, or the reverse, holds back only the unit; track,
        // scale and pen are still applied.
        const bool differ = hasTraces && ((IsDepthUnit(unit) && docTime) || (IsTimeUnit(unit) && !docTime));
        if (differ) sink.Warn("Warning: Template depth units are not the same as existing units in the current document.");
        bool found = false;
        // The loop goes on after a match, so all traces of the same name get the settings. If two
        // records bear one name, the later one wins.
        for (auto& trace : doc.traces) {
            if (trace->name != r.traceName) continue;
            found = true;
            if (auto* line = dynamic_cast<CLineTrace*>(trace.get())) {
                // The reverse of WriteTraceRecords: 515 gives width 515 % 256 = 3 and style 515 /
                // 256 = 2. A negative value is taken as 0, since its remainder could be negative.
                int32_t lt = r.lineType >= 0 ? r.lineType : 0;
                line->penWidth = lt % 256;
                line->penStyle = lt / 256;
                line->colorIndex = r.color;
                line->color = ColorOfIndex(r.color);
                line->RebuildPen();
                // Any value other than kScaleLogarithmic reads as linear.
                line->scaleType = r.aux1 == kScaleLogarithmic ? kScaleLogarithmic : kScaleLinear;
            }
            // A track outside 0 to 3 becomes 0, which keeps the index into doc.tracks below in
            // range. The index and the pointer are set together so that they name the same track.
            trace->trackIndex = r.track >= 0 && r.track <= 3 ? r.track : 0;
            trace->track = &doc.tracks[static_cast<size_t>(trace->trackIndex)];
            trace->scaleMin = r.scaleMin;
            trace->scaleMax = r.scaleMax;
            trace->hidden = r.hide != 0;
            if (!differ && validUnit) trace->verticalUnit = unit;
        }
        if (!found) incomplete = true;
    }

    // A scale that could not be drawn (not a positive number) leaves the page as it is.
    if (std::isfinite(t->depthScale) && t->depthScale > 0.0f) {
        // The scale is kept in the document and in each trace, and the grid spacing in the
        // document and each track, so all the copies change together. A scale of 20 gives a
        // spacing of 100, and 25 gives 120.
        doc.depthScale = t->depthScale;
        for (auto& trace : doc.traces) {
            trace->depthScale = t->depthScale;
            trace->UpdatePlotRatio();
        }
        doc.majorSpacing = MajorSpacingForScale(t->depthScale);
        for (auto& track : doc.tracks) track.majorSpacing = doc.majorSpacing;
    }
    if (t->depthVertical == 0 || t->depthVertical == 1) doc.textHorizontal = t->depthVertical;
    doc.SetModified(true);
    doc.UpdateAllViews(kHintRecomputePage);
    // The note comes last, when the document is already in its final state. It lists the names of
    // all the template's trace records found, not just the missing ones.
    if (incomplete) sink.Warn("Note: not all template traces (" + names + ") were found in the document.");
    return true;
}

}  // namespace sq
