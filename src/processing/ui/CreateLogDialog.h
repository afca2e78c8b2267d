#pragma once
// The "Create or Edit Log" dialog: Apply creates or edits the log with the current
// values and leaves the dialog open; Done closes it.
#include <QDialog>

#include "base/MessageSink.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace sq {
class CStrataquillDoc;
}

namespace sq::ui {

class CCreateLogDialog : public QDialog {
    Q_OBJECT
public:
    CCreateLogDialog(CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent = nullptr);

    QComboBox* LogList() const { return log_; }
    QLineEdit* Edit(const QString& label) const;
    QCheckBox* MaxDepthCheck() const { return maxDepth_; }
    QPushButton* Button(const QString& text) const;
    // Applies the current values; true when the log was created or changed.
    bool Apply();

private:
    void FillLogs();

    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    QComboBox* log_ = nullptr;
    QCheckBox* maxDepth_ = nullptr;
};

}  // namespace sq::ui
