#pragma once
// "Graphical Models": the editor of the repository table GraphicalModels. A thin shell
// over the graphical-model method: each button fills the method's parameters and runs it.
#include <QDialog>

#include "processing/Method.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace sq::ui {

class CGraphicalModelDialog : public QDialog {
    Q_OBJECT
public:
    CGraphicalModelDialog(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent = nullptr);

    // The buttons (tests press them directly).
    bool New();
    bool Save();
    bool Delete();
    void SelectModel(const QString& name);
    void SetType(int type);

    QLineEdit* constituentName[3]{};
    QLineEdit* xValue[3]{};
    QLineEdit* yValue[3]{};
    QLabel* rowLabel[3]{};
    QRadioButton* typeRadio[3]{};
    QLineEdit* xLogName = nullptr;
    QLineEdit* yLogName = nullptr;
    QComboBox* models = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* newName = nullptr;
    QLineEdit* newDescription = nullptr;

private:
    bool RunButton(const std::string& button);
    void UpdateRowLabels();
    void FillModelList();
    const CMethod& method_;
    CStrataquillDoc& doc_;
    CMessageSink& sink_;
};

}  // namespace sq::ui
