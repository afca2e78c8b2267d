// The program's message boxes for what the sonic plot contents report while the user
// works in the plot view (a depth without caliper, parameters that do not fit the
// traces, depths skipped by an automatic run).
#include <QApplication>

#include "display/UiServices.h"
#include "sonic/PlotContentSink.h"

namespace sq::ui {

namespace {

// Message boxes over the window that is active when the message comes.
class CActiveWindowSink : public CMessageSink {
public:
    void Warn(const std::string& text) override { CMessageBoxSink(QApplication::activeWindow()).Warn(text); }
    void Notify(const std::string& text) override { CMessageBoxSink(QApplication::activeWindow()).Notify(text); }
    bool AskYesNo(const std::string& text) override {
        return CMessageBoxSink(QApplication::activeWindow()).AskYesNo(text);
    }
};

[[maybe_unused]] const bool installed = [] {
    static CActiveWindowSink sink;
    SetPlotContentSink(&sink);
    return true;
}();

}  // namespace

}  // namespace sq::ui
