/*
 * Collects a log name, five text values and a depth check box, and runs the method "create-log" on
 * them whenever Apply is pressed. Apply gathers the controls' text under their labels, lets
 * ReadDialogValues turn it into parameter values and hands these to RunMethodInProgram. The dialog
 * stays open after a run, so FillLogs then rebuilds the list of line traces for the next edit. The
 * command at the end opens the dialog modally on the current document.
 */
#include "processing/ui/CreateLogDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "display/HelpPages.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/ui/MethodDialog.h"
#include "processing/ui/ProcessingDialogSupport.h"

namespace sq::ui {

namespace {
// Each string is at once the row's caption, the object name Edit searches for, and the key of the
// default and of the value handed over in Apply.
const char* const kEdits[] = {"Units for new trace", "Beginning depth", "Ending depth", "Beginning log value",
                              "Ending log value"};
}

CCreateLogDialog::CCreateLogDialog(CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent)
    : QDialog(parent), doc_(doc), sink_(sink) {
    const CMethod* method = FindMethod("create-log");
    setWindowTitle("Create or Edit Log");
    log_ = new QComboBox(this);
    log_->setEditable(true);
    log_->setObjectName("Log to create or change");
    auto* form = new QFormLayout;
    form->addRow("Log to create or change", log_);
    const CParamValues defaults = method ? DefaultParamValues(method->Params(&doc), &doc) : CParamValues{};
    for (const char* label : kEdits) {
        auto* e = new QLineEdit(this);
        e->setObjectName(label);
        if (defaults.Has(label)) e->setText(QString::fromStdString(defaults.Text(label)));
        // The QString makes this a comparison of text; two const char pointers would be compared
        // by address.
        if (QString(label) == "Units for new trace") e->setMaxLength(20);
        form->addRow(label, e);
        if (QString(label) == "Units for new trace") {
            maxDepth_ = new QCheckBox("Use maximum existing depth settings", this);
            form->addRow(maxDepth_);
        }
    }
    auto* buttons = new QVBoxLayout;
    auto* apply = new QPushButton("Apply", this);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    auto* done = new QPushButton("Done", this);
    // Without this, Done would become the default button while it has the focus, and Enter would
    // close the dialog.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(apply);
    buttons->addWidget(done);
    buttons->addWidget(MakeHelpButton(this, method ? method->Info().helpTopic : 0));
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    FillLogs();
    // Starts with no existing log chosen, so that none is edited by accident.
    log_->setCurrentIndex(-1);
}

QLineEdit* CCreateLogDialog::Edit(const QString& label) const { return findChild<QLineEdit*>(label); }

QPushButton* CCreateLogDialog::Button(const QString& text) const {
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void CCreateLogDialog::FillLogs() {
    const QString text = log_->currentText();
    // clear() also empties the edit field, hence the text saved above and put back below; the
    // blocker hides these passing states from listeners.
    QSignalBlocker block(log_);
    log_->clear();
    for (const auto& t : doc_.traces)
        if (dynamic_cast<const CLineTrace*>(t.get())) log_->addItem(QString::fromStdString(t->name));
    log_->setEditText(text);
}

bool CCreateLogDialog::Apply() {
    const CMethod* method = FindMethod("create-log");
    if (!method) return false;
    std::vector<std::pair<std::string, std::string>> given{
        {"Log to create or change", log_->currentText().toStdString()},
        {"Use maximum existing depth settings", maxDepth_->isChecked() ? "1" : "0"}};
    for (const char* label : kEdits) given.emplace_back(label, Edit(label)->text().toStdString());
    CParamValues values;
    if (!ReadDialogValues(*method, doc_, given, sink_, values)) return false;
    const bool ok = RunMethodInProgram(*method, doc_, sink_, values);
    // Runs after a failed run too; the typed name survives, so a second Apply addresses the same
    // log.
    FillLogs();
    return ok;
}

// The "Create/Edit &Log" command.
static CUiCommandRegistrar createLogCommand{ID_CREATE_EDIT_LOG, [](CCommandContext& c) {
    if (!c.doc || !c.sink) return false;
    CCreateLogDialog dialog(*c.doc, *c.sink, c.parent);
    dialog.exec();
    return true;
}, [](const CStrataquillDoc* doc) {
    const CMethod* method = FindMethod("create-log");
    return method && method->CanRun(doc);
}};

}  // namespace sq::ui
