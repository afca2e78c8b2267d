#include "sonic/ui/SonicMethodDialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <vector>

#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "sonic/WaveformProcess.h"

namespace sq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Takes a control's row out of the generated form: its label widget (null for check
// boxes and radio groups, which carry their own text) is returned, the control stays.
QWidget* TakeFromForm(const std::vector<QFormLayout*>& forms, QWidget* control) {
    if (!control) return nullptr;
    int row = -1;
    QFormLayout::ItemRole role;
    QFormLayout* form = nullptr;
    for (QFormLayout* f : forms) {
        f->getWidgetPosition(control, &row, &role);
        if (row >= 0) {
            form = f;
            break;
        }
    }
    if (!form) return nullptr;
    const QFormLayout::TakeRowResult taken = form->takeRow(row);
    QWidget* label = taken.labelItem ? taken.labelItem->widget() : nullptr;
    delete taken.labelItem;
    delete taken.fieldItem;
    return label;
}

}  // namespace

CSonicMethodDialog::CSonicMethodDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& initial,
                                       CMessageSink& sink, const std::vector<CDialogSection>& sections,
                                       QWidget* parent)
    : CMethodDialog(method, doc, initial, sink, parent) {
    setObjectName(Q(method.Info().name));
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    // The generated forms: one, or two side by side in a row of columns.
    std::vector<QFormLayout*> forms;
    QLayout* first = outer && outer->count() > 0 ? outer->itemAt(0)->layout() : nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(first)) forms.push_back(form);
    if (auto* columns = qobject_cast<QBoxLayout*>(first))
        for (int i = 0; i < columns->count(); ++i)
            if (auto* form = qobject_cast<QFormLayout*>(columns->itemAt(i)->layout())) forms.push_back(form);
    if (!outer || forms.empty()) return;
    int at = 1;  // after the generated form, before the buttons
    for (const CDialogSection& section : sections) {
        QWidget* holder = section.group.empty() ? new QWidget(this) : new QGroupBox(Q(section.group), this);
        auto* v = new QVBoxLayout(holder);
        if (section.group.empty()) v->setContentsMargins(0, 0, 0, 0);
        auto* grid = new QGridLayout;
        v->addLayout(grid);
        const bool headed = !section.columns.empty();
        int row = 0;
        if (headed) {
            for (size_t c = 0; c < section.columns.size(); ++c)
                grid->addWidget(new QLabel(Q(section.columns[c]), holder), 0, int(c));
            row = 1;
        }
        for (const CDialogLine& line : section.lines) {
            int col = 0;
            if (line.withCaption) {
                auto* name = new QLineEdit(Q(line.caption), holder);
                name->setReadOnly(true);
                grid->addWidget(name, row, col++);
            }
            for (const std::string& key : line.keys) {
                QWidget* control = Control(key);
                if (!control) continue;
                QWidget* label = TakeFromForm(forms, control);
                control->setParent(holder);
                if (headed || section.hidden) {
                    delete label;  // the column header (or nothing) names the control
                    grid->addWidget(control, row, col++);
                } else if (label) {
                    label->setParent(holder);
                    grid->addWidget(label, row, col++);
                    grid->addWidget(control, row, col++);
                    label->show();
                } else {
                    grid->addWidget(control, row, col, 1, 2);
                    col += 2;
                }
                control->show();
            }
            ++row;
        }
        if (!section.note.empty()) v->addWidget(new QLabel(Q(section.note), holder));
        outer->insertWidget(at++, holder);
        if (section.hidden) holder->hide();
    }
}

