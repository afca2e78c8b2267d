// The update and removal dialogs in this process.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "repository/Repository.h"
#include "repository/ui/CompanionDialogs.h"

using namespace sq;
using namespace sq::ui;

namespace {

// Names run from prefix0 upward. A count of 0 still opens the repository and its formula table,
// which gives an empty but valid file.
void AddFormulas(const QString& path, int count, const std::string& prefix) {
    CRecordingSink sink;
    auto repo = CRepository::Open(path.toStdString(), sink);
    QVERIFY(repo);
    CFormulaLogRepository set(*repo);
    QVERIFY(set.Open(sink));
    for (int i = 0; i < count; ++i) {
        CFormulaLogRecord r;
        r.name = prefix + std::to_string(i);
        set.Add(r);
    }
}

// Returns -1 when the repository or its table cannot be opened, so a fault is not mistaken for an
// empty table.
int CountFormulas(const QString& path) {
    CRecordingSink sink;
    auto repo = CRepository::Open(path.toStdString(), sink, CRepository::OpenMode::Existing);
    if (!repo) return -1;
    CFormulaLogRepository set(*repo);
    if (!set.Open(sink)) return -1;
    return static_cast<int>(set.Walk().size());
}

}  // namespace

// The dialogs do their waiting and copying from the event loop, so they advance only while a test
// runs it through qWait, QTRY or processEvents.
class CompanionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void waitsFiveSecondsThenCopiesAndStaysOpen() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("SQRepository.mdb"), newPath = dir.filePath("NewSQRepository.mdb");
        AddFormulas(oldPath, 3, "old");
        AddFormulas(newPath, 1, "new");
        CRecordingSink sink;
        // No delay is passed here, so the default wait applies.
        CUpdateDialog dlg(oldPath, newPath, sink);
        QCOMPARE(dlg.windowTitle(), QString("Updating Strataquill Repository"));
        dlg.show();
        QTest::qWait(1500);
        QCOMPARE(dlg.StatusText(), QString("Updating..."));
        // After 1.5 seconds the dialog is still waiting and the new file holds only its own
        // record.
        QCOMPARE(CountFormulas(newPath), 1);
        // The time limit has to cover both the wait and the copy.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.StatusText(), QString("Repository update complete."), 10000);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.Succeeded());
        // The two prefixes share no names, so nothing counts as a duplicate: 1 + 3 = 4.
        QCOMPARE(CountFormulas(newPath), 4);
        dlg.OkButton()->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(sink.entries.empty());
    }

    void okDuringTheCopyStillCopiesEveryRecord() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("old.mdb"), newPath = dir.filePath("new.mdb");
        // Enough records that the copy is still under way when the loop below catches its status
        // text.
        AddFormulas(oldPath, 400, "m");
        AddFormulas(newPath, 0, "");
        CRecordingSink sink;
        CUpdateDialog dlg(oldPath, newPath, sink, 0);
        dlg.show();
        // Runs events a little at a time and stops inside the formula table; the bound keeps a
        // missed status from looping for ever.
        for (int i = 0; i < 100000 && dlg.StatusText() != "Updating Formula Logs..."; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(dlg.StatusText(), QString("Updating Formula Logs..."));
        QVERIFY(!dlg.Succeeded());
        // The click returns only after the remaining records are copied: no events are run between
        // it and the checks that follow.
        dlg.OkButton()->click();
        QVERIFY(!dlg.isVisible());
        QVERIFY(dlg.Succeeded());
        QCOMPARE(CountFormulas(newPath), 400);

        // Escape acts as OK, even before the copy began.
        QString other = dir.filePath("other.mdb");
        AddFormulas(other, 0, "");
        // With a minute's delay the copy cannot have begun by itself, so Escape has to carry out
        // all of it.
        CUpdateDialog early(oldPath, other, sink, 60000);
        early.show();
        QTest::keyClick(&early, Qt::Key_Escape);
        QVERIFY(!early.isVisible());
        QVERIFY(early.Succeeded());
        QCOMPARE(CountFormulas(other), 400);
        QVERIFY(sink.entries.empty());
    }

    void aFaultClosesTheDialogAndWritesNothing() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("old.mdb"), newPath = dir.filePath("new.mdb");
        QFile f(oldPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no database");
        f.close();
        AddFormulas(newPath, 2, "n");
        CRecordingSink sink;
        CUpdateDialog dlg(oldPath, newPath, sink, 0);
        dlg.show();
        // Nobody presses a button here: the fault itself must close the dialog.
        QTRY_VERIFY(!dlg.isVisible());
        QVERIFY(dlg.Failed());
        QVERIFY(!dlg.Succeeded());
        QCOMPARE(sink.Texts(), (std::vector<std::string>{"Error: The repository \"" + oldPath.toStdString() +
                                                         "\" could not be opened: file is not a database."}));
        QCOMPARE(CountFormulas(newPath), 2);
    }

    void removeDeletesTheRepositoryOnlyWhenPressed() {
        QTemporaryDir dir;
        QString path = dir.filePath("SQRepository.mdb");
        AddFormulas(path, 1, "x");
        {
            CRemoveDialog dlg(path);
            QCOMPARE(dlg.windowTitle(), QString("Uninstalling Strataquill..."));
            dlg.show();
            // Done only closes the dialog and leaves the file alone.
            dlg.DoneButton()->click();
            QVERIFY(!dlg.isVisible());
            QVERIFY(QFile::exists(path));
        }
        CRemoveDialog dlg(path);
        dlg.show();
        // The first press deletes the file at once and keeps the dialog open.
        dlg.RemoveButton()->click();
        QVERIFY(!QFile::exists(path));
        QVERIFY(dlg.isVisible());
        dlg.RemoveButton()->click();  // nothing there any more: nothing happens
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.DoneButton()->isDefault());
        dlg.DoneButton()->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(CompanionDialogsTest)
#include "CompanionDialogsTest.moc"
