#pragma once
// Dialog 183, "CLP Sonic Import Dialog": the holdoff, receiver gains and depth offset
// that the CLP data and wave files do not carry.
#include <QDialog>

#include "io/ClpImport.h"

class QSpinBox;
class QDoubleSpinBox;

namespace sq::ui {

class CClpImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit CClpImportDialog(QWidget* parent = nullptr);
    CClpImportParams Params() const;

private:
    QSpinBox* holdoff_;
    QSpinBox* nearGain_;
    QSpinBox* farGain_;
    QDoubleSpinBox* offset_;
};

}  // namespace sq::ui
