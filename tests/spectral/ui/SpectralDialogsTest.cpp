// The spectral dialogs: the spectrum dialog's checks and stored defaults, and the
// editors' checks, on the offscreen platform.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/CrossPlotView.h"
#include "display/MainFrame.h"
#include "display/UiTestSupport.h"
#include "document/LineTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/Repository.h"
#include "spectral/SpectrumJob.h"
#include "spectral/SpectrumProcess.h"
#include "spectral/ui/SpectralDialogs.h"

using namespace sq;
using namespace sq::ui;

namespace {

// Finds a button by its visible text or its object name and returns the first match, or null if
// there is none. Callers click the result directly, so the text has to match exactly.
QPushButton* Button(QDialog& d, const QString& text) {
    for (auto* b : d.findChildren<QPushButton*>())
        if (b->text() == text || b->objectName() == text) return b;
    return nullptr;
}

// Finds the edit by object name. QVERIFY2 returns from this helper only: a missing edit marks the
// test as failed, but the calling function carries on.
void SetEdit(QDialog& d, const char* key, const QString& text) {
    auto* e = d.findChild<QLineEdit*>(key);
    QVERIFY2(e, key);
    e->setText(text);
}

// Spectra at depths 0, 1 and 2 with 10 s each, hence a total time of 30 s. Channel 3 holds 4
// counts, a rate of 0.4 that a later test reads back.
void AddSpectra(CStrataquillDoc& doc) {
    auto t = std::make_unique<CSpectralTrace>("Gamma", 0.0f, 4.0f, "Channel");
    for (int i = 0; i < 3; ++i) t->AddSpectrum(float(i), 10.0f, 0.0f, 20.0f, 1000.0f, {1, 2, 3, 4});
    t->AccumulateTotalTimes();
    doc.AddTrace(std::move(t), kSpectralTraceKind, 2);
}

// An editor's model list: two models added, one chosen (its fields load), edited and
// saved (only its record changes), the other chosen and deleted (record and entry go).
template <class Set>
void ChooseSaveDelete(QDialog& d, CRepository& repo, const char* isotopeNameEdit) {
    // The concentrations are values that a float holds exactly, so the stored numbers can be
    // compared without a tolerance.
    for (auto [name, conc] : {std::pair{"Alpha", "12.5"}, std::pair{"Beta", "40"}}) {
        SetEdit(d, "Model Name", name);
        SetEdit(d, "New Description", QString(name) + " standards");
        SetEdit(d, isotopeNameEdit, "K");
        SetEdit(d, "Concentration 1 1", conc);
        Button(d, "Add")->click();
    }
    auto* names = d.findChild<QComboBox*>("Name");
    auto* conc = d.findChild<QLineEdit*>("Concentration 1 1");
    auto* description = d.findChild<QLineEdit*>("Description");
    QVERIFY(names && conc && description);
    // Beta was typed last, so the edits still hold its values; finding 12.5 afterwards shows that
    // the choice loaded Alpha's record.
    names->setCurrentText("Alpha");
    QCOMPARE(conc->text(), QString("12.5"));
    QCOMPARE(description->text(), QString("Alpha standards"));
    conc->setText("13");
    description->setText("Recounted");
    Button(d, "Save")->click();
    // A separate sink keeps messages from this lookup out of the dialog's sink, which the caller
    // expects to be empty.
    CRecordingSink sink;
    Set set(repo);
    QVERIFY(set.Open(sink));
    // Field names count from 1 and the arrays from 0: "Concentration 1 1" is iso[0][0].
    QCOMPARE(set.FindByName("Alpha")->iso[0][0], 13.0f);
    QCOMPARE(set.FindByName("Alpha")->description, std::string("Recounted"));
    QCOMPARE(set.FindByName("Beta")->iso[0][0], 40.0f);
    names->setCurrentText("Beta");
    QCOMPARE(conc->text(), QString("40"));
    Button(d, "Delete")->click();
    // The set was opened before the deletion and is not reopened, so its lookups have to see what
    // the dialog has changed in the repository since.
    QVERIFY(!set.FindByName("Beta"));
    QVERIFY(set.FindByName("Alpha"));
    QCOMPARE(names->findText("Beta"), -1);
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, after initTestCase. They share
// the temporary folder; the editor tests use repository files of their own there, while the view
// test uses the one named in the environment variable.
class SpectralDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // setPath affects only QSettings objects created later, so it has to come before the first
        // dialog.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        qputenv(kRepositoryEnvVar, (dir_.path() + "/SQRepository.mdb").toUtf8());
    }

