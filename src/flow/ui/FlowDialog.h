#pragma once
// The flow modeling dialog: the method's generated dialog, with the Transmissivity
// box shown checked and disabled (that log is always written).
namespace sq::ui {

class CMethodDialog;

void SetUpFlowDialog(CMethodDialog& dialog);

}  // namespace sq::ui
