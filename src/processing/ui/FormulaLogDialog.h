#pragma once
// The "Formula Log" dialog: the new log's name, units and formula, and the formulas
// stored in the repository (pick one, Add New, Save, Delete). OK computes the log.
#include <QDialog>
#include <memory>
#include <string>

#include "base/MessageSink.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sq {
class CStrataquillDoc;
class CRepository;
class CFormulaLogStore;
}  // namespace sq

namespace sq::ui {

class CFormulaLogDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the repository at repositoryPath for the stored formulas; when it cannot be
    // opened the fault has been reported and the list stays empty.
    CFormulaLogDialog(CStrataquillDoc& doc, const std::string& repositoryPath, CMessageSink& sink,
                      QWidget* parent = nullptr);
    ~CFormulaLogDialog() override;

    QLineEdit* LogNameEdit() const { return logName_; }
    QLineEdit* UnitsEdit() const { return units_; }
    QLineEdit* FormulaEdit() const { return formula_; }
    QComboBox* StoredList() const { return stored_; }
    QLineEdit* NewNameEdit() const { return newName_; }
    QPlainTextEdit* DescriptionEdit() const { return description_; }
    // How the formula is read ("Read as: ((0.35 - {Gamma}) / 600)") and the order notice.
    QLabel* ReadingLabel() const { return reading_; }
    QLabel* NoticeLabel() const { return notice_; }
    // The document's line traces, to insert as {name} at the formula's cursor.
    QComboBox* TraceList() const { return traces_; }
    QPushButton* Button(const QString& text) const;

    void accept() override;

private:
    void Select();
    void ShowReading();
    void InsertTrace(int index);
    void AddNew();
    void Save();
    void Delete();
    QString Selected() const;
    template <class F>
    void WithStore(F f);

    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    std::unique_ptr<CRepository> repository_;
    std::unique_ptr<CFormulaLogStore> store_;
    QLineEdit* logName_ = nullptr;
    QLineEdit* units_ = nullptr;
    QLineEdit* formula_ = nullptr;
    QComboBox* stored_ = nullptr;
    QLineEdit* newName_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLabel* reading_ = nullptr;
    QLabel* notice_ = nullptr;
    QComboBox* traces_ = nullptr;
};

}  // namespace sq::ui
