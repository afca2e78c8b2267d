// Faults found by using the program as a user does: each test drives the main frame
// the way the menus and windows do and checks what the user sees.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <functional>
#include <QMdiSubWindow>
#include <QSettings>
#include <QtTest>

#include "UiTestSupport.h"
#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/LogView.h"
#include "display/StrataquillApp.h"
#include "io/ui/ImportDataDialog.h"
#include "document/Clipboard.h"
#include "document/TraceProperties.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

class UserReviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_, dir_;

    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }
    void init() { QSettings("Ardelune", "Strataquill").clear(); }

    // The main window names the active document once: a maximized child window shows
    // as "Strataquill - [name]", a restored one as "Strataquill - name".
    void mainTitleNamesTheDocumentOnce() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        Script(*frame);
        frame->NewDocument();
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [Strataquill1]"));
        frame->NewDocument();
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [Strataquill2]"));

        CChildFrame* child = frame->ActiveFrame();
        child->showNormal();
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - Strataquill2"));
        child->showMaximized();
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [Strataquill2]"));

        // Saving under a name renames the window and the main title with it.
        CScriptedServices* s = Script(*frame);
        s->savePath = dir_.filePath("renamed.stv");
        frame->ExecuteCommand(ID_FILE_SAVE_AS);
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [renamed.stv]"));

        QString path = WriteDocument(dir_, "titled.stv", 1);
        frame->OpenDocumentFile(path);
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [titled.stv]"));
        frame->ExecuteCommand(ID_FILE_CLOSE);
        Settle();
        QVERIFY(!ShownWindowTitle(frame.get()).contains("titled"));
        QVERIFY(ShownWindowTitle(frame.get()).startsWith("Strataquill - "));
        while (!frame->Documents().empty()) frame->CloseDocument(frame->Documents().front().get());
        Settle();
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill"));

        // A document named on the command line opens before the window shows.
        auto started = CStrataquillApp::InitInstance({path}, true);
        Settle();
        QCOMPARE(ShownWindowTitle(started.get()), QString("Strataquill - [titled.stv]"));
    }

    // A trace copied from a document at another scale and pasted into a new document is
    // drawn at the new document's scale, so its curve lines up with the depth column.
    void pasteIntoNewDocumentTakesItsScale() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        Script(*frame);
        CStrataquillDoc* src = frame->NewDocument();
        src->AddTrace(MakeLine("GR", kFeet, 1000.0f, 0.5f, 201), kLineTraceKind, 0);
        // The user picks "1:60 (5 ft/inch)" on the depth page.
        CPropertySheetValues v = FillPropertySheet(*src);
        v.depth.scaleEntry = 5;
        ApplyPropertySheet(*src, v);
        QCOMPARE(src->TraceAt(0)->depthScale, 5.0f);
        src->header.Select(0);
        frame->ExecuteCommand(ID_EDIT_COPY);

        CStrataquillDoc* dst = frame->NewDocument();
        frame->ExecuteCommand(ID_EDIT_PASTE);
        QCOMPARE(dst->TraceCount(), size_t(1));
        QCOMPARE(dst->depthScale, 10.0f);
        QCOMPARE(dst->TraceAt(0)->depthScale, dst->depthScale);
        while (!frame->Documents().empty()) frame->CloseDocument(frame->Documents().front().get());
    }
    // A folder dropped on the window (or named on the command line) is not a document:
    // the message says so instead of calling it a file too large for memory.
    void droppedFolderIsReportedAsFolder() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        CScriptedServices* s = Script(*frame);
        QDir(dir_.path()).mkdir("logs.stv");
        const QString folder = dir_.filePath("logs.stv");
        frame->DropFiles({folder});
        QVERIFY(frame->Documents().empty());
        QCOMPARE(s->sink.Texts(),
                 std::vector<std::string>({"Unable to open \"" + folder.toStdString() + "\": Is a directory."}));
    }
    // The question a text table with a Time column asks: every choice text can be read
    // whole in a dialog of ordinary width, clicking a text chooses it, and the only
    // button is OK (there is no cancelling the import there).
    void importDataDialogIsReadable() {
        CImportDataDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY2(dlg.sizeHint().width() <= 800, qPrintable(QString::number(dlg.sizeHint().width())));
        const QList<QAbstractButton*> pushes = dlg.findChild<QDialogButtonBox*>()->buttons();
        QCOMPARE(pushes.size(), 1);
        QCOMPARE(dlg.findChild<QDialogButtonBox*>()->standardButton(pushes.front()), QDialogButtonBox::Ok);
        for (size_t i = 0; i < kImportDataChoiceTexts.size(); ++i) {
            const QString text = kImportDataChoiceTexts[i];
            QLabel* shown = nullptr;
            for (QLabel* l : dlg.findChildren<QLabel*>())
                if (l->text() == text) shown = l;
            QVERIFY2(shown, qPrintable(text));
            QVERIFY(shown->wordWrap());
            // The whole text fits the label it stands in.
            QVERIFY(shown->heightForWidth(shown->width()) <= shown->height());
            QTest::mouseClick(shown, Qt::LeftButton);
            QCOMPARE(dlg.Choice(), int(i));
        }
        dlg.reject();
        CDialogImportDataChooser chooser(nullptr);
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        QCOMPARE(chooser.ChooseVerticalAxis(), 0);
    }
    // A message shown while the program works under the wait cursor (a raw-data file
    // that is not one) comes up with the arrow, so it does not look like a hang; the
    // wait cursor returns for the rest of the work.
    void messageDuringImportShowsTheArrow() {
        auto frame = std::make_unique<CMainFrame>();  // real message boxes
        frame->show();
        const QString notRd = dir_.filePath("notes.rd");
        QFile f(notRd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
        f.close();
        int shapeDuringBox = -1;
        QString boxText;
        std::function<void()> closeBox = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shapeDuringBox = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -2;
                boxText = box->text();
                box->accept();
            } else {
                QTimer::singleShot(10, closeBox);
            }
        };
        QTimer::singleShot(0, closeBox);
        frame->DropFiles({notRd});
        QVERIFY(!boxText.isEmpty());
        QVERIFY(shapeDuringBox == -2 || shapeDuringBox == int(Qt::ArrowCursor));
        QVERIFY(!QApplication::overrideCursor());  // and nothing is left behind
        QVERIFY(frame->Documents().empty());
    }
};

QTEST_MAIN(UserReviewTest)
#include "UserReviewTest.moc"
