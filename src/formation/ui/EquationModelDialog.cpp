#include "formation/ui/EquationModelDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "display/HelpPages.h"
#include "display/CommandRegistry.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "formation/EquationModelParams.h"
#include "formation/ui/ModelListBoxes.h"
#include "processing/ui/MethodDialog.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"
#include "repository/ui/ProgramRepository.h"

namespace sq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

CEquationModelDialog::CEquationModelDialog(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink,
                                           QWidget* parent)
    : QDialog(parent), method_(method), doc_(doc), sink_(sink) {
    setObjectName("EquationModelsDialog");
    setWindowTitle("Equation Models");
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    equation = new QComboBox(this);
    equation->setObjectName(kEquationKey);
    for (const auto& t : EquationListTexts()) equation->addItem(Q(t));
    equation->setCurrentIndex(-1);
    generate = new QCheckBox(kEquationGenerateKey, this);
    generate->setChecked(true);  // the dialog is there to make the log
    logsLine = new QLabel(this);
    coefLine = new QLabel(this);
    head->addWidget(new QLabel("Basic Equation", this), 0, 0);
    head->addWidget(equation, 0, 1);
    head->addWidget(generate, 1, 1);
    head->addWidget(logsLine, 2, 1);
    head->addWidget(coefLine, 3, 1);
    top->addLayout(head);

    auto* middle = new QHBoxLayout;
    auto* logBox = new QGroupBox("Logs", this);
    auto* ll = new QGridLayout(logBox);
    std::vector<std::string> names;
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) == kLineTraceKind) names.push_back(doc.TraceAt(i)->name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (int k = 0; k < 3; ++k) {
        logLabel[k] = new QLabel("N/A", logBox);
        logs[k] = new QComboBox(logBox);
        logs[k]->setObjectName(Q(EquationLogKey(k + 1)));
        for (const auto& n : names) logs[k]->addItem(Q(n));
        logs[k]->setCurrentIndex(-1);
        ll->addWidget(logLabel[k], k, 0);
        ll->addWidget(logs[k], k, 1);
    }
    middle->addWidget(logBox);
    auto* coefBox = new QGroupBox("Coefficient Values", this);
    auto* cl = new QGridLayout(coefBox);
    for (int k = 0; k < 4; ++k) {
        coefLabel[k] = new QLabel("N/A", coefBox);
        coef[k] = new QLineEdit("0", coefBox);
        coef[k]->setObjectName(Q(EquationCoefKey(k + 1)));
        mark[k] = new QCheckBox("Calculate from ground truth", coefBox);
        cl->addWidget(coefLabel[k], k, 0);
        cl->addWidget(coef[k], k, 1);
        cl->addWidget(mark[k], k, 2);
        connect(mark[k], &QCheckBox::toggled, this, [this, k] { MarkChanged(k); });
    }
    middle->addWidget(coefBox);
    top->addLayout(middle);

    auto* truth = new QGroupBox("Ground Truth", this);
    auto* tl = new QGridLayout(truth);
    quantity = new QLabel("N/A", truth);
    tl->addWidget(new QLabel("Depth", truth), 0, 1);
    tl->addWidget(quantity, 0, 2);
    for (int k = 0; k < 4; ++k) {
        rowLabel[k] = new QLabel("N/A", truth);
        depth[k] = new QLineEdit(truth);
        value[k] = new QLineEdit(truth);
        depth[k]->setObjectName(Q(EquationDepthKey(k + 1)));
        value[k]->setObjectName(Q(EquationValueKey(k + 1)));
        tl->addWidget(rowLabel[k], k + 1, 0);
        tl->addWidget(depth[k], k + 1, 1);
        tl->addWidget(value[k], k + 1, 2);
    }
    top->addWidget(truth);

    const CModelListBoxes boxes = AddModelListBoxes(this, top, "Browse/Edit Existing Modes", HelpTopicOfMethod("equation-model"),
                                                    {[this] { Save(); }, [this] { Delete(); }, [this] { New(); },
                                                     [this](const QString& name) { SelectModel(name); }});
    models = boxes.models;
    description = boxes.description;
    newName = boxes.newName;
    newDescription = boxes.newDescription;
    connect(equation, &QComboBox::currentIndexChanged, this, [this] { UpdateLabels(); });
    FillModelList();
    models->setCurrentIndex(-1);
    UpdateLabels();
}

void CEquationModelDialog::FillModelList() {
    models->clear();
    for (const auto& r : ReadProgramRecords<CEquationModelsRepository>(sink_)) models->addItem(Q(r.name));
}

void CEquationModelDialog::MarkChanged(int k) {
    if (marking_) return;
    marking_ = true;
    std::array<bool, 4> m{};
    for (int j = 0; j < 4; ++j) m[static_cast<size_t>(j)] = mark[j]->isChecked();
    SetCalculateMark(m, k, mark[k]->isChecked());
    for (int j = 0; j < 4; ++j) mark[j]->setChecked(m[static_cast<size_t>(j)]);
    marking_ = false;
    UpdateLabels();
}

