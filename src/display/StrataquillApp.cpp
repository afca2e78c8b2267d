#include "display/StrataquillApp.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>

#include "display/JobRunner.h"
#include "display/CrossPlotView.h"
#include "display/MainFrame.h"
#include "processing/ui/MethodDialog.h"

namespace sq::ui {

void UseSettingsFolder(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString SettingsFilePath() { return QSettings("Ardelune", "Strataquill").fileName(); }

void CStrataquillApp::SetIdentity() {
    if (const QString dir = qEnvironmentVariable(kSettingsDirEnvVar); !dir.isEmpty()) UseSettingsFolder(dir);
    QCoreApplication::setOrganizationName("Ardelune");
    QCoreApplication::setApplicationName("Strataquill");
#ifdef SQ_VERSION
    QCoreApplication::setApplicationVersion(SQ_VERSION);
#endif
}

std::unique_ptr<CMainFrame> CStrataquillApp::InitInstance(const QStringList& args, bool show) {
    SetIdentity();
    auto frame = std::make_unique<CMainFrame>();
    // Methods started from dialogs run their jobs step by step with the progress window.
    InstallJobRunner(*frame);
    // The plot-view commands open the plot view.
    RegisterCrossPlotView();
    // Every method's menu command and dialog.
    InstallMethodCommands();
    // The window covers the desktop's work area and opens maximized.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frame->setGeometry(screen->availableGeometry());
    for (const QString& a : args) {
        if (a.startsWith('-')) continue;  // options of the toolkit
        frame->OpenDocumentFile(a);
    }
    if (show) frame->showMaximized();
    return frame;
}

}  // namespace sq::ui
