// The "T&emplates" command of the main frame opens the templates dialog on the active
// document.
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "display/CommandIds.h"
#include "display/UiTestSupport.h"
#include "repository/ui/TemplatesDialog.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

// Runs the templates command through a real main frame, with the repository path pointed into a
// temporary folder before the frame is built. The command has to be disabled without a document
// and enabled after a new one. Executing it must show the dialog and leave a repository file on
// disk.
class TemplatesCommandTest : public QObject {
    Q_OBJECT
private slots:
    void commandOpensTheDialogOnTheActiveDocument() {
        QTemporaryDir dir;
        qputenv("STRATAQUILL_REPOSITORY", dir.filePath("repo.mdb").toUtf8());
        auto frame = std::make_unique<CMainFrame>();
        Script(*frame);
        frame->UpdateCommandUI();
        QVERIFY(!frame->Action(ID_TEMPLATES)->isEnabled());  // no document yet
        frame->ExecuteCommand(ID_FILE_NEW);
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_TEMPLATES)->isEnabled());
        bool shown = false;
        // Queued before the command because the check of `shown` follows directly on its return:
        // the callback has to run inside ExecuteCommand, where it finds the dialog and rejects it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dlg = qobject_cast<CTemplatesDialog*>(w); dlg && dlg->isVisible()) {
                    shown = true;
                    dlg->reject();
                }
            }
        });
        frame->ExecuteCommand(ID_TEMPLATES);
        QVERIFY(shown);
        QVERIFY(QFile::exists(dir.filePath("repo.mdb")));  // the repository was opened
    }
};

QTEST_MAIN(TemplatesCommandTest)
#include "TemplatesCommandTest.moc"
