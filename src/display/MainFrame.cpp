#include "display/MainFrame.h"

#include <QMdiArea>
#include <QStatusBar>

namespace sq::ui {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Strataquill");
    setCentralWidget(new QMdiArea(this));
    statusBar()->showMessage("Ready");
    resize(1000, 750);
}

}  // namespace sq::ui
