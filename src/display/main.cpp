// Strataquill: the desktop program.
#include <QApplication>

#include "display/MainFrame.h"
#include "display/StrataquillApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sq::ui::CStrataquillApp::SetIdentity();
    QStringList args = QApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    auto frame = sq::ui::CStrataquillApp::InitInstance(args);
    return app.exec();
}
