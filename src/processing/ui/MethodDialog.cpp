/*
 * Generates parameter dialogs from a method's list of parameter specs and runs methods on the open
 * document. A command made by InstallMethodCommands gets its starting values from OpeningValues,
 * lets the user edit them through ShowParamDialog and passes them to RunMethodInProgram.
 * CParamDialog builds one control per spec, fills it, and on OK reads the controls back and checks
 * them before it closes. RunMethodInProgram surrounds the run with the undo step, the run guard
 * and the watch for new traces, and finishes this work later when the run continues as a
 * background job. Hand-built dialogs share the same run function and the trace preselection.
 */
#include "processing/ui/MethodDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "display/HelpPages.h"
#include "display/CommandRegistry.h"
#include "display/JobRunner.h"
#include "display/UiServices.h"
#include "display/UndoHistory.h"
#include "processing/MethodInputs.h"
#include "processing/RunMethod.h"
#include "document/AutoScale.h"
#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "jobs/Job.h"
#include "repository/CurveRoles.h"
#include "repository/Repository.h"
#include "repository/ui/ProgramRepository.h"

namespace sq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A static inside a function is created on first use, so RegisterParamDialog works even when
// called during the static initialization of another source file.
std::map<std::string, ParamDialogFn>& ParamDialogs() {
    static std::map<std::string, ParamDialogFn> d;
    return d;
}

// The names of a repository table, for a model list; empty when it cannot be read.
std::vector<std::string> ModelNames(const std::string& table, CMessageSink& sink) {
    std::vector<std::string> names;
    const CTableDef* def = FindTableDef(table);
    if (!def || def->NameColumn() < 0) return names;
    try {
        auto repo = CRepository::Open(ProgramRepositoryPath(), sink, CRepository::OpenMode::CreateIfMissing);
        if (!repo) return names;
        CTableSet set(*repo, *def);
        if (!set.Open(sink)) return names;
        for (const auto& r : set.Walk()) names.push_back(r.Text(static_cast<size_t>(def->NameColumn())));
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
    }
    return names;
}

// kinds is a bit mask with one bit for each of the kinds 0 to 3: kind 2 is listed when bit value 4
// is set. The range is tested first because a shift by a negative count is undefined.
bool TraceListed(unsigned kinds, int32_t kind) { return kind >= 0 && kind < 4 && (kinds & (1u << kind)); }

}  // namespace

// ---- stored defaults -------------------------------------------------------------------

CParamValues OpeningValues(const CMethod& method, const CStrataquillDoc* doc) {
    // Starts from the defaults of the specs and lays the stored settings over them. A method
    // without a settings group, and a parameter without a setting name, keep their defaults.
    const auto specs = method.Params(doc);
    CParamValues values = DefaultParamValues(specs, doc);
    const std::string group = method.Info().settingsGroup;
    if (group.empty()) return values;
    QSettings settings("Ardelune", "Strataquill");
    settings.beginGroup(Q(group));
    for (const auto& spec : specs) {
        if (spec.settingName.empty() || !settings.contains(Q(spec.settingName))) continue;
        CParamValue v;
        std::string message;
        // A stored value that no longer reads (a changed range) is passed over.
        if (ReadParam(spec, settings.value(Q(spec.settingName)).toString().toStdString(), doc, v, message) ==
            EParamRead::Ok)
            values.Set(spec.Key(), v);
    }
    return values;
}

// Writes values as text, the form OpeningValues parses again with ReadParam. Parameters without a
// setting name or without a value are passed over, so an earlier stored value of theirs stays.
void StoreDefaults(const CMethod& method, const CParamValues& values) {
    const std::string group = method.Info().settingsGroup;
    if (group.empty()) return;
    QSettings settings("Ardelune", "Strataquill");
    settings.beginGroup(Q(group));
    for (const auto& spec : method.Params(nullptr)) {
        if (spec.settingName.empty() || !values.Has(spec.Key())) continue;
        settings.setValue(Q(spec.settingName), Q(values.Text(spec.Key())));
    }
}

