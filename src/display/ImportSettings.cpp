#include "display/ImportSettings.h"

#include <QSettings>

namespace sq::ui {

namespace {
constexpr const char* kAutoScaleKey = "Import/AutoScale";
}

bool ImportAutoScale() { return QSettings("Ardelune", "Strataquill").value(kAutoScaleKey, true).toBool(); }

void SetImportAutoScale(bool on) { QSettings("Ardelune", "Strataquill").setValue(kAutoScaleKey, on); }

}  // namespace sq::ui
