// SQInstallHelper and SQUninstallHelper run as real processes from a temporary
// program folder.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "repository/Repository.h"

using namespace sq;

namespace {

// Matched letter for letter against what the program prints, so both texts have to change
// together.
const char* kResolution =
    "Warning: Minimum recommended graphics resolution is at least 1024 x 768.  Lower resolutions may not properly "
    "disaplay all Strataquill windows.";

// The helpers are built beside the tests: build/tools/install and build/tools/uninstall.
QString Helper(const char* folder, const char* name) {
    // Starts from the folder of the test program, so the result does not depend on the directory
    // the tests are started from.
    return QDir(QCoreApplication::applicationDirPath() + "/../tools/" + folder).absoluteFilePath(name);
}
QString InstallHelper() { return Helper("install", "SQInstallHelper"); }
QString UninstallHelper() { return Helper("uninstall", "SQUninstallHelper"); }

// A status of -1 stands for a program that did not end normally or not in time, which no expected
// exit code matches.
struct CResult {
    int status = -1;
    QString err;
};

// Copies the program into dir and runs it there, unattended.
CResult Run(const QTemporaryDir& dir, const QString& program, const QStringList& args) {
    QString target = dir.filePath(QFileInfo(program).fileName());
    // Later runs in the same folder reuse the copy, since QFile::copy does not overwrite an
    // existing file.
    if (!QFile::exists(target)) QFile::copy(program, target);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the surrounding environment must not reach the helper, whose
    // repositories are the ones in the temporary folder.
    env.remove("STRATAQUILL_REPOSITORY");
    // Nobody is there to press a button, so the dialogs have to close by themselves.
    env.insert("STRATAQUILL_UNATTENDED", "1");
    env.insert("STRATAQUILL_UPDATE_DELAY_MS", "0");
    // Lets the helpers open their dialogs on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(target, args);
    if (!p.waitForFinished(60000)) return {};
    // The exit code means nothing after a crash, so it is used only for a normal exit.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// A missing file gives an empty array just as an empty file does, so tests check existence
// separately where it matters.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// name -> formula of every formula log
std::vector<std::pair<std::string, std::string>> Formulas(const QString& path) {
    CRecordingSink sink;
    auto repo = CRepository::Open(path.toStdString(), sink, CRepository::OpenMode::Existing);
    std::vector<std::pair<std::string, std::string>> out;
    // A repository that cannot be opened gives an empty list, which then fails against the
    // expected records.
    if (!repo) return out;
    CFormulaLogRepository set(*repo);
    if (!set.Open(sink)) return out;
    for (const auto& r : set.Walk()) out.emplace_back(r.name, r.formula);
    return out;
}

// The default open mode creates the file when it is not there, so this also sets up a new
// repository.
void AddFormula(const QString& path, const std::string& name, const std::string& formula) {
    CRecordingSink sink;
    auto repo = CRepository::Open(path.toStdString(), sink);
    CFormulaLogRepository set(*repo);
    set.Open(sink);
    CFormulaLogRecord r;
    r.name = name;
    r.formula = formula;
    set.Add(r);
}

using Formulae = std::vector<std::pair<std::string, std::string>>;

}  // namespace

class CompanionProgramsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before the other tests; if a helper has not been built, the framework skips them and
    // the message shows the path it looked at.
    void initTestCase() {
        QVERIFY2(QFile::exists(InstallHelper()), qPrintable(InstallHelper()));
        QVERIFY2(QFile::exists(UninstallHelper()), qPrintable(UninstallHelper()));
    }

