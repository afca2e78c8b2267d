#pragma once
// The model list of the formation model dialogs: a group box to browse, save and delete
// the repository's models, one to add a new model, and Done/Help below them.
#include <QString>
#include <functional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QLineEdit;

namespace sq::ui {

struct CModelListBoxes {
    QComboBox* models = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* newName = nullptr;
    QLineEdit* newDescription = nullptr;
};

struct CModelListActions {
    std::function<void()> save, remove, create;
    std::function<void(const QString&)> select;
};

// Adds the boxes to `top` (the browse box titled `browseTitle`) and wires their buttons
// to `actions`; Done accepts the dialog, Help opens `helpTopic` where it has a page.
CModelListBoxes AddModelListBoxes(QDialog* dialog, QBoxLayout* top, const QString& browseTitle, int helpTopic,
                                  CModelListActions actions);

}  // namespace sq::ui
