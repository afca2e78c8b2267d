#pragma once
// The base of every plot content: it computes a result for one depth sample of the
// document and draws it inside the plot view's frame. The plot view owns its content
// for the view's life and routes the mouse and keys to it.
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/PlotFrame.h"

namespace sq {

class CStrataquillDoc;
class CTrace;
class CMessageSink;

class CProcess {
public:
    explicit CProcess(CStrataquillDoc* doc) : document(doc) {}
    virtual ~CProcess() = default;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Computes the result for the current index. fromMenu: the user started the method
    // from its menu command, so the content asks for its parameters again. Nonzero when
    // the content is usable (parameters accepted); the view that was opened for a
    // command is closed on 0. The base returns 1.
    virtual int Process(bool fromMenu);
    // Draws the result inside the frame (logical units of the plot view). The base
    // draws nothing.
    virtual void Draw(CCanvas& canvas);
    // Right button in the plot view: contents reopen their dialog. The base does nothing.
    virtual void OnRightButton() {}

    // current index = index, and the result is no longer ready.
    void SetCurrentIndex(int32_t index) {
        currentIndex = index;
        ready = false;
    }

    // ---- what the plot view asks of its content -------------------------------------
    // Sets the axis fields that the content decides (ranges, and names and units where
    // the mode leaves them to the content). Called each time the view is drawn, after
    // the view has set the names its mode fixes. The base leaves them as they are.
    virtual void FillAxes(CPlotAxes& /*axes*/) const {}
    // Left button at a client point (device pixels) with the client rectangle: the
    // wave view's pick, the spectrum's hit test, the cross plot's click. The point
    // (0, 0) means the button was released (or the view lost the focus). True when
    // something changed.
    virtual bool Click(int32_t /*x*/, int32_t /*y*/, const CRect& /*client*/) { return false; }
    // Keys "1", "2", "3" (which = 1..3) at the last mouse position: the mode velocity
    // pick. True when a value was stored.
    virtual bool PickAtMouse(int which, int32_t /*x*/, int32_t /*y*/, const CRect& /*client*/) {
        (void)which;
        return false;
    }

    // True when the document still holds the trace. Contents keep links to the traces
    // they work on; the user may delete those (or undo their making) while the plot
    // view is open, and a content checks its links before it follows them.
    bool InDocument(const CTrace* trace) const;

    // The trace of the document whose samples the current index counts (the trace the
    // plot shows); null when the content has none yet, and the document's first trace
    // then counts. The depth slider and its depth readout follow it.
    virtual const CTrace* DepthTrace() const { return nullptr; }

    // What a printed plot states of how it was made: the method's name and one text per
    // parameter in force ("Window Length: 100 us"). The base: none.
    virtual std::string MethodName() const { return {}; }
    virtual std::vector<std::string> ParameterTexts() const { return {}; }

    bool ready = false;                  // a result exists for currentIndex
    // Where the content's messages go (the command line's standard error, a test's
    // recording); null: the program's own place for them (message boxes, or nowhere
    // for contents that have none).
    CMessageSink* sink = nullptr;
    // Not owned; null once the plot view has let go of a document that is closing.
    CStrataquillDoc* document = nullptr;
    int32_t currentIndex = 0;
};

}  // namespace sq