    void installHelperActsOnlyOnSlashI() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("SQRepository.mdb"), newPath = dir.filePath("NewSQRepository.mdb");
        AddFormula(oldPath, "mine", "1");
        AddFormula(newPath, "fresh", "2");
        const QByteArray oldBytes = Bytes(oldPath), newBytes = Bytes(newPath);
        // The switch counts only as the first argument and only in this form: "/i" in second place
        // does nothing either.
        for (const QStringList& args : {QStringList{}, QStringList{"/u"}, QStringList{"-i"}, QStringList{"x", "/i"}}) {
            CResult r = Run(dir, InstallHelper(), args);
            QCOMPARE(r.status, 0);
            // Only these two words are ruled out, so other output on the error stream does not
            // fail the test.
            QVERIFY2(!r.err.contains("Warning") && !r.err.contains("Repository"), qPrintable(r.err));
            QCOMPARE(Bytes(oldPath), oldBytes);
            QCOMPARE(Bytes(newPath), newBytes);
        }
    }

    void withoutAnOldRepositoryTheNewOneTakesItsName() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("SQRepository.mdb"), newPath = dir.filePath("NewSQRepository.mdb");
        AddFormula(newPath, "fresh", "2");
        CResult r = Run(dir, InstallHelper(), {"/i"});
        QCOMPARE(r.status, 0);
        QVERIFY2(!r.err.contains("Repository update complete."), qPrintable(r.err));  // no update dialog
        QVERIFY(r.err.contains(kResolution));  // the offscreen screen is 800 pixels wide
        // The new file is moved and not copied, so nothing is left under its old name.
        QVERIFY(!QFile::exists(newPath));
        QCOMPARE(Formulas(oldPath), (Formulae{{"fresh", "2"}}));
    }

    void withoutANewRepositoryNothingHappens() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("SQRepository.mdb");
        AddFormula(oldPath, "mine", "1");
        const QByteArray oldBytes = Bytes(oldPath);
        CResult r = Run(dir, InstallHelper(), {"/i"});
        // Having nothing to install is not an error, so the exit code is 0.
        QCOMPARE(r.status, 0);
        QCOMPARE(Bytes(oldPath), oldBytes);
        // The helper must not create the missing file while looking for it.
        QVERIFY(!QFile::exists(dir.filePath("NewSQRepository.mdb")));
    }

    // Runs the whole path in a real process: merge the old records into the new file, then put
    // that file in the old one's place.
    void upgradeKeepsNewVersionsCopiesTheRestAndSwaps() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("SQRepository.mdb"), newPath = dir.filePath("NewSQRepository.mdb");
        AddFormula(newPath, "Shared", "new version");
        AddFormula(oldPath, "Shared", "old version");
        AddFormula(oldPath, "Twin", "first");
        AddFormula(oldPath, "Twin", "second");
        // The quotes, the semicolon and the percent sign would break or change a statement if the
        // name were joined into its text. It has to arrive as plain data.
        AddFormula(oldPath, "Mine; DROP TABLE FormulaLogs; --'\"%", "kept");
        {
            // The scope closes this connection before the helper process opens the file.
            CRecordingSink sink;
            auto repo = CRepository::Open(oldPath.toStdString(), sink);
            CWSpectraModelsRepository w(*repo);
            w.Open(sink);
            CWSpectraModelsRecord m;
            m.name = "not listed";
            w.Add(m);
            // Takes the table off the index while its record stays, so the upgrade must pass it
            // over.
            repo->Database().Prepare("DELETE FROM MasterIndex WHERE TableName = ?1").Bind(1, std::string("WSpectraModels")).Run();
            CCBLModelsRepository cbl(*repo);
            cbl.Open(sink);
            CCBLModelsRecord c;
            c.name = "casing";
            // 1.5 has an exact binary form, so it can be compared for equality after the copy.
            c.bondedAmplitude = 1.5;
            cbl.Add(c);
        }
        CResult r = Run(dir, InstallHelper(), {"/i"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains("Repository update complete."), qPrintable(r.err));
        QVERIFY(!QFile::exists(newPath));
        // The new file's own record comes first, then the copied ones in the order of the old
        // file.
        QCOMPARE(Formulas(oldPath), (Formulae{{"Shared", "new version"},
                                              {"Twin", "first"},
                                              {"Mine; DROP TABLE FormulaLogs; --'\"%", "kept"}}));
        CRecordingSink sink;
        auto repo = CRepository::Open(oldPath.toStdString(), sink, CRepository::OpenMode::Existing);
        QVERIFY(repo);
        CWSpectraModelsRepository w(*repo);
        QVERIFY(w.Open(sink));
        // The table exists because the new file brought it along; the unlisted record did not
        // follow.
        QVERIFY(w.Walk().empty());
        CCBLModelsRepository cbl(*repo);
        QVERIFY(cbl.Open(sink));
        QCOMPARE(cbl.FindByName("casing")->bondedAmplitude, 1.5);
    }

    // The swap must not happen after a failed merge, or the user's file would be lost to a
    // repository without its records.
    void aDatabaseFaultIsShownAndBothFilesStay() {
        QTemporaryDir dir;
        QString oldPath = dir.filePath("SQRepository.mdb"), newPath = dir.filePath("NewSQRepository.mdb");
        QFile f(oldPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("models of 2019\n");
        f.close();
        AddFormula(newPath, "fresh", "2");
        const QByteArray newBytes = Bytes(newPath);
        CResult r = Run(dir, InstallHelper(), {"/i"});
        // A fault gives exit code 1, while having nothing to do gives 0.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("Error: The repository \"" + oldPath + "\" could not be opened: file is not a database."),
                 qPrintable(r.err));
        QCOMPARE(Bytes(oldPath), QByteArray("models of 2019\n"));
        QCOMPARE(Bytes(newPath), newBytes);
    }

    void uninstallHelper() {
        QTemporaryDir dir;
        QString path = dir.filePath("SQRepository.mdb");
        AddFormula(path, "mine", "1");
        const QByteArray bytes = Bytes(path);
        // Without "/u" it ends at once; with it the dialog closes with Done (unattended):
        // either way the repository stays.
        for (const QStringList& args : {QStringList{}, QStringList{"/i"}, QStringList{"/u"}}) {
            // All three runs use the same folder, so each of them must leave the file byte for
            // byte as it was.
            CResult r = Run(dir, UninstallHelper(), args);
            QCOMPARE(r.status, 0);
            QCOMPARE(Bytes(path), bytes);
        }
    }
};

QTEST_MAIN(CompanionProgramsTest)
#include "CompanionProgramsTest.moc"
