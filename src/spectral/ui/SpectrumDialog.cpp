// "Process Gamma Spectrum": the spectrum view's dialog. It fills the method's
// parameters from its controls, checks them with the method, stores and restores its
// defaults under SpectralDialog, and is what the spectrum view shows when it asks for
// its parameters.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

#include "display/UiServices.h"
#include "display/HelpPages.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/ui/MethodDialog.h"
#include "repository/Repository.h"
#include "spectral/SpectrumMethod.h"
#include "spectral/ui/SpectralDialogs.h"

namespace sq::ui {
namespace {

namespace k = spectrum_keys;
QString Q(const std::string& s) { return QString::fromStdString(s); }

std::vector<std::string> Names(const std::string& table, CMessageSink& sink) {
    std::vector<std::string> names;
    try {
        auto repo = OpenProgramRepository(sink);
        if (!repo) return names;
        const CTableDef* def = FindTableDef(table);
        if (!def) return names;
        CTableSet set(*repo, *def);
        if (!set.Open(sink)) return names;
        for (const auto& r : set.Walk()) names.push_back(r.Text(static_cast<size_t>(def->NameColumn())));
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
    }
    return names;
}

class CSpectrumDialog : public QDialog {
public:
    CSpectrumDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& values, CMessageSink& sink,
                    QWidget* parent)
        : QDialog(parent), method_(method), doc_(doc), sink_(sink) {
        setObjectName("SpectrumDialog");
        setWindowTitle("Process Gamma Spectrum");
        auto* top = new QGridLayout(this);

        auto* plot = new QGroupBox("Plotting", this);
        auto* pf = new QFormLayout(plot);
        trace_ = new QComboBox(plot);
        trace_->setObjectName(k::kTrace);
        if (doc_)
            for (size_t i = 0; i < doc_->TraceCount(); ++i)
                if (doc_->KindAt(i) == kSpectralTraceKind)
                    trace_->addItem(Q(doc_->TraceAt(i)->name), static_cast<int>(i));
        pf->addRow("Select Spectrum", trace_);
        pf->addRow("Scale", Edit(k::kScale, plot));
        log_ = new QCheckBox("Logarithmic", plot);
        pf->addRow(log_);
        pf->addRow("Decades", Edit(k::kDecades, plot));
        top->addWidget(plot, 0, 0);

        auto* sum = new QGroupBox("Sum Spectrum", this);
        auto* sg = new QGridLayout(sum);
        sumDepth_ = new QRadioButton("Depth", sum);
        sumTime_ = new QRadioButton("Time", sum);
        sg->addWidget(sumDepth_, 0, 0);
        sg->addWidget(Edit(k::kDepthSum, sum), 0, 1);
        sg->addWidget(sumTime_, 1, 0);
        sg->addWidget(Edit(k::kTimeSum, sum), 1, 1);
        depthSpan_ = new QLabel(sum);
        timeSpan_ = new QLabel(sum);
        sg->addWidget(depthSpan_, 0, 2);
        sg->addWidget(timeSpan_, 1, 2);
        top->addWidget(sum, 1, 0);

        auto* cal = new QGroupBox("Spectral Calibration", this);
        auto* cg = new QGridLayout(cal);
        cg->addWidget(new QLabel("First Time or Temperature", cal), 0, 0);
        cg->addWidget(Edit(k::kFirstTimeTemp, cal), 0, 1);
        cg->addWidget(new QLabel("Second Time or Temperature", cal), 0, 2);
        cg->addWidget(Edit(k::kSecondTimeTemp, cal), 0, 3);
        const char* keys[4][2] = {{k::kFirstEnergyOne, k::kSecondEnergyOne}, {k::kFirstEnergyTwo, k::kSecondEnergyTwo},
                                  {k::kFirstBinOne, k::kSecondBinOne}, {k::kFirstBinTwo, k::kSecondBinTwo}};
        const char* labels[4] = {"Energy First Point", "Energy Second Point", "Bin First Point", "Bin Second Point"};
        for (int r = 0; r < 4; ++r) {
            cg->addWidget(new QLabel(labels[r], cal), r + 1, 0);
            cg->addWidget(Edit(keys[r][0], cal), r + 1, 1);
            cg->addWidget(new QLabel(labels[r], cal), r + 1, 2);
            cg->addWidget(Edit(keys[r][1], cal), r + 1, 3);
        }
        calTime_ = new QRadioButton("Time", cal);
        calTemp_ = new QRadioButton("Temperature", cal);
        cg->addWidget(calTime_, 5, 0);
        cg->addWidget(calTemp_, 5, 1);
        top->addWidget(cal, 0, 1);

        auto* mode = new QGroupBox("Processing Mode", this);
        auto* mh = new QHBoxLayout(mode);
        automatic_ = new QRadioButton("Automatic", mode);
        viewOnly_ = new QRadioButton("View Only", mode);
        mh->addWidget(automatic_);
        mh->addWidget(viewOnly_);
        top->addWidget(mode, 2, 0);

        auto* proc = new QGroupBox("Process for generating traces", this);
        auto* pg = new QGridLayout(proc);
        processRadios_[0] = new QRadioButton("Windows Only", proc);
        processRadios_[1] = new QRadioButton("Concentration from Window Model", proc);
        processRadios_[2] = new QRadioButton("Concentration from Basis Spectra Model", proc);
        auto* processGroup = new QButtonGroup(this);
        for (int i = 0; i < 3; ++i) processGroup->addButton(processRadios_[i], i);
        windowNames_ = Names("SpectraWindows", sink_);
        pg->addWidget(processRadios_[0], 0, 0, 1, 2);
        for (int w = 0; w < 5; ++w) {
            windows_[w] = new QComboBox(proc);
            windows_[w]->setObjectName(k::kWindow[w]);
            windows_[w]->addItem("None");
            for (const auto& n : windowNames_) windows_[w]->addItem(Q(n));
            pg->addWidget(new QLabel(k::kWindow[w], proc), 1 + w, 0);
            pg->addWidget(windows_[w], 1 + w, 1);
        }
        pg->addWidget(processRadios_[1], 6, 0, 1, 2);
        winModel_ = ModelList(k::kWindowModel, Names("WSpectraModels", sink_), proc);
        pg->addWidget(new QLabel("Model Name", proc), 7, 0);
        pg->addWidget(winModel_, 7, 1);
        pg->addWidget(processRadios_[2], 8, 0, 1, 2);
        basisModel_ = ModelList(k::kBasisModel, Names("BSpectraModels", sink_), proc);
        pg->addWidget(new QLabel("Model Name", proc), 9, 0);
        pg->addWidget(basisModel_, 9, 1);
        pg->addWidget(new QLabel("Basis Spectra Lower Cutoff (KeV)", proc), 10, 0);
        pg->addWidget(Edit(k::kCutoff, proc), 10, 1);
        top->addWidget(proc, 1, 1, 2, 1);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        auto* save = buttons->addButton("Save As Default", QDialogButtonBox::ActionRole);
        auto* restore = buttons->addButton("Restore Defaults", QDialogButtonBox::ActionRole);
        auto* help = buttons->addButton(QDialogButtonBox::Help);
        top->addWidget(buttons, 3, 0, 1, 2);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(save, &QPushButton::clicked, this, [this] { SaveAsDefault(); });
        connect(restore, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
        InstallHelpButton(help, 131236);
        connect(trace_, &QComboBox::currentIndexChanged, this, [this] { ShowSpans(); });

        Fill(values);
        viewOnly_->setChecked(true);  // the dialog always opens on View Only
    }

    const CParamValues& Values() const { return values_; }

    // The controls' values as key/value text.
    std::vector<std::pair<std::string, std::string>> Given() const {
        std::vector<std::pair<std::string, std::string>> g;
        g.emplace_back(k::kTrace, trace_->currentIndex() < 0 ? "" : "#" + std::to_string(trace_->currentData().toInt()));
        for (const auto& [key, edit] : edits_) g.emplace_back(key, edit->text().toStdString());
        g.emplace_back(k::kLog, log_->isChecked() ? "1" : "0");
        g.emplace_back(k::kSum, sumTime_->isChecked() ? "Time" : "Depth");
        g.emplace_back(k::kCalibrateBy, calTemp_->isChecked() ? "Temperature" : "Time");
        g.emplace_back(k::kMode, automatic_->isChecked() ? "Automatic" : "View Only");
        int process = 0;
        for (int i = 0; i < 3; ++i)
            if (processRadios_[i]->isChecked()) process = i;
        g.emplace_back(k::kProcess, process == 0   ? "Windows Only"
                                    : process == 1 ? "Concentration from Window Model"
                                                   : "Concentration from Basis Spectra Model");
        for (int w = 0; w < 5; ++w) g.emplace_back(k::kWindow[w], windows_[w]->currentText().toStdString());
        g.emplace_back(k::kWindowModel, winModel_->currentText().toStdString());
        g.emplace_back(k::kBasisModel, basisModel_->currentText().toStdString());
        return g;
    }

    bool ReadAndCheck() {
        CParamValues values;
        CMethodRunOutcome read = ReadMethodValues(method_, doc_, Given(), values);
        std::vector<std::string> messages = read.messages;
        if (read.status == CMethodRunOutcome::Status::BadInput) messages.push_back(read.reason);
        if (messages.empty() && doc_) {
            CRecordingSink quiet;
            auto repo = OpenProgramRepository(quiet);
            messages = ValidateSpectrumValues(*doc_, values, repo.get());
        }
        for (const auto& m : messages) sink_.Warn(m);
        if (!messages.empty()) return false;
        values_ = values;
        return true;
    }

private:
    QLineEdit* Edit(const char* key, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(key);
        edits_.emplace_back(key, e);
        return e;
    }
    QComboBox* ModelList(const char* key, const std::vector<std::string>& names, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(key);
        c->addItem("");
        for (const auto& n : names) c->addItem(Q(n));
        return c;
    }
    QLineEdit* EditOf(const char* key) const {
        for (const auto& [k2, e] : edits_)
            if (k2 == key) return e;
        return nullptr;
    }
    static void Select(QComboBox* c, const std::string& text, const QString& none) {
        const int i = c->findText(Q(text));
        c->setCurrentIndex(i >= 0 ? i : c->findText(none));
    }

    void Fill(const CParamValues& v) {
        const int traceIndex = v.Has(k::kTrace) ? v.Index(k::kTrace) : -1;
        trace_->setCurrentIndex(trace_->findData(traceIndex));
        for (const auto& [key, edit] : edits_)
            if (v.Has(key)) edit->setText(Q(v.Text(key)));
        log_->setChecked(v.Has(k::kLog) && v.Flag(k::kLog));
        (v.Has(k::kSum) && v.Index(k::kSum) == 1 ? sumTime_ : sumDepth_)->setChecked(true);
        (v.Has(k::kCalibrateBy) && v.Index(k::kCalibrateBy) == 1 ? calTemp_ : calTime_)->setChecked(true);
        processRadios_[std::clamp(v.Has(k::kProcess) ? v.Index(k::kProcess) : 0, 0, 2)]->setChecked(true);
        for (int w = 0; w < 5; ++w) Select(windows_[w], v.Has(k::kWindow[w]) ? v.Text(k::kWindow[w]) : "", "None");
        Select(winModel_, v.Has(k::kWindowModel) ? v.Text(k::kWindowModel) : "", "");
        Select(basisModel_, v.Has(k::kBasisModel) ? v.Text(k::kBasisModel) : "", "");
        ShowSpans();
    }

    void ShowSpans() {
        depthSpan_->clear();
        timeSpan_->clear();
        if (!doc_ || trace_->currentIndex() < 0) return;
        const auto* t = dynamic_cast<const CSpectralTrace*>(doc_->TraceAt(size_t(trace_->currentData().toInt())));
        if (!t || t->SampleCount() == 0) return;
        depthSpan_->setText(QString::asprintf("(%2.2f)", double(t->LastDepth() - t->FirstDepth())));
        timeSpan_->setText(QString::asprintf("(%2.2f)", double(t->TotalTimeAt(t->SampleCount() - 1))));
    }

    void Ok() {
        if (ReadAndCheck()) accept();
    }

    // Value name, and how the control's value is written.
    void SaveAsDefault() {
        QSettings s("Ardelune", "Strataquill");
        s.beginGroup("SpectralDialog");
        s.setValue("LogPlot", log_->isChecked() ? "Y" : "N");
        auto number = [&](const char* name, const char* key, bool whole) {
            const double v = EditOf(key)->text().toDouble();
            s.setValue(name, whole ? QString::asprintf("%i", static_cast<int>(v)) : QString::asprintf("%f", v));
        };
        number("PlottingScale", k::kScale, false);
        number("Decades", k::kDecades, true);
        number("DepthSum", k::kDepthSum, false);
        number("TimeSum", k::kTimeSum, false);
        s.setValue("SumDepth", sumTime_->isChecked() ? "1" : "0");
        s.setValue("Automatic", automatic_->isChecked() ? "0" : "1");
        number("FirstBinOne", k::kFirstBinOne, true);
        number("FirstBinTwo", k::kFirstBinTwo, true);
        number("FirstEnergyOne", k::kFirstEnergyOne, false);
        number("FirstEnergyTwo", k::kFirstEnergyTwo, false);
        number("FirstTimeTemp", k::kFirstTimeTemp, false);
        number("SecondBinOne", k::kSecondBinOne, true);
        number("SecondBinTwo", k::kSecondBinTwo, true);
        number("SecondEnergyOne", k::kSecondEnergyOne, false);
        number("SecondEnergyTwo", k::kSecondEnergyTwo, false);
        number("SecondTimeTemp", k::kSecondTimeTemp, false);
        s.setValue("TimeTempCal", calTemp_->isChecked() ? "1" : "0");
        for (int w = 0; w < 5; ++w) {
            const QString t = windows_[w]->currentText();
            s.setValue(QString("Win%1Name").arg(w + 1), t == "None" ? QString() : t);
        }
        int process = 0;
        for (int i = 0; i < 3; ++i)
            if (processRadios_[i]->isChecked()) process = i;
        s.setValue("ProcessingMode", QString::number(process));
        s.setValue("WinModelName", winModel_->currentText());
        s.setValue("BasisModelName", basisModel_->currentText());
        number("BasisCutoff", k::kCutoff, false);
    }

    void RestoreDefaults() {
        QSettings s("Ardelune", "Strataquill");
        s.beginGroup("SpectralDialog");
        auto read = [&](const char* name, QString& out) {
            if (!s.contains(name)) return false;
            out = s.value(name).toString().left(250);
            while (out.endsWith(' ')) out.chop(1);
            return true;
        };
        QString v;
        if (read("LogPlot", v)) log_->setChecked(v == "Y");
        auto number = [&](const char* name, const char* key) {
            QString t;
            if (read(name, t)) EditOf(key)->setText(t);
        };
        number("PlottingScale", k::kScale);
        number("Decades", k::kDecades);
        number("DepthSum", k::kDepthSum);
        number("TimeSum", k::kTimeSum);
        if (read("SumDepth", v)) (v.toInt() == 1 ? sumTime_ : sumDepth_)->setChecked(true);
        if (read("Automatic", v)) (v.toInt() == 0 ? automatic_ : viewOnly_)->setChecked(true);
        number("FirstBinOne", k::kFirstBinOne);
        number("FirstBinTwo", k::kFirstBinTwo);
        number("FirstEnergyOne", k::kFirstEnergyOne);
        number("FirstEnergyTwo", k::kFirstEnergyTwo);
        number("FirstTimeTemp", k::kFirstTimeTemp);
        number("SecondBinOne", k::kSecondBinOne);
        number("SecondBinTwo", k::kSecondBinTwo);
        number("SecondEnergyOne", k::kSecondEnergyOne);
        number("SecondEnergyTwo", k::kSecondEnergyTwo);
        number("SecondTimeTemp", k::kSecondTimeTemp);
        if (read("TimeTempCal", v)) (v.toInt() == 1 ? calTemp_ : calTime_)->setChecked(true);
        for (int w = 0; w < 5; ++w) {
            if (!read(QString("Win%1Name").arg(w + 1).toUtf8().constData(), v)) continue;
            if (!v.isEmpty() && windows_[w]->findText(v) < 0) {
                sink_.Warn("Error: window \"" + v.toStdString() + "\" was not found in the repository.");
                v.clear();
            }
            Select(windows_[w], v.toStdString(), "None");
        }
        if (read("ProcessingMode", v)) processRadios_[std::clamp(v.toInt(), 0, 2)]->setChecked(true);
        auto model = [&](const char* name, QComboBox* list, const char* what) {
            QString t;
            if (!read(name, t)) return;
            if (!t.isEmpty() && list->findText(t) < 0) {
                sink_.Warn(std::string("Error: ") + what + " \"" + t.toStdString() + "\" was not found in the repository.");
                t.clear();
            }
            Select(list, t.toStdString(), "");
        };
        model("WinModelName", winModel_, "window model");
        model("BasisModelName", basisModel_, "basis model");
        number("BasisCutoff", k::kCutoff);
    }

    const CMethod& method_;
    CStrataquillDoc* doc_;
    CMessageSink& sink_;
    CParamValues values_;
    QComboBox* trace_;
    QCheckBox* log_;
    QRadioButton *sumDepth_, *sumTime_, *calTime_, *calTemp_, *automatic_, *viewOnly_;
    QRadioButton* processRadios_[3];
    QComboBox* windows_[5];
    QComboBox *winModel_, *basisModel_;
    QLabel *depthSpan_, *timeSpan_;
    std::vector<std::string> windowNames_;
    std::vector<std::pair<std::string, QLineEdit*>> edits_;
};

// The menu entry of a command, wherever the program's main window keeps it.
QAction* CommandAction(int id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QAction* a : w->findChildren<QAction*>())
            if (a->property("command").toInt() == id) return a;
    return nullptr;
}

struct CRegistration {
    CRegistration() {
        RegisterParamDialog("spectrum", [](const CMethod& method, CStrataquillDoc* doc, CParamValues& values,
                                           CMessageSink& sink, QWidget* parent) {
            CSpectrumDialog dialog(method, doc, values, sink, parent);
            if (dialog.exec() != QDialog::Accepted) return false;
            values = dialog.Values();
            return true;
        });
        static CMessageBoxSink boxes(nullptr);
        SetSpectrumViewHooks(&boxes, [] {
            if (QAction* a = CommandAction(32841)) a->trigger();
        });
    }
} registration;

}  // namespace

std::unique_ptr<QDialog> MakeSpectrumDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& values,
                                            CMessageSink& sink, QWidget* parent) {
    return std::make_unique<CSpectrumDialog>(method, doc, values, sink, parent);
}

bool ReadSpectrumDialog(QDialog& dialog, CParamValues& values) {
    auto* d = dynamic_cast<CSpectrumDialog*>(&dialog);
    if (!d || !d->ReadAndCheck()) return false;
    values = d->Values();
    return true;
}

}  // namespace sq::ui
