// The graphical and equation model dialogs: their buttons run the methods against a
// repository of the test's own.
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QPushButton>
#include <QtTest>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "formation/CrossPlotProcess.h"
#include "formation/ui/CrossPlotDialog.h"
#include "formation/ui/EquationModelDialog.h"
#include "formation/ui/GraphicalModelDialog.h"
#include "processing/Method.h"

using namespace sq;

// Drives the dialogs by setting their widgets directly and reading back labels, fields and
// recorded messages, without showing a window. Qt Test runs init before each of the other private
// slots. Each of those builds its own document, sink and dialog; the temporary directory is the
// one member they share.
class FormationDialogsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void init() {
        // Models stored by the previous slot would otherwise turn up in the next one's list.
        // Before the first slot there is no file, and the failed removal does no harm.
        QFile::remove(dir_.filePath("repo.mdb"));
        qputenv("STRATAQUILL_REPOSITORY", dir_.filePath("repo.mdb").toUtf8());
    }

    void graphicalModelNewSaveDelete() {
        CStrataquillDoc doc;
        CRecordingSink sink;
        ui::CGraphicalModelDialog d(*FindMethod("graphical-model"), doc, sink);
        d.SetType(2);
        QCOMPARE(d.rowLabel[2]->text(), QString("Third Constituent"));
        const char* names[] = {"Sand", "Lime", "Dolo"};
        // The first two Y values are equal on purpose, so the first New is refused and the list
        // stays empty. Changing the second to 2.71 is enough to make the same model acceptable.
        const char* ys[] = {"2.65", "2.65", "2.87"};
        for (int k = 0; k < 3; ++k) {
            d.constituentName[k]->setText(names[k]);
            d.xValue[k]->setText(QString::number(k * 0.1));
            d.yValue[k]->setText(ys[k]);
        }
        d.newName->setText("Carbonates");
        QVERIFY(!d.New());
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: equal Y values cause singularity."});
        QCOMPARE(d.models->count(), 0);
        d.yValue[1]->setText("2.71");
        d.newDescription->setText("three minerals");
        QVERIFY(d.New());
        QCOMPARE(d.models->count(), 1);
        QCOMPARE(d.models->currentText(), QString("Carbonates"));
        QCOMPARE(d.description->text(), QString("three minerals"));
        // Change a point and save it; choosing the model shows the stored values.
        d.xValue[2]->setText("0.4");
        QVERIFY(d.Save());
        // This edit is never saved. Choosing the model again must overwrite it with the stored
        // 0.4, which proves that Save reached the repository and not just the field.
        d.xValue[2]->setText("9");
        d.SelectModel("Carbonates");
        QCOMPARE(d.xValue[2]->text(), QString("0.4"));
        QVERIFY(d.typeRadio[2]->isChecked());
        // The model list's buttons reach the dialog's actions.
        QPushButton* del = nullptr;
        // The button is found by its text, so renaming it breaks the test at the check below.
        for (auto* b : d.findChildren<QPushButton*>())
            if (b->text() == "Delete") del = b;
        QVERIFY(del);
        del->click();
        QCOMPARE(d.models->count(), 0);
        QCOMPARE(d.rowLabel[1]->text(), QString("N/A"));
        QVERIFY(d.constituentName[0]->text().isEmpty());
        sink.Clear();
        QVERIFY(!d.Save());  // cleared number fields are read first
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Enter a number."});
        // All three points are now the same, which would be singular for a model, yet the one
        // message expected is about the selection: that check comes before any on the points.
        for (int k = 0; k < 3; ++k) d.xValue[k]->setText("1"), d.yValue[k]->setText("2");
        sink.Clear();
        QVERIFY(!d.Save());
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: No model selected."});
    }

    void equationModelMarksLabelsAndCalibration() {
        CStrataquillDoc doc;
        auto add = [&](const char* name, std::vector<float> v) {
            auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 1.0f, "");
            // Samples sit one unit apart from depth 10, so the third value is at depth 12.
            for (size_t i = 0; i < v.size(); ++i) t->AppendSample(10.0f + float(i), v[i]);
            doc.AddTrace(std::move(t), kLineTraceKind, 0);
        };
        // With RW, these values fit RT / RW = 0.8 * porosity^-2. Depth 10 gives 4 / 0.05 = 80 and
        // porosity 0.1; depth 12 gives about 8.89 and porosity 0.3. The ratio of 9 between them is
        // 3 squared, hence the exponent.
        add("RT", {4.0f, 1.0f, 0.4444f});
        add("RW", {0.05f, 0.05f, 0.05f});
        CRecordingSink sink;
        ui::CEquationModelDialog d(*FindMethod("equation-model"), doc, sink);
        QCOMPARE(d.logsLine->text(), QString("Generate a new model or"));
        d.equation->setCurrentIndex(3);
        QCOMPARE(d.logsLine->text(), QString("Two logs required"));
        QCOMPARE(d.logLabel[1]->text(), QString("Rw"));
        QCOMPARE(d.coefLabel[1]->text(), QString("m"));
        QCOMPARE(d.quantity->text(), QString("Porosity"));
        // A mark carries later ones with it, here the last. The number of data rows needed follows
        // the marks: one row now, two once the first box is marked as well.
        d.mark[1]->setChecked(true);
        QVERIFY(d.mark[3]->isChecked());
        QCOMPARE(d.rowLabel[0]->text(), QString("Need Data"));
        QCOMPARE(d.rowLabel[1]->text(), QString("N/A"));
        d.mark[0]->setChecked(true);
        QCOMPARE(d.rowLabel[1]->text(), QString("Need Data"));
        // The test never checks this box itself. Clearing it has an effect only because an earlier
        // mark had set it, and it takes the two marks before it along while the last one stays.
        d.mark[2]->setChecked(false);
        QVERIFY(!d.mark[0]->isChecked() && !d.mark[1]->isChecked() && d.mark[3]->isChecked());
        // The step above cleared this mark, and both coefficients must be unknown again for the
        // two rows of ground truth to be used.
        d.mark[0]->setChecked(true);
        d.logs[0]->setCurrentText("RT");
        d.logs[1]->setCurrentText("RW");
        d.depth[0]->setText("10");
        d.value[0]->setText("0.1");
        d.depth[1]->setText("12");
        d.value[1]->setText("0.3");
        d.newName->setText("Archie 0.8");
        QVERIFY(d.New());
        QVERIFY(std::abs(d.coef[0]->text().toDouble() - 0.8) < 2e-3);
        // The exponent is shown with its sign, as -2, so adding 2 should leave almost nothing. The
        // tolerance leaves room for the rounded 0.4444.
        QVERIFY(std::abs(d.coef[1]->text().toDouble() + 2.0) < 2e-3);
        QCOMPARE(d.models->currentText(), QString("Archie 0.8"));
        // Choosing the model clears the marks and the ground truth.
        d.SelectModel("Archie 0.8");
        QVERIFY(!d.mark[0]->isChecked());
        QVERIFY(d.depth[0]->text().isEmpty());
        // Done with the generate box adds the log and closes.
        QVERIFY(d.generate->isChecked());
        d.done(QDialog::Accepted);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(doc.TraceCount(), size_t(3));
        QCOMPARE(QString::fromStdString(doc.TraceAt(2)->name), QString("Porosity"));
    }

    void crossPlotDialogChecksAndAdjustsScales() {
        CStrataquillDoc doc;
        for (const char* name : {"RT", "PHI"}) {
            auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 1.0f, "");
            t->AppendSample(10.0f, 1.0f);
            doc.AddTrace(std::move(t), kLineTraceKind, 0);
        }
        const CMethod& method = *FindMethod("cross-plot");
        CRecordingSink sink;
        ui::CCrossPlotDialog d(method, &doc, DefaultParamValues(method.Params(&doc), &doc), sink);
        QCOMPARE(d.modelType->text(), QString("Model Type: N/A"));
        d.mode[1]->setChecked(true);
        d.hMin->setText("0.1");
        // Accepting in this mode turns both axes logarithmic and moves the upper limit to a full
        // decade, from 200 to 1000, while 0.1 already is one. The adjustment stays in the fields
        // even though the missing traces keep the dialog open.
        d.hMax->setText("200");
        d.accept();
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: you must select vertical and horizontal traces."});
        QCOMPARE(d.hMax->text(), QString("1000"));
        QVERIFY(d.hLog->isChecked() && d.vLog->isChecked());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // The curve's own scale is 0 to 1, but the horizontal limits were already typed, so 0.1
        // and 1000 must survive this choice.
        d.hTrace->setCurrentText("RT");
        d.vTrace->setCurrentText("PHI");
        d.vMin->setText("0.01");
        d.vMax->setText("1");
        sink.Clear();
        d.accept();
        QVERIFY(sink.entries.empty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const CCrossPlotSettings s = CrossPlotSettingsFromValues(&doc, d.Values());
        QCOMPARE(s.mode, 1);
        QCOMPARE(s.hName, std::string("RT"));
        QCOMPARE(s.hMin, 0.1f);
        QCOMPARE(s.hMax, 1000.0f);
    }

    void crossPlotScalesComeFromTheChosenCurves() {
        CStrataquillDoc doc;
        struct Curve {
            const char* name;
            float min, max;
            bool log;
        } curves[] = {{"RES", 0.2f, 2000.0f, true}, {"GR", 0.0f, 150.0f, false}, {"NPHI", 0.45f, -0.15f, false}};
        for (const Curve& c : curves) {
            auto t = std::make_unique<CLineTrace>(c.name, 0, 0, 0, c.min, c.max, "");
            if (c.log) t->scaleType = kScaleLogarithmic;
            t->AppendSample(10.0f, 1.0f);
            doc.AddTrace(std::move(t), kLineTraceKind, 0);
        }
        const CMethod& method = *FindMethod("cross-plot");
        CRecordingSink sink;
        ui::CCrossPlotDialog d(method, &doc, DefaultParamValues(method.Params(&doc), &doc), sink);
        struct Case {
            QComboBox* trace;
            QLineEdit *min, *max;
            QCheckBox* log;
            const char* name;
            const char *wantMin, *wantMax;
            bool wantLog;
        } cases[] = {
            {d.hTrace, d.hMin, d.hMax, d.hLog, "RES", "0.2", "2000", true},
            {d.vTrace, d.vMin, d.vMax, d.vLog, "GR", "0", "150", false},
            {d.hTrace, d.hMin, d.hMax, d.hLog, "NPHI", "-0.15", "0.45", false},  // reversed: lower first
        };
        // The horizontal trace is chosen twice. Limits filled in from the first curve do not count
        // as typed, so the third case must replace them and clear the logarithmic box again.
        for (const Case& c : cases) {
            c.trace->setCurrentText(c.name);
            QCOMPARE(c.min->text(), QString(c.wantMin));
            QCOMPARE(c.max->text(), QString(c.wantMax));
            QCOMPARE(c.log->isChecked(), c.wantLog);
        }
        // A scale the user typed stays when another curve is chosen.
        d.vMin->setText("10");
        // Typing one limit holds the pair: the upper one keeps 150 from the earlier curve and does
        // not take 2000 from this one.
        d.vTrace->setCurrentText("RES");
        QCOMPARE(d.vMin->text(), QString("10"));
        QCOMPARE(d.vMax->text(), QString("150"));
    }
};

// Widgets need an application object, which this macro creates before running the slots. The
// include after it supplies the meta-object code for a Q_OBJECT class declared in a source file.
QTEST_MAIN(FormationDialogsTest)
#include "FormationDialogsTest.moc"
