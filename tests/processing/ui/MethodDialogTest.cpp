// The dialog generated from a method's parameters: controls made from the description,
// values read as the command line reads them, messages that keep it open, and the menu
// command that runs the method.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "display/CommandRegistry.h"
#include "display/UiServices.h"
#include "display/UiTestSupport.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/ui/GammaCalibrationDialog.h"
#include "processing/ui/MethodDialog.h"

using namespace sq;
using namespace sq::ui;

namespace {

// Adds a constant to a line trace; refuses a name that is taken.
class CAddConstant : public CMethod {
public:
    // The name is the key the tests hand to FindMethod.
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "test-add-constant";
        i.menuText = "&Add Constant";
        i.commandId = 40001;
        i.dialogTitle = "Add Constant";
        return i;
    }
    // The document is ignored, so the method offers the same four parameters with or without one.
    // Each has a short id and a label, and Validate and Run read the values by label.
    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {CParamSpec::Trace("trace", "Select Trace", kLineTraces),
                CParamSpec::Number("constant", "Constant", 1.0, -10.0, 10.0),
                CParamSpec::Radio("sign", "Sign", {"Plus", "Minus"}), CParamSpec::Flag("twice", "Twice")};
    }
    // Each string returned is a message for the user, and an empty list lets the run go ahead.
    // Only the trace is checked here. The range of the constant belongs to its parameter
    // description.
    std::vector<std::string> Validate(const CStrataquillDoc&, const CParamValues& v) const override {
        if (v.Index("Select Trace") < 0) return {"Error: You must select a trace."};
        return {};
    }
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& r) const override {
        // The index of the chosen trace is its position in the document. Validate has to come
        // first, because an index of -1 cast to size_t would become a huge position.
        auto* t = dynamic_cast<CLineTrace*>(ctx.doc.TraceAt(static_cast<size_t>(v.Index("Select Trace"))));
        // Sign and Twice are folded into one signed amount. With 2.5, "Minus" (index 1) and the
        // flag set, it is 2.5 x -1 x 2 = -5.
        double c = v.Number("Constant") * (v.Index("Sign") == 1 ? -1.0 : 1.0) * (v.Flag("Twice") ? 2.0 : 1.0);
        // The sum is made in double and narrowed to float only when it is stored.
        for (float& x : t->values) x = static_cast<float>(x + c);
        r.Changed(*t);
        return true;
    }
};
// Constructed during static initialisation, before main starts, so the method can already be found
// by name when the first test runs.
CMethodRegistrar<CAddConstant> registrar;

}  // namespace

// Qt Test runs each private slot as a test of its own. AddLine stands above that section so that
// it is not taken for a test. Slots that need a document build their own, so no trace carries over
// from one to the next.
class MethodDialogTest : public QObject {
    Q_OBJECT

    static void AddLine(CStrataquillDoc& doc, const std::string& name, const std::string& units = "") {
        auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
        // A single sample at depth 1 with the value 5, the starting value of the sum checked after
        // the run.
        t->AppendSample(1.0f, 5.0f);
        // The document takes ownership here, and t is empty afterwards.
        doc.AddTrace(std::move(t), kLineTraceKind, 0);
    }

private slots:
    void controlsFollowTheDescription() {
        CStrataquillDoc doc;
        AddLine(doc, "GR");
        AddLine(doc, "RES");
        CRecordingSink sink;
        const CMethod& m = *FindMethod("test-add-constant");
        CMethodDialog dlg(m, &doc, OpeningValues(m, &doc), sink);
        // The label is "Select Trace", so this lookup also shows that case does not matter.
        auto* traces = qobject_cast<QComboBox*>(dlg.Control("select trace"));
        QVERIFY(traces);
        // One item for each trace and no blank row: "nothing chosen" is index -1, not an item of
        // the list.
        QCOMPARE(traces->count(), 2);
        QCOMPARE(traces->currentIndex(), -1);  // nothing chosen at opening
        // The default 1.0 is shown in its shortest form, without a decimal point.
        QCOMPARE(qobject_cast<QLineEdit*>(dlg.Control("Constant"))->text(), QString("1"));
        // A radio parameter's control is a container, and the buttons are its children. Their
        // order follows the choices, so button 0 is "Plus" and button 1 is "Minus".
        auto radios = dlg.Control("Sign")->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        QVERIFY(radios[0]->isChecked());
        QVERIFY(qobject_cast<QCheckBox*>(dlg.Control("Twice")));
    }

