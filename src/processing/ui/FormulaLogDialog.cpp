/*
 * Computes a new log from a typed formula and manages the formulas stored in the repository.
 * Typing, picking a stored formula or inserting a trace changes the formula field, whose
 * textChanged signal makes ShowReading update the reading and the order notice. Select, AddNew,
 * Save and Delete go through WithStore, which does nothing without an open store and reports
 * repository faults. OK is separate from the store: accept passes name, units and formula to the
 * method "formula-log" and closes the dialog only when the run succeeds.
 */
#include "processing/ui/FormulaLogDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "display/HelpPages.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/UiServices.h"
#include "document/StrataquillDoc.h"
#include "processing/FormulaLog.h"
#include "processing/ui/MethodDialog.h"
#include "processing/ui/ProcessingDialogSupport.h"
#include "repository/Repository.h"
#include "repository/ui/TemplatesDialog.h"

namespace sq::ui {

namespace {
// QPlainTextEdit has no maximum length of its own, so the textChanged handler in the constructor
// enforces this one.
constexpr int kDescriptionLimit = 250;
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

CFormulaLogDialog::CFormulaLogDialog(CStrataquillDoc& doc, const std::string& repositoryPath, CMessageSink& sink,
                                     QWidget* parent)
    : QDialog(parent), doc_(doc), sink_(sink) {
    setWindowTitle("Formula Log");
    auto edit = [this](int limit) {
        auto* e = new QLineEdit(this);
        // The limit also cuts text set by code, so a stored formula of 260 characters picked in
        // Select would show its first 250.
        e->setMaxLength(limit);
        return e;
    };
    logName_ = edit(15);
    units_ = edit(15);
    formula_ = edit(250);
    stored_ = new QComboBox(this);
    newName_ = edit(15);
    description_ = new QPlainTextEdit(this);
    description_->setFixedHeight(60);
    // Beside the formula: how it is read, a notice where the left-to-right order
    // differs from the usual one, and the document's line traces to insert.
    reading_ = new QLabel(this);
    reading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reading_->setWordWrap(true);
    notice_ = new QLabel(this);
    notice_->setWordWrap(true);
    notice_->setStyleSheet("color: #a04000;");
    traces_ = new QComboBox(this);
    // Item 0 is a prompt and not a trace; InsertTrace ignores it and returns the list to it.
    traces_->addItem("Insert log...");
    for (const auto& t : doc_.traces)
        if (t->Kind() == kLineTraceKind) traces_->addItem(Q(t->name));
    traces_->setToolTip("Inserts {name} of a line trace at the cursor of the formula");
    auto* form = new QFormLayout;
    form->addRow("New Log Name", logName_);
    form->addRow("New Log Units", units_);
    form->addRow("Formula", formula_);
    form->addRow("", traces_);
    form->addRow("", reading_);
    form->addRow("", notice_);
    form->addRow("Select Existing Formula", stored_);
    form->addRow("New Formula Name", newName_);
    form->addRow("Description", description_);

    auto* buttons = new QVBoxLayout;
    auto add = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        // Only OK may answer Enter; otherwise a focused Delete or Save button would take over as
        // the default.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add("OK", &CFormulaLogDialog::accept)->setDefault(true);
    add("Cancel", &QDialog::reject);
    const CMethod* method = FindMethod("formula-log");
    buttons->addWidget(MakeHelpButton(this, method ? method->Info().helpTopic : 0));
    add("Save", &CFormulaLogDialog::Save);
    add("Delete", &CFormulaLogDialog::Delete);
    add("Add New", &CFormulaLogDialog::AddNew);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);

    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = description_->toPlainText();
        if (text.size() <= kDescriptionLimit) return;
        // setPlainText would emit textChanged again and re-enter this handler. It also puts the
        // cursor at the start, so the cursor is moved back to the end for further typing.
        QSignalBlocker block(description_);
        description_->setPlainText(text.left(kDescriptionLimit));
        description_->moveCursor(QTextCursor::End);
    });
    connect(stored_, &QComboBox::currentIndexChanged, this, &CFormulaLogDialog::Select);
    connect(formula_, &QLineEdit::textChanged, this, &CFormulaLogDialog::ShowReading);
    // activated is emitted for a choice by the user only, so the setCurrentIndex(0) in InsertTrace
    // does not call it again.
    connect(traces_, &QComboBox::activated, this, &CFormulaLogDialog::InsertTrace);
    ShowReading();

    repository_ = CRepository::Open(repositoryPath, sink_);
    if (repository_) {
        store_ = std::make_unique<CFormulaLogStore>(*repository_);
        WithStore([this] {
            if (!store_->Open(sink_)) {
                // With the store gone, later WithStore calls return at once and the stored-formula
                // buttons have no effect, while OK still works.
                store_.reset();
                return;
            }
            // The first item added to an empty list becomes current, which would call Select and
            // fill the fields before the user has picked anything.
            QSignalBlocker block(stored_);
            for (const auto& n : store_->Names()) stored_->addItem(Q(n));
            stored_->setCurrentIndex(-1);
        });
    }
}

