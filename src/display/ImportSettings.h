#pragma once
// The program's settings for the LAS, text and raw-data imports (per-user settings
// store), and the layout step the import commands end with.
#include <cstddef>
#include <vector>

namespace sq {
class CStrataquillDoc;
class CMessageSink;
}  // namespace sq

namespace sq::ui {

// "Auto Scale Imported Curves": imported curves are laid out by the curve families of
// the repository (track, scale, colour), the others scaled around their data. On
// unless the user turned it off.
bool ImportAutoScale();
void SetImportAutoScale(bool on);

// After an import into a new document: lays out the line traces from `first` on with
// the repository's curve families (ApplyImportLayout), when the setting above is on.
// keepScale marks the traces whose file gave their track and scale.
void LayOutImportedTraces(CStrataquillDoc& doc, size_t first, CMessageSink& sink,
                          const std::vector<bool>& keepScale = {});

}  // namespace sq::ui
