// The cement bond log dialog: Use Current measures the model, the model editor adds,
// changes and deletes CBL models in the repository, Apply Model adds the logs and the
// dialog stays open.
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "../CasedHole.h"
#include "display/HelpPages.h"
#include "repository/Repository.h"
#include "sonic/ui/CementBondLogDialog.h"

using namespace sq;
using namespace sq::test;
using namespace sq::ui;

class CementBondLogDialogTest : public QObject {
    Q_OBJECT

    static void Choose(QComboBox* c, const QString& text) { c->setCurrentIndex(c->findText(text)); }

    static void Fill(CCementBondLogDialog& d) {
        Choose(d.fluidVelocity, "VF");
        Choose(d.caliper, "CAL");
        Choose(d.nearWave, "Near");
        Choose(d.farWave, "Far");
        d.bondedDepth->setText("10");
        d.unbondedDepth->setText("11");
    }

private slots:
    void useCurrentAddApplyAndDelete() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("SQRepository.mdb").toStdString();
        CCasedHole h;
        CRecordingSink sink;
        CCementBondLogDialog d(h.doc, path, sink);
        QCOMPARE(d.names->count(), 0);
        QCOMPARE(d.windowLength->text(), QString("100"));
        // Help shown only when the help folder has the topic's page.
        bool help = false;
        for (auto* b : d.findChildren<QPushButton*>()) help |= b->text() == "Help" && !b->isHidden();
        QCOMPARE(help, !HelpPageFor(131245).isEmpty());

        // The only caliper and fluid velocity curves are chosen as the dialog opens; two
        // waveforms leave their lists empty.
        QCOMPARE(d.caliper->currentText(), QString("CAL"));
        QCOMPARE(d.fluidVelocity->currentText(), QString("VF"));
        QCOMPARE(d.nearWave->currentIndex(), -1);
        // Use Current without traces: every check, nothing measured.
        d.caliper->setCurrentIndex(-1);
        d.fluidVelocity->setCurrentIndex(-1);
        d.UseCurrent();
        QCOMPARE(sink.Texts().size(), size_t{4});
        QCOMPARE(QString::fromStdString(sink.Texts()[2]), QString("Error: Two wave traces must be selected."));
        sink.Clear();

        Fill(d);
        d.UseCurrent();
        QVERIFY2(sink.entries.empty(), sink.entries.empty() ? "" : sink.Texts()[0].c_str());
        QCOMPARE(d.bondedAmplitude->text(), QString("200"));
        QCOMPARE(d.unbondedAmplitude->text(), QString("2000"));

        // Add a model: it joins the list, is selected, and is in the repository.
        d.AddModel();
        QCOMPARE(QString::fromStdString(sink.Texts().at(0)), QString("Error: No name specified."));
        sink.Clear();
        d.newName->setText("Casing 7in");
        d.newDescription->setPlainText("from depths 10 and 11");
        d.AddModel();
        QVERIFY(sink.entries.empty());
        QCOMPARE(d.names->currentText(), QString("Casing 7in"));
        QCOMPARE(d.description->toPlainText(), QString("from depths 10 and 11"));
        {
            CRecordingSink s;
            auto repo = CRepository::Open(path, s);
            QVERIFY(repo);
            CCementBondModels models(*repo);
            const auto m = models.Find("Casing 7in");
            QVERIFY(m.has_value());
            QCOMPARE(m->bondedAmplitude, 200.0);
            QCOMPARE(m->unbondedAmplitude, 2000.0);
        }

        // Apply Model: the three logs; the dialog stays open.
        d.ApplyModel();
        QVERIFY(sink.entries.empty());
        const CLineTrace* cbl = LineNamed(h.doc, "CBL");
        QVERIFY(cbl);
        QCOMPARE(cbl->SampleCount(), size_t{4});
        QVERIFY(std::fabs(cbl->values[2] - 50.0f) < 1e-3f);
        QVERIFY(h.doc.modified);

        // Change the window length and save; choose the model again to read it back.
        d.windowLength->setText("80");
        d.SaveModel();
        d.windowLength->setText("5");
        d.ChooseModel("Casing 7in");
        QCOMPARE(d.windowLength->text(), QString("80"));
        // A window out of its range is refused as the edit refuses it.
        d.windowLength->setText("10001");
        d.SaveModel();
        QCOMPARE(QString::fromStdString(sink.Texts().at(0)), QString("Enter an integer between 0 and 10000."));
        sink.Clear();

        // Delete: gone from the list and the repository, the model fields reset.
        d.DeleteModel();
        QCOMPARE(d.names->count(), 0);
        QCOMPARE(d.bondedAmplitude->text(), QString("0"));
        QCOMPARE(d.windowLength->text(), QString("100"));
        CCementBondLogDialog again(h.doc, path, sink);
        QCOMPARE(again.names->count(), 0);
    }
};

QTEST_MAIN(CementBondLogDialogTest)
#include "CementBondLogDialogTest.moc"