// Defined here because the header only forward-declares CRepository and CFormulaLogStore, and
// unique_ptr needs the complete types to delete them. Members are destroyed in reverse order, so
// store_ goes before the repository_ it was built on.
CFormulaLogDialog::~CFormulaLogDialog() = default;

QPushButton* CFormulaLogDialog::Button(const QString& text) const {
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Runs f on the open store; a database fault is reported and ends the action.
template <class F>
void CFormulaLogDialog::WithStore(F f) {
    if (!store_) return;
    try {
        f();
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink_, e);
    }
}

QString CFormulaLogDialog::Selected() const { return stored_->currentIndex() >= 0 ? stored_->currentText() : QString(); }

// Loads the picked formula into the fields. The units field keeps what was typed, as units are not
// among the values handed to the store; setting the formula also refreshes the reading.
void CFormulaLogDialog::Select() {
    WithStore([this] {
        auto r = store_->Find(S(Selected()));
        if (!r) return;
        logName_->setText(Q(r->logName));
        formula_->setText(Q(r->formula));
        description_->setPlainText(Q(r->description));
    });
}

void CFormulaLogDialog::ShowReading() {
    const std::string formula = S(formula_->text());
    const std::string reading = FormulaReading(formula);
    if (formula.empty()) reading_->setText("Operators apply strictly from left to right.");
    else if (reading.empty()) reading_->setText("Read as: (not a complete formula)");
    else reading_->setText("Read as: " + Q(reading));
    const QString notice = Q(FormulaOrderNotice(formula));
    notice_->setText(notice);
    notice_->setVisible(!notice.isEmpty());
    // A window keeps the height it opened with: a wrapped notice that needs more would
    // be cut, so the dialog grows to hold all its lines.
    if (layout() && isVisible()) {
        // Brings the layout up to date with the new label texts before it is asked for a height.
        // The wrapped labels make that height depend on the width, and the dialog is only ever
        // enlarged here, not shrunk.
        layout()->activate();
        const int need = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
        if (need > height()) resize(width(), need);
    }
}

void CFormulaLogDialog::InsertTrace(int index) {
    if (index <= 0) return;
    // For a trace named Gamma this inserts {Gamma} at the cursor, replacing selected text if there
    // is any; textChanged then updates the reading.
    formula_->insert("{" + traces_->itemText(index) + "}");
    traces_->setCurrentIndex(0);
    formula_->setFocus();
}

void CFormulaLogDialog::AddNew() {
    WithStore([this] {
        const QString name = newName_->text();
        if (!store_->AddNew(S(name), S(logName_->text()), S(formula_->text()), S(description_->toPlainText()), sink_))
            return;
        // The fields already show the new formula, so selecting its item must not make Select load
        // it again. The item is added only after the store has accepted it.
        QSignalBlocker block(stored_);
        stored_->addItem(name);
        stored_->setCurrentIndex(stored_->count() - 1);
    });
}

void CFormulaLogDialog::Save() {
    WithStore([this] {
        // Saves under the name selected in the list, not the one typed in New Formula Name, which
        // belongs to AddNew.
        store_->Save(S(Selected()), S(logName_->text()), S(formula_->text()), S(description_->toPlainText()), sink_);
    });
}

void CFormulaLogDialog::Delete() {
    WithStore([this] {
        const int i = stored_->currentIndex();
        if (i < 0 || !store_->Delete(S(Selected()))) return;
        // Removing the current item makes a neighbour current, and without the blocker Select
        // would load that neighbour's formula. The blocker covers the list only, so clearing the
        // formula still refreshes the reading.
        QSignalBlocker block(stored_);
        stored_->removeItem(i);
        stored_->setCurrentIndex(-1);
        logName_->clear();
        formula_->clear();
        description_->clear();
    });
}

void CFormulaLogDialog::accept() {
    const CMethod* method = FindMethod("formula-log");
    if (!method) return;
    CParamValues values;
    if (!ReadDialogValues(*method, doc_,
                          {{"New Log Name", S(logName_->text())},
                           {"New Log Units", S(units_->text())},
                           {"Formula", S(formula_->text())}},
                          sink_, values))
        return;
    // A failed run returns with the dialog open and the entries kept for correction.
    if (!RunMethodInProgram(*method, doc_, sink_, values)) return;
    // The store was built on a reference to the repository, so it has to be released first.
    store_.reset();
    repository_.reset();
    QDialog::accept();
}

// The "Fo&rmula Log" command.
static CUiCommandRegistrar formulaLogCommand{ID_FORMULA_LOG, [](CCommandContext& c) {
    if (!c.doc || !c.sink) return false;
    CFormulaLogDialog dialog(*c.doc, ProgramRepositoryPath(), *c.sink, c.parent);
    return dialog.exec() == QDialog::Accepted;
}, [](const CStrataquillDoc* doc) {
    const CMethod* method = FindMethod("formula-log");
    return method && method->CanRun(doc);
}};

}  // namespace sq::ui
