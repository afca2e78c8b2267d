#pragma once
// The sonic methods' dialogs in their own layout: the generated controls of the method
// (labels, ranges, trace lists, OK checks, Help) arranged in rows, column grids and
// group boxes, with the notes the dialogs carry. Registered as the dialogs of
// "first-arrival", "arrival-velocity", "fluid-velocity", "mechanical-properties" and
// "amplitude"; the menu commands and the plot view open them through ShowParamDialog.
#include <string>
#include <vector>

#include "processing/ui/MethodDialog.h"

namespace sq::ui {

// One line of a section: parameter keys side by side, each with its label (or, in a
// section with column headers, under its column's header).
struct CDialogLine {
    std::vector<std::string> keys;
    std::string caption;  // a read-only edit before the keys (the receiver's name); empty: none
    bool withCaption = false;
};

struct CDialogSection {
    std::string group;                 // group box title; empty: no box
    std::vector<std::string> columns;  // column headers; empty: each control beside its label
    std::vector<CDialogLine> lines;
    std::string note;                  // a note under the section; empty: none
    bool hidden = false;               // controls that the dialog keeps but does not show
};

class CSonicMethodDialog : public CMethodDialog {
    Q_OBJECT
public:
    CSonicMethodDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& initial, CMessageSink& sink,
                       const std::vector<CDialogSection>& sections, QWidget* parent = nullptr);
};

// The sections of a method's dialog (empty for a method without a layout of its own).
std::vector<CDialogSection> SonicDialogLayout(const std::string& methodName, const CStrataquillDoc* doc);

}  // namespace sq::ui
