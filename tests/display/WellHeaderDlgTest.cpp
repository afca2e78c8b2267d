// The Well Header dialog shows the document's header items and curve descriptions, and
// what is typed into it comes back as the edit the document takes.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "display/WellHeaderDlg.h"
#include "document/LineTrace.h"

using namespace sq;
using namespace sq::ui;

// Fills a document by hand, opens the dialog on it without showing it, and checks the cells before
// and after editing. Edits travel one way: the widgets are changed, Edit() collects them, and
// ApplyWellHeaderEdit writes them to the document and returns whether anything changed.
class WellHeaderDlgTest : public QObject {
    Q_OBJECT
private slots:
    void ShowsAndReturnsTheEdit() {
        CStrataquillDoc doc;
        doc.header.boreholeId = "BH-1";
        doc.AddTrace(std::make_unique<CLineTrace>("GR", 0, 0, 0, 0.0f, 100.0f, "GAPI"), kLineTraceKind, 0);
        doc.TraceAt(0)->description = "Gamma \xC2\xB0";
        // The third field is the value, which the table shows in column 2.
        doc.wellHeader.well = {{"COMP", "", "ANY", "COMPANY"}, {"WELL", "", "BH-1", "WELL"}};
        doc.wellHeader.parameters = {{"BHT", "DEGC", "35.5", "BOTTOM HOLE TEMPERATURE"}};

        CWellHeaderDlg dlg(doc);
        QCOMPARE(dlg.BoreholeBox()->text(), QString("BH-1"));
        QCOMPARE(dlg.WellTable()->rowCount(), 2);
        QCOMPARE(dlg.WellTable()->item(0, 2)->text(), QString("ANY"));
        QCOMPARE(dlg.ParameterTable()->item(0, 1)->text(), QString("DEGC"));
        QCOMPARE(dlg.CurveTable()->item(0, 2)->text(), QString::fromUtf8("Gamma \xC2\xB0"));
        // The curve's name is read-only here; only its description is edited below.
        QVERIFY(!(dlg.CurveTable()->item(0, 0)->flags() & Qt::ItemIsEditable));

        // Unchanged: the document takes nothing.
        QVERIFY(!ApplyWellHeaderEdit(doc, dlg.Edit()));

        dlg.BoreholeBox()->setText("BH-2");
        dlg.WellTable()->item(0, 2)->setText("OTHER OIL");
        dlg.WellTable()->setCurrentCell(1, 0);
        // The button text alone may not be unique, so the one whose parent also holds the well
        // table is clicked.
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == "&Add Item" && b->parentWidget()->isAncestorOf(dlg.WellTable())) b->click();
        QCOMPARE(dlg.WellTable()->rowCount(), 3);
        // New items are set rather than fetched, as an empty cell may have none; the table takes
        // ownership.
        dlg.WellTable()->setItem(2, 0, new QTableWidgetItem("FLD"));
        // The literal is split because d is a hex digit and would otherwise be read as part of the
        // escape.
        dlg.WellTable()->setItem(2, 2, new QTableWidgetItem(QString::fromUtf8("S\xC3\xBC" "d")));
        dlg.CurveTable()->item(0, 2)->setText("Natural gamma");
        QVERIFY(ApplyWellHeaderEdit(doc, dlg.Edit()));
        QCOMPARE(doc.header.boreholeId, std::string("BH-2"));
        QCOMPARE(doc.wellHeader.well.size(), size_t(3));
        QCOMPARE(doc.wellHeader.well[0].value, std::string("OTHER OIL"));
        QCOMPARE(doc.wellHeader.well[2].mnemonic, std::string("FLD"));
        QCOMPARE(doc.wellHeader.well[2].value, std::string("S\xC3\xBC" "d"));
        QCOMPARE(doc.TraceAt(0)->description, std::string("Natural gamma"));
        QCOMPARE(doc.wellHeader.parameters.size(), size_t(1));
    }
};

QTEST_MAIN(WellHeaderDlgTest)
#include "WellHeaderDlgTest.moc"
