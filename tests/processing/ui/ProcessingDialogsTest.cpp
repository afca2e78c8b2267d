// The hand-made dialogs of the formula log, create/edit log and gamma calibration, on
// small documents and a repository in a temporary folder.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/ui/CreateLogDialog.h"
#include "processing/ui/FormulaLogDialog.h"
#include "processing/ui/GammaCalibrationDialog.h"

using namespace sq;
using namespace sq::ui;

using Texts = std::vector<std::string>;

// Each slot works on a document of its own, and messages go to a recording sink instead of message
// boxes, so nothing blocks while the buttons are clicked. The two static helpers are not slots and
// are not run as tests.
class ProcessingDialogsTest : public QObject {
    Q_OBJECT

    static CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name, float value) {
        auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, "API");
        // Both ends are included: eleven samples at depths 0 to 10. Their mean step is therefore
        // 10/11 and not 1, which the gamma test relies on.
        for (int i = 0; i <= 10; ++i) t->AppendSample(float(i), value);
        // The returned pointer refers to the trace now owned by the document and must not be
        // deleted by the caller.
        return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, 0));
    }
    static const CLineTrace* Find(const CStrataquillDoc& doc, const std::string& name) {
        // The sign is tested before the cast to size_t. A name that is not found and a trace that
        // is not a line trace both give null.
        int i = doc.FindTrace(name);
        return i < 0 ? nullptr : dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(i)));
    }

