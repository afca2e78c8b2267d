#pragma once
// The program's settings for the LAS and text imports (per-user settings store).

namespace sq::ui {

// "Auto Scale Imported Curves": imported curves get scales rounded around their data
// and distinct colours. On unless the user turned it off.
bool ImportAutoScale();
void SetImportAutoScale(bool on);

}  // namespace sq::ui
