#pragma once
// The "Gamma Calibration" dialog: the Concentration button computes the concentration
// from the K factor, the K Factor button the K factor from the concentration; each
// result appears in its field and the dialog stays open until Done.
#include <QDialog>

#include "base/MessageSink.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace sq {
class CStrataquillDoc;
}

namespace sq::ui {

class CGammaCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    CGammaCalibrationDialog(CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent = nullptr);

    QComboBox* TraceList() const { return trace_; }
    QLineEdit* Edit(const QString& label) const;
    QPushButton* Button(const QString& text) const;
    // A button's computation ("Concentration" or "K Factor"); true when it gave a result.
    bool Compute(const QString& what);

private:
    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    QComboBox* trace_ = nullptr;
};

}  // namespace sq::ui
