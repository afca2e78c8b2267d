// Strataquill: the desktop program.
#include <QApplication>
#include <QFile>
#include <QIcon>

#include "display/MainFrame.h"
#include "display/StrataquillApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sq::ui::CStrataquillApp::SetIdentity();
    // The desktop matches the windows with strataquill.desktop; the icon is the
    // installed one (from the icon theme, or beside the program folder).
    QGuiApplication::setDesktopFileName("strataquill");
    QIcon icon = QIcon::fromTheme("strataquill");
    const QString file = QApplication::applicationDirPath() + "/../../share/icons/hicolor/scalable/apps/strataquill.svg";
    if (icon.isNull() && QFile::exists(file)) icon = QIcon(file);
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
    QStringList args = QApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    auto frame = sq::ui::CStrataquillApp::InitInstance(args);
    return app.exec();
}
