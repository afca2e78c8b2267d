#pragma once
// "Cement Bond Log Processing": the current document's traces and depths, the current
// model, and the editor of the repository's CBL models. Use Current and Apply Model
// keep the dialog open; Done closes it.
#include <QDialog>
#include <memory>
#include <string>

#include "sonic/CementBondLog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QPushButton;

namespace sq {
class CStrataquillDoc;
class CMessageSink;
class CRepository;
}  // namespace sq

namespace sq::ui {

class CCementBondLogDialog : public QDialog {
    Q_OBJECT
public:
    // repositoryPath: the repository whose CBL table the model editor works on.
    CCementBondLogDialog(CStrataquillDoc& doc, const std::string& repositoryPath, CMessageSink& sink,
                         QWidget* parent = nullptr);
    ~CCementBondLogDialog() override;

    // The buttons (tests press them as the user would).
    void ChooseModel(const QString& name);
    void SaveModel();
    void DeleteModel();
    void AddModel();
    void UseCurrent();
    void ApplyModel();

    // Controls by their labels (tests).
    QComboBox* names = nullptr;
    QLineEdit* bondedAmplitude = nullptr;
    QLineEdit* unbondedAmplitude = nullptr;
    QLineEdit* windowLength = nullptr;
    QPlainTextEdit* description = nullptr;
    QLineEdit* newName = nullptr;
    QPlainTextEdit* newDescription = nullptr;
    QLineEdit* bondedDepth = nullptr;
    QLineEdit* unbondedDepth = nullptr;
    QComboBox* fluidVelocity = nullptr;
    QComboBox* caliper = nullptr;
    QComboBox* nearWave = nullptr;
    QComboBox* farWave = nullptr;
    QLineEdit* nearOffset = nullptr;
    QLineEdit* farOffset = nullptr;
    QRadioButton* feet = nullptr;
    QRadioButton* meters = nullptr;

private:
    // The controls as method parameter text; false (reported) when a value cannot be
    // read.
    bool ReadParams(CCementBondParams& p, bool withModel);
    bool ReadModel(double& bonded, double& unbonded, int& window);
    template <class F>
    void WithModels(F&& f);

    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    std::unique_ptr<CRepository> repository_;
    std::unique_ptr<CCementBondModels> models_;
};

}  // namespace sq::ui
