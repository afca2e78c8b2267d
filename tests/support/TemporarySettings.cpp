// Linked into every Qt test program: before the test starts, the per-user settings (the
// recent-file list, stored dialog defaults, the toolkit's file-dialog history) and the
// other standard folders move to a temporary folder of this run, so that no test reads
// or writes the settings of the user who runs it. Programs the tests start inherit the
// folder through STRATAQUILL_SETTINGS_DIR.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "display/StrataquillApp.h"

namespace {

void UseTemporarySettings() {
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir dir(QDir::tempPath() + "/sq-test-settings-XXXXXX");
    if (!dir.isValid()) qFatal("cannot make a temporary settings folder: %s", qPrintable(dir.errorString()));
    qputenv(sq::ui::kSettingsDirEnvVar, QFile::encodeName(dir.path()));
    sq::ui::UseSettingsFolder(dir.path());
    // A test that would still reach the user's settings stops here.
    const QString file = sq::ui::SettingsFilePath();
    if (!file.startsWith(dir.path() + '/'))
        qFatal("the settings of the tests are not in their temporary folder: %s", qPrintable(file));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(UseTemporarySettings)