    void spectrumDialogChecksAndStoresItsDefaults() {
        CStrataquillDoc doc;
        AddSpectra(doc);
        const CMethod* method = FindMethod("spectrum");
        QVERIFY(method);
        CRecordingSink sink;
        CParamValues values = DefaultParamValues(method->Params(&doc), &doc);
        auto d = MakeSpectrumDialog(*method, &doc, values, sink);
        // The depth span and total time of the chosen trace.
        bool spans = false;
        // Three spectra of 10 s each give the 30.00.
        for (auto* l : d->findChildren<QLabel*>()) spans = spans || l->text() == "(30.00)";
        QVERIFY(spans);
        SetEdit(*d, "Scale", "0.001");
        CParamValues out;
        QVERIFY(!ReadSpectrumDialog(*d, out));
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: plotting scale must be 0.01 or greater when plotting linearly."});
        sink.Clear();
        SetEdit(*d, "Scale", "abc");
        QVERIFY(!ReadSpectrumDialog(*d, out));
        // Text that is not a number also stops the reading, with exactly one message.
        QCOMPARE(sink.entries.size(), size_t(1));
        sink.Clear();
        SetEdit(*d, "Scale", "37");
        SetEdit(*d, "Decades", "4");
        QVERIFY(ReadSpectrumDialog(*d, out));
        // The dialog hands back the scale as typed; 37 is not rounded at this stage.
        QCOMPARE(out.Number("Scale"), 37.0);

        // Save As Default writes the value names; Restore Defaults brings them back.
        Button(*d, "Save As Default")->click();
        // Opens the settings that the dialog writes, so that the stored text can be checked and
        // then altered.
        QSettings s("Ardelune", "Strataquill");
        // Each kind of value has its own text form: the scale is stored with six decimals, the
        // decades as a plain integer, LogPlot as a letter and Automatic as a digit.
        QCOMPARE(s.value("SpectralDialog/PlottingScale").toString(), QString("37.000000"));
        QCOMPARE(s.value("SpectralDialog/Decades").toString(), QString("4"));
        QCOMPARE(s.value("SpectralDialog/LogPlot").toString(), QString("N"));
        QCOMPARE(s.value("SpectralDialog/Automatic").toString(), QString("1"));
        SetEdit(*d, "Scale", "5");
        // Replaces the stored window name with one the repository lacks. The restore then reports
        // that name and sets the slot to "None", but still brings the scale back from 5 to 37.
        s.setValue("SpectralDialog/Win1Name", "Gone");
        s.sync();
        Button(*d, "Restore Defaults")->click();
        QCOMPARE(d->findChild<QLineEdit*>("Scale")->text(), QString("37.000000"));
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: window \"Gone\" was not found in the repository."});
        QCOMPARE(d->findChild<QComboBox*>("Isotope 1")->currentText(), QString("None"));
    }

    void windowsDialogChecksNewAndSave() {
        CRecordingSink sink;
        auto repo = CRepository::Open((dir_.path() + "/windows.mdb").toStdString(), sink);
        QVERIFY(repo);
        auto d = MakeWindowsDialog(*repo, sink);
        // The rows depend on their order, since they share one repository: the third stores K,
        // which makes the identical fourth a duplicate. In the last row the upper limit of 4000
        // lies outside 0 to 3500.
        struct {
            const char* name;
            const char* lower;
            const char* upper;
            std::vector<std::string> messages;
        } cases[] = {
            {"", "1", "2", {"Error: no name specified."}},
            {"K", "1570", "1370", {"Error: upper energy must be greater than lower energy."}},
            {"K", "1370", "1570", {}},
            {"K", "1370", "1570", {"Error: a model with this name already exists in the repository!"}},
            {"k", "1370", "4000", {"Enter a number between 0 and 3500."}},
        };
        for (const auto& c : cases) {
            sink.Clear();
            SetEdit(*d, "Window Name", c.name);
            SetEdit(*d, "Lower Window Limit (KeV)", c.lower);
            SetEdit(*d, "Upper Window Limit (KeV)", c.upper);
            Button(*d, "New")->click();
            QCOMPARE(sink.Texts(), c.messages);
        }
        CSpectraWindowsRepository set(*repo);
        QVERIFY(set.Open(sink));
        auto k = set.FindByName("K");
        QVERIFY(k);
        QCOMPARE(k->upperEnergy, 1570.0);
        sink.Clear();
        // The lower limit still reads 1370 from the last row, so 1000 turns the window upside
        // down. The refused save leaves the stored 1570 alone.
        SetEdit(*d, "Upper Window Limit (KeV)", "1000");
        Button(*d, "Save")->click();
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: upper energy must be greater than lower energy."});
        QCOMPARE(set.FindByName("K")->upperEnergy, 1570.0);
    }

    void windowModelDialogNeedsASpectrumView() {
        CRecordingSink sink;
        auto repo = CRepository::Open((dir_.path() + "/models.mdb").toStdString(), sink);
        auto d = MakeWindowModelDialog(*repo, nullptr, sink);
        Button(*d, "Use Current Spectrum 1")->click();
        // With no spectrum view to read from, the button reports an error instead of filling in
        // rates; the basis model editor answers in the same way.
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: Can't find spectral view!"});
        sink.Clear();
        Button(*d, "Add")->click();
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: no name specified."});
        auto b = MakeBasisModelDialog(*repo, nullptr, sink);
        sink.Clear();
        Button(*b, "Use Current Spectrum 3")->click();
        QCOMPARE(sink.Texts(), std::vector<std::string>{"Error: Can't find spectral view!"});
    }

    void modelEditorsChooseSaveAndDelete() {
        CRecordingSink sink;
        auto repo = CRepository::Open((dir_.path() + "/editors.mdb").toStdString(), sink);
        QVERIFY(repo);
        auto w = MakeWindowModelDialog(*repo, nullptr, sink);
        ChooseSaveDelete<CWSpectraModelsRepository>(*w, *repo, "Isotope Name 1");
        // A failed check inside ChooseSaveDelete returns only from that function, so the test has
        // to stop itself here.
        if (QTest::currentTestFailed()) return;
        auto b = MakeBasisModelDialog(*repo, nullptr, sink);
        // The first pass leaves an Alpha in the same repository. Adding another here raises no
        // duplicate message, because the two kinds of model are kept apart.
        ChooseSaveDelete<CBSpectraModelsRepository>(*b, *repo, "Isotope Name 1 1");
        QVERIFY(sink.Texts().empty());
    }

    void spectrumViewPreparesTheSpectrumAndRunsAutomatically() {
        {
            // Puts the window into the repository file that initTestCase named in the environment,
            // where the spectrum command looks it up. The block closes this handle before the main
            // frame starts.
            CRecordingSink sink;
            auto repo = CRepository::Open((dir_.path() + "/SQRepository.mdb").toStdString(), sink);
            CSpectraWindowsRepository set(*repo);
            QVERIFY(set.Open(sink));
            CSpectraWindowsRecord r;
            r.name = "Middle";
            r.lowerEnergy = 0;
            r.upperEnergy = 1500;
            set.Add(r);
        }
        RegisterCrossPlotView();
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* script = sqtest::Script(*frame);
        CStrataquillDoc* doc = frame->NewDocument();
        AddSpectra(*doc);
        bool automatic = false;
        int asked = 0;
        // Stands in for the dialog: it counts the requests and fills in the values itself. It
        // holds references to asked and automatic, so the previous asker has to be put back before
        // these go out of scope.
        auto previous = SetParamAsker([&](const CMethod&, CStrataquillDoc* d, CParamValues& values) {
            ++asked;
            CParamValues read;
            std::vector<std::pair<std::string, std::string>> given = {{"Isotope 1", "Middle"}};
            if (automatic) given.push_back({"Processing Mode", "Automatic"});
            ReadMethodValues(*FindMethod("spectrum"), d, given, read);
            values = read;
            return true;
        });
        frame->ExecuteCommand(ID_SPECTRUM_VIEW);
        QCOMPARE(script->sink.Texts(),
                 std::vector<std::string>{
                     "Notice: This is a beta release of the spectral gamma module and should be used for testing only!"});
        auto* view = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(view);
        auto* content = dynamic_cast<CSpectrumProcess*>(view->Content());
        QVERIFY(content);
        QVERIFY(content->ready);
        QCOMPARE(content->DisplayLength(), size_t(4));
        // 4 counts / 10 s = 0.4.
        QCOMPARE(content->DisplayValue(3), 0.4f);
        QCOMPARE(content->windows[0].name, std::string("Middle"));
        // Without automatic processing the view only shows the spectrum; the document still holds
        // just its spectral trace.
        QCOMPARE(doc->TraceCount(), size_t(1));

        // A right click in the spectrum gives the command again: the dialog, without the
        // notice, which a session shows once.
        script->sink.Clear();
        const int before = asked;
        QTest::mouseClick(view, Qt::RightButton, {}, view->rect().center());
        QCOMPARE(asked, before + 1);
        QCOMPARE(script->sink.Texts(), std::vector<std::string>{});

        automatic = true;
        frame->ExecuteCommand(ID_SPECTRUM_VIEW);
        // The automatic run is a background job, so the checks poll while events are processed:
        // first for the new trace, then for the end of the job, before the trace is read.
        QTRY_COMPARE(doc->TraceCount(), size_t(2));
        QTRY_VERIFY(content->Job() && !content->Job()->IsRunning());
        auto* rates = dynamic_cast<CLineTrace*>(doc->TraceAt(1));
        QVERIFY(rates);
        QCOMPARE(rates->name, std::string("Middle"));
        // One rate for each of the three spectra.
        QCOMPARE(rates->values.size(), size_t(3));
        QVERIFY(rates->ValueAt(2) > 0.0f);
        SetParamAsker(previous);
        // Undoes RegisterCrossPlotView, as the factory is global state.
        SetPlotViewFactory(nullptr);
    }

private:
    // Deletes the folder with its settings and repositories when the test object is destroyed.
    QTemporaryDir dir_;
};

QTEST_MAIN(SpectralDialogsTest)
#include "SpectralDialogsTest.moc"
