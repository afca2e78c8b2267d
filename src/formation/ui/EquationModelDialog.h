#pragma once
// "Equation Models": equation, logs, coefficients with ground-truth calibration, and the
// editor of the repository table EquationModels. A thin shell over the equation-model
// method: each button fills the method's parameters and runs it.
#include <QDialog>

#include "processing/Method.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace sq::ui {

class CEquationModelDialog : public QDialog {
    Q_OBJECT
public:
    CEquationModelDialog(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent = nullptr);

    bool New();
    bool Save();
    bool Delete();
    void SelectModel(const QString& name);
    void done(int r) override;

    QComboBox* equation = nullptr;
    QCheckBox* generate = nullptr;
    QLabel* logsLine = nullptr;
    QLabel* coefLine = nullptr;
    QComboBox* logs[3]{};
    QLabel* logLabel[3]{};
    QLineEdit* coef[4]{};
    QLabel* coefLabel[4]{};
    QCheckBox* mark[4]{};
    QLineEdit* depth[4]{};
    QLineEdit* value[4]{};
    QLabel* rowLabel[4]{};
    QLabel* quantity = nullptr;
    QComboBox* models = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* newName = nullptr;
    QLineEdit* newDescription = nullptr;

private:
    bool RunButton(const std::string& button);
    void UpdateLabels();
    void MarkChanged(int k);
    void FillModelList();
    const CMethod& method_;
    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    bool marking_ = false;
};

}  // namespace sq::ui