void CEquationModelDialog::UpdateLabels() {
    const int e = equation->currentIndex();
    const CEquationInfo* info = EquationInfo(e);
    logsLine->setText(Q(LogsRequiredText(e)));
    coefLine->setText(Q(CoefficientsRequiredText(e)));
    for (int k = 0; k < 3; ++k) logLabel[k]->setText(info ? info->logLabels[static_cast<size_t>(k)] : "N/A");
    int marked = 0;
    for (int k = 0; k < 4; ++k) {
        coefLabel[k]->setText(info ? info->coefLabels[static_cast<size_t>(k)] : "N/A");
        if (info && k < info->coefficients && mark[k]->isChecked()) ++marked;
    }
    quantity->setText(info ? info->quantity : "N/A");
    for (int k = 0; k < 4; ++k) rowLabel[k]->setText(info && k < marked ? "Need Data" : "N/A");
}

void CEquationModelDialog::SelectModel(const QString& name) {
    models->setCurrentIndex(models->findText(name));
    for (const auto& r : ReadProgramRecords<CEquationModelsRepository>(sink_)) {
        if (Q(r.name) != name) continue;
        equation->setCurrentIndex(r.formula >= 0 && r.formula < kEquationCount ? r.formula : -1);
        for (int k = 0; k < 4; ++k) {
            coef[k]->setText(QString::number(double(r.coef[static_cast<size_t>(k)])));
            const QSignalBlocker block(mark[k]);
            mark[k]->setChecked(false);
            depth[k]->clear();
            value[k]->clear();
        }
        description->setText(Q(r.description));
        UpdateLabels();
        return;
    }
}

bool CEquationModelDialog::RunButton(const std::string& button) {
    std::vector<std::pair<std::string, std::string>> given;
    given.emplace_back(kEquationKey, equation->currentIndex() < 0 ? "" : std::to_string(equation->currentIndex()));
    given.emplace_back(kEquationGenerateKey, generate->isChecked() ? "1" : "0");
    for (int k = 0; k < 3; ++k)
        given.emplace_back(EquationLogKey(k + 1), logs[k]->currentIndex() < 0 ? "" : S(logs[k]->currentText()));
    for (int k = 0; k < 4; ++k) {
        given.emplace_back(EquationCoefKey(k + 1), S(coef[k]->text()));
        given.emplace_back(EquationMarkKey(k + 1), mark[k]->isChecked() ? "1" : "0");
        given.emplace_back(EquationDepthKey(k + 1), S(depth[k]->text()));
        given.emplace_back(EquationValueKey(k + 1), S(value[k]->text()));
    }
    given.emplace_back(kEquationModelKey, models->currentIndex() < 0 ? "" : S(models->currentText()));
    given.emplace_back(kEquationDescriptionKey, S(description->text()));
    given.emplace_back(kEquationNewNameKey, S(newName->text()));
    given.emplace_back(kEquationNewDescriptionKey, S(newDescription->text()));
    given.emplace_back(kEquationButtonKey, button);
    CParamValues values;
    const CMethodRunOutcome read = ReadMethodValues(method_, &doc_, given, values);
    if (read.status != CMethodRunOutcome::Status::Ok) {
        for (const auto& m : read.messages) sink_.Warn(m);
        if (read.status == CMethodRunOutcome::Status::BadInput) sink_.Warn("Enter a number.");
        return false;
    }
    const auto messages = method_.Validate(doc_, values);
    for (const auto& m : messages) sink_.Warn(m);
    if (!messages.empty()) return false;
    CMethodResult result;
    const bool ok = RunMethodInProgram(method_, doc_, sink_, values, &result);
    // The coefficients the calibration found (also the last ones tried).
    if (const CJsonValue* c = result.results.Find("coefficients"))
        for (size_t k = 0; k < c->items.size() && k < 4; ++k)
            coef[k]->setText(QString::number(c->items[k].number, 'g', 7));
    return ok;
}

bool CEquationModelDialog::New() {
    if (!RunButton("New")) return false;
    description->setText(newDescription->text());
    const QString name = newName->text();
    FillModelList();
    models->setCurrentIndex(models->findText(name));
    return true;
}

bool CEquationModelDialog::Save() { return RunButton("Save"); }

bool CEquationModelDialog::Delete() {
    if (!RunButton("Delete")) return false;
    models->removeItem(models->currentIndex());
    models->setCurrentIndex(-1);
    newName->clear();
    description->clear();
    for (int k = 0; k < 4; ++k) {
        coef[k]->clear();
        const QSignalBlocker block(mark[k]);
        mark[k]->setChecked(false);
        depth[k]->clear();
        value[k]->clear();
    }
    UpdateLabels();
    return true;
}

void CEquationModelDialog::done(int r) {
    // Done with the generate box makes the log and closes only when that succeeded.
    if (r == QDialog::Accepted && generate->isChecked() && !RunButton("Done")) return;
    QDialog::done(r);
}

namespace {
CUiCommandRegistrar reg{32862, [](CCommandContext& c) {
    const CMethod* method = FindMethod("equation-model");
    if (!method || !c.doc || !c.sink) return false;
    CEquationModelDialog dialog(*method, *c.doc, *c.sink, c.parent);
    dialog.exec();
    return true;
}};
}  // namespace

}  // namespace sq::ui
