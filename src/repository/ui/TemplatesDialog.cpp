#include "repository/ui/TemplatesDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "display/HelpPages.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "document/StrataquillDoc.h"
#include "repository/Repository.h"

namespace sq::ui {

namespace {
constexpr int kDescriptionLimit = 50;
}

CTemplatesDialog::CTemplatesDialog(CStrataquillDoc& doc, const std::string& repositoryPath, CMessageSink& sink,
                                   QWidget* parent)
    : QDialog(parent), doc_(doc), sink_(sink) {
    setWindowTitle("Templates");
    names_ = new QComboBox(this);
    names_->setObjectName("templateName");
    description_ = new QPlainTextEdit(this);
    description_->setObjectName("description");
    description_->setFixedHeight(60);
    newName_ = new QLineEdit(this);
    newName_->setObjectName("newTemplateName");

    auto* form = new QFormLayout;
    form->addRow("Template Name", names_);
    form->addRow("Description", description_);
    form->addRow("New Template Name", newName_);

    auto* buttons = new QVBoxLayout;
    auto add = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add("OK", &CTemplatesDialog::Apply)->setDefault(true);
    add("Cancel", &QDialog::reject);
    add("Save", &CTemplatesDialog::Save);
    add("Add New", &CTemplatesDialog::AddNew);
    add("Delete", &CTemplatesDialog::Delete);
    InstallHelpButton(add("Help", [this] { emit helpRequested(kTemplatesHelpTopic); }), kTemplatesHelpTopic);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);

    connect(names_, &QComboBox::currentIndexChanged, this, &CTemplatesDialog::ShowDescription);
    connect(description_, &QPlainTextEdit::textChanged, this, &CTemplatesDialog::LimitDescription);

    if (store_.Open(repositoryPath, sink_)) FillNames(QString());
}

QPushButton* CTemplatesDialog::Button(const QString& text) const {
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void CTemplatesDialog::FillNames(const QString& select) {
    QStringList list;
    for (const auto& n : store_.Names(sink_)) list << QString::fromStdString(n);
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QSignalBlocker block(names_);
    names_->clear();
    names_->addItems(list);
    names_->setCurrentIndex(select.isEmpty() ? -1 : static_cast<int>(list.indexOf(select)));
    block.unblock();
    ShowDescription();
}

QString CTemplatesDialog::Selected() const { return names_->currentIndex() >= 0 ? names_->currentText() : QString(); }

void CTemplatesDialog::ShowDescription() {
    QString text;
    if (!Selected().isEmpty()) {
        if (auto d = store_.Description(Selected().toStdString(), sink_)) text = QString::fromStdString(*d);
    }
    description_->setPlainText(text);
}

void CTemplatesDialog::LimitDescription() {
    QString text = description_->toPlainText();
    if (text.size() <= kDescriptionLimit) return;
    QSignalBlocker block(description_);
    description_->setPlainText(text.left(kDescriptionLimit));
    description_->moveCursor(QTextCursor::End);
}

void CTemplatesDialog::AddNew() {
    QString name = newName_->text();
    if (!store_.AddNew(name.toStdString(), description_->toPlainText().toStdString(), doc_, sink_)) return;
    FillNames(name);
}

void CTemplatesDialog::Save() {
    store_.Save(Selected().toStdString(), description_->toPlainText().toStdString(), doc_, sink_);
}

void CTemplatesDialog::Delete() {
    QString name = Selected();
    if (store_.Delete(name.toStdString(), sink_)) FillNames(QString());
}

void CTemplatesDialog::Apply() {
    if (!store_.Apply(Selected().toStdString(), doc_, sink_)) return;
    store_.Close();
    accept();
}

// ---- the command -------------------------------------------------------------------

namespace {
class CBoxSink : public CMessageSink {
public:
    explicit CBoxSink(QWidget* parent) : parent_(parent) {}
    void Warn(const std::string& text) override {
        QMessageBox::warning(parent_, "Strataquill", QString::fromStdString(text));
    }
    void Notify(const std::string& text) override {
        QMessageBox::information(parent_, "Strataquill", QString::fromStdString(text));
    }
    bool AskYesNo(const std::string& text) override {
        return QMessageBox::question(parent_, "Strataquill", QString::fromStdString(text)) == QMessageBox::Yes;
    }

private:
    QWidget* parent_;
};
}  // namespace

std::string ProgramRepositoryPath() {
    return ResolveRepositoryPath(QCoreApplication::applicationDirPath().toStdString());
}

bool RunTemplatesDialog(QWidget* parent, CStrataquillDoc& doc) {
    CBoxSink sink(parent);
    CTemplatesDialog dialog(doc, ProgramRepositoryPath(), sink, parent);
    if (!dialog.IsOpen()) return false;
    return dialog.exec() == QDialog::Accepted;
}

// The "T&emplates" command of the Edit menu.
static CUiCommandRegistrar templatesCommand{ID_TEMPLATES, [](CCommandContext& c) {
    if (!c.doc) return false;
    RunTemplatesDialog(c.parent, *c.doc);
    return true;
}};

}  // namespace sq::ui
