#include "io/ui/ImportDataDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sq::ui {

CImportDataDialog::CImportDataDialog(QWidget* parent) : QDialog(parent), group_(new QButtonGroup(this)) {
    setWindowTitle(kImportDataDialogTitle);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(kImportDataDialogText, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* box = new QGroupBox(kImportDataGroupText, this);
    auto* boxLayout = new QVBoxLayout(box);
    for (int i = 0; i < static_cast<int>(kImportDataChoiceTexts.size()); ++i) {
        auto* b = new QRadioButton(kImportDataChoiceTexts[static_cast<size_t>(i)], box);
        b->setStyleSheet("QRadioButton { padding: 2px; }");
        group_->addButton(b, i);
        boxLayout->addWidget(b);
        auto* label = qobject_cast<QRadioButton*>(b);
        label->setMinimumWidth(520);
    }
    group_->button(kTracesVersusDepth)->setChecked(true);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CImportDataDialog::Choice() const {
    int id = group_->checkedId();
    return id < 0 ? kTracesVersusDepth : id;
}

int CDialogImportDataChooser::ChooseVerticalAxis() {
    CImportDataDialog dlg(parent_);
    if (dlg.exec() != QDialog::Accepted) return kTracesVersusDepth;
    return dlg.Choice();
}

}  // namespace sq::ui
