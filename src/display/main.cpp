// Strataquill: the desktop program.
#include <QApplication>

#include "display/MainFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Ardelune");
    QApplication::setApplicationName("Strataquill");
    QApplication::setApplicationVersion(SQ_VERSION);
    sq::ui::CMainFrame frame;
    frame.show();
    return app.exec();
}