std::vector<CDialogSection> SonicDialogLayout(const std::string& name, const CStrataquillDoc* doc) {
    const std::string offsetsNote = "Note: Use negative offsets for lower TX and positive for the upper TX";
    if (name == "first-arrival") {
        using namespace wave_keys;
        CDialogSection grid;
        grid.columns = {"Trace Name",
                        "Threshold (0-4095)",
                        "Holdoff time (us)",
                        "Center Value (0-4095)",
                        "High Pass Filter Frequency (KHz)  (0 = none)",
                        "Low Pass Filter Frequency (KHz)  (0 = none)"};
        // One row per receiver: the document's sonic traces in order, the first five.
        std::vector<std::string> names;
        for (size_t i = 0; doc && i < doc->TraceCount() && names.size() < size_t(kMaxWaveReceivers); ++i)
            if (doc->KindAt(i) == kSonicTraceKind) names.push_back(doc->TraceAt(i)->name);
        for (int k = 0; k < int(names.size()); ++k)
            grid.lines.push_back({{ThresholdKey(k), HoldoffKey(k), CentreKey(k), HighPassKey(k), LowPassKey(k)},
                                  names[size_t(k)],
                                  true});
        CDialogSection absent;  // the rows of receivers the document does not have
        absent.hidden = true;
        for (int k = int(names.size()); k < kMaxWaveReceivers; ++k)
            absent.lines.push_back({{ThresholdKey(k), HoldoffKey(k), CentreKey(k), HighPassKey(k), LowPassKey(k)}});
        CDialogSection below;
        below.lines = {{{kMaxPlotTime}}, {{kMultiplier}}, {{kMode}}, {{kNoAutoPicks}}, {{kSave}}};
        return {grid, below, absent};
    }
    if (name == "arrival-velocity") {
        CDialogSection s;
        s.lines = {{{"Name of New Velocity Trace"}},
                   {{"Near Receiver", "TX-RX Offset 1"}},
                   {{"Far Receiver", "TX-RX Offset 2"}},
                   {{"Units"}}};
        s.note = offsetsNote;
        return {s};
    }
    if (name == "fluid-velocity") {
        CDialogSection s;
        s.lines = {{{"Arrival Time Traces 1", "TX-RX Offset 1"}},
                   {{"Arrival Time Traces 2", "TX-RX Offset 2"}},
                   {{"Caliper Trace"}},
                   {{"Units"}},
                   {{"Probe Diameter", "Probe Diameter Units"}}};
        return {s};
    }
    if (name == "mechanical-properties") {
        CDialogSection traces;
        traces.lines = {{{"Compressional Velocity Trace (Vp)"}},
                        {{"Shear Velocity Trace (Vs)"}},
                        {{"Formation Density Trace"}}};
        CDialogSection two;
        two.group = "Require Vp and Vs traces";
        two.lines = {{{"Vp/Vs"}}, {{"Poisson's Ratio"}}, {{"Lame Ratios (mu/lambda, rho/lambda, rho/mu)"}}};
        CDialogSection three;
        three.group = "Require Vp, Vs, and Density Traces";
        three.lines = {{{"Young's Modulus"}}, {{"Lame Parameters (includes shear modulus)"}}, {{"Bulk Modulus"}}};
        return {traces, two, three};
    }
    if (name == "amplitude") {
        CDialogSection s;
        s.lines = {{{"Name of New Amplitude Trace"}},
                   {{"Select Sonic Waveform Trace"}},
                   {{"Window Start Time Trace (us)"}},
                   {{"Window Start Time Offset (us)"}},
                   {{"Window Length (us)"}},
                   {{"TX-RX Offset"}},
                   {{"Offset Units"}}};
        s.note = "Note: Use negative offset for lower TX and positive for the upper TX";
        return {s};
    }
    return {};
}

namespace {

const bool registered = [] {
    for (const char* name : {"first-arrival", "arrival-velocity", "fluid-velocity", "mechanical-properties", "amplitude"})
        RegisterParamDialog(name, [](const CMethod& method, CStrataquillDoc* doc, CParamValues& values,
                                     CMessageSink& sink, QWidget* parent) {
            CSonicMethodDialog dialog(method, doc, values, sink, SonicDialogLayout(method.Info().name, doc), parent);
            if (dialog.exec() != QDialog::Accepted) return false;
            values = dialog.Values();
            return true;
        });
    return true;
}();

}  // namespace
}  // namespace sq::ui
