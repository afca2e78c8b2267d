// Help pages by topic: a Help button shows only when its page exists and opens that
// page; F1, Help Topics and the context-help click open the topic of their window;
// the documentation folder has a page, written for users, for every topic the
// program names.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <set>

#include "UiTestSupport.h"
#include "display/CommandIds.h"
#include "display/HelpPages.h"
#include "display/HelpWindow.h"
#include "display/LogView.h"
#include "processing/Method.h"
#include "processing/ui/CreateLogDialog.h"
#include "processing/ui/MethodDialog.h"
#include "repository/ui/TemplatesDialog.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

class HelpPagesTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_, help_;
    QList<QUrl> opened_;

    void WritePage(int topic) {
        QFile f(QDir(help_.path()).filePath(QString("%1.html").arg(topic)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><body>topic</body></html>");
    }
    QUrl PageUrl(int topic) const {
        return QUrl::fromLocalFile(QDir(help_.path()).filePath(QString("%1.html").arg(topic)));
    }
    QUrl ContentsUrl() const { return QUrl::fromLocalFile(QDir(help_.path()).filePath("index.html")); }

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        QVERIFY(help_.isValid());
        // A folder with the contents, the main window's page, the log view's page and
        // the depth shift dialog's page only.
        QFile index(QDir(help_.path()).filePath("index.html"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<html><body>contents</body></html>");
        index.close();
        for (int topic : {kMainWindowHelpTopic, kLogViewHelpTopic, 131219}) WritePage(topic);
        SetHelpFolder(help_.path());
        // Pages are recorded, never handed to a browser.
        SetHelpOpener([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
    }
    void init() { opened_.clear(); }
    void cleanupTestCase() {
        SetHelpOpener({});
        SetHelpFolder({});
    }

    void pagesByTopic() {
        QCOMPARE(HelpPageFor(131219), QDir(help_.path()).filePath("131219.html"));
        QVERIFY(HelpPageFor(131221).isEmpty());
        QVERIFY(HelpPageFor(0).isEmpty());
        QVERIFY(HelpPageFor(-5).isEmpty());
        QVERIFY(OpenHelpTopic(131219));
        QVERIFY(!OpenHelpTopic(131221));
        QCOMPARE(opened_, QList<QUrl>({PageUrl(131219)}));
    }

    void helpButtonShowsOnlyWithAPage() {
        // A button box's Help button, an own-layout push button: one rule for both.
        struct Case {
            int topic;
            bool shown;
        } cases[] = {{131219, true}, {131221, false}, {0, false}};
        for (const Case& c : cases) {
            QDialog dialog;
            auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
            QPushButton* boxHelp = box->addButton(QDialogButtonBox::Help);
            InstallHelpButton(boxHelp, c.topic);
            QPushButton* own = MakeHelpButton(&dialog, c.topic);
            // The box lays its buttons out again when one is added: still hidden.
            box->addButton("Apply", QDialogButtonBox::ApplyRole);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QCOMPARE(boxHelp->isVisible(), c.shown);
            QCOMPARE(own->isVisible(), c.shown);
            QCOMPARE(HelpTopicOf(own), c.topic);
            if (c.shown) {
                QTest::mouseClick(boxHelp, Qt::LeftButton);
                QTest::mouseClick(own, Qt::LeftButton);
                QCOMPARE(opened_, QList<QUrl>({PageUrl(c.topic), PageUrl(c.topic)}));
                opened_.clear();
            }
        }
    }

    void generatedAndOwnDialogsFollowTheRule() {
        CStrataquillDoc doc;
        doc.AddTrace(MakeLine("GR", kMeters, 0.0f, 1.0f, 10), kLineTraceKind, 0);
        CRecordingSink sink;
        auto helpShown = [](QDialog& d) {
            d.show();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text().remove('&') == "Help" && b->isVisible()) return true;
            return false;
        };
        // Generated: depth shift has a page, filter has none.
        const CMethod* shift = FindMethod("depth-shift");
        const CMethod* filter = FindMethod("filter");
        QVERIFY(shift && filter);
        QCOMPARE(shift->Info().helpTopic, 131219);
        CMethodDialog withPage(*shift, &doc, OpeningValues(*shift, &doc), sink);
        QVERIFY(helpShown(withPage));
        CMethodDialog without(*filter, &doc, OpeningValues(*filter, &doc), sink);
        QVERIFY(!helpShown(without));
        // Own layout (Create or Edit Log) and a repository dialog (templates): no page.
        CCreateLogDialog create(doc, sink);
        QVERIFY(!helpShown(create));
        WritePage(HelpTopicOfMethod("create-log"));
        CCreateLogDialog createWithPage(doc, sink);
        QVERIFY(helpShown(createWithPage));
        QFile::remove(QDir(help_.path()).filePath(QString("%1.html").arg(HelpTopicOfMethod("create-log"))));
    }

    void f1InADialogOpensItsTopic() {
        CStrataquillDoc doc;
        doc.AddTrace(MakeLine("GR", kMeters, 0.0f, 1.0f, 10), kLineTraceKind, 0);
        CRecordingSink sink;
        CHelpEventFilter filter;
        qApp->installEventFilter(&filter);
        const CMethod* shift = FindMethod("depth-shift");
        CMethodDialog dialog(*shift, &doc, OpeningValues(*shift, &doc), sink);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_F1);
        QCOMPARE(opened_, QList<QUrl>({PageUrl(131219)}));
        // A dialog whose topic has no page: F1 opens the contents.
        opened_.clear();
        const CMethod* filterMethod = FindMethod("filter");
        CMethodDialog other(*filterMethod, &doc, OpeningValues(*filterMethod, &doc), sink);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(other.findChild<QLineEdit*>(), Qt::Key_F1);
        QCOMPARE(opened_, QList<QUrl>({ContentsUrl()}));
        qApp->removeEventFilter(&filter);
    }

    void mainWindowF1HelpTopicsAndContextHelp() {
        CMainFrame frame;
        Script(frame);
        frame.resize(900, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.Action(ID_HELP_FINDER)->isEnabled());
        frame.ExecuteCommand(ID_HELP_FINDER);
        QCOMPARE(opened_, QList<QUrl>({PageUrl(kMainWindowHelpTopic)}));
        // With a log view active, F1 opens the log view's page.
        opened_.clear();
        CStrataquillDoc* doc = frame.NewDocument();
        QVERIFY(doc);
        auto* view = dynamic_cast<CStrataquillView*>(frame.ActiveView());
        QVERIFY(view);
        view->setFocus();
        frame.ExecuteCommand(ID_HELP);
        QCOMPARE(opened_, QList<QUrl>({PageUrl(kLogViewHelpTopic)}));
        // The context-help click on the log view: the same page.
        opened_.clear();
        QHelpEvent query(QEvent::QueryWhatsThis, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &query);
        QVERIFY(query.isAccepted());
        QHelpEvent click(QEvent::WhatsThis, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &click);
        QCOMPARE(opened_, QList<QUrl>({PageUrl(kLogViewHelpTopic)}));
        doc->SetModified(false);
    }

    void everyTopicHasAPageForUsers() {
        // The program's own documentation folder: a page for each topic a window, a
        // method or a dialog names; plain pages with the shared style sheet, no scripts,
        // no links off the folder, each with its inputs and a worked example.
        SetHelpFolder(QStringLiteral(SQ_SOURCE_DIR) + "/doc/help");
        std::set<int> topics = {kMainWindowHelpTopic, kLogViewHelpTopic, kPlotViewHelpTopic, kTemplatesHelpTopic,
                                131239 /* energy windows */};
        for (const CMethod* m : AllMethods())
            if (m->Info().helpTopic > 0) topics.insert(m->Info().helpTopic);
        QVERIFY(topics.size() > 25);
        for (int topic : topics) {
            const QString page = HelpPageFor(topic);
            QVERIFY2(!page.isEmpty(), qPrintable(QString("no help page for topic %1").arg(topic)));
            QFile f(page);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            QVERIFY2(html.contains("href=\"style.css\""), qPrintable(page));
            QVERIFY2(!html.contains("<script", Qt::CaseInsensitive), qPrintable(page));
            QVERIFY2(!html.contains(QRegularExpression("(href|src)=\"[a-z]+:")), qPrintable(page));
            QVERIFY2(html.contains("<h1>"), qPrintable(page));
            QVERIFY2(html.contains("Example", Qt::CaseInsensitive), qPrintable(page));
        }
        // Every page a page links to is in the folder.
        const QDir dir(HelpFolder());
        for (const QString& name : dir.entryList({"*.html"})) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            auto it = QRegularExpression("href=\"([^\"#]+)").globalMatch(html);
            while (it.hasNext()) {
                const QString target = it.next().captured(1);
                QVERIFY2(dir.exists(target), qPrintable(name + " links to a missing " + target));
            }
        }
        SetHelpFolder(help_.path());
    }

    void helpFromAModalDialogTakesInputBesideIt() {
        // A modal dialog blocks every other window: help opened from it comes in front
        // and takes the mouse and keys while the dialog stays open, and stays open on
        // its own after the dialog closes.
        SetHelpOpener({});
        QWidget main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog dialog(&main);
        QPushButton* help = MakeHelpButton(&dialog, 131219);
        bool checked = false;
        auto check = [&] {
            QVERIFY(QApplication::activeModalWidget() == &dialog);
            QTest::mouseClick(help, Qt::LeftButton);
            CHelpWindow* window = CHelpWindow::Instance(false);
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(window->isVisible());
            QVERIFY(QTest::qWaitForWindowActive(window));
            QCOMPARE(QApplication::activeWindow(), window);
            // A click through the window system reaches the browser (a blocked window's
            // input is dropped there).
            int presses = 0;
            struct Filter : QObject {
                int* n;
                explicit Filter(int* count) : n(count) {}
                bool eventFilter(QObject*, QEvent* e) override {
                    if (e->type() == QEvent::MouseButtonPress) ++*n;
                    return false;
                }
            } filter(&presses);
            window->Browser()->viewport()->installEventFilter(&filter);
            const QPoint at = window->Browser()->viewport()->mapTo(window, QPoint(20, 20));
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            window->Browser()->viewport()->removeEventFilter(&filter);
            QCOMPARE(presses, 1);
            checked = true;
        };
        QTimer::singleShot(0, &dialog, [&] {
            check();
            dialog.reject();
        });
        dialog.exec();
        QVERIFY(checked);
        CHelpWindow* window = CHelpWindow::Instance(false);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->parentWidget() == nullptr);
        window->close();
        QApplication::processEvents();
        SetHelpOpener([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
    }

    void helpWindowShowsATopicInsideTheProgram() {
        // No browser is asked: the program's own window shows the page.
        SetHelpOpener({});
        QVERIFY(OpenHelpTopic(131219));
        CHelpWindow* window = CHelpWindow::Instance(false);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->Page(), PageUrl(131219));
        QVERIFY(window->Browser()->toPlainText().contains("topic"));
        // A second topic reuses the window; Back returns to the first page.
        QVERIFY(OpenHelpTopic(kLogViewHelpTopic));
        QCOMPARE(CHelpWindow::Instance(false), window);
        QCOMPARE(window->Page(), PageUrl(kLogViewHelpTopic));
        window->Browser()->backward();
        QCOMPARE(window->Page(), PageUrl(131219));
        QVERIFY(!OpenHelpTopic(131221));  // no page: nothing shown
        QCOMPARE(window->Page(), PageUrl(131219));
        window->close();
        SetHelpOpener([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
        // Without a folder of its own the program finds the pages of the sources it was
        // built from.
        SetHelpFolder({});
        QVERIFY(QFileInfo(QDir(HelpFolder()).filePath("index.html")).isFile());
        SetHelpFolder(help_.path());
    }
};

QTEST_MAIN(HelpPagesTest)
#include "HelpPagesTest.moc"