    void messagesKeepTheDialogOpen() {
        CStrataquillDoc doc;
        AddLine(doc, "GR");
        CRecordingSink sink;
        const CMethod& m = *FindMethod("test-add-constant");
        CMethodDialog dlg(m, &doc, OpeningValues(m, &doc), sink);
        // Even the document's single trace is not chosen here, because this list tells no role.
        // Validate therefore sees index -1, and its text reaches the sink as the only message, the
        // default constant being in range.
        QVERIFY(!dlg.ReadAndCheck());
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: You must select a trace."});
        // The sink gathers messages until it is cleared, and the next comparison expects one
        // message alone.
        sink.Clear();
        qobject_cast<QComboBox*>(dlg.Control("Select Trace"))->setCurrentIndex(0);
        // 11 lies just above the limit of 10. The refusal comes from reading the field against its
        // description, since Validate does not look at the constant.
        qobject_cast<QLineEdit*>(dlg.Control("Constant"))->setText("11");
        QVERIFY(!dlg.ReadAndCheck());
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Enter a number between -10 and 10."});
        sink.Clear();
        qobject_cast<QLineEdit*>(dlg.Control("Constant"))->setText("2.5");
        dlg.Control("Sign")->findChildren<QRadioButton*>()[1]->setChecked(true);
        qobject_cast<QCheckBox*>(dlg.Control("Twice"))->setChecked(true);
        QVERIFY(dlg.ReadAndCheck());
        QVERIFY(sink.entries.empty());
        // Values holds what the last successful ReadAndCheck read, and it is these values that go
        // into the run below.
        QCOMPARE(dlg.Values().Number("constant"), 2.5);
        QCOMPARE(dlg.Values().Index("Sign"), 1);
        QVERIFY(dlg.Values().Flag("Twice"));

        QVERIFY(RunMethodInProgram(m, doc, sink, dlg.Values()));
        QCOMPARE(dynamic_cast<CLineTrace*>(doc.TraceAt(0))->values[0], 0.0f);  // 5 - 2 x 2.5
        QVERIFY(doc.modified);
    }

