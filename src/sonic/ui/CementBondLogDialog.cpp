#include "sonic/ui/CementBondLogDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "display/HelpPages.h"
#include "display/CommandRegistry.h"
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/ui/MethodDialog.h"
#include "repository/Repository.h"
#include "sonic/CementBondLogParams.h"
#include "repository/ui/ProgramRepository.h"

namespace sq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QComboBox* TraceList(QWidget* parent, const CStrataquillDoc& doc, int32_t kind, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) == kind) c->addItem(Q(doc.TraceAt(i)->name), static_cast<int>(i));
    c->setCurrentIndex(-1);
    return c;
}

std::string TraceText(const QComboBox* c) {
    return c->currentIndex() < 0 ? std::string() : "#" + std::to_string(c->currentData().toInt());
}

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

CCementBondLogDialog::CCementBondLogDialog(CStrataquillDoc& doc, const std::string& repositoryPath, CMessageSink& sink,
                                           QWidget* parent)
    : QDialog(parent), doc_(doc), sink_(sink) {
    setObjectName("CementBondLogDialog");
    setWindowTitle("Cement Bond Log Processing");
    auto* outer = new QVBoxLayout(this);

    auto* docBox = new QGroupBox("Current Document Parameters", this);
    auto* docForm = new QFormLayout(docBox);
    bondedDepth = Edit(docBox, kCblBondedDepthKey, "0");
    unbondedDepth = Edit(docBox, kCblUnbondedDepthKey, "0");
    fluidVelocity = TraceList(docBox, doc, kLineTraceKind, kCblFluidVelocityKey);
    caliper = TraceList(docBox, doc, kLineTraceKind, kCblCaliperKey);
    nearWave = TraceList(docBox, doc, kSonicTraceKind, kCblNearKey);
    farWave = TraceList(docBox, doc, kSonicTraceKind, kCblFarKey);
    // The offsets and their unit open on the method's defaults (metres in a metre document).
    const std::vector<CParamSpec> specs = CementBondLogParamSpecs(true, &doc);
    auto defaultOf = [&specs](const char* key) {
        const CParamSpec* s = FindParam(specs, key);
        return s ? Q(s->defaultValue) : QString();
    };
    nearOffset = Edit(docBox, kCblNearOffsetKey, defaultOf(kCblNearOffsetKey));
    farOffset = Edit(docBox, kCblFarOffsetKey, defaultOf(kCblFarOffsetKey));
    feet = new QRadioButton("Feet", docBox);
    meters = new QRadioButton("Meters", docBox);
    (defaultOf(kCblOffsetUnitsKey) == "Meters" ? meters : feet)->setChecked(true);
    auto* units = new QHBoxLayout;
    units->addWidget(feet);
    units->addWidget(meters);
    docForm->addRow(kCblBondedDepthKey, bondedDepth);
    docForm->addRow(kCblUnbondedDepthKey, unbondedDepth);
    docForm->addRow(kCblFluidVelocityKey, fluidVelocity);
    docForm->addRow(kCblCaliperKey, caliper);
    docForm->addRow(kCblNearKey, nearWave);
    docForm->addRow(kCblFarKey, farWave);
    docForm->addRow(kCblNearOffsetKey, nearOffset);
    docForm->addRow(kCblFarOffsetKey, farOffset);
    docForm->addRow(kCblOffsetUnitsKey, units);
    docForm->addRow(new QLabel("Note: Use negative offsets for lower TX and positive for the upper TX", docBox));
    outer->addWidget(docBox);

    auto* modelBox = new QGroupBox("Current Model", this);
    auto* modelForm = new QFormLayout(modelBox);
    bondedAmplitude = Edit(modelBox, kCblBondedAmplitudeKey, "0");
    unbondedAmplitude = Edit(modelBox, kCblUnbondedAmplitudeKey, "0");
    bondedAmplitude->setReadOnly(true);
    unbondedAmplitude->setReadOnly(true);
    windowLength = Edit(modelBox, kCblWindowKey, "100");
    modelForm->addRow(kCblBondedAmplitudeKey, bondedAmplitude);
    modelForm->addRow(kCblUnbondedAmplitudeKey, unbondedAmplitude);
    modelForm->addRow(kCblWindowKey, windowLength);
    outer->addWidget(modelBox);

    auto* browseBox = new QGroupBox("Browse/Edit Existing Models", this);
    auto* browseForm = new QFormLayout(browseBox);
    names = new QComboBox(browseBox);
    names->setObjectName("Name");
    description = new QPlainTextEdit(browseBox);
    description->setObjectName("Description");
    auto* save = new QPushButton("Save", browseBox);
    auto* del = new QPushButton("Delete", browseBox);
    auto* browseButtons = new QHBoxLayout;
    browseButtons->addWidget(save);
    browseButtons->addWidget(del);
    browseForm->addRow("Name", names);
    browseForm->addRow("Description", description);
    browseForm->addRow(browseButtons);
    outer->addWidget(browseBox);

    auto* addBox = new QGroupBox("Add a new Model", this);
    auto* addForm = new QFormLayout(addBox);
    newName = Edit(addBox, "Model Name", "");
    newDescription = new QPlainTextEdit(addBox);
    newDescription->setObjectName("New Description");
    auto* add = new QPushButton("Add", addBox);
    addForm->addRow("Model Name", newName);
    addForm->addRow("Description", newDescription);
    addForm->addRow(add);
    outer->addWidget(addBox);

    outer->addWidget(new QLabel("Press the 'Use Current' button to set current model parameters from current document "
                                "parameters",
                                this));
    outer->addWidget(new QLabel("Press the Apply Model' button to calculate CBL from current model and current document "
                                "parameters",
                                this));
    auto* buttons = new QHBoxLayout;
    auto* useCurrent = new QPushButton("Use Current", this);
    auto* apply = new QPushButton("Apply Model", this);
    auto* done = new QPushButton("Done", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* help = new QPushButton("Help", this);
    for (auto* b : {useCurrent, apply, done, cancel, help}) buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(names, &QComboBox::activated, this, [this](int) { ChooseModel(names->currentText()); });
    connect(save, &QPushButton::clicked, this, [this] { SaveModel(); });
    connect(del, &QPushButton::clicked, this, [this] { DeleteModel(); });
    connect(add, &QPushButton::clicked, this, [this] { AddModel(); });
    connect(useCurrent, &QPushButton::clicked, this, [this] { UseCurrent(); });
    connect(apply, &QPushButton::clicked, this, [this] { ApplyModel(); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallHelpButton(help, 131245);

    // The repository's models.
    repository_ = CRepository::Open(repositoryPath, sink_, CRepository::OpenMode::CreateIfMissing);
    if (repository_) {
        models_ = std::make_unique<CCementBondModels>(*repository_);
        if (!models_->Open(sink_)) models_.reset();
    }
    WithModels([this] {
        for (const auto& n : models_->Names()) names->addItem(Q(n));
    });
    names->setCurrentIndex(-1);
}

CCementBondLogDialog::~CCementBondLogDialog() = default;

template <class F>
void CCementBondLogDialog::WithModels(F&& f) {
    if (!models_) return;
    try {
        f();
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink_, e);
    }
}

void CCementBondLogDialog::ChooseModel(const QString& name) {
    WithModels([&] {
        const auto m = models_->Find(S(name));
        if (!m) return;
        const int i = names->findText(name);
        if (i >= 0) names->setCurrentIndex(i);
        bondedAmplitude->setText(QString::number(m->bondedAmplitude));
        unbondedAmplitude->setText(QString::number(m->unbondedAmplitude));
        description->setPlainText(Q(m->description));
        windowLength->setText(QString::number(m->windowLength));
    });
}

bool CCementBondLogDialog::ReadModel(double& bonded, double& unbonded, int& window) {
    CCementBondParams p;
    if (!ReadParams(p, true)) return false;
    bonded = p.bondedAmplitude;
    unbonded = p.unbondedAmplitude;
    window = p.windowLength;
    return true;
}

void CCementBondLogDialog::SaveModel() {
    double bonded = 0, unbonded = 0;
    int window = 100;
    if (names->currentIndex() < 0 || !ReadModel(bonded, unbonded, window)) return;
    WithModels([&] {
        models_->Save(S(names->currentText()), S(description->toPlainText()), bonded, unbonded, window, sink_);
    });
}

void CCementBondLogDialog::DeleteModel() {
    if (names->currentIndex() < 0) return;
    WithModels([&] {
        if (!models_->Delete(S(names->currentText()))) return;
        names->removeItem(names->currentIndex());
        names->setCurrentIndex(-1);
        description->clear();
        bondedAmplitude->setText("0");
        unbondedAmplitude->setText("0");
        windowLength->setText("100");
    });
}

void CCementBondLogDialog::AddModel() {
    double bonded = 0, unbonded = 0;
    int window = 100;
    if (!ReadModel(bonded, unbonded, window)) return;
    WithModels([&] {
        const std::string name = S(newName->text());
        if (!models_->Add(name, S(newDescription->toPlainText()), bonded, unbonded, window, sink_)) return;
        names->addItem(Q(name));
        names->setCurrentIndex(names->count() - 1);
        description->setPlainText(newDescription->toPlainText());
    });
}

bool CCementBondLogDialog::ReadParams(CCementBondParams& p, bool withModel) {
    const CMethod* method = FindMethod(withModel ? "cement-bond-log" : "cement-bond-log-use-current");
    if (!method) return false;
    std::vector<std::pair<std::string, std::string>> given{
        {kCblBondedDepthKey, S(bondedDepth->text())},
        {kCblUnbondedDepthKey, S(unbondedDepth->text())},
        {kCblFluidVelocityKey, TraceText(fluidVelocity)},
        {kCblCaliperKey, TraceText(caliper)},
        {kCblNearKey, TraceText(nearWave)},
        {kCblFarKey, TraceText(farWave)},
        {kCblNearOffsetKey, S(nearOffset->text())},
        {kCblFarOffsetKey, S(farOffset->text())},
        {kCblOffsetUnitsKey, meters->isChecked() ? "Meters" : "Feet"},
        {kCblWindowKey, S(windowLength->text())},
    };
    if (withModel) {
        given.push_back({kCblBondedAmplitudeKey, S(bondedAmplitude->text())});
        given.push_back({kCblUnbondedAmplitudeKey, S(unbondedAmplitude->text())});
    }
    CParamValues values;
    const CMethodRunOutcome read = ReadMethodValues(*method, &doc_, given, values);
    if (read.status == CMethodRunOutcome::Status::Refused) {
        for (const auto& m : read.messages) sink_.Warn(m);
        return false;
    }
    if (read.status != CMethodRunOutcome::Status::Ok) {
        sink_.Warn(read.reason == "Enter a number." || read.reason == "Enter an integer." ? read.reason
                                                                                            : read.badKey + ": " + read.reason);
        return false;
    }
    p = CementBondLogParamsFrom(values);
    return true;
}

void CCementBondLogDialog::UseCurrent() {
    CCementBondParams p;
    if (!ReadParams(p, false)) return;
    if (!UseCurrentCementBond(doc_, p, sink_)) return;
    bondedAmplitude->setText(QString::number(p.bondedAmplitude));
    unbondedAmplitude->setText(QString::number(p.unbondedAmplitude));
}

void CCementBondLogDialog::ApplyModel() {
    const CMethod* method = FindMethod("cement-bond-log");
    CCementBondParams p;
    if (!method || !ReadParams(p, true)) return;
    // The values as the method reads them (the model's amplitudes from the edits).
    std::vector<std::pair<std::string, std::string>> given{
        {kCblFluidVelocityKey, TraceText(fluidVelocity)}, {kCblCaliperKey, TraceText(caliper)},
        {kCblNearKey, TraceText(nearWave)},                {kCblFarKey, TraceText(farWave)},
        {kCblNearOffsetKey, S(nearOffset->text())},        {kCblFarOffsetKey, S(farOffset->text())},
        {kCblOffsetUnitsKey, meters->isChecked() ? "Meters" : "Feet"},
        {kCblBondedAmplitudeKey, S(bondedAmplitude->text())},
        {kCblUnbondedAmplitudeKey, S(unbondedAmplitude->text())},
        {kCblWindowKey, S(windowLength->text())},
    };
    CParamValues values;
    ReadMethodValues(*method, &doc_, given, values);
    const auto messages = method->Validate(doc_, values);
    for (const auto& m : messages) sink_.Warn(m);
    if (!messages.empty()) return;
    RunMethodInProgram(*method, doc_, sink_, values);  // the dialog stays open
}

namespace {

CUiCommandRegistrar reg{32819, [](CCommandContext& c) {
    if (!c.doc || !c.sink) return false;
    CCementBondLogDialog dialog(*c.doc, ProgramRepositoryPath(),
                                *c.sink, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}};

}  // namespace
}  // namespace sq::ui
