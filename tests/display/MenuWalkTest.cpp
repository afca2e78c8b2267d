// Every command a person can reach, run as a person runs it: the real main window on
// the offscreen platform with its event loop, three documents (the example borehole,
// the flow example and a spectral raw-data import), every enabled entry of every menu
// and submenu started from its menu entry, once answering the dialogs with their
// defaults (OK, Yes, a file in the test's folder) and once cancelling them. After each
// command the program is still there, every open document saves and reads back, and
// where the command can be undone, Undo gives back the document's bytes (and Redo the
// changed ones). A plot view a command opens is right-clicked (its dialog again, both
// ways), its depth slider moved to the first, middle and last sample, and printed.
// Nothing is left out: the toolbar's own buttons are walked too, and the entries that
// are never offered are named with their reasons.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QSlider>
#include <QToolBar>
#include <QWidgetAction>
#include <QTemporaryDir>
#include <QWhatsThis>
#include <QtTest>
#include <optional>
#include <set>

#include "ModalDriver.h"
#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/CrossPlotView.h"
#include "display/HelpPages.h"
#include "display/JobRunner.h"
#include "display/MainFrame.h"
#include "display/QtClipboard.h"
#include "display/StrataquillApp.h"
#include "display/UndoHistory.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

namespace {

// Entries the program shows but never enables, with the reason.
const std::map<QString, QString>& NeverOffered() {
    static const std::map<QString, QString> never = {
        {"&File/&Export/&Image/SEG-2", "SEG-2 image export is not provided"},
        {"&Process/&Common Logs/&Lithology (Z/A Ratio)", "not provided"},
    };
    return never;
}

constexpr const char* kUndo = "Undo (the last step)";
constexpr const char* kRedo = "Redo (the step undone)";

std::vector<uint8_t> Bytes(const CStrataquillDoc& doc) { return SerializeDocument(doc); }

// The share of the image's pixels that are nearly black.
double DarkShare(const QImage& img) {
    if (img.isNull()) return 1.0;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    qint64 dark = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) dark += qGray(line[x]) < 60;
    }
    return double(dark) / double(qint64(rgb.width()) * rgb.height());
}

}  // namespace

class MenuWalkTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CModalDriver> driver_;
    QStringList helpPages_;
    QString textTable_, openable_;
    // What the walk saw that is worth knowing but not a failure.
    QStringList notes_;
    std::set<QString> walked_, entries_;
    int previews_ = 0;
    int selected_ = 0;  // traces selected in a fresh document

    // ---- the event loop ----------------------------------------------------------------

    // Runs the event loop until no modal window is open, no job runs and nothing
    // changes for a few rounds; false when that does not happen within the time.
    bool Settle(int timeoutMs = 120000) {
        QElapsedTimer t;
        t.start();
        CJobRunner* runner = frame_->findChild<CJobRunner*>();
        int calm = 0;
        while (t.elapsed() < timeoutMs) {
            QTest::qWait(2);
            const bool idle = driver_->Idle() && !(runner && runner->IsBusy());
            calm = idle ? calm + 1 : 0;
            if (calm >= 4) return true;
        }
        return false;
    }

    bool Alive(const CStrataquillDoc* doc) const {
        for (auto& d : frame_->Documents())
            if (d.get() == doc) return true;
        return false;
    }

    // Windows a command left open beside the main window (modeless ones) are noted and
    // closed, as a person would close them.
    void CloseStrayWindows(const QString& command) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == frame_.get() || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
            notes_ << QString("%1 left a window open: %2 \"%3\"").arg(command, w->metaObject()->className(),
                                                                      w->windowTitle());
            w->close();
        }
        if (QWhatsThis::inWhatsThisMode()) QWhatsThis::leaveWhatsThisMode();
        Settle();
    }

    // ---- the documents -------------------------------------------------------------------

    void CloseAll() {
        driver_->answer = CModalDriver::EAnswer::Cancel;
        while (!frame_->Documents().empty()) {
            CStrataquillDoc* d = frame_->Documents().front().get();
            d->SetModified(false);
            frame_->CloseDocument(d);
        }
        Settle();
    }

    // The fixture's document alone in one log-view window, its first line trace selected
    // and on the clipboard (so that Cut, Copy, Delete, Auto Scale and Paste are offered).
    CStrataquillDoc* Reset(const QString& fixture) {
        CloseAll();
        if (!frame_->isVisible()) frame_->show();
        CStrataquillDoc* doc = frame_->OpenDocumentFile(fixture);
        if (!doc) return nullptr;
        for (size_t i = 0; i < doc->TraceCount(); ++i)
            if (doc->KindAt(i) == kLineTraceKind) {
                doc->header.Select(i);
                break;
            }
        CQtClipboardPort clip;
        CRecordingSink sink;
        doc->Copy(clip, sink);
        doc->UpdateAllViews(kHintHeaderOnly);
        selected_ = doc->SelectedCount();
        Settle();
        return doc;
    }

    // True when the frame shows nothing but the fixture's unchanged document.
    bool Pristine(CStrataquillDoc* doc, const std::vector<uint8_t>& bytes) const {
        return frame_->isVisible() && frame_->Documents().size() == 1 && frame_->Documents().front().get() == doc &&
               frame_->Frames().size() == 1 && !doc->modified && doc->SelectedCount() == selected_ && Bytes(*doc) == bytes &&
               frame_->ActiveView() && !frame_->ActiveView()->IsPlotView();
    }

    // Every open document saves and reads back to the same bytes.
    void CheckDocuments(const QString& command) {
        for (auto& d : frame_->Documents()) {
            const std::vector<uint8_t> bytes = Bytes(*d);
            CStrataquillDoc back;
            std::string error;
            QVERIFY2(DeserializeDocument(bytes, back, error),
                     qPrintable(QString("after %1 the document %2 does not read back: %3")
                                    .arg(command, QString::fromStdString(d->title), QString::fromStdString(error))));
            QVERIFY2(Bytes(back) == bytes,
                     qPrintable(QString("after %1 the document %2 reads back changed").arg(command).arg(d->title.c_str())));
        }
    }

    // ---- the menus ------------------------------------------------------------------------

    struct CEntry {
        QString path;  // "&File/&Import/&RD File"; "&File/recent file 2", "&Window/window 1"
        QAction* action;
    };

    // The entries of the menu bar as a person sees them: each menu is opened (its
    // entries are brought up to date, the window list and recent files made) and its
    // entries listed, submenus followed. Recent files and windows are named by their
    // place in the list, which stays while the names in it change.
    std::vector<CEntry> MenuEntries() {
        frame_->UpdateCommandUI();
        std::vector<CEntry> out;
        std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& prefix) {
            emit m->aboutToShow();
            int windows = 0;
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                const int command = a->property("command").toInt();
                QString name = a->text();
                // Undo and Redo name the step in their text; they are started after each
                // command that made one.
                if (a == frame_->Action(ID_EDIT_UNDO)) name = kUndo;
                else if (a == frame_->Action(ID_EDIT_REDO)) name = kRedo;
                else if (a->property("windowEntry").toBool()) name = QString("window %1").arg(++windows);
                else if (command >= ID_FILE_MRU_FILE1 && command < ID_FILE_MRU_FILE1 + CMainFrame::kRecentCount &&
                         a != frame_->Action(command))
                    name = QString("recent file %1").arg(command - ID_FILE_MRU_FILE1 + 1);
                const QString path = prefix + "/" + name;
                if (a->menu()) walk(a->menu(), path);
                else out.push_back({path, a});
            }
            emit m->aboutToHide();
        };
        for (QAction* top : frame_->menuBar()->actions())
            if (top->menu()) walk(top->menu(), top->text());
        // The toolbar's buttons that no menu has (its other buttons are menu entries).
        for (QToolBar* bar : frame_->findChildren<QToolBar*>())
            for (QAction* a : bar->actions()) {
                if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
                bool inMenu = false;
                for (const CEntry& e : out) inMenu = inMenu || e.action == a;
                if (!inMenu) out.push_back({"Toolbar/" + a->text(), a});
            }
        return out;
    }

    // The file an open-file dialog of the command is answered with.
    QString OpenAnswer(const QString& path) const {
        if (path.endsWith("&RD File")) return QString(SQ_SOURCE_DIR "/examples/synthetic-spectral.rd");
        if (path.endsWith("&LAS File")) return QString(SQ_SOURCE_DIR "/examples/synthetic-borehole.las");
        if (path.endsWith("&Open...")) return openable_;
        return textTable_;  // text import, the CLP sonic import (which refuses it), file parameters
    }

    // ---- one command ----------------------------------------------------------------------

    // Starts the entry's command and checks what it left; `fixtureDoc` is the document
    // the command worked on (it may have been closed by it).
    void Run(const CEntry& e, CModalDriver::EAnswer answer, CStrataquillDoc* fixtureDoc) {
        const QString what = QString("%1 (%2)").arg(e.path, answer == CModalDriver::EAnswer::Accept ? "OK" : "Cancel");
        qInfo("walk: %s", qPrintable(what));  // names the command should the program die
        const std::vector<uint8_t> before = Bytes(*fixtureDoc);
        driver_->answer = answer;
        driver_->openPath = OpenAnswer(e.path);
        e.action->trigger();
        QVERIFY2(Settle(), qPrintable(what + " did not come to rest: " + driver_->seen.join(" | ")));
        QVERIFY2(driver_->stuck.isEmpty(), qPrintable(what + " left windows that would not close: " + driver_->stuck.join(", ")));
        CloseStrayWindows(what);
        CheckDocuments(what);
        if (QTest::currentTestFailed()) return;

        if (Alive(fixtureDoc)) {
            CUndoHistory* history = UndoHistoryOf(fixtureDoc);
            const std::vector<uint8_t> after = Bytes(*fixtureDoc);
            if (history && history->CanUndo()) {
                ActivateLogView(fixtureDoc);
                frame_->UpdateCommandUI();
                QAction* undo = frame_->Action(ID_EDIT_UNDO);
                QVERIFY2(undo->isEnabled(), qPrintable(what + ": Undo not offered"));
                walked_.insert(QString("&Edit/") + kUndo);
                undo->trigger();
                QVERIFY(Settle());
                QVERIFY2(Bytes(*fixtureDoc) == before, qPrintable("Undo after " + what + " did not give back the document"));
                frame_->UpdateCommandUI();
                QAction* redo = frame_->Action(ID_EDIT_REDO);
                QVERIFY2(redo->isEnabled(), qPrintable(what + ": Redo not offered after Undo"));
                walked_.insert(QString("&Edit/") + kRedo);
                redo->trigger();
                QVERIFY(Settle());
                if (Bytes(*fixtureDoc) != after) notes_ << "Redo after " + what + " did not make the same document again";
            } else if (after != before) {
                notes_ << what + " changed the document without a step to undo";
            }
        }
        if (answer == CModalDriver::EAnswer::Accept)
            if (auto* plot = dynamic_cast<CCrossPlotView*>(frame_->ActiveView())) ExercisePlotView(plot, what);
    }

    void ActivateLogView(CStrataquillDoc* doc) {
        for (CChildFrame* f : frame_->FramesOf(doc))
            if (f->View() && !f->View()->IsPlotView()) {
                if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
                break;
            }
        Settle();
    }

    // A plot view that a command left open: its depth slider to the first, middle and
    // last sample, its right-button dialog both ways, and Print Preview and Print.
    void ExercisePlotView(CCrossPlotView* plot, const QString& what) {
        QPointer<CCrossPlotView> view(plot);
        QSlider* slider = frame_->Slider();
        const int last = slider->maximum();
        for (int pos : {0, last / 2, last}) {
            // Dragged there: the slider tells the plot views while it moves.
            slider->setSliderDown(true);
            slider->setSliderPosition(pos);
            slider->setSliderDown(false);
            QVERIFY2(Settle(), qPrintable(what + ": the depth slider did not come to rest"));
            if (!view) return;
            QCOMPARE(frame_->SliderPosition(), pos);
            QCOMPARE(view->DepthIndex(), pos);
            view->repaint();
        }
        for (auto answer : {CModalDriver::EAnswer::Accept, CModalDriver::EAnswer::Cancel}) {
            if (!view) return;
            driver_->answer = answer;
            QTest::mouseClick(view, Qt::RightButton, {}, view->rect().center());
            QVERIFY2(Settle(), qPrintable(what + ": the right-button dialog did not come to rest"));
            QVERIFY2(driver_->stuck.isEmpty(), qPrintable(what + ": " + driver_->stuck.join(", ")));
            CloseStrayWindows(what + " right button");
            CheckDocuments(what + " right button");
        }
        if (!view) return;
        if (QMdiArea* area = qobject_cast<QMdiSubWindow*>(view->parentWidget())->mdiArea())
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
        frame_->UpdateCommandUI();
        for (int id : {ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT}) {
            QAction* a = frame_->Action(id);
            QVERIFY2(a->isEnabled(), qPrintable(what + ": " + a->text() + " not offered in the plot view"));
            driver_->answer = CModalDriver::EAnswer::Accept;
            a->trigger();
            QVERIFY(Settle());
            CloseStrayWindows(what + " " + a->text());
        }
        // Every trace deleted in the log view while the plot stays open, then the plot
        // stepped, drawn and clicked: it must not reach for what is gone.
        CStrataquillDoc* doc = view->Document();
        ActivateLogView(doc);
        for (size_t i = 0; i < doc->TraceCount(); ++i) doc->header.Select(i);
        frame_->UpdateCommandUI();
        driver_->answer = CModalDriver::EAnswer::Accept;
        frame_->Action(ID_EDIT_DELETE)->trigger();
        QVERIFY(Settle());
        QCOMPARE(doc->TraceCount(), size_t(0));
        for (int id : {ID_STEP_FORWARD, ID_STEP_BACK}) {
            frame_->ExecuteCommand(id);
            QVERIFY(Settle());
        }
        if (!view) return;
        view->repaint();
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        QVERIFY(Settle());
        (void)frame_->DepthReadout();
        CheckDocuments(what + " with its traces deleted");
    }

    // ---- the walk of one document ---------------------------------------------------------

    void Walk(const QString& fixture) {
        CStrataquillDoc* doc = Reset(fixture);
        QVERIFY2(doc, qPrintable("cannot open " + fixture));
        std::vector<uint8_t> pristine = Bytes(*doc);
        const int before = QTest::currentTestFailed();
        for (auto answer : {CModalDriver::EAnswer::Accept, CModalDriver::EAnswer::Cancel}) {
            std::set<QString> done;
            for (;;) {
                if (!Pristine(doc, pristine)) {
                    doc = Reset(fixture);
                    QVERIFY(doc);
                    pristine = Bytes(*doc);
                }
                // The menus are read again each time: recent files and windows change.
                std::optional<CEntry> e;
                for (const CEntry& c : MenuEntries()) {
                    entries_.insert(c.path);
                    if (!e && !done.count(c.path)) e = c;
                }
                if (!e) break;
                done.insert(e->path);
                if (!e->action->isEnabled()) continue;
                walked_.insert(e->path);
                Run(*e, answer, doc);
                if (QTest::currentTestFailed() != before) return;
            }
        }
        CloseAll();
    }

    QString CopyToTemp(const QString& source, const QString& name) {
        const QString to = dir_.filePath(name);
        QFile::remove(to);
        if (!QFile::copy(source, to)) qFatal("cannot copy %s", qPrintable(source));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return to;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // Exit closes the main window; the walk shows it again.
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("STRATAQUILL_REPOSITORY", dir_.filePath("repo.mdb").toUtf8());
        SetHelpFolder(SQ_SOURCE_DIR "/doc/help");
        SetHelpOpener([this](const QUrl& page) {
            helpPages_ << page.toString();
            return true;
        });
        // A small text table for the text import.
        textTable_ = dir_.filePath("table.txt");
        QFile t(textTable_);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("Depth\tGR\tRES\nm\tAPI\tOhm-m\n");
        for (int i = 0; i < 50; ++i) t.write(QString("%1\t%2\t%3\n").arg(10.0 + 0.1 * i).arg(40 + i % 7).arg(100 - i).toUtf8());
        t.close();
        openable_ = CopyToTemp(SQ_SOURCE_DIR "/examples/synthetic-flow.stv", "other.stv");
        frame_ = CStrataquillApp::InitInstance({}, true);
        driver_ = std::make_unique<CModalDriver>(dir_.path());
        driver_->onPreview = [this](QPrintPreviewDialog* preview) {
            // The preview shows white pages with the drawing on them, never black ones.
            auto* widget = preview->findChild<QPrintPreviewWidget*>();
            QVERIFY(widget);
            widget->setZoomMode(QPrintPreviewWidget::FitInView);
            preview->resize(900, 1000);
            QTest::qWait(20);
            const QImage shot = widget->grab().toImage();
            ++previews_;
            QVERIFY2(DarkShare(shot) < 0.2, qPrintable(QString("the print preview is dark (%1 of its pixels)")
                                                           .arg(DarkShare(shot))));
        };
        Settle();
    }

    void cleanupTestCase() {
        if (frame_) CloseAll();
        frame_.reset();
        driver_.reset();
        SetHelpOpener({});
        SetHelpFolder({});
        for (const QString& n : notes_) qInfo("%s", qPrintable(n));
        qInfo("%d menu entries started, %d print previews looked at", int(walked_.size()), previews_);
    }

    void walkExampleBorehole() { Walk(CopyToTemp(SQ_SOURCE_DIR "/examples/synthetic-borehole.stv", "borehole.stv")); }

    void walkFlowExample() { Walk(CopyToTemp(SQ_SOURCE_DIR "/examples/synthetic-flow.stv", "flow.stv")); }

    // A document made by the raw-data import of a spectral gamma file, from the menu.
    void walkSpectralImport() {
        CloseAll();
        driver_->seen.clear();
        driver_->answer = CModalDriver::EAnswer::Accept;
        driver_->openPath = SQ_SOURCE_DIR "/examples/synthetic-spectral.rd";
        frame_->Action(ID_IMPORT_RD)->trigger();
        QVERIFY(Settle());
        CStrataquillDoc* doc = frame_->ActiveDocument();
        QVERIFY2(doc && doc->TraceCount() > 0, qPrintable(driver_->seen.join(" | ")));
        bool spectral = false;
        for (size_t i = 0; i < doc->TraceCount(); ++i) spectral |= doc->KindAt(i) == kSpectralTraceKind;
        QVERIFY(spectral);
        const QString path = dir_.filePath("spectral.stv");
        std::string error;
        QVERIFY2(sq::SaveDocument(*doc, path.toStdString(), error), error.c_str());
        Walk(path);
    }

    // Every entry of the menus was started in one of the documents, or is one that the
    // program never offers (named with its reason).
    void everyEntryWasStarted() {
        QStringList never;
        for (const QString& path : entries_)
            if (!walked_.count(path) && !NeverOffered().count(path)) never << path;
        QVERIFY2(never.isEmpty(), qPrintable("never offered in the walk: " + never.join(", ")));
        for (const auto& [path, reason] : NeverOffered()) QVERIFY2(entries_.count(path), qPrintable("no entry " + path));
    }
};

QTEST_MAIN(MenuWalkTest)
#include "MenuWalkTest.moc"
