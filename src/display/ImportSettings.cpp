/*
 * Keeps the auto-scale switch in the per-user settings and lets an import's closing layout step
 * run only while that switch is on.
 */
#include "display/ImportSettings.h"

#include <QCoreApplication>
#include <QSettings>

#include "repository/ImportLayout.h"
#include "repository/Repository.h"

namespace sq::ui {

namespace {
constexpr const char* kAutoScaleKey = "Import/AutoScale";
}

// With nothing stored yet the value reads as true, so only a stored false turns the layout off.
bool ImportAutoScale() { return QSettings("Ardelune", "Strataquill").value(kAutoScaleKey, true).toBool(); }

void SetImportAutoScale(bool on) { QSettings("Ardelune", "Strataquill").setValue(kAutoScaleKey, on); }

void LayOutImportedTraces(CStrataquillDoc& doc, size_t first, CMessageSink& sink, const std::vector<bool>& keepScale) {
    if (!ImportAutoScale()) return;
    LayOutImport(doc, first, ResolveRepositoryPath(QCoreApplication::applicationDirPath().toStdString()), sink,
                 keepScale);
}

}  // namespace sq::ui
