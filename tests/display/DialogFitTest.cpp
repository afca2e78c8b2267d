// Dialogs on a 1366 x 768 screen: every method's dialog, generated or hand-made, opens
// wholly inside the screen on the examples' documents; lengths open in the document's
// unit; a list of waveform traces opens on the document's only one.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include "ModalDriver.h"
#include "UiTestSupport.h"
#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/DialogFit.h"
#include "processing/Method.h"
#include "processing/ui/MethodDialog.h"
#include "sonic/SonicVelocityParams.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

namespace {

// The same rectangle is given to the fitting code and used for measuring, so the results do not
// depend on the real screen of the machine.
const QRect kScreen(0, 0, 1366, 768);

// The window with the room a window manager adds around it.
QRect Framed(const QWidget& w) {
    // geometry() leaves out the window frame. Half the frame width goes to the left, the right and
    // the bottom, and the rest of the frame height to the top. With a width of 16 and a height of
    // 40, for instance, that is 8, 8 and 8, and 32 above.
    const QRect g = w.geometry();
    return g.adjusted(-kDialogFrameWidth / 2, -(kDialogFrameHeight - kDialogFrameWidth / 2), kDialogFrameWidth / 2,
                      kDialogFrameWidth / 2);
}

// Gives null for an unknown name, so callers verify the result before they use it.
const CMethod* MethodNamed(const std::string& name) {
    for (const CMethod* m : AllMethods())
        if (m->Info().name == name) return m;
    return nullptr;
}

// Reads a control as the user sees it, whichever widget the parameter was given: the typed text,
// the chosen list entry or the label of the checked radio button. No control, or no checked
// button, reads as empty.
QString Text(CParamDialog& d, const std::string& key) {
    QWidget* c = d.Control(key);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentText();
    if (c)
        for (auto* r : c->findChildren<QRadioButton*>())
            if (r->isChecked()) return r->text();
    return {};
}

// One depth with 64 equal samples is enough, because the tests only need the trace to be listed
// and never process it. The caller owns the trace until it moves it into a document.
std::unique_ptr<CSonicTrace> Waves(const char* name, int32_t unit) {
    auto t = std::make_unique<CSonicTrace>();
    t->name = name;
    t->verticalUnit = unit;
    t->AppendVector(1.0f, std::vector<uint16_t>(64, 2048));
    return t;
}

}  // namespace

class DialogFitTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // The area is shared by the whole process, so it is set before the first dialog opens and
    // cleared after the last test.
    void initTestCase() { SetDialogAreaForTests(kScreen); }
    void cleanupTestCase() { SetDialogAreaForTests({}); }

    void everyMethodDialogFitsOnTheExamples() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        CModalDriver driver(dir_.path());
        // Cancelling closes each dialog without starting its method, so the next method meets the
        // document as it was.
        driver.answer = CModalDriver::EAnswer::Cancel;
        QStringList misfits;
        std::set<std::string> opened;
        QString current;
        // The callback reads the name through a reference, so current has to be set before each
        // command that may open a dialog.
        driver.onShown = [&](QWidget* w) {
            if (!qobject_cast<QDialog*>(w)) return;
            opened.insert(current.toStdString());
            // Misfits are collected instead of failing at once, so one run names every dialog that
            // is too large, with its position and size.
            if (!kScreen.contains(Framed(*w)))
                misfits << QString("%1 \"%2\": %3,%4 %5x%6")
                               .arg(current, w->windowTitle())
                               .arg(w->x())
                               .arg(w->y())
                               .arg(w->width())
                               .arg(w->height());
        };
        std::vector<CStrataquillDoc*> docs;
        // The order of loading matters: the two documents come first, so the first import, the
        // waveforms, is docs[2], which the last step relies on.
        for (const char* file : {"synthetic-borehole.stv", "synthetic-flow.stv"})
            docs.push_back(frame->OpenDocumentFile(QString(SQ_SOURCE_DIR "/examples/") + file));
        for (const char* file : {"synthetic-fws.rd", "synthetic-spectral.rd"}) {
            // The path is set before the command because the scripted frame takes it as the answer
            // to the file question.
            s->openPath = QString(SQ_SOURCE_DIR "/examples/") + file;
            frame->ExecuteCommand(ID_IMPORT_RD);
            docs.push_back(frame->ActiveDocument());
        }
        for (CStrataquillDoc* doc : docs) {
            QVERIFY(doc);
            for (const CMethod* m : AllMethods()) {
                const int id = m->Info().commandId;
                // Methods without a menu command, and those that cannot run on this document, open
                // no dialog here and are passed over.
                if (id <= 0 || !m->CanRun(doc)) continue;
                // Commands act on the active window, so a window of this document that is not a
                // plot is brought forward first. An earlier step may have left another one active.
                for (CChildFrame* f : frame->FramesOf(doc))
                    if (f->View() && !f->View()->IsPlotView() && f->mdiArea()) f->mdiArea()->setActiveSubWindow(f);
                current = QString::fromStdString(m->Info().name);
                frame->UpdateCommandUI();
                frame->ExecuteCommand(id);
                // Waiting until the driver is idle keeps two dialogs from overlapping and keeps
                // current true for the one being measured.
                QTRY_VERIFY_WITH_TIMEOUT(driver.Idle(), 20000);
            }
            current = "Templates";
            frame->ExecuteCommand(ID_TEMPLATES);
            QTRY_VERIFY_WITH_TIMEOUT(driver.Idle(), 20000);
        }
        // The plot view's own asking for the mode velocity parameters, on the waveforms.
        const CMethod* mode = MethodNamed("mode-velocity");
        QVERIFY(mode);
        current = "mode-velocity";
        CParamValues values = OpeningValues(*mode, docs[2]);
        ShowParamDialog(*mode, docs[2], values, s->sink, frame.get());
        QTRY_VERIFY_WITH_TIMEOUT(driver.Idle(), 20000);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("\n")));
        // The long ones were among those measured.
        for (const char* name : {"mode-velocity", "cement-bond-log", "Templates"})
            QVERIFY2(opened.count(name), name);
        // An empty list of misfits would also result if nothing had opened, so the test asks for
        // more than 10 different names.
        QVERIFY(opened.size() > 10);
        for (auto& d : frame->Documents()) d->SetModified(false);
    }

    // The dialog the fitting scrolls: taller than the screen, it is cut to the screen's
    // height, its contents scroll and its OK stays in view.
    void aTallDialogScrollsWithItsButtonsInView() {
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        for (int i = 0; i < 60; ++i) v->addWidget(new QLineEdit(&d));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        v->addWidget(buttons);
        // Checked before show(), while the dialog still has its full natural height. If 60 fields
        // ever fitted the screen, the rest would prove nothing.
        QVERIFY(d.sizeHint().height() > kScreen.height());
        d.show();
        QTest::qWait(50);  // the layouts settle
        QVERIFY2(kScreen.contains(Framed(d)), qPrintable(QString("%1x%2").arg(d.width()).arg(d.height())));
        QVERIFY(d.findChild<QScrollArea*>());
        // The buttons sit below the scroll area, in the dialog itself.
        QCOMPARE(buttons->parentWidget(), static_cast<QWidget*>(&d));
        // The box is a direct child of the dialog, so its geometry is in the dialog's own
        // coordinates and can be compared with the height.
        QVERIFY2(buttons->geometry().bottom() <= d.height(),
                 qPrintable(QString("%1 in %2").arg(buttons->geometry().bottom()).arg(d.height())));
        QVERIFY(buttons->isVisible());
    }

    void lengthsOpenInTheDocumentsUnit() {
        const CMethod* mode = MethodNamed("mode-velocity");
        QVERIFY(mode);
        struct Case {
            int32_t unit;
            const char* offsetUnits;
            const char* firstOffset;
            const char* probeUnits;
            const char* probe;
        };
        // Both rows hold the same lengths: -3 feet x 0.3048 = -0.9144 metres, and 1.5 inches x
        // 25.4 = 38.1 millimetres. The expected values are texts, so the number format counts too:
        // "-3", not "-3.0".
        for (const Case& c : {Case{kMeters, "Meters", "-0.9144", "Millimeters", "38.1"},
                              Case{kFeet, "Feet", "-3", "Inches", "1.5"}}) {
            CStrataquillDoc doc;
            // The only trace carries the unit under test, so it alone decides the unit of the
            // document.
            doc.AddTrace(MakeLine("Caliper", c.unit, 10.0f, 0.5f, 20), kLineTraceKind, 0);
            CRecordingSink sink;
            // The dialog is never shown; its controls must be filled once the constructor returns.
            CParamDialog d("Mode Velocity", mode->Params(&doc), &doc, DefaultParamValues(mode->Params(&doc), &doc),
                           sink);
            using namespace velocity_keys;
            QCOMPARE(Text(d, kOffsetUnits), QString(c.offsetUnits));
            QCOMPARE(Text(d, OffsetKey(0)), QString(c.firstOffset));
            QCOMPARE(Text(d, kProbeUnits), QString(c.probeUnits));
            QCOMPARE(Text(d, kProbeDiameter), QString(c.probe));
        }
    }

    void theOnlyWaveformTraceIsPreselected() {
        const CMethod* mode = MethodNamed("mode-velocity");
        QVERIFY(mode);
        for (int receivers : {1, 2}) {
            CStrataquillDoc doc;
            // This is the only curve of the document, yet the caliper list must stay empty: being
            // the only one of its kind preselects waveforms, not curves.
            doc.AddTrace(MakeLine("GR", kMeters, 10.0f, 0.5f, 20), kLineTraceKind, 0);
            for (int k = 0; k < receivers; ++k)
                doc.AddTrace(Waves(k == 0 ? "Near" : "Far", kMeters), kSonicTraceKind, 1);
            CRecordingSink sink;
            const auto specs = mode->Params(&doc);
            CParamDialog d("Mode Velocity", specs, &doc, DefaultParamValues(specs, &doc), sink);
            // One receiver: the first list takes it; two: nothing is guessed.
            using namespace velocity_keys;
            QCOMPARE(Text(d, WaveTraceKey(0)), receivers == 1 ? QString("Near") : QString());
            QCOMPARE(Text(d, WaveTraceKey(1)), QString());
            QCOMPARE(Text(d, kCaliper), QString());  // a curve's role is not told by its kind
        }
    }
};

QTEST_MAIN(DialogFitTest)
#include "DialogFitTest.moc"
