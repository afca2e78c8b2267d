#pragma once
// The header band of a document: borehole identity, the trace headers in document
// order and their selection marks.
#include <cstdint>
#include <string>
#include <vector>

#include "document/BinaryStream.h"
#include "canvas/Rect.h"

namespace sq {

class CTrace;

class CHeader {
public:
    std::string boreholeId;
    std::string fileName;  // not stored
    CRect headerBox{0, 0, 800, -61};
    int32_t titleLineY = -25;
    int32_t headerRows = 0;
    std::vector<CTrace*> entries;  // the document's traces, not owned
    std::vector<uint8_t> selected;
    int32_t extendSelection = 0;

    size_t EntryCount() const { return entries.size(); }
    // Sets entry i, appending unselected entries up to i as needed; clears its mark.
    void SetEntry(size_t i, CTrace* trace);
    void RemoveEntry(size_t i);
    void ClearEntries();
    // -1 inside the title area, else the 1-based position of the first entry whose
    // box contains the point (bounds inclusive), 0 for none.
    int HitTest(CPoint p) const;
    // A click: toggles every entry whose box contains p, after clearing the other
    // marks unless extendSelection is set. Nothing happens in the title area or
    // outside every box. Returns true when a mark changed.
    bool ToggleSelectionAt(CPoint p);
    bool IsSelected(size_t i) const { return i < selected.size() && selected[i] != 0; }
    void Select(size_t i, bool on = true) {
        if (i < selected.size()) selected[i] = on ? 1 : 0;
    }
    int SelectedCount() const;
    // Moves the cursor to the lowest selected position (the last position when none
    // is selected) and returns it.
    int FirstSelected();
    // Returns the cursor, then moves it to the next selected position, wrapping once.
    int NextSelected();
    void ClearSelections();
    // Selected positions in increasing order, by the first/next walk.
    std::vector<int> SelectedPositions();

    void WriteRecord(CBinaryWriter& w) const;
    void ReadRecord(CBinaryReader& r);

private:
    int cursor_ = 0;
};

}  // namespace sq
