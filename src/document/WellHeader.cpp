/*
 * Copies the header texts and trace descriptions out of a document for editing and writes them
 * back only if something differs. Descriptions are matched to traces by position.
 */
#include "document/WellHeader.h"

#include <algorithm>

namespace sq {

CWellHeaderEdit WellHeaderEditOf(const CStrataquillDoc& doc) {
    CWellHeaderEdit e;
    e.boreholeId = doc.header.boreholeId;
    e.header = doc.wellHeader;
    for (const auto& t : doc.traces) e.descriptions.push_back(t->description);
    return e;
}

bool ApplyWellHeaderEdit(CStrataquillDoc& doc, const CWellHeaderEdit& edit) {
    // Works on a copy with the blank items already removed, so adding an empty row alone does not
    // count as a change.
    CWellHeader header = edit.header;
    auto blank = [](const CWellItem& i) { return i.mnemonic.find_first_not_of(" \t") == std::string::npos; };
    std::erase_if(header.well, blank);
    std::erase_if(header.parameters, blank);
    const size_t n = std::min(edit.descriptions.size(), doc.traces.size());
    bool changed = edit.boreholeId != doc.header.boreholeId || !(header == doc.wellHeader);
    // Stops at the first difference; one is enough to write everything back.
    for (size_t i = 0; i < n && !changed; ++i) changed = edit.descriptions[i] != doc.traces[i]->description;
    if (!changed) return false;
    doc.header.boreholeId = edit.boreholeId;
    doc.wellHeader = std::move(header);
    for (size_t i = 0; i < n; ++i) doc.traces[i]->description = edit.descriptions[i];
    doc.SetModified();
    doc.UpdateAllViews(kHintHeaderOnly);
    return true;
}

}  // namespace sq
