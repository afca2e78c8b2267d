// The "Mode Velocity" dialog: its note and buttons, and the stored defaults of the
// settings group "SonicDialog" going out and coming back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "sonic/ui/ModeVelocityDialog.h"

using namespace sq;
using namespace sq::ui;

class ModeVelocityDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_;

    static const CMethod& Mode() { return *FindMethod("mode-velocity"); }

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }
    void init() { QSettings("Ardelune", "Strataquill").clear(); }

    void ShowsTheNoteAndTheDefaultButtons() {
        CStrataquillDoc doc;
        CRecordingSink sink;
        CModeVelocityDialog d(Mode(), &doc, DefaultParamValues(Mode().Params(&doc), &doc), sink);
        QStringList texts;
        for (auto* b : d.findChildren<QPushButton*>()) texts << b->text();
        QVERIFY(texts.contains("Save As Default"));
        QVERIFY(texts.contains("Restore Defaults"));
        bool note = false;
        for (auto* l : d.findChildren<QLabel*>())
            note |= l->text() == "Note: Use negative offsets for lower TX and positive for the upper TX";
        QVERIFY(note);
    }

    void SaveThenRestoreBringsThePickFlagsBack() {
        CStrataquillDoc doc;
        CRecordingSink sink;
        CModeVelocityDialog d(Mode(), &doc, DefaultParamValues(Mode().Params(&doc), &doc), sink);
        auto* pickS = qobject_cast<QCheckBox*>(d.Control("Pick S Wave"));
        auto* pickP = qobject_cast<QCheckBox*>(d.Control("Pick P Wave"));
        auto* slowness = qobject_cast<QLineEdit*>(d.Control("Maximum Slowness"));
        auto* window = qobject_cast<QComboBox*>(d.Control("Window Length"));
        QVERIFY(pickS && pickP && slowness && window);
        pickS->setChecked(false);
        slowness->setText("250");
        window->setCurrentIndex(4);
        d.SaveAsDefault();
        QSettings s("Ardelune", "Strataquill");
        s.beginGroup("SonicDialog");
        QCOMPARE(s.value("Pick2").toString(), QString("N"));
        QCOMPARE(s.value("Pick1").toString(), QString("Y"));
        QCOMPARE(s.value("MaxSlowness").toString(), QString("250.000000"));
        QCOMPARE(s.value("WindowLength").toString(), QString("4"));
        // A new document is in metres: the offsets open in metres.
        QCOMPARE(s.value("Units").toString(), QString("1"));
        QVERIFY(!s.contains("No Semblance Outside Windows"));
        pickS->setChecked(true);
        pickP->setChecked(false);
        slowness->setText("100");
        window->setCurrentIndex(0);
        d.RestoreDefaults();
        QVERIFY(!pickS->isChecked());
        QVERIFY(pickP->isChecked());
        QCOMPARE(slowness->text(), QString("250"));
        QCOMPARE(window->currentIndex(), 4);
    }

    void UnreadableValuesKeepTheirControlsButPickFlagsBecomeSet() {
        {
            QSettings s("Ardelune", "Strataquill");
            s.beginGroup("SonicDialog");
            s.setValue("Pick3", "maybe");
            s.setValue("MaxOffset", "a lot");
            s.setValue("HPFreq", "12.5   ");  // trailing blanks are trimmed
        }
        CStrataquillDoc doc;
        CRecordingSink sink;
        CModeVelocityDialog d(Mode(), &doc, DefaultParamValues(Mode().Params(&doc), &doc), sink);
        auto* pick = qobject_cast<QCheckBox*>(d.Control("Pick Stoneley Wave"));
        auto* maxTime = qobject_cast<QLineEdit*>(d.Control("Maximum Time"));
        auto* hp = qobject_cast<QLineEdit*>(d.Control("High Pass Filter Frequency (KHz)  (0 = none)"));
        pick->setChecked(false);
        maxTime->setText("800");
        d.RestoreDefaults();
        QVERIFY(pick->isChecked());
        QCOMPARE(maxTime->text(), QString("800"));
        QCOMPARE(hp->text(), QString("12.5"));
    }
};

QTEST_MAIN(ModeVelocityDialogTest)
#include "ModeVelocityDialogTest.moc"
