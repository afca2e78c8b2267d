/*
 * Computes a gamma calibration's concentration or K factor for a chosen line trace, one button for
 * each. A button passes its own text to Compute, which sends the trace, the four fields and that
 * text to the method "gamma-calibration". The computed number is taken from the method's result
 * and written into the matching field, where the next computation will read it as input. The
 * dialog stays open between computations.
 */
#include "processing/ui/GammaCalibrationDialog.h"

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
// Each string serves as caption, object name for Edit and key of the value in Compute. Mind the
// case: the field is "K factor", the button "K Factor".
const char* const kEdits[] = {"Upper depth limit", "Lower depth limit", "Concentration", "K factor"};
}

CGammaCalibrationDialog::CGammaCalibrationDialog(CStrataquillDoc& doc, CMessageSink& sink, QWidget* parent)
    : QDialog(parent), doc_(doc), sink_(sink) {
    const CMethod* method = FindMethod("gamma-calibration");
    setWindowTitle("Gamma Calibration");
    trace_ = new QComboBox(this);
    // Each item carries its document position as data, since rows and positions differ once other
    // traces are skipped: with line traces at positions 0 and 2, row 1 carries 2.
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (dynamic_cast<const CLineTrace*>(doc.TraceAt(i)))
            trace_->addItem(QString::fromStdString(doc.TraceAt(i)->name), static_cast<int>(i));
    // The first item added has become current by itself. PreselectTraceLists would take it for a
    // choice already made, so the selection is cleared first.
    trace_->setCurrentIndex(-1);
    if (method) PreselectTraceLists(*method, doc, {{"trace", trace_}});
    auto* form = new QFormLayout;
    form->addRow("Gamma Trace", trace_);
    for (const char* label : kEdits) {
        auto* e = new QLineEdit("0", this);
        e->setObjectName(label);
        form->addRow(label, e);
    }
    auto* buttons = new QVBoxLayout;
    for (const char* what : {"Concentration", "K Factor"}) {
        auto* b = new QPushButton(what, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, what] { Compute(what); });
        buttons->addWidget(b);
    }
    auto* done = new QPushButton("Done", this);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    buttons->addWidget(MakeHelpButton(this, method ? method->Info().helpTopic : 0));
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
}

QLineEdit* CGammaCalibrationDialog::Edit(const QString& label) const { return findChild<QLineEdit*>(label); }

QPushButton* CGammaCalibrationDialog::Button(const QString& text) const {
    for (auto* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

bool CGammaCalibrationDialog::Compute(const QString& what) {
    const CMethod* method = FindMethod("gamma-calibration");
    if (!method) return false;
    // The trace is passed by position, for example "#2", so two traces of the same name stay
    // distinct; no selection gives an empty text.
    std::vector<std::pair<std::string, std::string>> given{
        {"Gamma Trace", trace_->currentIndex() < 0 ? std::string() : "#" + std::to_string(trace_->currentData().toInt())},
        {"Compute", what.toStdString()}};
    for (const char* label : kEdits) given.emplace_back(label, Edit(label)->text().toStdString());
    CParamValues values;
    if (!ReadDialogValues(*method, doc_, given, sink_, values)) return false;
    CMethodResult result;
    if (!RunMethodInProgram(*method, doc_, sink_, values, &result)) return false;
    // Translates the button's text into the field's label, which is also the key looked for in the
    // results.
    const char* field = what == "Concentration" ? "Concentration" : "K factor";
    for (const auto& m : result.results.members)
        if (m.key == field) Edit(field)->setText(QString::fromStdString(FormatParamNumber(m.value.number)));
    return true;
}

// The "&Gamma Calibration" command.
static CUiCommandRegistrar gammaCalibrationCommand{ID_GAMMA_CALIBRATION, [](CCommandContext& c) {
    if (!c.doc || !c.sink) return false;
    CGammaCalibrationDialog dialog(*c.doc, *c.sink, c.parent);
    dialog.exec();
    return true;
}, [](const CStrataquillDoc* doc) {
    const CMethod* method = FindMethod("gamma-calibration");
    return method && method->CanRun(doc);
}};

}  // namespace sq::ui
