#pragma once
// Start-up of the program: the main frame, and the document named on the command line.
#include <QString>
#include <QStringList>
#include <memory>

namespace sq::ui {

class CMainFrame;

// The environment variable that names another folder for the per-user settings (the
// recent-file list, stored dialog defaults): test runs and trials keep the user's own
// settings untouched.
inline constexpr const char* kSettingsDirEnvVar = "STRATAQUILL_SETTINGS_DIR";

// Keeps every per-user settings file of the program (and of the toolkit's dialogs) in
// `folder` from now on.
void UseSettingsFolder(const QString& folder);
// The file the per-user settings of "Ardelune"/"Strataquill" are kept in.
QString SettingsFilePath();

class CStrataquillApp {
public:
    // Sets the application's names (settings store "Ardelune"/"Strataquill") and,
    // when STRATAQUILL_SETTINGS_DIR names a folder, keeps the settings there.
    static void SetIdentity();
    // Creates the main frame from the program's arguments (without the program name):
    // no file named starts without any document; a named file is opened. `show` false
    // leaves the window hidden (tests).
    static std::unique_ptr<CMainFrame> InitInstance(const QStringList& args, bool show = true);
};

}  // namespace sq::ui
