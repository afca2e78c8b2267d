#include "formation/ui/ModelListBoxes.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "display/HelpPages.h"

namespace sq::ui {

CModelListBoxes AddModelListBoxes(QDialog* dialog, QBoxLayout* top, const QString& browseTitle, int helpTopic,
                                  CModelListActions actions) {
    CModelListBoxes boxes;
    auto* browse = new QGroupBox(browseTitle, dialog);
    auto* bl = new QGridLayout(browse);
    boxes.models = new QComboBox(browse);
    boxes.models->setObjectName("Name");
    boxes.description = new QLineEdit(browse);
    auto* save = new QPushButton("Save", browse);
    save->setToolTip("Press this button to save the selected model in the repository");
    auto* del = new QPushButton("Delete", browse);
    del->setToolTip("Press this button to delete the selected model from the repository");
    bl->addWidget(new QLabel("Name", browse), 0, 0);
    bl->addWidget(boxes.models, 0, 1);
    bl->addWidget(save, 0, 2);
    bl->addWidget(new QLabel("Description", browse), 1, 0);
    bl->addWidget(boxes.description, 1, 1);
    bl->addWidget(del, 1, 2);
    top->addWidget(browse);

    auto* add = new QGroupBox("Add a New Model", dialog);
    auto* al = new QGridLayout(add);
    boxes.newName = new QLineEdit(add);
    boxes.newDescription = new QLineEdit(add);
    auto* create = new QPushButton("New", add);
    create->setToolTip("Press this button to to generate a new model");
    al->addWidget(new QLabel("Model Name", add), 0, 0);
    al->addWidget(boxes.newName, 0, 1);
    al->addWidget(create, 0, 2);
    al->addWidget(new QLabel("Description", add), 1, 0);
    al->addWidget(boxes.newDescription, 1, 1);
    top->addWidget(add);

    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton("Done", QDialogButtonBox::AcceptRole);
    InstallHelpButton(buttons->addButton(QDialogButtonBox::Help), helpTopic);
    top->addWidget(buttons);

    QObject::connect(save, &QPushButton::clicked, dialog, actions.save);
    QObject::connect(del, &QPushButton::clicked, dialog, actions.remove);
    QObject::connect(create, &QPushButton::clicked, dialog, actions.create);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(boxes.models, &QComboBox::textActivated, dialog, actions.select);
    return boxes;
}

}  // namespace sq::ui