private slots:
    void formulaLogStoresPicksAndComputes() {
        // Declared before the dialogs, so the folder and the repository in it are removed only
        // after they are destroyed.
        QTemporaryDir dir;
        const std::string path = dir.filePath("SQRepository.mdb").toStdString();
        CStrataquillDoc doc;
        AddLine(doc, "GR", 5.0f);
        CRecordingSink sink;
        {
            // The inner scope ends this dialog before the next one opens, so what the second one
            // lists must come from the repository and not from memory.
            CFormulaLogDialog dlg(doc, path, sink);
            dlg.LogNameEdit()->setText("G2");
            dlg.FormulaEdit()->setText("{GR}*2");
            dlg.NewNameEdit()->setText("Double");
            dlg.DescriptionEdit()->setPlainText("twice the gamma");
            // Add New stores the formula under the name "Double" and leaves the document alone:
            // there is still one trace further down.
            dlg.Button("Add New")->click();
            QCOMPARE(dlg.StoredList()->count(), 1);
            QCOMPARE(dlg.StoredList()->currentText(), QString("Double"));
            dlg.Button("Add New")->click();  // the same name again
            QCOMPARE(sink.Texts(), Texts{"Error: a model with this name already exists in the repository!"});

            // A refused formula keeps the dialog open and adds nothing.
            sink.Clear();
            // A dialog that was never shown reports itself as not visible, so the check that it
            // stays open needs this call.
            dlg.show();
            // Trace names in a formula are case-sensitive, so {gr} does not find GR.
            dlg.FormulaEdit()->setText("{gr}*2");
            dlg.Button("OK")->click();
            QCOMPARE(sink.Texts(), Texts{"Error: Specified trace in formula not found in document."});
            QVERIFY(dlg.isVisible());
            QCOMPARE(doc.TraceCount(), size_t(1));
            dlg.reject();
        }
        {
            // A second opening lists the stored formula; picking it fills the fields.
            CFormulaLogDialog dlg(doc, path, sink);
            // Still one entry, so the refused second "Double" was not stored either.
            QCOMPARE(dlg.StoredList()->count(), 1);
            QCOMPARE(dlg.StoredList()->currentIndex(), -1);
            // Setting the index from code emits currentIndexChanged but not activated, and that is
            // enough to fill the fields.
            dlg.StoredList()->setCurrentIndex(0);
            QCOMPARE(dlg.LogNameEdit()->text(), QString("G2"));
            QCOMPARE(dlg.FormulaEdit()->text(), QString("{GR}*2"));
            QCOMPARE(dlg.DescriptionEdit()->toPlainText(), QString("twice the gamma"));
            dlg.UnitsEdit()->setText("API");
            sink.Clear();
            dlg.show();
            dlg.Button("OK")->click();
            QCOMPARE(sink.Texts(), Texts{});
            QVERIFY(!dlg.isVisible());
            const CLineTrace* g2 = Find(doc, "G2");
            QVERIFY(g2);
            QCOMPARE(g2->units, std::string("API"));
            // Every GR sample is 5, so {GR}*2 gives 10 throughout.
            QCOMPARE(g2->values.front(), 10.0f);

            // Delete removes the record and clears the fields.
            CFormulaLogDialog again(doc, path, sink);
            // Delete acts on the entry picked in the list, so one has to be chosen first.
            again.StoredList()->setCurrentIndex(0);
            again.Button("Delete")->click();
            QCOMPARE(again.StoredList()->count(), 0);
            QVERIFY(again.FormulaEdit()->text().isEmpty());
        }
    }

    void formulaLogShowsItsReadingAndOffersTraceNames() {
        QTemporaryDir dir;
        CStrataquillDoc doc;
        AddLine(doc, "Gamma", 5.0f);
        AddLine(doc, "RHOB", 2.0f);
        CRecordingSink sink;
        CFormulaLogDialog dlg(doc, dir.filePath("SQRepository.mdb").toStdString(), sink);
        // The notice can count as visible only when the dialog around it is shown.
        dlg.show();
        // The document's line traces, inserted at the formula's cursor.
        QCOMPARE(dlg.TraceList()->count(), 3);
        QCOMPARE(dlg.TraceList()->itemText(1), QString("Gamma"));
        dlg.FormulaEdit()->setText("0.35-/600");
        // Position 5 is just after the minus sign, between "0.35-" and "/600".
        dlg.FormulaEdit()->setCursorPosition(5);
        // Emitted by hand, because setCurrentIndex does not emit activated, the signal of a user's
        // pick.
        emit dlg.TraceList()->activated(1);
        QCOMPARE(dlg.FormulaEdit()->text(), QString("0.35-{Gamma}/600"));
        // How it is read, and the notice that + or - meets / without parentheses.
        QCOMPARE(dlg.ReadingLabel()->text(), QString("Read as: ((0.35 - {Gamma}) / 600)"));
        QVERIFY(dlg.NoticeLabel()->isVisible());
        QVERIFY(dlg.NoticeLabel()->text().startsWith("Note: operators are applied strictly from left to right"));
        // Every line of the wrapped notice is inside the dialog, none cut.
        QApplication::processEvents();
        const QLabel* note = dlg.NoticeLabel();
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        // The label's corner is mapped into the dialog's coordinates, since its own geometry is
        // relative to its parent.
        QVERIFY(dlg.rect().contains(QRect(note->mapTo(&dlg, QPoint(0, 0)), note->size())));
        // The user's own parentheses settle the order, so the notice is hidden again.
        dlg.FormulaEdit()->setText("0.35-({Gamma}/600)");
        QCOMPARE(dlg.ReadingLabel()->text(), QString("Read as: (0.35 - ({Gamma} / 600))"));
        QVERIFY(!dlg.NoticeLabel()->isVisible());
        // One parenthesis is left open. The reading then says so instead of keeping the last good
        // one.
        dlg.FormulaEdit()->setText("({Gamma}");
        QCOMPARE(dlg.ReadingLabel()->text(), QString("Read as: (not a complete formula)"));
        dlg.reject();
    }

    void createLogAppliesAndStaysOpen() {
        CStrataquillDoc doc;
        AddLine(doc, "GR", 1.0f);
        CRecordingSink sink;
        CCreateLogDialog dlg(doc, sink);
        dlg.show();
        // The name is typed into the editable list. As it matches no log of the document, Apply
        // creates one.
        dlg.LogList()->setEditText("Ramp");
        dlg.Edit("Beginning depth")->setText("2");
        dlg.Edit("Ending depth")->setText("4");
        dlg.Edit("Beginning log value")->setText("0");
        dlg.Edit("Ending log value")->setText("10");
        dlg.Button("Apply")->click();
        QVERIFY(dlg.isVisible());
        const CLineTrace* ramp = Find(doc, "Ramp");
        QVERIFY(ramp);
        QCOMPARE(ramp->values.front(), 0.0f);
        QCOMPARE(dlg.LogList()->count(), 2);  // the new log is listed

        // A second Apply edits the same log; a depth outside the range is refused.
        dlg.Edit("Ending depth")->setText("2000000");
        dlg.Button("Apply")->click();
        QCOMPARE(sink.Texts().size(), size_t(1));
        QVERIFY(QString::fromStdString(sink.Texts()[0]).startsWith("Enter a number between -100 and "));
        dlg.Edit("Ending depth")->setText("4");
        dlg.Edit("Beginning log value")->setText("7");
        // Called directly to check its return value as well. The sink still holds the earlier
        // refusal, so it is not looked at again.
        QVERIFY(dlg.Apply());
        // From the last sample not below 4 m (10) upwards towards 7, by the log's mean step.
        ramp = Find(doc, "Ramp");
        QCOMPARE(ramp->values[2], 10.0f);
        // The first sample stops short of the 7 that was asked for, so it is bracketed and not
        // compared exactly.
        QVERIFY(ramp->values.front() > 7.0f && ramp->values.front() < 9.0f);
        // GR and Ramp only: the second Apply changed the log and did not add another.
        QCOMPARE(doc.TraceCount(), size_t(2));
        dlg.Button("Done")->click();
        QVERIFY(!dlg.isVisible());
    }

    void gammaCalibrationShowsItsResultsInTheFields() {
        CStrataquillDoc doc;
        AddLine(doc, "GR", 100.0f);
        // Cleared after the setup, so the check near the end tells whether the calculations alone
        // touched the document.
        doc.modified = false;
        CRecordingSink sink;
        CGammaCalibrationDialog dlg(doc, sink);
        dlg.show();
        // The document's only gamma curve is chosen as the dialog opens; without a choice
        // the dialog says so.
        QCOMPARE(dlg.TraceList()->currentText(), QString("GR"));
        dlg.TraceList()->setCurrentIndex(-1);
        dlg.Button("Concentration")->click();
        QCOMPARE(sink.Texts(), Texts{"Error: Gamma trace not selected!"});
        dlg.TraceList()->setCurrentIndex(0);
        // Both limits are included: the samples at 2, 3, 4, 5, 6, 7 and 8 make seven, over a
        // thickness of 6 m.
        dlg.Edit("Upper depth limit")->setText("2");
        dlg.Edit("Lower depth limit")->setText("8");
        dlg.Edit("K factor")->setText("0.01");
        dlg.Button("Concentration")->click();
        // 7 samples of 100 x the mean step 10/11 over 6 m, times 0.01.
        QVERIFY(std::fabs(dlg.Edit("Concentration")->text().toDouble() - 7 * 100 * (10.0 / 11.0) * 0.01 / 6) < 1e-6);
        dlg.Edit("Concentration")->setText("2");
        dlg.Button("K Factor")->click();
        // The same relation solved for K, with the concentration now as input: 6 x 2 / 636.36,
        // about 0.01886.
        QVERIFY(std::fabs(dlg.Edit("K factor")->text().toDouble() - 6 * 2 / (7 * 100 * (10.0 / 11.0))) < 1e-6);
        QVERIFY(dlg.isVisible());
        QVERIFY(!doc.modified);
        dlg.Button("Done")->click();
        QVERIFY(!dlg.isVisible());
    }

    void menuEntriesFollowTheMethodsRules() {
        CStrataquillDoc empty;
        // Looked up by the menu command's number, not by the method's name.
        const CMethod* filter = FindMethodByCommand(32794);
        const CMethod* create = FindMethodByCommand(32793);
        QVERIFY(filter && create);
        // With no document open the rule must answer false and not use the pointer.
        QVERIFY(!filter->CanRun(nullptr));
        QVERIFY(!filter->CanRun(&empty));  // nothing to filter
        QVERIFY(create->CanRun(&empty));   // a new log needs no trace
        // One line trace is enough to make the filter available. From here on the document is no
        // longer empty, despite the variable's name.
        AddLine(empty, "GR", 1.0f);
        QVERIFY(filter->CanRun(&empty));
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// it because the class is defined in this .cpp file.
QTEST_MAIN(ProcessingDialogsTest)
#include "ProcessingDialogsTest.moc"
