/*
 * Lets the user set up a cross plot: two axes, an optional Z trace and a graphical model. The
 * constructor fills the widgets from the given values and then connects the signals that bring in
 * a curve's scale or a model's details. On OK the widget texts go through the method's own reading
 * and validation, and the values are kept only if both succeed. The registrar at the end ties the
 * dialog to the "cross-plot" method and to the right click on a plot.
 */
#include "formation/ui/CrossPlotDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include <QAction>
#include "display/HelpPages.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "formation/CrossPlotProcess.h"
#include "processing/ui/MethodDialog.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"
#include "repository/ui/ProgramRepository.h"

namespace sq::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Scales are written to the fields with this one format. The test for an untouched scale compares
// texts, so it depends on equal numbers giving equal texts.
QString Number(double v) { return QString::fromStdString(FormatParamNumber(v)); }

}  // namespace

CCrossPlotDialog::CCrossPlotDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& values,
                                   CMessageSink& sink, QWidget* parent)
    : QDialog(parent), method_(method), doc_(doc), sink_(sink), values_(values) {
    setObjectName("CrossPlotProcessingDialog");
    setWindowTitle("Cross Plot Processing");
    const CCrossPlotSettings s = CrossPlotSettingsFromValues(doc, values);
    // Lists line traces only, so a position in the combo box is not a position in the document:
    // with another kind of trace first, the first log is entry 0 here and 1 there. The choice is
    // therefore passed on by name.
    auto traceList = [&](const std::string& current) {
        auto* c = new QComboBox(this);
        if (doc)
            for (size_t i = 0; i < doc->TraceCount(); ++i)
                if (doc->KindAt(i) == kLineTraceKind) c->addItem(Q(doc->TraceAt(i)->name));
        // findText gives -1 for a name that is no longer in the document, which leaves the box
        // without a selection.
        c->setCurrentIndex(current.empty() ? -1 : c->findText(Q(current)));
        return c;
    };
    auto* top = new QVBoxLayout(this);
    // Builds one axis group and stores its widgets in the members passed by reference, so both
    // axes share one layout and accept can read them later.
    auto axisBox = [&](const char* title, QComboBox*& trace, QLineEdit*& min, QLineEdit*& max, QCheckBox*& log,
                       const std::string& name, float lo, float hi, bool logarithmic) {
        auto* box = new QGroupBox(title, this);
        auto* g = new QGridLayout(box);
        trace = traceList(name);
        min = new QLineEdit(Number(lo), box);
        max = new QLineEdit(Number(hi), box);
        log = new QCheckBox("Logarithmic", box);
        log->setChecked(logarithmic);
        g->addWidget(new QLabel("Select Trace", box), 0, 0);
        g->addWidget(trace, 0, 1);
        g->addWidget(new QLabel("Plotting Scale Minimum", box), 1, 0);
        g->addWidget(min, 1, 1);
        g->addWidget(new QLabel("Plotting Scale Maximum", box), 2, 0);
        g->addWidget(max, 2, 1);
        g->addWidget(log, 3, 1);
        return box;
    };
    auto* axes = new QHBoxLayout;
    axes->addWidget(axisBox("Horizontal Trace", hTrace, hMin, hMax, hLog, s.hName, s.hMin, s.hMax, s.hLog));
    axes->addWidget(axisBox("Vertical Trace", vTrace, vMin, vMax, vLog, s.vName, s.vMin, s.vMax, s.vLog));
    top->addLayout(axes);
    auto* row = new QHBoxLayout;
    interval = new QLineEdit(Number(s.depthInterval), this);
    row->addWidget(new QLabel("Depth Interval", this));
    row->addWidget(interval);
    top->addLayout(row);

    auto* modes = new QGroupBox("Plotting Mode", this);
    auto* ml = new QVBoxLayout(modes);
    for (int k = 0; k < 4; ++k) {
        // Radio buttons with the same parent exclude each other, so the group box is enough to
        // keep one mode checked.
        mode[k] = new QRadioButton(Q(CrossPlotModeNames()[static_cast<size_t>(k)]), modes);
        mode[k]->setChecked(k == s.mode);
        ml->addWidget(mode[k]);
    }
    top->addWidget(modes);

    auto* zg = new QGridLayout;
    zTrace = traceList(s.zName);
    zMin = new QLineEdit(Number(s.zMin), this);
    zMax = new QLineEdit(Number(s.zMax), this);
    zg->addWidget(new QLabel("Select Z Trace", this), 0, 0);
    zg->addWidget(zTrace, 0, 1);
    zg->addWidget(new QLabel("Z Plotting Scale Minimum", this), 1, 0);
    zg->addWidget(zMin, 1, 1);
    zg->addWidget(new QLabel("Z Plotting Scale Maximum", this), 2, 0);
    zg->addWidget(zMax, 2, 1);
    model = new QComboBox(this);
    for (const auto& r : ReadProgramRecords<CGraphicalModelsRepository>(sink_)) model->addItem(Q(r.name));
    // Selected before the signal is connected, so this does not call ModelChosen; the constructor
    // calls it once at its end.
    model->setCurrentIndex(s.modelName.empty() ? -1 : model->findText(Q(s.modelName)));
    modelType = new QLabel("Model Type: N/A", this);
    xTraceLabel = new QLabel("X Trace: N/A", this);
    yTraceLabel = new QLabel("Y Trace: N/A", this);
    generate = new QCheckBox("Generate Logs From Model", this);  // off at every start
    zg->addWidget(new QLabel("Select Model", this), 3, 0);
    zg->addWidget(model, 3, 1);
    zg->addWidget(modelType, 4, 1);
    zg->addWidget(xTraceLabel, 5, 1);
    zg->addWidget(yTraceLabel, 6, 1);
    zg->addWidget(generate, 7, 1);
    top->addLayout(zg);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    top->addWidget(buttons);
    InstallHelpButton(buttons->button(QDialogButtonBox::Help), HelpTopicOfMethod("cross-plot"));
    // Connected to this class's accept, which may refuse and leave the dialog open, while Cancel
    // closes it directly.
    connect(buttons, &QDialogButtonBox::accepted, this, &CCrossPlotDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(model, &QComboBox::currentIndexChanged, this, [this] { ModelChosen(); });
    // A curve chosen brings its own scale into the fields (its display scale, else the
    // range of its values) while they hold the untouched 0 to 1000 or the previous
    // curve's scale; a scale the user typed stays.
    struct Axis {
        QComboBox* trace;
        QLineEdit *min, *max;
        QCheckBox* log;
        // Texts last filled in from a curve. The pointer is shared because each connected lambda
        // holds its own copy of the Axis, and these copies must see the same memory.
        std::shared_ptr<std::pair<QString, QString>> filled;
    };
    auto curveScale = [this](const Axis& a) {
        if (!doc_ || a.trace->currentIndex() < 0) return;
        // Both fields must match for the scale to be replaced. If a curve filled in 20 and 150 and
        // the user makes it 20 and 200, the next curve leaves both fields alone.
        const bool untouched = (a.min->text() == Number(0.0) && a.max->text() == Number(1000.0)) ||
                               (a.min->text() == a.filled->first && a.max->text() == a.filled->second);
        if (!untouched) return;
        float lo = 0, hi = 0;
        bool logarithmic = false;
        // Without a usable scale the fields and the remembered texts stay as they are.
        if (!CrossPlotCurveScale(*doc_, S(a.trace->currentText()), lo, hi, logarithmic)) return;
        a.min->setText(Number(lo));
        a.max->setText(Number(hi));
        *a.filled = {a.min->text(), a.max->text()};
        // The Z axis has no logarithmic box and passes a null pointer.
        if (a.log) a.log->setChecked(logarithmic);
    };
    // A scale that came from its curve counts as filled in.
    auto filledBy = [](bool fromCurve, QLineEdit* min, QLineEdit* max) {
        return std::make_shared<std::pair<QString, QString>>(fromCurve ? std::make_pair(min->text(), max->text())
                                                                       : std::pair<QString, QString>());
    };
    for (const Axis& a : {Axis{hTrace, hMin, hMax, hLog, filledBy(s.hFromCurve, hMin, hMax)},
                          Axis{vTrace, vMin, vMax, vLog, filledBy(s.vFromCurve, vMin, vMax)},
                          Axis{zTrace, zMin, zMax, nullptr, filledBy(s.zFromCurve, zMin, zMax)}}) {
        connect(a.trace, &QComboBox::currentIndexChanged, this, [=] { curveScale(a); });
        // Called once by hand, because the traces were selected before the connection existed; a
        // preselected curve thus gets its scale at the start too.
        curveScale(a);
    }
    ModelChosen();
}

// Shows type and log names of the chosen model. The table is read again on each call, so the
// labels follow its present content.
void CCrossPlotDialog::ModelChosen() {
    // Reset first, so that no selection, or a name that is not found, leaves no details of the
    // previous model behind.
    modelType->setText("Model Type: N/A");
    xTraceLabel->setText("X Trace: N/A");
    yTraceLabel->setText("Y Trace: N/A");
    if (model->currentIndex() < 0) return;
    for (const auto& r : ReadProgramRecords<CGraphicalModelsRepository>(sink_)) {
        if (Q(r.name) != model->currentText()) continue;
        const char* types[] = {"Model Type: Unary", "Model Type: Binary", "Model Type: Ternary"};
        // The range test protects the index into types, since a record may hold a type number
        // outside 0 to 2.
        modelType->setText(r.modelType >= 0 && r.modelType <= 2 ? types[r.modelType] : "Model Type: N/A");
        xTraceLabel->setText(Q("X Trace: " + r.logNames[0]));
        yTraceLabel->setText(Q("Y Trace: " + r.logNames[1]));
        return;
    }
}

// Reads, checks and shows the input in that order. Each early return keeps the dialog open with
// values_ unchanged.
void CCrossPlotDialog::accept() {
    // Mode 0 is used if no button is checked.
    int m = 0;
    for (int k = 0; k < 4; ++k)
        if (mode[k]->isChecked()) m = k;
    // No selection becomes an empty text, which is how the method's values express "none".
    auto traceText = [](QComboBox* c) { return c->currentIndex() < 0 ? std::string() : S(c->currentText()); };
    // The fields are handed over as text, numbers included, so the method's own reader does the
    // parsing; check boxes become "1" or "0".
    std::vector<std::pair<std::string, std::string>> given = {
        {kCrossHTraceKey, traceText(hTrace)},   {kCrossHMinKey, S(hMin->text())},
        {kCrossHMaxKey, S(hMax->text())},       {kCrossHLogKey, hLog->isChecked() ? "1" : "0"},
        {kCrossVTraceKey, traceText(vTrace)},   {kCrossVMinKey, S(vMin->text())},
        {kCrossVMaxKey, S(vMax->text())},       {kCrossVLogKey, vLog->isChecked() ? "1" : "0"},
        {kCrossIntervalKey, S(interval->text())}, {kCrossModeKey, std::to_string(m)},
        {kCrossZTraceKey, traceText(zTrace)},   {kCrossZMinKey, S(zMin->text())},
        {kCrossZMaxKey, S(zMax->text())},       {kCrossModelKey, model->currentIndex() < 0 ? "" : S(model->currentText())},
        {kCrossGenerateKey, generate->isChecked() ? "1" : "0"},
    };
    CParamValues read;
    const CMethodRunOutcome r = ReadMethodValues(method_, doc_, given, read);
    // Nothing can be validated until the texts have been read, so the fields are left exactly as
    // typed here.
    if (r.status != CMethodRunOutcome::Status::Ok) {
        for (const auto& text : r.messages) sink_.Warn(text);
        if (r.status == CMethodRunOutcome::Status::BadInput) sink_.Warn("Enter a number.");
        return;
    }
    // Validation needs a document and is skipped without one.
    const auto messages = doc_ ? method_.Validate(*doc_, read) : std::vector<std::string>{};
    for (const auto& text : messages) sink_.Warn(text);
    // The fields show the scales as OK adjusts them, also when a check failed.
    CCrossPlotSettings s = CrossPlotSettingsFromValues(doc_, read);
    // Works on a separate settings object: the fields show the adjusted scales, while read keeps
    // the numbers as they were entered.
    AdjustCrossPlotScales(s);
    hMin->setText(Number(s.hMin));
    hMax->setText(Number(s.hMax));
    vMin->setText(Number(s.vMin));
    vMax->setText(Number(s.vMax));
    hLog->setChecked(s.hLog);
    vLog->setChecked(s.vLog);
    if (!messages.empty()) return;
    // Stored before the dialog closes, because the caller fetches them through Values() as soon as
    // exec returns.
    values_ = read;
    QDialog::accept();
}

namespace {

// A single object of this type is created at program start, and its constructor makes both
// registrations.
struct CCrossPlotUiRegistrar {
    CCrossPlotUiRegistrar() {
        RegisterParamDialog("cross-plot", [](const CMethod& method, CStrataquillDoc* doc, CParamValues& values,
                                             CMessageSink& sink, QWidget* parent) {
            CCrossPlotDialog dialog(method, doc, values, sink, parent);
            // On Cancel the caller's values are not touched and false reports that nothing was
            // chosen.
            if (dialog.exec() != QDialog::Accepted) return false;
            values = dialog.Values();
            return true;
        });
        // A right click reopens the dialog through the menu command, as the menu does.
        SetCrossPlotRightButtonAction([] {
            // Without an active window the click does nothing. The search covers nested children
            // too and stops at the first action with this command number; actions lacking the
            // property read as 0 and do not match.
            if (QWidget* window = QApplication::activeWindow())
                for (QAction* a : window->findChildren<QAction*>())
                    if (a->property("command").toInt() == 32857) {
                        a->trigger();
                        return;
                    }
        });
    }
} registrar;

}  // namespace

}  // namespace sq::ui
