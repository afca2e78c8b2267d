// "Unit Conversions": the list of new units follows the chosen trace, so the dialog
// has a layout of its own; it fills the method's parameters and runs the method.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "display/CommandRegistry.h"
#include "display/HelpPages.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/ui/MethodDialog.h"
#include "units/UnitConversion.h"
#include "units/Units.h"

namespace sq::ui {
namespace {

constexpr int kUnitConversionsCommand = 32802;

class CUnitConversionDialog : public QDialog {
public:
    CUnitConversionDialog(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent)
        : QDialog(parent), method_(method), doc_(doc), sink_(sink) {
        setObjectName("UnitConversionsDialog");
        setWindowTitle("Unit Conversions");
        auto* form = new QFormLayout(this);
        traces_ = new QComboBox(this);
        traces_->setObjectName("Select Trace");
        for (size_t i = 0; i < doc.TraceCount(); ++i)
            if (dynamic_cast<const CLineTrace*>(doc.TraceAt(i)))
                traces_->addItem(QString::fromStdString(doc.TraceAt(i)->name), static_cast<int>(i));
        traces_->setCurrentIndex(-1);  // nothing is selected at opening
        label_ = new QLabel("Units: Unknown; Type: Unknown", this);
        units_ = new QComboBox(this);
        units_->setObjectName("Select New Units");
        form->addRow("Select Trace", traces_);
        form->addRow(label_);
        form->addRow("Select New Units", units_);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        form->addRow(buttons);
        InstallHelpButton(buttons->addButton(QDialogButtonBox::Help), HelpTopicOfMethod("unit-conversion"));
        connect(traces_, &QComboBox::currentIndexChanged, this, [this] { TraceChosen(); });
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

private:
    void TraceChosen() {
        units_->clear();
        const CTrace* t = doc_.TraceAt(static_cast<size_t>(traces_->currentData().toInt()));
        if (traces_->currentIndex() < 0 || !t) return;
        for (const auto& u : FamilyUnits(ClassifyUnit(t->units).family)) units_->addItem(QString::fromStdString(u));
        units_->setCurrentIndex(-1);
        label_->setText(QString::fromStdString(UnitConversionLabel(t->units)));
    }

    void Ok() {
        std::vector<std::pair<std::string, std::string>> given;
        given.emplace_back("Select Trace",
                           traces_->currentIndex() < 0 ? "" : "#" + std::to_string(traces_->currentData().toInt()));
        given.emplace_back("Select New Units", units_->currentIndex() < 0 ? "" : units_->currentText().toStdString());
        CParamValues values;
        ReadMethodValues(method_, &doc_, given, values);
        const auto messages = method_.Validate(doc_, values);
        for (const auto& m : messages) sink_.Warn(m);
        if (!messages.empty()) return;  // the dialog stays open
        if (RunMethodInProgram(method_, doc_, sink_, values)) accept();
    }

    const CMethod& method_;
    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    QComboBox* traces_;
    QLabel* label_;
    QComboBox* units_;
};

CUiCommandRegistrar reg{kUnitConversionsCommand, [](CCommandContext& c) {
    const CMethod* method = FindMethod("unit-conversion");
    if (!method || !c.doc || !c.sink) return false;
    CUnitConversionDialog dialog(*method, *c.doc, *c.sink, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}};

}  // namespace
}  // namespace sq::ui
