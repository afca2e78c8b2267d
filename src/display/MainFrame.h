#pragma once
#include <QMainWindow>

namespace sq::ui {

// The main window of the program.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
};

}  // namespace sq::ui
