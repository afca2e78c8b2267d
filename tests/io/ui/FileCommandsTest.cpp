// The import and export commands of the File menu, through the main frame.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "display/CommandIds.h"
#include "display/UiTestSupport.h"
#include "document/ImageTrace.h"
#include "io/LasImport.h"
#include "io/ui/LineExportDialog.h"
#include "repository/ImportLayout.h"
#include "testing/TripleComboLas.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

// Apart from the test that builds the export dialog directly, each test makes its own CMainFrame,
// sets the paths that the file dialogs will answer through Script(*frame), runs a command by its
// ID and then looks at the active document, the written file or the messages collected in the
// sink.
class FileCommandsTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_;
private slots:
    // On Unix, QSettings keeps the user's settings below XDG_CONFIG_HOME. Qt Test runs this slot
    // before the tests, so the clear() calls below empty a temporary directory and not the real
    // settings of whoever runs them. config_ is a member so that the directory lasts as long as
    // the test object.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }

    // "Auto Scale Imported Curves" (on by default) lays out what the LAS import reads
    // by the curve families; turned off, the curves keep the importer's 0 .. 100 in black.
    void importAutoScaleSetting() {
        // Settings outlive a single test, as they share one directory. Clearing them restores the
        // default that the isChecked() test relies on; the second half of this test stores false,
        // so a later test that needs auto scaling has to clear them too.
        QSettings("Ardelune", "Strataquill").clear();
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        QAction* option = frame->Action(ID_IMPORT_AUTO_SCALE);
        QVERIFY(option && option->isCheckable() && option->isChecked());
        s->openPath = QString(SQ_CORPUS_DIR) + "/las/sample_2.0.las";
        frame->ExecuteCommand(ID_IMPORT_LAS);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc && doc->TraceCount() == 7);
        QCOMPARE(doc->header.boreholeId, std::string("AAAAA_2"));
        auto* dt = dynamic_cast<CLineTrace*>(doc->TraceAt(0));  // a sonic in US/M
        auto* nphi = dynamic_cast<CLineTrace*>(doc->TraceAt(2));
        // scaleMin is the value at the start of the scale, not the smaller number: 460 to 130 is a
        // reversed scale, as is the porosity that starts at 0.45. Code that assumes scaleMin <
        // scaleMax would break these curves.
        QCOMPARE(dt->scaleMin, 460.0f);
        QCOMPARE(dt->scaleMax, 130.0f);
        QCOMPARE(nphi->colorIndex, 3);  // a neutron porosity: blue dashes, reversed
        QCOMPARE(nphi->scaleMin, 0.45f);

        frame->UpdateCommandUI();
        option->trigger();
        QVERIFY(!option->isChecked());
        // The fallback passed to value() is true, so this holds only if triggering the action
        // really stored false; a missing key would fail the test.
        QVERIFY(!QSettings("Ardelune", "Strataquill").value("Import/AutoScale", true).toBool());
        frame->ExecuteCommand(ID_IMPORT_LAS);
        CStrataquillDoc* plain = frame->ActiveDocument();
        // The second import makes a document of its own. Without plain != doc, the checks below
        // could be reading the result of the first import.
        QVERIFY(plain && plain != doc);
        QCOMPARE(plain->TraceAt(0)->scaleMax, 100.0f);
        QCOMPARE(dynamic_cast<CLineTrace*>(plain->TraceAt(2))->colorIndex, 0);
        for (auto& d : frame->Documents()) d->SetModified(false);
    }

    // The program lays out an import with the same core step as the command line and
    // the module: a triple-combo file comes in as that step makes it.
    void importLayoutIsTheSharedStep() {
        QSettings("Ardelune", "Strataquill").clear();
        QTemporaryDir dir;
        const QString las = dir.filePath("triple.las");
        {
            // The block ends the life of the QFile, which flushes and closes it, so that the
            // import further down reads the complete text.
            QFile f(las);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromStdString(fixtures::TripleComboLasText()));
        }
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        s->openPath = las;
        frame->ExecuteCommand(ID_IMPORT_LAS);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        // The expected document goes around the frame: the same file through ImportLas, then
        // ApplyImportLayout with the default families. The settings were cleared above because the
        // frame applies the layout only while auto scaling is on.
        CStrataquillDoc expected;
        CRecordingSink sink;
        QVERIFY(ImportLas(expected, las.toStdString(), sink));
        ApplyImportLayout(expected, 0, DefaultCurveFamilies());
        QCOMPARE(doc->TraceCount(), expected.TraceCount());
        int logarithmic = 0;
        for (size_t i = 0; i < doc->TraceCount(); ++i) {
            // The casts are to references, so a trace of another kind throws std::bad_cast and
            // does not pass unnoticed as a null pointer. The comparison of the counts before the
            // loop keeps index i valid in both documents.
            const auto& a = dynamic_cast<const CLineTrace&>(*doc->TraceAt(i));
            const auto& b = dynamic_cast<const CLineTrace&>(*expected.TraceAt(i));
            QCOMPARE(a.name, b.name);
            QCOMPARE(a.trackIndex, b.trackIndex);
            QCOMPARE(a.scaleMin, b.scaleMin);
            QCOMPARE(a.scaleMax, b.scaleMax);
            QCOMPARE(a.scaleType, b.scaleType);
            QCOMPARE(a.colorIndex, b.colorIndex);
            QCOMPARE(a.penStyle, b.penStyle);
            QCOMPARE(a.hidden, b.hidden);
            logarithmic += a.scaleType == kScaleLogarithmic;
        }
        // The loop alone would also pass if neither document had been laid out. The fixed count of
        // four logarithmic curves proves that the layout took place.
        QCOMPARE(logarithmic, 4);
        doc->SetModified(false);
    }

    // A round trip: the sample is imported, exported with the dialog's defaults and read back with
    // ImportLas into a separate document. Only the number of traces is compared, not their values.
    void importLasFromTheMenuAndExportIt() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_IMPORT_LAS)->isEnabled());
        QVERIFY(frame->Action(ID_IMPORT_TEXT)->isEnabled());
        s->openPath = QString(SQ_CORPUS_DIR) + "/las/sample_2.0.las";
        frame->ExecuteCommand(ID_IMPORT_LAS);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        QVERIFY(doc->TraceCount() > 0);
        QVERIFY(s->sink.entries.empty());

        QTemporaryDir dir;
        s->savePath = dir.filePath("out.las");
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_EXPORT_LAS)->isEnabled());
        // The handler has to be in place before ExecuteCommand, because a modal dialog holds that
        // call until it is closed. It is set anew for the text export below.
        WhenModalShows([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });  // the export's choices as they are
        frame->ExecuteCommand(ID_EXPORT_LAS);
        QVERIFY(QFile::exists(s->savePath));
        CStrataquillDoc back;
        CRecordingSink sink;
        QVERIFY(ImportLas(back, s->savePath.toStdString(), sink));
        QCOMPARE(back.TraceCount(), doc->TraceCount());

        s->savePath.clear();  // a cancelled dialog writes nothing
        // The options dialog is accepted here, so it is the file dialog after it that is
        // cancelled, by the empty savePath. exportDialogChoices covers the other case, where the
        // options dialog itself is rejected.
        WhenModalShows([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        frame->ExecuteCommand(ID_EXPORT_TEXT);
        QVERIFY(s->sink.entries.empty());
    }

    // The export dialog's choices reach the file: one curve of two, another NULL value,
    // a resample grid; a dialog that is cancelled asks for no file.
    void exportDialogChoices() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        s->openPath = QString(SQ_CORPUS_DIR) + "/las/sample_2.0.las";
        frame->ExecuteCommand(ID_IMPORT_LAS);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc && doc->TraceCount() > 2);
        QTemporaryDir dir;
        s->savePath = dir.filePath("choices.las");
        WhenModalShows([](QWidget* w) {
            auto* d = qobject_cast<CLineExportDialog*>(w);
            QVERIFY(d);
            QCOMPARE(d->order->currentIndex(), 0);  // LAS: deepest first
            // The loop starts at 1, so curve 0 stays checked. The earlier check for more than two
            // traces makes sure that there is something to uncheck.
            for (int i = 1; i < d->curves->count(); ++i) d->curves->item(i)->setCheckState(Qt::Unchecked);
            d->nullValue->setText("-999.25");
            d->resample->setChecked(true);
            d->step->setText("0.5");
            d->accept();
        });
        frame->ExecuteCommand(ID_EXPORT_LAS);
        QVERIFY(s->sink.entries.empty());
        QFile f(s->savePath);
        // Opened without QIODevice::Text, so the line ends arrive as written and the checks for
        // "\r\n" test the real bytes of the file.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("\r\n~O\r\n"));
        QVERIFY(text.contains("\r\nNULL.            -999.25 "));
        // Cuts out the curve section: what follows the first "~C", up to the next "~O". Each curve
        // line there holds one " : ", so counting the separators counts the curves.
        const QString curves = text.section("~C", 1).section("~O", 0, 0);
        QCOMPARE(curves.count(" : "), 2);  // the depth and the one curve left checked

        // The first export wrote to this same path. The file must go first, or the check below
        // would find the old one; savePath stays set, so an export that went on after the
        // rejection would have a path to write to.
        QFile::remove(s->savePath);
        WhenModalShows([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        frame->ExecuteCommand(ID_EXPORT_TEXT);
        QVERIFY(!QFile::exists(s->savePath));
        for (auto& d : frame->Documents()) d->SetModified(false);
    }

    // What the dialog gives, and what it refuses.
    void exportDialogOptions() {
        // The dialog is never shown. The test sets its widgets directly, and Options() either
        // fills o and returns true or returns false with the reason in problem.
        CLineExportDialog d({"GR", "RES"}, true, "m");
        QCOMPARE(d.order->currentIndex(), 1);  // text: shallowest first
        CLineExportOptions o;
        QString problem;
        QVERIFY(d.Options(o, problem));
        // An empty list stands for all curves, not for none. That is why a dialog with nothing
        // checked has to be refused, as the last case below expects: its list would otherwise mean
        // the opposite.
        QVERIFY(o.curves.empty());  // all
        QCOMPARE(o.nullValue, NullValue);
        // With resample unchecked the step comes back as 0, the value for no resampling. A checked
        // box with the step "0" is an error instead.
        QCOMPARE(o.step, 0.0);
        QVERIFY(o.order == ExportOrder::Down);
        struct Case {
            const char* nullText;
            bool resample;
            const char* step;
            bool checkedNone;
            const char* problem;
        };
        // Each row brings one mistake, so the expected message does not depend on the order in
        // which Options() looks at the fields. "0,5" shows that a decimal comma is not accepted.
        const Case cases[] = {
            {"abc", false, "", false, "Error: The NULL value must be a finite number."},
            {"-999.25", true, "0", false, "Error: The resample step must be a number above 0."},
            {"-999.25", true, "0,5", false, "Error: The resample step must be a number above 0."},
            {"-999.25", false, "", true, "Error: No curve is checked for export."},
        };
        for (const Case& c : cases) {
            // The rows share one dialog, so each sets all the fields that Case covers, the check
            // marks included; otherwise the mistake of one row would carry over into the next.
            d.nullValue->setText(c.nullText);
            d.resample->setChecked(c.resample);
            d.step->setText(c.step);
            for (int i = 0; i < d.curves->count(); ++i)
                d.curves->item(i)->setCheckState(c.checkedNone ? Qt::Unchecked : Qt::Checked);
            QVERIFY(!d.Options(o, problem));
            QCOMPARE(problem, QString(c.problem));
        }
        // The last row left every curve unchecked and the NULL text at "-999.25". Checking item 0
        // therefore selects GR alone, and the NULL value compared below comes from that row.
        d.curves->item(0)->setCheckState(Qt::Checked);
        d.step->setText("0.125");
        d.resample->setChecked(true);
        d.order->setCurrentIndex(0);
        QVERIFY(d.Options(o, problem));
        QCOMPARE(o.curves, std::vector<std::string>{"GR"});
        QCOMPARE(o.nullValue, -999.25f);
        QCOMPARE(o.step, 0.125);
        QVERIFY(o.order == ExportOrder::Up);
    }

    // A LAS file without curves: the warning, and no document opens.
    void importLasWithoutCurvesOpensNothing() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        const QString path = QString(SQ_CORPUS_DIR) + "/las/missing_a_section.las";
        s->openPath = path;
        frame->ExecuteCommand(ID_IMPORT_LAS);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Warning: No curves found in \"" + path.toStdString() +
                                                           "\". Its ~Curve section names only the depth curve."});
        // entries[0] exists, because the comparison above returns from the test unless there is
        // exactly one message.
        QCOMPARE(s->sink.entries[0].kind, CRecordingSink::Kind::Warn);
        QCOMPARE(frame->Documents().size(), size_t(0));
        QVERIFY(!frame->ActiveDocument());
    }

    // Both exports are first run on a document that lacks what they need and must answer with a
    // message. Once an image trace is there and selected, the same image command writes its file.
    void exportsCheckTheDocumentBeforeAskingForAFile() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        frame->ExecuteCommand(ID_FILE_NEW);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        QTemporaryDir dir;
        s->savePath = dir.filePath("never.txt");
        frame->UpdateCommandUI();
        frame->ExecuteCommand(ID_EXPORT_TEXT);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Error: No line traces present to export."});
        QVERIFY(!QFile::exists(s->savePath));

        // The sink collects messages over all commands, and Texts() is compared as a whole list,
        // so it has to be emptied before the next command.
        s->sink.Clear();
        frame->ExecuteCommand(ID_EXPORT_IMAGE_ASCII);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Error: No image trace selected for export."});
        auto image = std::make_unique<CImageTrace>("Waves", 0, 100, "");
        image->AppendVector(1.0f, std::vector<uint16_t>{1, 2, 3});
        doc->AddTrace(std::move(image), kImageTraceKind, 1);
        // The image export works on the selected trace, so adding one is not enough. The document
        // was empty, which makes the new trace index 0.
        doc->header.Select(0);
        s->savePath = dir.filePath("waves.dat");
        s->sink.Clear();
        frame->ExecuteCommand(ID_EXPORT_IMAGE_ASCII);
        QVERIFY(s->sink.entries.empty());
        QVERIFY(QFile::exists(s->savePath));
    }

    // Both imports run in the same frame, so the number of documents shows whether the failed one
    // left anything behind: 1 after the example and still 1 after the junk file.
    void rawDataFromTheMenuAndByDrop() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        s->openPath = QString(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.rd";
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_IMPORT_RD)->isEnabled());
        frame->ExecuteCommand(ID_IMPORT_RD);
        QVERIFY(s->sink.entries.empty());
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        QCOMPARE(doc->TraceCount(), size_t(5));
        QCOMPARE(frame->Documents().size(), size_t(1));

        // A file that is no raw data: the message, and the new document goes again.
        QTemporaryDir dir;
        QString junk = dir.filePath("junk.rd");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello");
        // Closing writes out the buffered bytes; f is still alive when the import opens the file
        // by its path.
        f.close();
        s->openPath = junk;
        frame->ExecuteCommand(ID_IMPORT_RD);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Error: Format not recognized."});
        QCOMPARE(frame->Documents().size(), size_t(1));
    }
};

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