// Removes the settings one by one by name, which leaves other entries of the same group alone.
void ClearStoredDefaults(const CMethod& method) {
    const std::string group = method.Info().settingsGroup;
    if (group.empty()) return;
    QSettings settings("Ardelune", "Strataquill");
    settings.beginGroup(Q(group));
    for (const auto& spec : method.Params(nullptr))
        if (!spec.settingName.empty()) settings.remove(Q(spec.settingName));
}

// ---- running ---------------------------------------------------------------------------

bool RunMethodInProgram(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink, const CParamValues& values,
                        CMethodResult* result) {
    std::unique_ptr<CRepository> repository;
    bool tried = false;
    CMethodContext ctx{doc, sink};
    ctx.jobs = ApplicationJobHost();
    ctx.interactive = true;
    ctx.repository = [&]() -> CRepository* {
        // The repository is opened on the first request, so a method that does not ask for it
        // causes no file access. The flag also remembers a failed attempt: later requests return
        // null without trying, and reporting, again.
        if (!tried) {
            tried = true;
            repository = CRepository::Open(ProgramRepositoryPath(), sink, CRepository::OpenMode::CreateIfMissing);
        }
        return repository.get();
    };
    CMethodResult local;
    // Callers that don't want the result pass null; the steps below need one in either case.
    CMethodResult& r = result ? *result : local;
    // One step of the document's history for the run, built from what the run added,
    // removed and changed. A method changes in place only line traces or the traces its
    // parameters name: their prior state is kept for the run's length.
    auto step = std::make_shared<CUndoScope>(doc, StepName(QString::fromStdString(method.Info().menuText)));
    step->KeepLineTracesAnd(TracesOfParams(method, doc, values));
    // The guards of every run: the question before a run that would add too many
    // samples, and the settling of its outputs once it has ended; then the traces the
    // run added get their look (a rounded scale, a colour of their own).
    auto guard = std::make_shared<CMethodRunGuard>(method, doc, sink);
    // A refused run ends here, before the wait cursor is set and before the method has touched the
    // document.
    if (!guard->Admit(values)) return false;
    step->SetRecipeStep(RecipeStepOf(method, doc, values));
    // Has to be created before Run, so that traces already present can be told from those the run
    // adds.
    auto watch = std::make_shared<CNewTraceWatch>(doc);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = method.Run(ctx, values, r);
    } catch (const CRepositoryError& e) {
        // The cursor is restored before anything is reported, so messages do not appear under the
        // wait cursor.
        QApplication::restoreOverrideCursor();
        guard->Settle(r);
        // The method may have changed traces before the fault, so the undo step is made for a
        // failed run as well.
        step->Commit(r.changed);
        ReportRepositoryError(sink, e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    // A run that goes on as a job behind the progress window is settled and has its
    // step made when the job has finished (the main window is disabled meanwhile).
    if (auto* runner = dynamic_cast<CJobRunner*>(ctx.jobs); runner && runner->IsBusy()) {
        if (ok && (!r.added.empty() || !r.changed.empty())) doc.SetModified();
        // The handler takes its own copy of the result, since r may refer to a local or to the
        // caller's variable, both possibly gone when the job ends. The connection fires once;
        // otherwise the next job to finish would settle and commit this run again.
        QObject::connect(runner, &CJobRunner::jobFinished, runner,
                         [step, guard, watch, &doc, result = r]() mutable {
                             // The dialog that ran the method may be gone by now.
                             CMessageBoxSink boxes(nullptr);
                             if (guard->Settle(result, &boxes)) watch->PresentAdded();
                             doc.UpdateAllViews(kHintRedraw);
                             step->Commit(result.changed);
                         },
                         Qt::SingleShotConnection);
        // This value tells how Run itself ended, not the job, and the caller's result holds only
        // what was known by now.
        return ok;
    }
    // Settle stands first so that it runs for a failed method too; with the operands swapped, &&
    // would skip it whenever ok is false.
    ok = guard->Settle(r) && ok;
    if (ok) watch->PresentAdded();
    // A run that only computes something, with no trace added or changed, leaves the document
    // unmodified.
    if (ok && (!r.added.empty() || !r.changed.empty())) {
        doc.SetModified();
        doc.UpdateAllViews(kHintRedraw);
    }
    step->Commit(r.changed);
    return ok;
}

// ---- the generated dialog -----------------------------------------------------------------

CMethodDialog::CMethodDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& initial,
                             CMessageSink& sink, QWidget* parent)
    : CParamDialog(method.Info().dialogTitle.empty() ? method.Info().name : method.Info().dialogTitle,
                   method.Params(doc), doc, initial, sink,
                   [&method, doc](const CParamValues& values) {
                       // The lambda refers to the method, which must therefore outlive the dialog.
                       // Without a document there is nothing to validate against, so no messages
                       // are returned.
                       return doc ? method.Validate(*doc, values) : std::vector<std::string>{};
                   },
                   method.Info().helpTopic, parent) {}

