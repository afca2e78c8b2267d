#include "formation/ui/GraphicalModelDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "display/HelpPages.h"
#include "display/CommandRegistry.h"
#include "document/StrataquillDoc.h"
#include "formation/GraphicalModelParams.h"
#include "formation/ui/ModelListBoxes.h"
#include "processing/ui/MethodDialog.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"
#include "repository/ui/ProgramRepository.h"

namespace sq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Reads the table (names in ID order); empty when it cannot be read (reported).

}  // namespace

CGraphicalModelDialog::CGraphicalModelDialog(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink,
                                             QWidget* parent)
    : QDialog(parent), method_(method), doc_(doc), sink_(sink) {
    setObjectName("GraphicalModelsDialog");
    setWindowTitle("Graphical Models");
    auto* top = new QVBoxLayout(this);

    auto* typeBox = new QGroupBox("Model Type", this);
    auto* typeLayout = new QHBoxLayout(typeBox);
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < 3; ++k) {
        typeRadio[k] = new QRadioButton(Q(GraphicalModelTypeNames()[static_cast<size_t>(k)]), typeBox);
        group->addButton(typeRadio[k], k);
        typeLayout->addWidget(typeRadio[k]);
        connect(typeRadio[k], &QRadioButton::toggled, this, [this] { UpdateRowLabels(); });
    }
    top->addWidget(typeBox);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Name of Constituent", this), 0, 1);
    grid->addWidget(new QLabel("X Value", this), 0, 2);
    grid->addWidget(new QLabel("Y Value", this), 0, 3);
    for (int k = 0; k < 3; ++k) {
        rowLabel[k] = new QLabel("N/A", this);
        constituentName[k] = new QLineEdit(this);
        xValue[k] = new QLineEdit("0", this);
        yValue[k] = new QLineEdit("0", this);
        constituentName[k]->setObjectName(Q(ConstituentNameKey(k + 1)));
        xValue[k]->setObjectName(Q(ConstituentXKey(k + 1)));
        yValue[k]->setObjectName(Q(ConstituentYKey(k + 1)));
        grid->addWidget(rowLabel[k], k + 1, 0);
        grid->addWidget(constituentName[k], k + 1, 1);
        grid->addWidget(xValue[k], k + 1, 2);
        grid->addWidget(yValue[k], k + 1, 3);
    }
    grid->addWidget(new QLabel("Log Names for X, Y, and Z Values", this), 4, 0);
    xLogName = new QLineEdit(this);
    yLogName = new QLineEdit(this);
    grid->addWidget(xLogName, 4, 2);
    grid->addWidget(yLogName, 4, 3);
    top->addLayout(grid);

    const CModelListBoxes boxes =
        AddModelListBoxes(this, top, "Browse/Edit Existing Models", HelpTopicOfMethod("graphical-model"),
                          {[this] { Save(); }, [this] { Delete(); }, [this] { New(); },
                           [this](const QString& name) { SelectModel(name); }});
    models = boxes.models;
    description = boxes.description;
    newName = boxes.newName;
    newDescription = boxes.newDescription;

    FillModelList();
    models->setCurrentIndex(-1);
    UpdateRowLabels();
}

void CGraphicalModelDialog::FillModelList() {
    const QString current = models->currentText();
    models->clear();
    for (const auto& r : ReadProgramRecords<CGraphicalModelsRepository>(sink_)) models->addItem(Q(r.name));
    models->setCurrentIndex(models->findText(current));
}

void CGraphicalModelDialog::SetType(int type) {
    for (int k = 0; k < 3; ++k) typeRadio[k]->setChecked(k == type);
    UpdateRowLabels();
}

void CGraphicalModelDialog::UpdateRowLabels() {
    int type = -1;
    for (int k = 0; k < 3; ++k)
        if (typeRadio[k]->isChecked()) type = k;
    const char* names[3] = {"First Constituent", "Second Constituent", "Third Constituent"};
    for (int k = 0; k < 3; ++k) rowLabel[k]->setText(k <= type || (k == 0 && type < 0) ? names[k] : "N/A");
}

