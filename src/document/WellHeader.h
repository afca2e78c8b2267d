#pragma once
// What the Well Header dialog shows and edits: the borehole ID, the ~Well and
// ~Parameter items and each trace's description, and how an edit is given back to the
// document (the dialog is a shell over these two functions).
#include <string>
#include <vector>

#include "document/StrataquillDoc.h"

namespace sq {

struct CWellHeaderEdit {
    std::string boreholeId;
    CWellHeader header;
    std::vector<std::string> descriptions;  // one per trace of the document, in order
};

CWellHeaderEdit WellHeaderEditOf(const CStrataquillDoc& doc);

// Gives the document the edited texts: items without a mnemonic are left out, texts are
// kept as typed. False, with the document unchanged, when the edit is what the document
// has; otherwise true, the document is marked modified and its views redrawn (hint 3).
// A description list of another length than the traces is taken as far as it goes.
bool ApplyWellHeaderEdit(CStrataquillDoc& doc, const CWellHeaderEdit& edit);

}  // namespace sq
