#pragma once
// The dialogs of the two companion programs: the repository update dialog of
// SQInstallHelper and the removal dialog of SQUninstallHelper.
#include <QDialog>
#include <QString>
#include <memory>

#include "base/MessageSink.h"
#include "repository/RepositoryUpgrade.h"

class QLabel;
class QPushButton;
class QTimer;

namespace sq::ui {

// "Updating Strataquill Repository": waits, then copies the old repository's records
// into the new one, one record each time the event loop is idle. OK closes it; when
// pressed before the copy is complete, the remaining records are copied first, so
// that none is lost when the old file is replaced.
class CUpdateDialog : public QDialog {
    Q_OBJECT
public:
    CUpdateDialog(QString oldPath, QString newPath, CMessageSink& sink, int delayMs = 5000,
                  bool closeWhenComplete = false, QWidget* parent = nullptr);
    ~CUpdateDialog() override;

    QString StatusText() const;
    // True when every record was visited and the new repository was written.
    bool Succeeded() const { return upgrade_ && upgrade_->IsComplete(); }
    bool Failed() const { return failed_; }

    QPushButton* OkButton() const { return ok_; }
    // Escape and the window's close box act as OK.
    void reject() override;

private:
    void Begin();
    void IdleStep();
    void OnOk();
    void ShowStatus();
    void Fail();

    QString oldPath_, newPath_;
    CMessageSink& sink_;
    bool closeWhenComplete_;
    bool failed_ = false;
    std::unique_ptr<CRepositoryUpgrade> upgrade_;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    QTimer* delay_ = nullptr;
    QTimer* idle_ = nullptr;
};

// "Uninstalling Strataquill...": Remove deletes the repository file when it is there
// (a failure is ignored and the file stays); Done closes.
class CRemoveDialog : public QDialog {
    Q_OBJECT
public:
    explicit CRemoveDialog(QString repositoryPath, QWidget* parent = nullptr);
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* DoneButton() const { return done_; }

private:
    void Remove();
    QString path_;
    QPushButton* remove_ = nullptr;
    QPushButton* done_ = nullptr;
};

// The two programs; each returns the exit status.
int RunInstallHelper(int argc, char** argv);
int RunUninstallHelper(int argc, char** argv);

}  // namespace sq::ui
