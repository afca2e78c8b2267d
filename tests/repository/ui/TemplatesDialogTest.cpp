// The templates dialog on a document and a repository in a temporary folder.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/Templates.h"
#include "repository/ui/TemplatesDialog.h"
#include "support/TestTraces.h"

using namespace sq;
using namespace sq::ui;

// Drives the templates dialog through its widgets and reads back the name list, the messages in
// the sink and the document. The first test adds, edits and deletes templates in one dialog, then
// opens a second one on the same path to show that the changes were stored and can be applied to
// the traces. The second test gives the dialog a file that is no database. The order of steps
// matters, since later checks build on the list and selection left by earlier ones.
class TemplatesDialogTest : public QObject {
    Q_OBJECT

    static CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name) {
        return test::AddLine(doc, test::MakeLine(name, "", {{1.0f, 1.0f}}));
    }
    static QStringList Items(QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }

private slots:
    void addSaveDeleteAndApply() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("SQRepository.mdb").toStdString();
        CStrataquillDoc doc;
        auto* gr = AddLine(doc, "GR");
        AddLine(doc, "RES");
        // These two settings are what the stored templates must bring back at the end, so they are
        // set before the first Add New.
        gr->penWidth = 2;
        gr->trackIndex = 1;
        CRecordingSink sink;

        {
            CTemplatesDialog dlg(doc, path, sink);
            QVERIFY(dlg.IsOpen());
            QCOMPARE(dlg.NameList()->count(), 0);
            // Added out of order, so the sorted list checked below cannot come from insertion
            // order.
            for (const char* name : {"beta", "Alpha", "gamma"}) {
                dlg.NewNameEdit()->setText(name);
                dlg.DescriptionEdit()->setPlainText(QString("about ") + name);
                dlg.Button("Add New")->click();
            }
            QCOMPARE(Items(dlg.NameList()), (QStringList{"Alpha", "beta", "gamma"}));
            // The template added last stays selected, although sorting decides its place in the
            // list.
            QCOMPARE(dlg.NameList()->currentText(), QString("gamma"));

            // An existing name is refused and nothing changes.
            dlg.NewNameEdit()->setText("beta");
            dlg.Button("Add New")->click();
            // The sink has not been cleared since the dialog opened, so this single message also
            // shows that the three additions reported nothing.
            QCOMPARE(sink.Texts(), (std::vector<std::string>{"Error: A template with this name already exists in the repository!"}));
            QCOMPARE(dlg.NameList()->count(), 3);

            // Choosing a name shows its description; descriptions stop at 50 characters.
            dlg.NameList()->setCurrentIndex(0);
            QCOMPARE(dlg.DescriptionEdit()->toPlainText(), QString("about Alpha"));
            dlg.DescriptionEdit()->setPlainText(QString(70, 'd'));
            QCOMPARE(dlg.DescriptionEdit()->toPlainText(), QString(50, 'd'));
            // Saves under the selected name, Alpha; the second dialog expects these 50 characters.
            dlg.Button("Save")->click();

            // Index 2 is gamma, the last of the three sorted names.
            dlg.NameList()->setCurrentIndex(2);
            dlg.Button("Delete")->click();
            QCOMPARE(Items(dlg.NameList()), (QStringList{"Alpha", "beta"}));
            // Deleting leaves nothing selected, which is the state the OK check below needs.
            QCOMPARE(dlg.NameList()->currentIndex(), -1);

            // OK without a selection keeps the dialog open.
            sink.Clear();
            dlg.show();
            dlg.Button("OK")->click();
            QCOMPARE(sink.Texts(), (std::vector<std::string>{"Error: no template selected."}));
            QVERIFY(dlg.isVisible());
            dlg.reject();
        }

        // A new dialog reads what the first one wrote.
        gr->penWidth = 0;
        // Moves the trace away from the stored 2 and 1, so the final values can come only from
        // applying the template.
        gr->trackIndex = 0;
        // Cleared so that the flag checked at the end must have been set by OK.
        doc.modified = false;
        sink.Clear();
        CTemplatesDialog dlg(doc, path, sink);
        QCOMPARE(Items(dlg.NameList()), (QStringList{"Alpha", "beta"}));
        dlg.NameList()->setCurrentIndex(0);
        QCOMPARE(dlg.DescriptionEdit()->toPlainText(), QString(50, 'd'));
        QSignalSpy help(&dlg, &CTemplatesDialog::helpRequested);
        dlg.Button("Help")->click();
        QCOMPARE(help.count(), 1);
        // The first index picks the emission, the second its argument.
        QCOMPARE(help.at(0).at(0).toInt(), kTemplatesHelpTopic);

        dlg.show();
        dlg.Button("OK")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QVERIFY(sink.entries.empty());
        QCOMPARE(gr->penWidth, 2);
        QCOMPARE(gr->trackIndex, 1);
        QVERIFY(doc.modified);
    }

    void repositoryThatCannotBeOpened() {
        QTemporaryDir dir;
        QFile f(dir.filePath("SQRepository.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text, not a database");
        // Closing flushes the text to disk before the dialog tries to open the file.
        f.close();
        CStrataquillDoc doc;
        CRecordingSink sink;
        CTemplatesDialog dlg(doc, f.fileName().toStdString(), sink);
        QVERIFY(!dlg.IsOpen());
        QCOMPARE(sink.Texts(), (std::vector<std::string>{"Error: The repository \"" + f.fileName().toStdString() +
                                                         "\" could not be opened: file is not a database."}));
    }
};

QTEST_MAIN(TemplatesDialogTest)
#include "TemplatesDialogTest.moc"
