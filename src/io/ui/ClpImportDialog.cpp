/*
 * Asks for the four CLP import settings in a form and hands them back as a CClpImportParams. The
 * constructor fills the fields from a default-constructed CClpImportParams, and Params reads
 * whatever they hold at the time of the call.
 */
#include "io/ui/ClpImportDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

namespace sq::ui {

CClpImportDialog::CClpImportDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("CLP Sonic Import Dialog");
    const CClpImportParams defaults;
    auto* form = new QFormLayout(this);
    // The spin boxes keep every entry inside its range, as the range check requires.
    holdoff_ = new QSpinBox(this);
    // The range is set before the value because a spin box clamps a value to the range it has at
    // that moment.
    holdoff_->setRange(0, 1000);
    holdoff_->setValue(defaults.holdoff);
    nearGain_ = new QSpinBox(this);
    nearGain_->setRange(1, 64);
    nearGain_->setValue(defaults.nearGain);
    farGain_ = new QSpinBox(this);
    farGain_->setRange(1, 64);
    farGain_->setValue(defaults.farGain);
    offset_ = new QDoubleSpinBox(this);
    offset_->setRange(-50.0, 50.0);
    // Set before the value, which would otherwise be rounded to the default two decimals.
    offset_->setDecimals(3);
    offset_->setValue(defaults.depthOffset);
    form->addRow("Enter holdoff time", holdoff_);
    form->addRow("Near reciever gain", nearGain_);
    form->addRow("Far reciever gain", farGain_);
    form->addRow("Depth offset to transmitter", offset_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Does not know whether the dialog was accepted, so the caller must check the result of exec
// first.
CClpImportParams CClpImportDialog::Params() const {
    CClpImportParams p;
    p.holdoff = holdoff_->value();
    p.nearGain = nearGain_->value();
    p.farGain = farGain_->value();
    p.depthOffset = offset_->value();
    return p;
}

}  // namespace sq::ui
