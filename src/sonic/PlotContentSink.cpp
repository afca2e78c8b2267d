#include "sonic/PlotContentSink.h"

#include "base/MessageSink.h"

namespace sq {

namespace {
CMessageSink*& Installed() {
    static CMessageSink* sink = nullptr;
    return sink;
}
}  // namespace

CMessageSink& PlotContentSink() {
    static CNullSink dropped;
    CMessageSink* s = Installed();
    return s ? *s : dropped;
}

CMessageSink* SetPlotContentSink(CMessageSink* sink) {
    CMessageSink* old = Installed();
    Installed() = sink;
    return old;
}

}  // namespace sq
