// The program's side of the flow method: the "Flow Modeling Dialog" (the generated
// method dialog with its always-on Transmissivity box disabled), the status window of
// a view-only inversion, message boxes for the flow view, and the right click that
// sends the flow command again.
#include <QApplication>
#include <QWidget>
#include <memory>

#include <QAction>

#include "display/CommandIds.h"
#include "display/StatusDlg.h"
#include "display/UiServices.h"
#include "flow/FlowParams.h"
#include "flow/FlowProcess.h"
#include "flow/ui/FlowDialog.h"
#include "processing/ui/MethodDialog.h"

namespace sq::ui {

void SetUpFlowDialog(CMethodDialog& dialog) {
    if (QWidget* box = dialog.Control(flowkeys::kTransmissivity)) box->setEnabled(false);
}

namespace {

bool ShowFlowDialog(const CMethod& method, CStrataquillDoc* doc, CParamValues& values, CMessageSink& sink,
                    QWidget* parent) {
    CMethodDialog dialog(method, doc, values, sink, parent);
    SetUpFlowDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    values = dialog.Values();
    return true;
}

// Runs a menu command of the main window as its menu entry would.
void SendCommand(int id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QAction* a : w->findChildren<QAction*>())
            if (a->property("command").toInt() == id) {
                a->trigger();
                return;
            }
}

struct CFlowUiRegistrar {
    CFlowUiRegistrar() {
        RegisterParamDialog("flow", ShowFlowDialog);
        CFlowProcess::StatusWindowFactory() = []() -> std::unique_ptr<CStatusReporter> {
            auto window = std::make_unique<CStatusDlg>();
            window->ShowOnTop();
            return window;
        };
        static CMessageBoxSink boxes(nullptr);
        CFlowProcess::DefaultSink() = &boxes;
        FlowRightButtonCommand() = [] { SendCommand(ID_TRANSMISSIVITY); };
    }
} registrar;

}  // namespace
}  // namespace sq::ui
