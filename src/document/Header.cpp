/*
 * Keeps the trace entries and a parallel list of marks in step, turns clicks into marks, and
 * stores the band's own fields. ToggleSelectionAt relies on HitTest to rule out clicks that must
 * change nothing. FirstSelected and NextSelected share a cursor, which SelectedPositions uses to
 * walk the marks. Entries, marks and fileName stay out of the record.
 */
#include "document/Header.h"

#include <algorithm>

#include "document/Trace.h"

namespace sq {

void CHeader::SetEntry(size_t i, CTrace* trace) {
    if (entries.size() <= i) {
        entries.resize(i + 1, nullptr);
        selected.resize(i + 1, 0);
    }
    entries[i] = trace;
    selected[i] = 0;
}

void CHeader::RemoveEntry(size_t i) {
    if (i < entries.size()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < selected.size()) selected.erase(selected.begin() + static_cast<std::ptrdiff_t>(i));
    if (cursor_ > 0 && static_cast<size_t>(cursor_) >= entries.size()) cursor_ = 0;
}

void CHeader::ClearEntries() {
    entries.clear();
    selected.clear();
    cursor_ = 0;
}

int CHeader::HitTest(CPoint p) const {
    // y falls going down: with the default box and title line, y = -10 is title area, while y =
    // -40 goes on to the entries.
    if (p.x >= headerBox.left && p.x < headerBox.right && p.y > titleLineY && p.y <= headerBox.top) return -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] && entries[i]->headerRect.Contains(p.x, p.y)) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool CHeader::ToggleSelectionAt(CPoint p) {
    int hit = HitTest(p);
    if (hit <= 0) return false;
    // Clearing comes before the toggle, so a plain click on a marked entry leaves it marked.
    if (extendSelection == 0) ClearSelections();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] && entries[i]->headerRect.Contains(p.x, p.y)) selected[i] = selected[i] ? 0 : 1;
    }
    return true;
}

int CHeader::SelectedCount() const {
    return static_cast<int>(std::count_if(selected.begin(), selected.end(), [](uint8_t s) { return s != 0; }));
}

int CHeader::FirstSelected() {
    const int n = static_cast<int>(selected.size());
    for (int i = 0; i < n; ++i) {
        if (selected[static_cast<size_t>(i)]) {
            cursor_ = i;
            return cursor_;
        }
    }
    cursor_ = n > 0 ? n - 1 : 0;
    return cursor_;
}

int CHeader::NextSelected() {
    const int n = static_cast<int>(selected.size());
    int result = cursor_;
    // Running to n lets a lone marked entry find itself again; with no entries the loop is
    // skipped, so % n never sees zero.
    for (int step = 1; step <= n; ++step) {
        int j = (cursor_ + step) % n;
        if (selected[static_cast<size_t>(j)]) {
            cursor_ = j;
            return result;
        }
    }
    return result;
}

void CHeader::ClearSelections() { std::fill(selected.begin(), selected.end(), uint8_t{0}); }

std::vector<int> CHeader::SelectedPositions() {
    std::vector<int> out;
    // NextSelected wraps without signalling an end, so the count bounds the walk: marks 1 and 3 of
    // four give 1, 3 and leave the cursor on 1.
    int count = SelectedCount();
    FirstSelected();
    for (int k = 0; k < count; ++k) out.push_back(NextSelected());
    return out;
}

void CHeader::WriteRecord(CBinaryWriter& w) const {
    w.FixedText(boreholeId);
    w.String(boreholeId);
    w.I32(headerBox.left);
    w.I32(headerBox.top);
    w.I32(headerBox.right);
    w.I32(headerBox.bottom);
    w.I16(static_cast<int16_t>(headerRows));
    w.I16(static_cast<int16_t>(titleLineY));
}

void CHeader::ReadRecord(CBinaryReader& r) {
    // Read only to step past the first copy of the id; the String after it is kept.
    r.FixedText();
    boreholeId = r.String();
    headerBox.left = r.I32();
    headerBox.top = r.I32();
    headerBox.right = r.I32();
    headerBox.bottom = r.I32();
    headerRows = r.I16();
    titleLineY = r.I16();
}

}  // namespace sq
