// The flow command in the program: the notice, the dialog, the view-only inversion
// with its status window, and the automatic job that writes the logs.
#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

#include "display/CommandIds.h"
#include "display/CrossPlotView.h"
#include "display/UiTestSupport.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "testing/FlowRecords.h"
#include "flow/FlowProcess.h"
#include "flow/ui/FlowDialog.h"
#include "processing/ui/MethodDialog.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

namespace {
using Given = std::vector<std::pair<std::string, std::string>>;
// The trace names are those of the fixture document. Only the processing mode differs between the
// runs, so it is the argument.
Given Keys(const char* mode) {
    return {{"Select flow trace", "Flow"},
            {"Select time trace", "Time"},
            {"Select water level trace", "Water Level"},
            {"Select flow units delimiter trace", "Flow Units"},
            {"Select borehole diameter trace", "Caliper"},
            {"Time pumping began or slug introduced (h:m:s)", "00:10:00"},
            {"Processing Mode", mode}};
}

// Takes the place of the status window and appends each text to the caller's vector. It holds a
// reference, so the vector must outlive it, and successive recorders can write to one list.
class CStatusRecorder : public CStatusReporter {
public:
    explicit CStatusRecorder(std::vector<std::string>& texts) : texts_(texts) {}
    void SetStatus(const std::string& text) override { texts_.push_back(text); }

private:
    std::vector<std::string>& texts_;
};
}  // namespace

class FlowViewTest : public QObject {
    Q_OBJECT
private slots:
    void dialogKeepsTransmissivityOnAndChecksItsTraces() {
        CStrataquillDoc doc;
        fixtures::BuildFlowTruthDocument(doc, fixtures::ManyFlowUnits(1));
        const CMethod* method = FindMethod("flow");
        QVERIFY(method);
        CRecordingSink sink;
        CMethodDialog dialog(*method, &doc, OpeningValues(*method, &doc), sink);
        SetUpFlowDialog(dialog);
        auto* box = qobject_cast<QCheckBox*>(dialog.Control("Transmissivity"));
        QVERIFY(box);
        // Ticked and disabled together mean that the user cannot turn this output off.
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());
        // The opening values leave the flow trace unset, so the check has to refuse and report
        // just that.
        QVERIFY(!dialog.ReadAndCheck());
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: Please select a flow trace."});
    }

    void menuCommandShowsTheUnitThenRunsEveryUnit() {
        RegisterCrossPlotView();
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        CFlowProcess::DefaultSink() = &s->sink;
        std::vector<std::string> status;
        auto oldFactory = CFlowProcess::StatusWindowFactory();
        // This factory and the asker below are installed globally but capture locals by reference,
        // so both must be put back before those locals go away.
        CFlowProcess::StatusWindowFactory() = [&] { return std::make_unique<CStatusRecorder>(status); };

        QTemporaryDir dir;
        const QString path = dir.filePath("flow.stv");
        {
            // The document goes through a file so that the commands run on one opened by the
            // frame. The block ends this doc before the name is used again.
            CStrataquillDoc doc;
            fixtures::BuildFlowTruthDocument(doc, fixtures::ManyFlowUnits(2));
            std::string error;
            QVERIFY(SaveDocument(doc, path.toStdString(), error));
        }
        CStrataquillDoc* doc = frame->OpenDocumentFile(path);
        QVERIFY(doc);
        const char* mode = "View only";
        int asked = 0;
        // Answers in place of the dialog. It reads mode at the time of the call, so pointing mode
        // at another text changes the next run without a new asker.
        auto oldAsker = SetParamAsker([&](const CMethod& m, CStrataquillDoc* d, CParamValues& v) {
            ++asked;
            return ReadMethodValues(m, d, Keys(mode), v).status == CMethodRunOutcome::Status::Ok;
        });

        frame->ExecuteCommand(ID_TRANSMISSIVITY);
        QCOMPARE(asked, 1);
        QVERIFY(!s->sink.Texts().empty());
        QCOMPARE(s->sink.Texts()[0],
                 std::string("Notice: This is a beta release of the flow module and should be used for testing only!"));
        QVERIFY(status.size() > 2);
        QCOMPARE(status[0], std::string("Inverting for water level...please wait."));
        QCOMPARE(status[1], std::string("Flow inversion: iteration 0 of 25...please wait."));
        auto* view = qobject_cast<CCrossPlotView*>(frame->ActiveView() ? frame->ActiveView()->Widget() : nullptr);
        QVERIFY(view);
        auto* flow = dynamic_cast<CFlowProcess*>(view->Content());
        QVERIFY(flow);
        QCOMPARE(flow->currentUnit, 0);
        QVERIFY(flow->T > 0.0);
        // A view-only run shows its fit in the plot and must not add the trace to the document.
        QCOMPARE(doc->FindTrace("Transmissivity"), -1);

        // Automatic: the job writes the logs; no status window from then on.
        mode = "Automatic (generate logs)";
        status.clear();
        frame->ExecuteCommand(ID_TRANSMISSIVITY);
        QCOMPARE(asked, 2);
        // The job finishes while the event loop runs, so this polls for up to 20 s. It waits for
        // matching sample counts because the presence of the trace alone would not show that it is
        // filled.
        QTRY_VERIFY_WITH_TIMEOUT(doc->FindTrace("Transmissivity") >= 0 &&
                                     doc->TraceAt(static_cast<size_t>(doc->FindTrace("Transmissivity")))->SampleCount() ==
                                         doc->TraceAt(static_cast<size_t>(doc->FindTrace("Flow Units")))->SampleCount(),
                                 20000);
        // flow was fetched after the first command, so this also shows that the automatic run
        // filled the same plot content, with one result for each of the two units.
        QCOMPARE(flow->results.size(), size_t{2});
        // The list was cleared just before the second command, so an empty one proves that this
        // run sent no status text.
        QVERIFY(status.empty());
        QVERIFY(doc->modified);

        SetParamAsker(oldAsker);
        CFlowProcess::StatusWindowFactory() = oldFactory;
        CFlowProcess::DefaultSink() = nullptr;
    }
};

QTEST_MAIN(FlowViewTest)
#include "FlowViewTest.moc"
