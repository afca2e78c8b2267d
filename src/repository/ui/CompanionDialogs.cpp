/*
 * Runs the two helper programs around an installation: one brings the user's old records into the
 * new repository and puts that file in place, the other offers to delete the repository. Each
 * returns at once unless its command line begins with its own switch. CUpdateDialog drives a
 * CRepositoryUpgrade from two timers: delay_ leads to Begin, which opens the files, and idle_ then
 * runs one Step at a time, while OK does the remaining steps in one go. RunInstallHelper replaces
 * the old file only after the dialog has succeeded, or when there is no old file.
 */
#include "repository/ui/CompanionDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "repository/Repository.h"

namespace sq::ui {

namespace {

// Adds the About entry to the dialog's window menu (its context menu here).
void AddAboutAction(QDialog* dialog, const QString& entry, const QString& title, const QString& text) {
    auto* separator = new QAction(dialog);
    separator->setSeparator(true);
    auto* about = new QAction(entry, dialog);
    // The dialog is the context object, so the connection ends with it, and title and text are
    // captured by value because they must outlast this call.
    QObject::connect(about, &QAction::triggered, dialog, [dialog, title, text] { QMessageBox::about(dialog, title, text); });
    dialog->addAction(separator);
    dialog->addAction(about);
    dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace

// ---- update dialog -------------------------------------------------------------------

CUpdateDialog::CUpdateDialog(QString oldPath, QString newPath, CMessageSink& sink, int delayMs,
                             bool closeWhenComplete, QWidget* parent)
    : QDialog(parent), oldPath_(std::move(oldPath)), newPath_(std::move(newPath)), sink_(sink),
      closeWhenComplete_(closeWhenComplete) {
    setWindowTitle("Updating Strataquill Repository");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Adding old repository records to new repository.", this));
    status_ = new QLabel("Updating...", this);
    status_->setObjectName("status");
    layout->addWidget(status_);
    ok_ = new QPushButton("OK", this);
    ok_->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok_);
    layout->addLayout(row);
    connect(ok_, &QPushButton::clicked, this, &CUpdateDialog::OnOk);
    AddAboutAction(this, "&About SQInstallHelper...", "About SQInstallHelper", "SQInstallHelper Version 1.0");

    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    connect(delay_, &QTimer::timeout, this, &CUpdateDialog::Begin);
    // No file is touched until this timer fires or the user presses OK. A negative delay counts as
    // 0.
    delay_->start(std::max(0, delayMs));
    idle_ = new QTimer(this);  // interval 0: fires whenever the event loop is idle
    connect(idle_, &QTimer::timeout, this, &CUpdateDialog::IdleStep);
}

// If the dialog goes away before the copy is complete, upgrade_ goes with it and its open
// transaction rolls back.
CUpdateDialog::~CUpdateDialog() = default;

QString CUpdateDialog::StatusText() const { return status_->text(); }

// Needs upgrade_, so it is called only after Begin has succeeded.
void CUpdateDialog::ShowStatus() { status_->setText(QString::fromStdString(upgrade_->StatusText())); }

void CUpdateDialog::Fail() {
    failed_ = true;
    idle_->stop();
    // The base class is called by name because the dialog's own reject may finish the copy instead
    // of closing.
    QDialog::reject();
}

// Escape and the window's close button arrive here. Before a failure they act like OK and finish
// the copy, so closing the window does not abandon it halfway.
void CUpdateDialog::reject() {
    if (failed_)
        QDialog::reject();
    else
        OnOk();
}

void CUpdateDialog::Begin() {
    // Both the timer and OnOk can call this, and the files must be opened only once.
    if (upgrade_ || failed_) return;
    upgrade_ = std::make_unique<CRepositoryUpgrade>();
    if (!upgrade_->Open(oldPath_.toStdString(), newPath_.toStdString(), sink_)) {
        upgrade_.reset();
        Fail();
        return;
    }
    idle_->start(0);
}

void CUpdateDialog::IdleStep() {
    if (!upgrade_) return;
    // One record per timer event returns control to the event loop between records, so the window
    // keeps painting and the buttons work.
    CRepositoryUpgrade::Result r = upgrade_->Step(sink_);
    ShowStatus();
    if (r == CRepositoryUpgrade::Result::More) return;
    idle_->stop();
    if (r == CRepositoryUpgrade::Result::Failed) {
        Fail();
    } else if (closeWhenComplete_) {
        accept();
    }
}

void CUpdateDialog::OnOk() {
    if (failed_) return;
    // Both timers stop first, since the rest of the copy runs here without the event loop.
    delay_->stop();
    idle_->stop();
    // OK was pressed during the opening delay, so the files are opened now. Begin starts idle_ on
    // success, hence the second stop.
    if (!upgrade_) {
        Begin();
        if (failed_) return;
        idle_->stop();
    }
    if (upgrade_->RunToEnd(sink_) != CRepositoryUpgrade::Result::Complete) {
        Fail();
        return;
    }
    ShowStatus();
    accept();
}

// ---- removal dialog ------------------------------------------------------------------

CRemoveDialog::CRemoveDialog(QString repositoryPath, QWidget* parent) : QDialog(parent), path_(std::move(repositoryPath)) {
    setWindowTitle("Uninstalling Strataquill...");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Repository", this);
    auto* inner = new QVBoxLayout(group);
    auto* text = new QLabel(
        "Press the 'Remove' button to remove the Strataquill repository.  The repository will not be removed "
        "unless you press the 'Remove' button.",
        group);
    text->setWordWrap(true);
    inner->addWidget(text);
    remove_ = new QPushButton("Remove", group);
    // With auto-default on, Enter would press Remove whenever it had the focus. Turned off, it
    // leaves Enter to Done, the default button.
    remove_->setAutoDefault(false);
    inner->addWidget(remove_, 0, Qt::AlignLeft);
    layout->addWidget(group);
    done_ = new QPushButton("Done", this);
    done_->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(done_);
    layout->addLayout(row);
    connect(remove_, &QPushButton::clicked, this, &CRemoveDialog::Remove);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    AddAboutAction(this, "&About SQUninstallHelper...", "About SQUninstallHelper", "SQUninstallHelper Version 1.0");
}

void CRemoveDialog::Remove() {
    std::error_code ec;
    // The error_code form keeps an exception from passing through Qt's event handling. A second
    // press finds no file and does nothing.
    std::filesystem::remove(path_.toStdString(), ec);  // a failure leaves the file; nothing is reported
}

// ---- the programs ------------------------------------------------------------------------

namespace {

// The folder of the running program file.
std::string ProgramFolder(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running program file whatever the current folder is. If it
    // can't be read, argv0 is made absolute against the current folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

std::string CommandLine(int argc, char** argv) {
    std::string s;
    // The program name is left out and single spaces join the rest: "/i" and "x" give "/i x", and
    // no arguments give an empty text.
    for (int i = 1; i < argc; ++i) s += (i > 1 ? " " : "") + std::string(argv[i]);
    return s;
}

// Unattended runs (installer scripts, tests): STRATAQUILL_UNATTENDED=1 writes every
// message to standard error instead of a box, and closes the update dialog when the
// copy is complete and the removal dialog at once (as Done). STRATAQUILL_UPDATE_DELAY_MS
// changes the wait before the update dialog touches any file.
bool Unattended() {
    const char* v = std::getenv("STRATAQUILL_UNATTENDED");
    return v && std::string(v) == "1";
}

int UpdateDelayMs() {
    const char* v = std::getenv("STRATAQUILL_UPDATE_DELAY_MS");
    // "250" gives 250 and "0" gives no wait. An unset or empty variable, "250ms", "-1" and
    // "600001" all give 5000, as does a number too large for long, which strtol cuts to its limit.
    if (!v || !*v) return 5000;
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    return (*end == '\0' && ms >= 0 && ms <= 600000) ? static_cast<int>(ms) : 5000;
}

// Sends messages to a box or, in unattended runs, to standard error. The boxes need a
// QApplication, so the sink is used only after app exists.
class CHelperSink : public CMessageSink {
public:
    CHelperSink(bool unattended, QString caption) : unattended_(unattended), caption_(std::move(caption)) {}
    void Warn(const std::string& text) override {
        if (unattended_)
            std::cerr << text << "\n";
        else
            QMessageBox::warning(nullptr, caption_, QString::fromStdString(text));
    }
    void Notify(const std::string& text) override {
        if (unattended_)
            std::cerr << text << "\n";
        else
            QMessageBox::information(nullptr, caption_, QString::fromStdString(text));
    }
    bool AskYesNo(const std::string& text) override {
        if (unattended_) {
            std::cerr << text << " [No]\n";
            // Nobody is there to answer, so the reply is No.
            return false;
        }
        return QMessageBox::question(nullptr, caption_, QString::fromStdString(text)) == QMessageBox::Yes;
    }

private:
    bool unattended_;
    QString caption_;
};

}  // namespace

// Returns 0 when the new file is in place or there was nothing to do, and 1 when the copy or the
// replacement failed.
int RunInstallHelper(int argc, char** argv) {
    const std::string folder = ProgramFolder(argv[0]);
    const std::string oldPath = ResolveRepositoryPath(folder);
    const std::string newPath = (std::filesystem::path(folder) / "NewSQRepository.mdb").string();
    // With an error code passed, a path that can't be examined counts as no file instead of
    // throwing.
    std::error_code ec;
    const bool oldExists = std::filesystem::is_regular_file(oldPath, ec);
    const bool newExists = std::filesystem::is_regular_file(newPath, ec);
    // A prefix test: "/i" and "/i x" go on, while an empty command line ends here, before Qt is
    // started.
    if (CommandLine(argc, argv).rfind("/i", 0) != 0) return 0;

    QApplication app(argc, argv);
    const bool unattended = Unattended();
    CHelperSink sink(unattended, "SQInstallHelper");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->availableGeometry().width() < 1024) {
        const char* text =
            "Warning: Minimum recommended graphics resolution is at least 1024 x 768.  Lower resolutions may not "
            "properly disaplay all Strataquill windows.";
        if (unattended)
            std::cerr << text << "\n";
        else
            QMessageBox(QMessageBox::Warning, "Warning", text, QMessageBox::Ok).exec();
    }
    // Without a new file there is nothing to install, and the old repository stays as it is.
    if (!newExists) return 0;
    if (oldExists) {
        // The dialog lives only in this block, so its connections to both files are closed before
        // the new file is moved. Without an old file there are no records to carry over and the
        // move follows directly.
        CUpdateDialog dialog(QString::fromStdString(oldPath), QString::fromStdString(newPath), sink, UpdateDelayMs(),
                             unattended);
        dialog.exec();
        // A database fault has been shown; both files stay as they were.
        if (!dialog.Succeeded()) return 1;
        if (unattended) std::cerr << dialog.StatusText().toStdString() << "\n";
    }
    std::string error;
    if (!PutRepositoryInPlace(newPath, oldPath, error)) {
        // The system's text is cut to 100 bytes to keep the message short.
        sink.Warn("Error: " + error.substr(0, 100));
        return 1;
    }
    return 0;
}

int RunUninstallHelper(int argc, char** argv) {
    const std::string path = ResolveRepositoryPath(ProgramFolder(argv[0]));
    if (CommandLine(argc, argv).rfind("/u", 0) != 0) return 0;
    QApplication app(argc, argv);
    CRemoveDialog dialog(QString::fromStdString(path));
    // The click waits until exec runs the event loop. It presses Done, so an unattended run leaves
    // the repository where it is.
    if (Unattended()) QTimer::singleShot(0, dialog.DoneButton(), &QPushButton::click);
    dialog.exec();
    // The result is 0 whether the repository was removed, kept or could not be deleted.
    return 0;
}

}  // namespace sq::ui