void CGraphicalModelDialog::SelectModel(const QString& name) {
    models->setCurrentIndex(models->findText(name));
    for (const auto& r : ReadProgramRecords<CGraphicalModelsRepository>(sink_)) {
        if (Q(r.name) != name) continue;
        for (int k = 0; k < 3; ++k) {
            constituentName[k]->setText(Q(r.constituentNames[static_cast<size_t>(k)]));
            xValue[k]->setText(QString::number(double(r.constituentX[static_cast<size_t>(k)])));
            yValue[k]->setText(QString::number(double(r.constituentY[static_cast<size_t>(k)])));
        }
        xLogName->setText(Q(r.logNames[0]));
        yLogName->setText(Q(r.logNames[1]));
        description->setText(Q(r.description));
        SetType(r.modelType);
        return;
    }
}

bool CGraphicalModelDialog::RunButton(const std::string& button) {
    std::vector<std::pair<std::string, std::string>> given;
    int type = -1;
    for (int k = 0; k < 3; ++k)
        if (typeRadio[k]->isChecked()) type = k;
    given.emplace_back(kModelTypeKey, type < 0 ? "" : GraphicalModelTypeNames()[static_cast<size_t>(type)]);
    for (int k = 0; k < 3; ++k) {
        given.emplace_back(ConstituentNameKey(k + 1), S(constituentName[k]->text()));
        given.emplace_back(ConstituentXKey(k + 1), S(xValue[k]->text()));
        given.emplace_back(ConstituentYKey(k + 1), S(yValue[k]->text()));
    }
    given.emplace_back(ModelLogNameKey(1), S(xLogName->text()));
    given.emplace_back(ModelLogNameKey(2), S(yLogName->text()));
    given.emplace_back(kModelSelectKey, models->currentIndex() < 0 ? "" : S(models->currentText()));
    given.emplace_back(kModelDescriptionKey, S(description->text()));
    given.emplace_back(kModelNewNameKey, S(newName->text()));
    given.emplace_back(kModelNewDescriptionKey, S(newDescription->text()));
    given.emplace_back(kModelButtonKey, button);
    CParamValues values;
    const CMethodRunOutcome read = ReadMethodValues(method_, &doc_, given, values);
    if (read.status != CMethodRunOutcome::Status::Ok) {
        for (const auto& m : read.messages) sink_.Warn(m);
        if (read.status == CMethodRunOutcome::Status::BadInput) sink_.Warn("Enter a number.");
        return false;
    }
    return RunMethodInProgram(method_, doc_, sink_, values);
}

bool CGraphicalModelDialog::New() {
    if (!RunButton("New")) return false;
    description->setText(newDescription->text());
    const QString name = newName->text();
    FillModelList();
    models->setCurrentIndex(models->findText(name));
    return true;
}

bool CGraphicalModelDialog::Save() { return RunButton("Save"); }

bool CGraphicalModelDialog::Delete() {
    if (!RunButton("Delete")) return false;
    models->removeItem(models->currentIndex());
    models->setCurrentIndex(-1);
    for (int k = 0; k < 3; ++k) {
        constituentName[k]->clear();
        xValue[k]->clear();
        yValue[k]->clear();
    }
    xLogName->clear();
    yLogName->clear();
    description->clear();
    SetType(0);
    return true;
}

namespace {
CUiCommandRegistrar reg{32861, [](CCommandContext& c) {
    const CMethod* method = FindMethod("graphical-model");
    if (!method || !c.doc || !c.sink) return false;
    CGraphicalModelDialog dialog(*method, *c.doc, *c.sink, c.parent);
    dialog.exec();
    return true;
}};
}  // namespace

}  // namespace sq::ui
