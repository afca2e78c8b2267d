#pragma once
// The status window of long single operations: a modeless "Status" window with one
// line of text, shown on top and 100 pixels right of where it was placed.
#include <QDialog>
#include <string>

#include "jobs/StatusReporter.h"

class QLabel;

namespace sq::ui {

class CStatusDlg : public QDialog, public CStatusReporter {
    Q_OBJECT
public:
    CStatusDlg();
    // Shows the window on top, moved 100 pixels to the right.
    void ShowOnTop();
    // Sets the text and repaints it at once (the caller keeps working on this thread).
    void SetStatus(const std::string& text) override;
    QString StatusText() const;

private:
    QLabel* text_;
};

}  // namespace sq::ui
