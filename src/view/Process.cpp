/*
 * Gives plot contents neutral defaults and a linear lookup of traces the document still holds.
 */
#include "view/Process.h"

#include "document/StrataquillDoc.h"

namespace sq {

int CProcess::Process(bool /*fromMenu*/) { return 1; }

void CProcess::Draw(CCanvas& /*canvas*/) {}

bool CProcess::InDocument(const CTrace* trace) const {
    if (!trace || !document) return false;
    // Compares addresses without dereferencing trace, which may already be deleted.
    for (const auto& t : document->traces)
        if (t.get() == trace) return true;
    return false;
}

}  // namespace sq
