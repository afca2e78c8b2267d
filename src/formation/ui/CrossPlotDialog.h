#pragma once
// "Cross Plot Processing": the parameters of the cross plot content, with the model
// list's description labels and the scales shown as OK adjusts them.
#include <QDialog>

#include "processing/Method.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace sq::ui {

class CCrossPlotDialog : public QDialog {
    Q_OBJECT
public:
    CCrossPlotDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& values, CMessageSink& sink,
                     QWidget* parent = nullptr);
    const CParamValues& Values() const { return values_; }
    void accept() override;
    // The model list's choice: the three description labels follow it.
    void ModelChosen();

    QComboBox* hTrace = nullptr;
    QComboBox* vTrace = nullptr;
    QComboBox* zTrace = nullptr;
    QLineEdit* hMin = nullptr;
    QLineEdit* hMax = nullptr;
    QLineEdit* vMin = nullptr;
    QLineEdit* vMax = nullptr;
    QLineEdit* zMin = nullptr;
    QLineEdit* zMax = nullptr;
    QLineEdit* interval = nullptr;
    QCheckBox* hLog = nullptr;
    QCheckBox* vLog = nullptr;
    QRadioButton* mode[4]{};
    QComboBox* model = nullptr;
    QLabel* modelType = nullptr;
    QLabel* xTraceLabel = nullptr;
    QLabel* yTraceLabel = nullptr;
    QCheckBox* generate = nullptr;

private:
    const CMethod& method_;
    CStrataquillDoc* doc_;
    CMessageSink& sink_;
    CParamValues values_;
};

}  // namespace sq::ui