    // A run that would add far more samples than the document holds asks in a message
    // box first; No leaves the document as it was, Yes runs it.
    void theSampleCountQuestionIsAMessageBox() {
        CStrataquillDoc doc;
        // Two samples over 0.001 m give a mean step of 0.001 / 2 = 0.0005 m, the span divided by
        // the number of samples. 600 m at that step makes the 1.2 million samples of the new log.
        auto fine = std::make_unique<CLineTrace>("Fine", 0, 0, 0, 0.0f, 100.0f, "");
        fine->AppendSample(0.0f, 1.0f);
        fine->AppendSample(0.001f, 2.0f);  // a step of 0.0005 m
        doc.AddTrace(std::move(fine), kLineTraceKind, 0);
        const CMethod& create = *FindMethod("create-log");
        CParamValue name, bottom;
        name.text = "Ramp";
        bottom.number = 600.0;  // 1.2 million samples
        // No has to come first: it must leave one trace behind, so that the Yes pass starts from
        // the same document and is asked the same question.
        for (bool yes : {false, true}) {
            CParamValues v = OpeningValues(create, &doc);
            v.Set("Log to create or change", name);
            v.Set("Ending depth", bottom);
            QString shown;
            // The handler is set up before the run, because the modal box holds RunMethodInProgram
            // until a button is pressed.
            sqtest::WhenModalShows([&shown, yes](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box) return;
                // The text is copied before the click, which closes the box.
                shown = box->text();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            CMessageBoxSink boxes(nullptr);
            // The return value follows the answer: a run that the user declines reports false.
            QCOMPARE(RunMethodInProgram(create, doc, boxes, v), yes);
            QVERIFY2(shown.startsWith("The method would add "), qPrintable(shown));
            QVERIFY(shown.endsWith(" to a document of 2 samples. Add them anyway?"));
            QCOMPARE(doc.TraceCount(), yes ? size_t(2) : size_t(1));
        }
        // The new log was added after "Fine", so it is trace 1. A lower bound is enough to show
        // that the large run took place, without fixing the exact count.
        QVERIFY(dynamic_cast<CLineTrace*>(doc.TraceAt(1))->SampleCount() > 1000000u);
    }

    // A list of the curve a method needs opens on the document's only curve of that
    // role, in the generated dialog and in a hand-laid one; several such curves, or a
    // list whose role is not told, open empty.
    void aListOpensOnTheOnlyCurveOfItsRole() {
        CStrataquillDoc doc;
        AddLine(doc, "GR", "GAPI");
        AddLine(doc, "CALI", "IN");
        AddLine(doc, "Fluid Resistivity", "ohm-m");
        AddLine(doc, "TEMP", "DEGC");
        CRecordingSink sink;
        // Turns a parameter's id into its label, which is then used to ask the dialog for the
        // control. An id the method does not have gives an empty string. The label is returned by
        // value, so it outlives the specs local to the lambda.
        auto opened = [&](const CMethod& m, const std::string& id) {
            const auto specs = m.Params(&doc);
            const CParamSpec* spec = FindParam(specs, id);
            return spec ? spec->label : std::string();
        };
        const CMethod& salinity = *FindMethod("salinity");
        CMethodDialog s(salinity, &doc, OpeningValues(salinity, &doc), sink);
        QCOMPARE(qobject_cast<QComboBox*>(s.Control(opened(salinity, "fluid_resistivity")))->currentText(),
                 QString("Fluid Resistivity"));
        QCOMPARE(qobject_cast<QComboBox*>(s.Control(opened(salinity, "temperature")))->currentText(), QString("TEMP"));
        // Each item carries the trace's position in the document as its data. GR is 0 and CALI is
        // 1, so Fluid Resistivity is 2.
        QCOMPARE(qobject_cast<QComboBox*>(s.Control(opened(salinity, "fluid_resistivity")))->currentData().toInt(), 2);

        const CMethod& volume = *FindMethod("bh-volume");
        CMethodDialog v(volume, &doc, OpeningValues(volume, &doc), sink);
        QCOMPARE(qobject_cast<QComboBox*>(v.Control(opened(volume, "outer_diameter")))->currentText(), QString("CALI"));

        const CMethod& filter = *FindMethod("filter");
        CMethodDialog f(filter, &doc, OpeningValues(filter, &doc), sink);
        // Any of the four curves could be filtered, so the list makes no choice for the user.
        QCOMPARE(qobject_cast<QComboBox*>(f.Control(opened(filter, "trace")))->currentIndex(), -1);

        CGammaCalibrationDialog gamma(doc, sink);
        QCOMPARE(gamma.TraceList()->currentText(), QString("GR"));
        // A second curve in GAPI makes the choice ambiguous. A new dialog is built to see it,
        // because the choice is made as a dialog opens.
        AddLine(doc, "SGR", "GAPI");
        CGammaCalibrationDialog two(doc, sink);
        QCOMPARE(two.TraceList()->currentIndex(), -1);
    }

    // A dialog reopened with the values of a run shows those values and reads them back
    // unchanged: every item of every list and radio group of every method, with the
    // lists of numbers among them ("Resolution Multiplier" 1 to 4).
    void everyDialogReadsBackTheValuesItWasOpenedWith() {
        // The using declarations make Fill and ReadControls callable from the test, and the
        // inherited constructors let the probe be built just like the real dialog.
        struct CProbe : CMethodDialog {
            using CMethodDialog::CMethodDialog;
            using CParamDialog::Fill;
            using CParamDialog::ReadControls;
        };
        CStrataquillDoc doc;
        AddLine(doc, "GR");
        CRecordingSink sink;
        bool multiplierSeen = false;
        for (const CMethod* m : AllMethods()) {
            const std::vector<CParamSpec> specs = m->Params(&doc);
            const CParamValues opening = DefaultParamValues(specs, &doc);
            CProbe dialog(*m, &doc, opening, sink);
            CParamValues read;
            // A method whose defaults leave a field to fill cannot be read as it opens.
            if (!dialog.ReadControls(read)) {
                // Messages from a skipped method are dropped, so that the check for an empty sink
                // at the end speaks only for the dialogs that were read.
                sink.Clear();
                continue;
            }
            for (const CParamSpec& spec : specs) {
                // Only these two kinds have a fixed set of items to step through.
                if (spec.kind != EParamKind::Choice && spec.kind != EParamKind::Radio) continue;
                multiplierSeen |= m->Info().name == "mode-velocity" && spec.label == "Resolution Multiplier";
                for (size_t k = 0; k < spec.choices.size(); ++k) {
                    // Starting from values that were read successfully keeps the other fields
                    // valid while one parameter changes.
                    CParamValues run = read;
                    // The number stays 0 even in a list of numbers, so the dialog has to find the
                    // item by its text or its index.
                    run.Set(spec.Key(), CParamValue{spec.choices[k], 0.0, int64_t(k)});
                    // The same dialog is filled again and again, so each Fill must fully replace
                    // the item chosen by the one before.
                    dialog.Fill(run);
                    CParamValues again;
                    QVERIFY(dialog.ReadControls(again));
                    const std::string what = m->Info().name + ": " + spec.label + " item " + std::to_string(k) +
                                             " read back as item " + std::to_string(again.Index(spec.Key())) +
                                             " \"" + again.Get(spec.Key()).text + "\"";
                    // Index and text are checked separately. In a list running from 1 to 4 the
                    // number 3 stands at index 2, and a mix-up of the two would show here.
                    QVERIFY2(again.Index(spec.Key()) == int(k), what.c_str());
                    QVERIFY2(again.Get(spec.Key()).text == spec.choices[k], what.c_str());
                }
            }
        }
        // The list that lost an item on each reopening was among them.
        QVERIFY(multiplierSeen);
        QVERIFY(sink.entries.empty());
    }

    // A label that names its unit is not given the unit a second time.
    void noLabelNamesItsUnitTwice() {
        CStrataquillDoc doc;
        AddLine(doc, "GR");
        CRecordingSink sink;
        const CMethod& mode = *FindMethod("mode-velocity");
        CMethodDialog d(mode, &doc, DefaultParamValues(mode.Params(&doc), &doc), sink);
        int filters = 0;
        for (auto* l : d.findChildren<QLabel*>()) {
            if (!l->text().contains("Filter Frequency")) continue;
            ++filters;
            // The closing parenthesis is part of the search, so a label ending in "(kHz) (kHz)"
            // would count 2 and fail. Case is ignored.
            QVERIFY2(l->text().count("khz)", Qt::CaseInsensitive) == 1, qPrintable(l->text()));
        }
        // Without this count the loop would pass even if no label matched.
        QCOMPARE(filters, 2);
    }

    void everyMethodWithoutItsOwnDialogGetsAMenuCommand() {
        // The commands must be installed before FindUiCommand can be asked for them.
        InstallMethodCommands();
        for (const CMethod* m : AllMethods()) {
            const CMethodInfo info = m->Info();
            // Methods with a plotMode of 0 or more are left out of the check.
            if (info.plotMode >= 0) continue;
            QVERIFY2(FindUiCommand(info.commandId) != nullptr, info.name.c_str());
        }
    }
};

// Supplies a main that creates the QApplication the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MethodDialogTest)
#include "MethodDialogTest.moc"
