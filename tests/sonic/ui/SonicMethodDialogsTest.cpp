// The sonic methods' dialogs: each shows its labels, group boxes and notes; a value
// that cannot be taken leaves it open with its message; OK gives values that run the
// method and add its outputs. And the program's message boxes are installed for the
// plot contents.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTimer>
#include <QtTest>

#include "base/MessageSink.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/RawDataImport.h"
#include "processing/Method.h"
#include "sonic/PlotContentSink.h"
#include "sonic/VelocityOutputTraces.h"
#include "sonic/ui/SonicMethodDialog.h"
#include "testing/SyntheticBorehole.h"

using namespace sq;
using namespace sq::ui;

namespace {

void LoadSynthetic(CStrataquillDoc& doc) {
    CRecordingSink sink;
    ImportRawDataBytes(doc, fixtures::SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink);
    ImportRawDataBytes(doc, fixtures::SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink);
}

QStringList ShownTexts(const QDialog& d) {
    QStringList texts{d.windowTitle()};
    for (auto* l : d.findChildren<QLabel*>()) texts << l->text();
    for (auto* g : d.findChildren<QGroupBox*>()) texts << g->title();
    for (auto* b : d.findChildren<QAbstractButton*>()) texts << b->text();
    for (auto* e : d.findChildren<QLineEdit*>())
        if (e->isReadOnly()) texts << e->text();
    return texts;
}

void Choose(QWidget* combo, const QString& text) {
    auto* c = qobject_cast<QComboBox*>(combo);
    QVERIFY(c);
    c->setCurrentIndex(c->findText(text));
    QVERIFY(c->currentIndex() >= 0);
}

}  // namespace

class SonicMethodDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void EachDialogShowsItsLabels() {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        const std::string offsets = "Note: Use negative offsets for lower TX and positive for the upper TX";
        struct Case {
            const char* method;
            std::vector<std::string> texts;
        } cases[] = {
            {"first-arrival",
             {"First Arrival Parameters", "Trace Name", "Threshold (0-4095)", "Holdoff time (us)",
              "Center Value (0-4095)", "High Pass Filter Frequency (KHz)  (0 = none)",
              "Low Pass Filter Frequency (KHz)  (0 = none)", "RX 1", "RX 4", "Max. Plot Time (us)",
              "Vertical Multiplier (x times)", "Processing Mode", "Interactive", "Automatic", "No Auto Picks",
              "Save Results"}},
            {"arrival-velocity",
             {"Calculate Velocity from Arrival Times", "Name of New Velocity Trace", "Near Receiver", "Far Receiver",
              "Units", "Feet", "Meters", offsets}},
            {"fluid-velocity",
             {"Calculate Fluid Velocity", "Arrival Time Traces 1", "Arrival Time Traces 2", "Caliper Trace", "Units",
              "Probe Diameter", "Inches", "Millimeters"}},
            {"mechanical-properties",
             {"Calculate Mechanical Properties", "Compressional Velocity Trace (Vp)", "Shear Velocity Trace (Vs)",
              "Formation Density Trace", "Require Vp and Vs traces", "Vp/Vs", "Poisson's Ratio",
              "Lame Ratios (mu/lambda, rho/lambda, rho/mu)", "Require Vp, Vs, and Density Traces", "Young's Modulus",
              "Lame Parameters (includes shear modulus)", "Bulk Modulus"}},
            {"amplitude",
             {"Acoustic Amplitude", "Name of New Amplitude Trace", "Select Sonic Waveform Trace",
              "Window Start Time Trace (us)", "Window Start Time Offset (us)", "Window Length (us)", "TX-RX Offset",
              "Offset Units", "Note: Use negative offset for lower TX and positive for the upper TX"}},
        };
        for (const auto& c : cases) {
            const CMethod* m = FindMethod(c.method);
            QVERIFY(m);
            CRecordingSink sink;
            CSonicMethodDialog d(*m, &doc, DefaultParamValues(m->Params(&doc), &doc), sink,
                                 SonicDialogLayout(c.method, &doc));
            const QStringList shown = ShownTexts(d);
            for (const auto& t : c.texts)
                QVERIFY2(shown.contains(QString::fromStdString(t)), (std::string(c.method) + ": " + t).c_str());
        }
        // The Stoneley inversions keep the generated dialog: caption, lists, frequency.
        const CMethod* shear = FindMethod("shear-velocity");
        QVERIFY(shear);
        CRecordingSink sink;
        CMethodDialog d(*shear, &doc, DefaultParamValues(shear->Params(&doc), &doc), sink);
        const QStringList shown = ShownTexts(d);
        for (const char* t : {"Inverse Stoneley Model for Shear Velocity", "Compressional Velocity Trace",
                              "Fluid Density Trace", "Formation Density Trace", "Fluid Velocity Trace",
                              "Stoneley Velocity Trace", "Borehole Diameter Trace", "TX Frequency (Hz)"})
            QVERIFY2(shown.contains(t), t);
    }

    void TheFirstArrivalGridHasARowPerReceiver() {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        const CMethod* m = FindMethod("first-arrival");
        CRecordingSink sink;
        CSonicMethodDialog d(*m, &doc, DefaultParamValues(m->Params(&doc), &doc), sink,
                             SonicDialogLayout("first-arrival", &doc));
        QVERIFY(d.Control("Threshold (0-4095) 4")->isVisibleTo(&d));
        QVERIFY(!d.Control("Threshold (0-4095) 5")->isVisibleTo(&d));  // four receivers
        // No generated label is left beside a grid cell.
        for (auto* l : d.findChildren<QLabel*>()) QVERIFY(!l->text().startsWith("Threshold (0-4095) "));
    }

    void ARefusedValueLeavesTheDialogOpenWithItsMessage() {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        struct Case {
            const char* method;
            const char* key;
            const char* text;
            std::vector<std::string> messages;
        } cases[] = {
            {"first-arrival", "Threshold (0-4095) 2", "5000", {"Enter an integer between 0 and 4095."}},
            // The document's only caliper is chosen as the dialog opens.
            {"fluid-velocity", "Probe Diameter", "1.5", {"Error: you must select an arrival trace."}},
            {"arrival-velocity", "TX-RX Offset 2", "abc", {"Enter a number."}},
            {"mechanical-properties", "Formation Density Trace", "",
             {"Error: No compressional velocity trace selected.", "Error: No shear velocity trace selected.",
              "Error: No density trace selected."}},
            {"amplitude", "Window Length (us)", "20000", {"Enter an integer between 0 and 10000."}},
        };
        for (const auto& c : cases) {
            const CMethod* m = FindMethod(c.method);
            CRecordingSink sink;
            CSonicMethodDialog d(*m, &doc, DefaultParamValues(m->Params(&doc), &doc), sink,
                                 SonicDialogLayout(c.method, &doc));
            if (auto* e = qobject_cast<QLineEdit*>(d.Control(c.key))) e->setText(c.text);
            d.show();
            d.accept();
            QVERIFY2(d.isVisible(), c.method);
            QVERIFY(d.result() != QDialog::Accepted);
            std::string shown;
            for (const auto& t : sink.Texts()) shown += t + " | ";
            QVERIFY2(sink.Texts() == c.messages, (std::string(c.method) + ": " + shown).c_str());
        }
    }

    void OkRunsTheMethodAndAddsItsOutputs() {
        CStrataquillDoc doc;
        LoadSynthetic(doc);
        // Through the registered dialog, as the menu command opens it.
        const CMethod* first = FindMethod("first-arrival");
        CParamValues values = DefaultParamValues(first->Params(&doc), &doc);
        CRecordingSink sink;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<CSonicMethodDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            for (int k = 1; k <= 4; ++k)
                qobject_cast<QLineEdit*>(d->Control("Threshold (0-4095) " + std::to_string(k)))->setText("2100");
            d->accept();
        });
        QVERIFY(ShowParamDialog(*first, &doc, values, sink, nullptr));
        QCOMPARE(values.Integer("Threshold (0-4095) 3"), int64_t(2100));
        QVERIFY(RunMethodInProgram(*first, doc, sink, values));
        QVERIFY(FindLineTrace(doc, "ArrivalTimeRX 1"));
        QVERIFY(FindLineTrace(doc, "ArrivalTimeRX 4"));

        // Fluid velocity from those picks, filled in its dialog.
        const CMethod* fluid = FindMethod("fluid-velocity");
        CSonicMethodDialog d(*fluid, &doc, DefaultParamValues(fluid->Params(&doc), &doc), sink,
                             SonicDialogLayout("fluid-velocity", &doc));
        Choose(d.Control("Arrival Time Traces 1"), "ArrivalTimeRX 1");
        Choose(d.Control("Arrival Time Traces 2"), "ArrivalTimeRX 4");
        Choose(d.Control("Caliper Trace"), "Caliper");
        qobject_cast<QLineEdit*>(d.Control("TX-RX Offset 1"))->setText("0.9");
        qobject_cast<QLineEdit*>(d.Control("TX-RX Offset 2"))->setText("1.8");
        d.Control("Units")->findChildren<QAbstractButton*>()[1]->setChecked(true);  // Meters
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(RunMethodInProgram(*fluid, doc, sink, d.Values()));
        const CLineTrace* fv = FindLineTrace(doc, "Fluid Velocity");
        QVERIFY(fv);
        QCOMPARE(fv->units, std::string("m/s"));
        QVERIFY(fv->values[100] > 1300.0f && fv->values[100] < 1600.0f);
        QVERIFY2(sink.entries.empty(), sink.entries.empty() ? "" : sink.Texts()[0].c_str());
    }

    void TheProgramShowsWhatPlotContentsReport() {
        CMessageSink* installed = SetPlotContentSink(nullptr);
        QVERIFY(installed != nullptr);
        SetPlotContentSink(installed);
    }
};

QTEST_MAIN(SonicMethodDialogsTest)
#include "SonicMethodDialogsTest.moc"
