/*
 * Finds input line traces by name and builds empty output traces that take their vertical unit and
 * depth scale from the document's first trace.
 */
#include "formation/FormationLogs.h"

#include "document/StrataquillDoc.h"

namespace sq {

const CLineTrace* FindLastLineTrace(const CStrataquillDoc& doc, const std::string& name) {
    // Testing before decrementing lets the unsigned index stop at 0, and counting down makes the
    // last match win.
    for (size_t i = doc.TraceCount(); i-- > 0;)
        if (doc.KindAt(i) == kLineTraceKind && doc.TraceAt(i)->name == name)
            return dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
    return nullptr;
}

std::unique_ptr<CLineTrace> MakeOutputLog(const CStrataquillDoc& doc, const std::string& name,
                                          const std::string& units) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 1.0f, units);
    if (const CTrace* first = doc.TraceAt(0)) {
        t->verticalUnit = first->verticalUnit;
        t->depthScale = first->depthScale;
    } else {
        t->verticalUnit = kMeters;
        t->depthScale = 10.0f;
    }
    return t;
}

}  // namespace sq
