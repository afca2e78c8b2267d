#pragma once
// The templates dialog: stores the active document's layout as a named template,
// rewrites or deletes templates, and applies one to the document.
#include <QDialog>
#include <string>

#include "base/MessageSink.h"
#include "repository/Templates.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace sq {
class CStrataquillDoc;
}

#include "repository/ui/ProgramRepository.h"

namespace sq::ui {

// Help topic of the templates dialog.
inline constexpr int kTemplatesHelpTopic = 0x20000 + 185;

class CTemplatesDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the repository at repositoryPath; when that fails the fault has been
    // reported through sink and IsOpen() is false (the dialog should not be shown).
    CTemplatesDialog(CStrataquillDoc& doc, const std::string& repositoryPath, CMessageSink& sink,
                     QWidget* parent = nullptr);
    bool IsOpen() const { return store_.IsOpen(); }

    QComboBox* NameList() const { return names_; }
    QPlainTextEdit* DescriptionEdit() const { return description_; }
    QLineEdit* NewNameEdit() const { return newName_; }
    QPushButton* Button(const QString& text) const;

signals:
    void helpRequested(int topic);

private:
    void FillNames(const QString& select);
    void ShowDescription();
    void LimitDescription();
    QString Selected() const;
    void AddNew();
    void Save();
    void Delete();
    void Apply();

    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    CTemplateStore store_;
    QComboBox* names_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* newName_ = nullptr;
};

// The main frame's "T&emplates" command: runs the dialog on doc with the program's
// repository (STRATAQUILL_REPOSITORY, else SQRepository.mdb beside the program) and
// message boxes. True when a template was applied.
bool RunTemplatesDialog(QWidget* parent, CStrataquillDoc& doc);

}  // namespace sq::ui