CParamDialog::CParamDialog(const std::string& title, std::vector<CParamSpec> specs, CStrataquillDoc* doc,
                           const CParamValues& initial, CMessageSink& sink, CheckFn check, int helpTopic,
                           QWidget* parent)
    : QDialog(parent), doc_(doc), sink_(sink), specs_(std::move(specs)), check_(std::move(check)), values_(initial) {
    setWindowTitle(Q(title));
    auto* outer = new QVBoxLayout(this);
    // A long list of parameters is laid out in two columns, each about half the rows
    // (a radio group counts a row per button), so that the dialog fits a screen.
    auto rowsOf = [](const CParamSpec& s) { return s.kind == EParamKind::Radio ? int(s.choices.size()) + 1 : 1; };
    int rows = 0;
    for (const auto& spec : specs_) rows += rowsOf(spec);
    const bool twoColumns = rows > kRowsInOneColumn;
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    QFormLayout* forms[2] = {new QFormLayout, twoColumns ? new QFormLayout : nullptr};
    columns->addLayout(forms[0], 1);
    if (twoColumns) columns->addLayout(forms[1], 1);
    int placed = 0;
    for (const auto& spec : specs_) {
        // With two columns and 12 one-row parameters, the first six go left; the seventh finds
        // placed at 6, and 6 * 2 >= 12 sends it right. A radio group of five choices counts as 6
        // rows and is not split: the column is chosen before its rows are added.
        QFormLayout* form = forms[twoColumns && placed * 2 >= rows ? 1 : 0];
        placed += rowsOf(spec);
        const QString label = Q(spec.label);
        QWidget* control = nullptr;
        switch (spec.kind) {
        case EParamKind::Number:
        case EParamKind::Integer:
        case EParamKind::Text: {
            auto* edit = new QLineEdit(this);
            // A maxLength of 0 leaves the field at Qt's own limit.
            if (spec.kind == EParamKind::Text && spec.maxLength > 0) edit->setMaxLength(spec.maxLength);
            control = edit;
            // A label that already names its unit ("(KHz)") does not get it twice.
            const bool named = spec.units.empty() || label.contains("(" + Q(spec.units) + ")", Qt::CaseInsensitive);
            form->addRow(label + (named ? QString() : " (" + Q(spec.units) + ")"), edit);
            break;
        }
        case EParamKind::File: {
            auto* row = new QWidget(this);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto* edit = new QLineEdit(row);
            auto* browse = new QPushButton("...", row);
            h->addWidget(edit, 1);
            h->addWidget(browse);
            connect(browse, &QPushButton::clicked, this, [this, edit, label] {
                QString f = QFileDialog::getOpenFileName(this, label, edit->text());
                // A cancelled file dialog returns an empty name, and the path already entered is
                // kept.
                if (!f.isEmpty()) edit->setText(f);
            });
            // The control is the edit field, not the row around it, because Fill and ReadControls
            // cast it to QLineEdit.
            control = edit;
            form->addRow(label, row);
            break;
        }
        case EParamKind::Choice: {
            auto* combo = new QComboBox(this);
            // A list does not treat & as a shortcut mark and would show it, whereas the radio
            // buttons below keep it. ReadControls takes the text from spec.choices, so the
            // shortened item text does no harm there.
            for (const auto& c : spec.choices) combo->addItem(Q(c).remove('&'));
            control = combo;
            form->addRow(label, combo);
            break;
        }
        case EParamKind::Trace: {
            auto* combo = new QComboBox(this);
            // The item data is the trace's position in the document, which differs from its row as
            // soon as a trace of another kind is left out.
            if (doc_)
                for (size_t i = 0; i < doc_->TraceCount(); ++i)
                    if (TraceListed(spec.traceKinds, doc_->KindAt(i)))
                        combo->addItem(Q(doc_->TraceAt(i)->name), static_cast<int>(i));
            control = combo;
            form->addRow(label, combo);
            break;
        }
        case EParamKind::Model: {
            auto* combo = new QComboBox(this);
            for (const auto& n : ModelNames(spec.table, sink_)) combo->addItem(Q(n));
            control = combo;
            form->addRow(label, combo);
            break;
        }
        case EParamKind::Radio: {
            auto* box = new QGroupBox(label, this);
            auto* v = new QVBoxLayout(box);
            // The buttons are created in the order of the choices, and Fill and ReadControls rely
            // on that order to turn a button into a choice index.
            for (const auto& c : spec.choices) v->addWidget(new QRadioButton(Q(c), box));
            control = box;
            form->addRow(box);
            break;
        }
        case EParamKind::Flag: {
            auto* check = new QCheckBox(label, this);
            control = check;
            form->addRow(check);
            break;
        }
        }
        if (!spec.help.empty()) control->setToolTip(Q(spec.help));
        control->setObjectName(Q(spec.Key()));
        // Control normalizes its argument in the same way, so the map must be filled with
        // normalized labels for the look-ups to succeed.
        controls_[NormalizeParamKey(spec.label)] = control;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    if (helpTopic > 0) InstallHelpButton(buttons->addButton(QDialogButtonBox::Help), helpTopic);
    connect(buttons, &QDialogButtonBox::accepted, this, &CParamDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    // The given values go in first: a trace list they have set counts as chosen and is not
    // preselected over.
    Fill(initial);
    PreselectOnlyTraces();
}

void CParamDialog::PreselectOnlyTraces() {
    // A list left empty opens on the document's only trace it wants (the core's rule:
    // the only curve of the parameter's role, or the only waveform, spectral or image
    // trace).
    if (!doc_) return;
    // Collects the lists that already have a selection, so that PreselectedTraces knows which
    // traces are taken.
    CParamValues chosen;
    for (const auto& spec : specs_) {
        auto* combo = spec.kind == EParamKind::Trace ? qobject_cast<QComboBox*>(Control(spec.label)) : nullptr;
        if (combo && combo->currentIndex() >= 0)
            chosen.Set(spec.Key(), CParamValue{{}, 0.0, combo->currentData().toInt()});
    }
    for (const CTracePreselection& p : PreselectedTraces(*doc_, specs_, chosen, ProgramRepositoryPath()))
        if (auto* combo = qobject_cast<QComboBox*>(Control(p.key)))
            combo->setCurrentIndex(combo->findData(static_cast<int>(p.trace)));
}

// Does for hand-built dialogs what PreselectOnlyTraces does for generated ones. Each list must
// carry document positions as item data, and a list that should be preselected must have no
// current item when passed in.
void PreselectTraceLists(const CMethod& method, const CStrataquillDoc& doc,
                         const std::vector<std::pair<std::string, QComboBox*>>& lists) {
    const std::vector<CParamSpec> all = method.Params(&doc);
    std::vector<CParamSpec> specs;
    std::map<std::string, QComboBox*> byKey;  // the parameter's key -> its list
    CParamValues chosen;
    for (const auto& [key, combo] : lists) {
        const CParamSpec* spec = FindParam(all, key);
        if (!spec || !combo) continue;
        specs.push_back(*spec);
        byKey[spec->Key()] = combo;
        if (combo->currentIndex() >= 0) chosen.Set(spec->Key(), CParamValue{{}, 0.0, combo->currentData().toInt()});
    }
    // Indexing the map with an unknown key adds a null entry, hence the test. findData turns the
    // document position into a row and gives -1, meaning no selection, when the list lacks that
    // trace.
    for (const CTracePreselection& p : PreselectedTraces(doc, specs, chosen, ProgramRepositoryPath()))
        if (QComboBox* combo = byKey[p.key]) combo->setCurrentIndex(combo->findData(static_cast<int>(p.trace)));
}

QWidget* CParamDialog::Control(const std::string& key) const {
    auto it = controls_.find(NormalizeParamKey(key));
    return it == controls_.end() ? nullptr : it->second;
}

// Puts values into the controls; a parameter without a value leaves its control as built. Lists
// and radio groups are set by index, the model list by name and the edit fields by text.
void CParamDialog::Fill(const CParamValues& values) {
    for (const auto& spec : specs_) {
        QWidget* c = Control(spec.label);
        const std::string key = spec.Key();
        if (!values.Has(key)) continue;
        const CParamValue& v = values.Get(key);
        switch (spec.kind) {
        case EParamKind::Number:
        case EParamKind::Integer:
        case EParamKind::Text: static_cast<QLineEdit*>(c)->setText(Q(v.text)); break;
        case EParamKind::File: static_cast<QLineEdit*>(c)->setText(Q(v.text)); break;
        case EParamKind::Choice: static_cast<QComboBox*>(c)->setCurrentIndex(static_cast<int>(v.index)); break;
        case EParamKind::Trace: {
            auto* combo = static_cast<QComboBox*>(c);
            combo->setCurrentIndex(combo->findData(static_cast<int>(v.index)));
            break;
        }
        case EParamKind::Model: {
            auto* combo = static_cast<QComboBox*>(c);
            // A model that is no longer in the table gives -1, which leaves the list without a
            // selection instead of on a wrong model.
            combo->setCurrentIndex(combo->findText(Q(v.text)));
            break;
        }
        case EParamKind::Radio: {
            auto radios = c->findChildren<QRadioButton*>();
            for (int i = 0; i < radios.size(); ++i) radios[i]->setChecked(i == v.index);
            break;
        }
        case EParamKind::Flag: static_cast<QCheckBox*>(c)->setChecked(v.number != 0.0); break;
        }
    }
}

// values_ is replaced only when both reading and checking succeed, so a rejected entry does not
// disturb the earlier values. The messages of the check are shown together, not just the first.
bool CParamDialog::ReadAndCheck() {
    CParamValues read;
    if (!ReadControls(read)) return false;
    if (check_) {
        const auto messages = check_(read);
        for (const auto& m : messages) sink_.Warn(m);
        if (!messages.empty()) return false;
    }
    values_ = read;
    return true;
}

// Reads the controls in the order of the specs and stops at the first that fails. Most kinds
// become text that ReadParam parses; a chosen list item or radio button is stored directly and
// skips that step.
bool CParamDialog::ReadControls(CParamValues& read) {
    for (const auto& spec : specs_) {
        QWidget* c = Control(spec.label);
        std::string text;
        switch (spec.kind) {
        case EParamKind::Number:
        case EParamKind::Integer:
        case EParamKind::Text:
        case EParamKind::File: text = static_cast<QLineEdit*>(c)->text().toStdString(); break;
        case EParamKind::Choice: {
            // The chosen item itself: its position read back as text would name another
            // item of a list of numbers ("1" to "4": position 3 is the item "4", the
            // text "3" the item "3").
            const int i = static_cast<QComboBox*>(c)->currentIndex();
            if (i >= 0 && static_cast<size_t>(i) < spec.choices.size()) {
                read.Set(spec.Key(), CParamValue{spec.choices[static_cast<size_t>(i)], 0.0, i});
                continue;
            }
            // With nothing chosen the text stays empty and goes to ReadParam, which decides
            // whether that is acceptable.
            break;
        }
        case EParamKind::Trace: {
            auto* combo = static_cast<QComboBox*>(c);
            // Passing the position, such as "#5", keeps traces with equal names apart, which the
            // item's text could not do.
            text = combo->currentIndex() < 0 ? std::string() : "#" + std::to_string(combo->currentData().toInt());
            break;
        }
        case EParamKind::Model: text = static_cast<QComboBox*>(c)->currentText().toStdString(); break;
        case EParamKind::Radio: {
            auto radios = c->findChildren<QRadioButton*>();
            int chosen = -1;
            for (int i = 0; i < radios.size(); ++i)
                if (radios[i]->isChecked()) chosen = i;
            // As with a list: the button's own position, not a look-up of its text.
            if (chosen >= 0 && static_cast<size_t>(chosen) < spec.choices.size()) {
                read.Set(spec.Key(), CParamValue{spec.choices[static_cast<size_t>(chosen)], 0.0, chosen});
                continue;
            }
            break;
        }
        case EParamKind::Flag: text = static_cast<QCheckBox*>(c)->isChecked() ? "1" : "0"; break;
        }
        CParamValue v;
        std::string message;
        if (ReadParam(spec, text, doc_, v, message) != EParamRead::Ok) {
            // The control that cannot be read keeps the focus, as an edit's own check does.
            sink_.Warn(message);
            c->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(c)) edit->selectAll();
            return false;
        }
        read.Set(spec.Key(), v);
    }
    return true;
}

// When reading or checking fails, the dialog stays open and the user can correct the entry.
void CParamDialog::accept() {
    if (ReadAndCheck()) QDialog::accept();
}

// ---- dialogs and commands --------------------------------------------------------------

void RegisterParamDialog(const std::string& methodName, ParamDialogFn fn) { ParamDialogs()[methodName] = std::move(fn); }

// values is both input and output: it supplies the opening values and receives the accepted ones.
// A dialog registered for the method's name takes precedence over the generated one, whose Cancel
// leaves values unchanged.
bool ShowParamDialog(const CMethod& method, CStrataquillDoc* doc, CParamValues& values, CMessageSink& sink,
                     QWidget* parent) {
    auto it = ParamDialogs().find(method.Info().name);
    if (it != ParamDialogs().end()) return it->second(method, doc, values, sink, parent);
    CMethodDialog dialog(method, doc, values, sink, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    values = dialog.Values();
    return true;
}

void InstallMethodCommands() {
    for (const CMethod* method : AllMethods()) {
        const CMethodInfo info = method->Info();
        // Leaves out methods with a dialog of their own or a plot mode, and ids that already have
        // a command. Hand-written commands therefore have to be registered before this runs in
        // order to win.
        if (info.ownDialog || info.plotMode >= 0 || FindUiCommand(info.commandId)) continue;
        // The lambdas keep the method's pointer for as long as the command exists, so the methods
        // must live at least as long.
        RegisterUiCommand(info.commandId, [method](CCommandContext& ctx) {
            if (!ctx.doc || !ctx.sink || !method->CanRun(ctx.doc)) return false;
            CParamValues values = OpeningValues(*method, ctx.doc);
            // Cancel ends the command with false before anything has run.
            if (!ShowParamDialog(*method, ctx.doc, values, *ctx.sink, QApplication::activeWindow())) return false;
            return RunMethodInProgram(*method, *ctx.doc, *ctx.sink, values);
        }, [method](const CStrataquillDoc* doc) { return method->CanRun(doc); });
    }
    // Gives callers that have no command context a way to ask for parameters; warnings then appear
    // as message boxes over the active window.
    SetParamAsker([](const CMethod& method, CStrataquillDoc* doc, CParamValues& values) {
        QWidget* parent = QApplication::activeWindow();
        CMessageBoxSink sink(parent);
        return ShowParamDialog(method, doc, values, sink, parent);
    });
}

}  // namespace sq::ui
