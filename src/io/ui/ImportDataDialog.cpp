#include "io/ui/ImportDataDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sq::ui {

namespace {

// The wrapped text of one choice; clicking it checks its button.
class CChoiceLabel : public QLabel {
public:
    CChoiceLabel(const QString& text, QAbstractButton* button, QWidget* parent) : QLabel(text, parent), button_(button) {
        setWordWrap(true);
        setBuddy(button);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            button_->setChecked(true);
            button_->setFocus();
        }
    }

private:
    QAbstractButton* button_;
};

}  // namespace

CImportDataDialog::CImportDataDialog(QWidget* parent) : QDialog(parent), group_(new QButtonGroup(this)) {
    setWindowTitle(kImportDataDialogTitle);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(kImportDataDialogText, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* box = new QGroupBox(kImportDataGroupText, this);
    auto* grid = new QGridLayout(box);
    // The choice texts are long: each stands wrapped beside its button, and a click on
    // the text chooses it as a click on the button does.
    for (int i = 0; i < static_cast<int>(kImportDataChoiceTexts.size()); ++i) {
        const QString choice = kImportDataChoiceTexts[static_cast<size_t>(i)];
        auto* b = new QRadioButton(box);
        b->setAccessibleName(choice);
        group_->addButton(b, i);
        auto* label = new CChoiceLabel(choice, b, box);
        grid->addWidget(b, i, 0, Qt::AlignTop);
        grid->addWidget(label, i, 1);
    }
    grid->setColumnStretch(1, 1);
    group_->button(kTracesVersusDepth)->setChecked(true);
    layout->addWidget(box);
    // One button: the dialog has no way to cancel the import; closing it answers 0.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Wide enough for the texts to read in a few lines, and just tall enough for them.
    const int width = 560;
    resize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : sizeHint().height());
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
