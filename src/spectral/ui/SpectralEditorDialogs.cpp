// The spectral repository editors: "Spectral Windows" (SpectraWindows), "Isotopic
// Concentration from Energy Window Models" (WSpectraModels) and "Add/Edit Basis
// Spectra" (BSpectraModels). Their checks and the measuring of the current spectrum
// are core functions; the dialogs hold the fields and the record sets.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "display/CommandIds.h"
#include "display/HelpPages.h"
#include "display/CommandRegistry.h"
#include "display/CrossPlotView.h"
#include "document/MethodParams.h"
#include "document/StrataquillDoc.h"
#include "repository/Repository.h"
#include "spectral/BasisModel.h"
#include "spectral/SpectralCalibration.h"
#include "spectral/SpectralEditors.h"
#include "spectral/SpectrumMethod.h"
#include "spectral/ui/SpectralDialogs.h"

namespace sq::ui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The spectrum job of a spectrum-mode plot view of the document, if one is open.
CSpectrumProcess* SpectrumJobOf(CStrataquillDoc* doc) {
    if (!doc) return nullptr;
    for (CDocObserver* o : doc->Observers())
        if (auto* v = dynamic_cast<CCrossPlotView*>(o); v && v->PlotMode() == 3)
            if (auto* p = dynamic_cast<CSpectrumProcess*>(v->Content())) return p;
    return nullptr;
}

// A number edit read as the dialog reads it; false (and the range message shown)
// when it is not a number within the range.
bool ReadNumber(QLineEdit* e, double min, double max, double& out, CMessageSink& sink) {
    bool ok = false;
    out = e->text().trimmed().toDouble(&ok);
    if (!ok || out < min || out > max) {
        sink.Warn(NumberRangeMessage(min, max));
        e->setFocus();
        return false;
    }
    return true;
}

template <class Set>
std::vector<std::string> NamesOf(Set& set) {
    std::vector<std::string> names;
    for (const auto& r : set.Walk()) names.push_back(r.name);
    return names;
}

// ---- Spectral Windows --------------------------------------------------------------------

class CWindowsDialog : public QDialog {
public:
    CWindowsDialog(CRepository& repo, CMessageSink& sink, QWidget* parent)
        : QDialog(parent), set_(repo), sink_(sink) {
        setObjectName("SpectralWindowsDialog");
        setWindowTitle("Spectral Windows");
        auto* g = new QGridLayout(this);
        lower_ = new QLineEdit("0", this);
        upper_ = new QLineEdit("0", this);
        names_ = new QComboBox(this);
        newName_ = new QLineEdit(this);
        newName_->setMaxLength(25);
        lower_->setObjectName("Lower Window Limit (KeV)");
        upper_->setObjectName("Upper Window Limit (KeV)");
        names_->setObjectName("Name");
        newName_->setObjectName("Window Name");
        g->addWidget(new QLabel("Lower Window Limit (KeV)", this), 0, 0);
        g->addWidget(lower_, 0, 1);
        g->addWidget(new QLabel("Upper Window Limit (KeV)", this), 1, 0);
        g->addWidget(upper_, 1, 1);
        g->addWidget(new QLabel("Name", this), 2, 0);
        g->addWidget(names_, 2, 1);
        g->addWidget(new QLabel("Window Name", this), 3, 0);
        g->addWidget(newName_, 3, 1);
        auto* row = new QHBoxLayout;
        for (const char* text : {"Save", "Delete", "New", "Done", "Help"}) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(text);
            row->addWidget(b);
            buttons_.push_back(b);
        }
        g->addLayout(row, 4, 0, 1, 2);
        connect(buttons_[0], &QPushButton::clicked, this, [this] { Save(); });
        connect(buttons_[1], &QPushButton::clicked, this, [this] { Delete(); });
        connect(buttons_[2], &QPushButton::clicked, this, [this] { New(); });
        connect(buttons_[3], &QPushButton::clicked, this, &QDialog::accept);
        InstallHelpButton(buttons_[4], 131239);
        if (set_.Open(sink_))
            for (const auto& n : NamesOf(set_)) names_->addItem(Q(n));
        names_->setCurrentIndex(-1);
        connect(names_, &QComboBox::currentIndexChanged, this, [this] { Chosen(); });
    }

private:
    bool Energies(double& lo, double& hi) {
        return ReadNumber(lower_, 0, 3500, lo, sink_) && ReadNumber(upper_, 0, 3500, hi, sink_);
    }
    void Chosen() {
        if (names_->currentIndex() < 0) return;
        if (auto r = set_.FindByName(S(names_->currentText()))) {
            lower_->setText(QString::number(r->lowerEnergy));
            upper_->setText(QString::number(r->upperEnergy));
        }
    }
    void Save() {
        double lo = 0, hi = 0;
        if (!Energies(lo, hi)) return;
        for (const auto& m : CheckWindowSave(lo, hi)) return sink_.Warn(m);
        if (auto r = set_.FindByName(S(names_->currentText()))) {
            r->lowerEnergy = lo;
            r->upperEnergy = hi;
            set_.Change(*r);
        }
    }
    void Delete() {
        if (auto r = set_.FindByName(S(names_->currentText()))) set_.Delete(r->id);
        if (names_->currentIndex() >= 0) names_->removeItem(names_->currentIndex());
        names_->setCurrentIndex(-1);
        lower_->setText("0");
        upper_->setText("0");
    }
    void New() {
        double lo = 0, hi = 0;
        const std::string name = S(newName_->text());
        std::vector<std::string> messages = CheckWindowNew(NamesOf(set_), name, 0, 1);  // name checks first
        if (messages.empty()) {
            if (!Energies(lo, hi)) return;
            messages = CheckWindowSave(lo, hi);
        }
        for (const auto& m : messages) return sink_.Warn(m);
        CSpectraWindowsRecord r;
        r.name = name;
        r.lowerEnergy = lo;
        r.upperEnergy = hi;
        set_.Add(r);
        names_->addItem(Q(name));
        const QSignalBlocker block(names_);
        names_->setCurrentIndex(names_->count() - 1);
    }

    CSpectraWindowsRepository set_;
    CMessageSink& sink_;
    QLineEdit *lower_, *upper_, *newName_;
    QComboBox* names_;
    std::vector<QPushButton*> buttons_;
};

// ---- model dialogs: the name list and the add/save/delete side ------------------------------

struct CModelSide {
    QComboBox* names = nullptr;
    QLineEdit* description = nullptr;
    QLineEdit* newName = nullptr;
    QLineEdit* newDescription = nullptr;
    QPushButton *save = nullptr, *remove = nullptr, *add = nullptr, *done = nullptr, *help = nullptr;

    QWidget* Build(QWidget* parent, const char* addCaption) {
        auto* box = new QWidget(parent);
        auto* v = new QVBoxLayout(box);
        names = new QComboBox(box);
        names->setObjectName("Name");
        description = new QLineEdit(box);
        description->setMaxLength(250);
        description->setObjectName("Description");
        v->addWidget(new QLabel("Name", box));
        v->addWidget(names);
        v->addWidget(new QLabel("Description", box));
        v->addWidget(description);
        save = new QPushButton("Save", box);
        remove = new QPushButton("Delete", box);
        v->addWidget(save);
        v->addWidget(remove);
        auto* add_ = new QGroupBox(addCaption, box);
        auto* av = new QVBoxLayout(add_);
        newName = new QLineEdit(add_);
        newName->setMaxLength(25);
        newName->setObjectName("Model Name");
        newDescription = new QLineEdit(add_);
        newDescription->setMaxLength(250);
        newDescription->setObjectName("New Description");
        add = new QPushButton("Add", add_);
        av->addWidget(new QLabel("Model Name", add_));
        av->addWidget(newName);
        av->addWidget(newDescription);
        av->addWidget(add);
        v->addWidget(add_);
        done = new QPushButton("Done", box);
        help = new QPushButton("Help", box);
        v->addWidget(done);
        v->addWidget(help);
        v->addStretch();
        return box;
    }
};

const char* kStandardTitles[5] = {"First Tested Standard", "Second Tested Standard", "Third Tested Standard",
                                  "Fourth Tested Standard", "Fifth Tested Standard"};

// A model editor over one repository table: the fields of the record being edited (the
// derived dialog's `Collect` and `Show`) and the model list beside them, whose Choose,
// Save, Delete and Add work alike for every model table.
template <class Record, class Set>
class CModelEditor : public QDialog {
protected:
    CModelEditor(CRepository& repo, CMessageSink& sink, QWidget* parent) : QDialog(parent), set_(repo), sink_(sink) {
        set_.Open(sink_);
    }
    // Puts the model list beside the fields and wires its buttons.
    void AddModelList(QBoxLayout* top, const char* addCaption, int helpTopic, int stretch = 0) {
        top->addWidget(side_.Build(this, addCaption), stretch);
        for (const auto& n : NamesOf(set_)) side_.names->addItem(Q(n));
        side_.names->setCurrentIndex(-1);
        connect(side_.names, &QComboBox::currentIndexChanged, this, [this] { Chosen(); });
        connect(side_.save, &QPushButton::clicked, this, [this] { Save(); });
        connect(side_.remove, &QPushButton::clicked, this, [this] { Delete(); });
        connect(side_.add, &QPushButton::clicked, this, [this] { Add(); });
        connect(side_.done, &QPushButton::clicked, this, &QDialog::accept);
        InstallHelpButton(side_.help, helpTopic);
    }
    // The fields into m_; false when a value is refused (its message shown).
    virtual bool Collect() = 0;
    // m_ into the fields.
    virtual void Show() = 0;

    Set set_;
    CMessageSink& sink_;
    Record m_;
    CModelSide side_;

private:
    void Chosen() {
        if (auto r = set_.FindByName(S(side_.names->currentText()))) {
            m_ = *r;
            Show();
        }
    }
    void Save() {
        auto r = set_.FindByName(S(side_.names->currentText()));
        if (!r || !Collect()) return;
        Record out = m_;
        out.id = r->id;
        out.name = r->name;
        set_.Change(out);
    }
    void Delete() {
        if (auto r = set_.FindByName(S(side_.names->currentText()))) set_.Delete(r->id);
        if (side_.names->currentIndex() >= 0) side_.names->removeItem(side_.names->currentIndex());
    }
    void Add() {
        const std::string name = S(side_.newName->text());
        for (const auto& m : CheckModelAdd(NamesOf(set_), name)) return sink_.Warn(m);
        if (!Collect()) return;
        m_.name = name;
        m_.description = S(side_.newDescription->text());
        set_.Add(m_);
        const QSignalBlocker block(side_.names);
        side_.names->addItem(Q(name));
        side_.names->setCurrentIndex(side_.names->count() - 1);
        side_.description->setText(Q(m_.description));
    }
};

// ---- window models ---------------------------------------------------------------------------

class CWindowModelDialog : public CModelEditor<CWSpectraModelsRecord, CWSpectraModelsRepository> {
public:
    CWindowModelDialog(CRepository& repo, CSpectrumProcess* job, CMessageSink& sink, QWidget* parent)
        : CModelEditor(repo, sink, parent), repo_(repo), windows_(repo), job_(job) {
        setObjectName("WindowModelDialog");
        setWindowTitle("Isotopic Concentration from Energy Window Models");
        auto* top = new QHBoxLayout(this);
        auto* left = new QVBoxLayout;
        top->addLayout(left);
        windows_.Open(sink_);
        const auto windowNames = NamesOf(windows_);
        for (int k = 0; k < 5; ++k) {
            auto* box = new QGroupBox(kStandardTitles[k], this);
            auto* g = new QGridLayout(box);
            int row = 1;
            for (int j = 0; j < 5; ++j) g->addWidget(new QLabel(QString("Isotope %1").arg(j + 1), box), 0, j + 1);
            if (k == 0) {
                g->addWidget(new QLabel("Isotope Name", box), row, 0);
                for (int j = 0; j < 5; ++j) {
                    isoName_[j] = new QLineEdit(box);
                    isoName_[j]->setMaxLength(25);
                    isoName_[j]->setObjectName(QString("Isotope Name %1").arg(j + 1));
                    g->addWidget(isoName_[j], row, j + 1);
                }
                ++row;
                g->addWidget(new QLabel("Window Name", box), row, 0);
                for (int j = 0; j < 5; ++j) {
                    window_[j] = new QComboBox(box);
                    window_[j]->addItem("");
                    for (const auto& n : windowNames) window_[j]->addItem(Q(n));
                    g->addWidget(window_[j], row, j + 1);
                }
                ++row;
            }
            g->addWidget(new QLabel("Isotopic Concentration (pCi/g)", box), row, 0);
            for (int j = 0; j < 5; ++j) {
                g->addWidget(conc_[k][j] = new QLineEdit("0", box), row, j + 1);
                conc_[k][j]->setObjectName(QString("Concentration %1 %2").arg(k + 1).arg(j + 1));
            }
            ++row;
            g->addWidget(new QLabel("Error (+/- pCi/g)", box), row, 0);
            for (int j = 0; j < 5; ++j) g->addWidget(err_[k][j] = new QLineEdit("0", box), row, j + 1);
            ++row;
            for (int j = 0; j < 5; ++j) g->addWidget(rate_[k][j] = new QLabel(Q(RateText(0, 0)), box), row, j + 1);
            auto* use = new QPushButton("Use Current Spectrum", box);
            use->setObjectName(QString("Use Current Spectrum %1").arg(k + 1));
            g->addWidget(use, row, 0);
            connect(use, &QPushButton::clicked, this, [this, k] { UseCurrentSpectrum(k + 1); });
            left->addWidget(box);
        }
        AddModelList(top, "Add a new Model", 131238);
    }

private:
    bool Collect() override {
        m_.description = S(side_.description->text());
        for (int j = 0; j < 5; ++j) {
            m_.isoNames[size_t(j)] = S(isoName_[j]->text());
            m_.windowNames[size_t(j)] = S(window_[j]->currentText());
        }
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 5; ++j) {
                double c = 0, e = 0;
                if (!ReadNumber(conc_[k][j], -1e12, 1e12, c, sink_) || !ReadNumber(err_[k][j], 0, 1000000, e, sink_))
                    return false;
                m_.iso[size_t(k)][size_t(j)] = float(c);
                m_.err[size_t(k)][size_t(j)] = float(e);
            }
        return true;
    }
    void Show() override {
        side_.description->setText(Q(m_.description));
        for (int j = 0; j < 5; ++j) {
            isoName_[j]->setText(Q(m_.isoNames[size_t(j)]));
            const std::string& w = m_.windowNames[size_t(j)];
            int i = window_[j]->findText(Q(w));
            if (!w.empty() && i < 0) {
                sink_.Warn("Error: window model \"" + w + "\" was not found in the repository.");
                m_.windowNames[size_t(j)].clear();
                i = 0;
            }
            window_[j]->setCurrentIndex(i);
        }
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 5; ++j) {
                conc_[k][j]->setText(QString::number(m_.iso[size_t(k)][size_t(j)]));
                err_[k][j]->setText(QString::number(m_.err[size_t(k)][size_t(j)]));
                rate_[k][j]->setText(Q(RateText(m_.cps[size_t(k)][size_t(j)], m_.cErr[size_t(k)][size_t(j)])));
            }
    }
    void UseCurrentSpectrum(int standard) {
        CWSpectraModelsRecord trial = m_;
        for (int j = 0; j < 5; ++j) {
            trial.isoNames[size_t(j)] = S(isoName_[j]->text());
            trial.windowNames[size_t(j)] = S(window_[j]->currentText());
        }
        const auto messages = MeasureWindowStandard(repo_, trial, standard, job_, sink_);
        for (const auto& m : messages) return sink_.Warn(m);
        m_.cps = trial.cps;
        m_.cErr = trial.cErr;
        for (int j = 0; j < 5; ++j)
            rate_[standard - 1][j]->setText(
                Q(RateText(m_.cps[size_t(standard - 1)][size_t(j)], m_.cErr[size_t(standard - 1)][size_t(j)])));
    }
    CRepository& repo_;
    CSpectraWindowsRepository windows_;
    CSpectrumProcess* job_;
    QLineEdit* isoName_[5];
    QComboBox* window_[5];
    QLineEdit* conc_[5][5];
    QLineEdit* err_[5][5];
    QLabel* rate_[5][5];
};

// ---- basis models ------------------------------------------------------------------------------

// The previews of the captured spectra: a framed box per spectrum with its polyline
// scaled to its maximum and three lines of figures.
class CBasisPreview : public QWidget {
public:
    explicit CBasisPreview(const CBSpectraModelsRecord& m, QWidget* parent) : QWidget(parent), m_(m) {
        setMinimumSize(260, 400);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int h = height() / 5;
        for (int k = 0; k < 5; ++k) {
            // Each captured spectrum in its standard's slot, so that a standard captured
            // out of order is shown too.
            const auto s = ParseStoredSpectrum(m_.spectrum[size_t(k)]);
            if (s.empty()) continue;
            const QRect box(2, k * h + 2, width() - 4, h - 4);
            p.drawRect(box);
            float max = 0.0f;
            for (float v : s) max = std::max(max, v);
            QPolygonF line;
            for (size_t i = 0; i < s.size(); ++i)
                line << QPointF(box.left() + box.width() * double(i) / double(s.size()),
                                box.bottom() - (max > 0 ? box.height() * s[i] / max : 0.0));
            p.drawPolyline(line);
            const QString text = QString::asprintf("Num Chans: %i\n%3.1f to %4.1f KeV\nMax Value: %3.1f CPS",
                                                   int(s.size()), double(m_.leftSpectrum[size_t(k)]),
                                                   double(m_.rightSpectrum[size_t(k)]), double(max));
            p.drawText(box.adjusted(4, 4, -4, -4), Qt::AlignRight | Qt::AlignTop, text);
        }
    }

private:
    const CBSpectraModelsRecord& m_;
};

class CBasisModelDialog : public CModelEditor<CBSpectraModelsRecord, CBSpectraModelsRepository> {
public:
    CBasisModelDialog(CRepository& repo, CSpectrumProcess* job, CMessageSink& sink, QWidget* parent)
        : CModelEditor(repo, sink, parent), job_(job) {
        setObjectName("BasisModelDialog");
        setWindowTitle("Add/Edit Basis Spectra");
        auto* top = new QHBoxLayout(this);
        auto* left = new QVBoxLayout;
        top->addLayout(left);
        for (int k = 0; k < 5; ++k) {
            auto* box = new QGroupBox(kStandardTitles[k], this);
            auto* g = new QGridLayout(box);
            g->addWidget(new QLabel("Name of Isotope(s)", box), 0, 1);
            g->addWidget(new QLabel("Concentration (pCi/g)", box), 0, 2);
            g->addWidget(new QLabel("Concentration Error (+/- pCi/g)", box), 0, 3);
            // Every isotope the standard holds: its own (named here) and those that the
            // other standards name, so that all its known concentrations enter the model.
            for (int j = 0; j < 5; ++j) {
                g->addWidget(new QLabel(QString("Isotope %1").arg(j + 1), box), j + 1, 0);
                name_[k][j] = new QLineEdit(box);
                name_[k][j]->setMaxLength(25);
                name_[k][j]->setReadOnly(j != k);
                name_[k][j]->setObjectName(QString("Isotope Name %1 %2").arg(k + 1).arg(j + 1));
                g->addWidget(name_[k][j], j + 1, 1);
                g->addWidget(conc_[k][j] = new QLineEdit("0", box), j + 1, 2);
                conc_[k][j]->setObjectName(QString("Concentration %1 %2").arg(k + 1).arg(j + 1));
                g->addWidget(err_[k][j] = new QLineEdit("0", box), j + 1, 3);
            }
            connect(name_[k][k], &QLineEdit::editingFinished, this, [this, k] {
                for (int other = 0; other < 5; ++other)
                    if (other != k) name_[other][k]->setText(name_[k][k]->text());
            });
            auto* use = new QPushButton("Use Current Spectrum", box);
            use->setObjectName(QString("Use Current Spectrum %1").arg(k + 1));
            g->addWidget(use, 6, 0);
            connect(use, &QPushButton::clicked, this, [this, k] { UseCurrentSpectrum(k + 1); });
            left->addWidget(box);
        }
        // The previews take the middle third of the dialog, the standards and the model
        // list the outer thirds.
        preview_ = new CBasisPreview(m_, this);
        top->setStretch(0, 1);
        top->addWidget(preview_, 1);
        AddModelList(top, "Add a New Model", 131237, 1);
    }

private:
    bool Collect() override {
        m_.description = S(side_.description->text());
        for (int k = 0; k < 5; ++k) {
            m_.testNames[size_t(k)] = S(name_[k][k]->text());
            for (int j = 0; j < 5; ++j) {
                double c = 0, e = 0;
                if (!ReadNumber(conc_[k][j], 0, 1000000, c, sink_) || !ReadNumber(err_[k][j], 0, 1000000, e, sink_))
                    return false;
                m_.iso[size_t(k)][size_t(j)] = float(c);
                m_.err[size_t(k)][size_t(j)] = float(e);
            }
        }
        return true;
    }
    void Show() override {
        side_.description->setText(Q(m_.description));
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 5; ++j) {
                name_[k][j]->setText(Q(m_.testNames[size_t(j)]));
                conc_[k][j]->setText(QString::number(m_.iso[size_t(k)][size_t(j)]));
                err_[k][j]->setText(QString::number(m_.err[size_t(k)][size_t(j)]));
            }
        preview_->update();
    }
    void UseCurrentSpectrum(int standard) {
        for (const auto& m : CaptureBasisStandard(m_, standard, job_)) return sink_.Warn(m);
        preview_->update();
    }
    CSpectrumProcess* job_;
    CBasisPreview* preview_;
    QLineEdit* name_[5][5] = {};
    QLineEdit* conc_[5][5] = {};
    QLineEdit* err_[5][5] = {};
};

// ---- commands ----------------------------------------------------------------------------------

template <class Dialog>
bool RunEditor(CCommandContext& c, bool withJob) {
    if (!c.sink) return false;
    try {
        auto repo = OpenProgramRepository(*c.sink);
        if (!repo) return false;
        CSpectrumProcess* job = withJob ? SpectrumJobOf(c.doc) : nullptr;
        QWidget* parent = c.parent ? c.parent : QApplication::activeWindow();
        if constexpr (std::is_same_v<Dialog, CWindowsDialog>) {
            Dialog d(*repo, *c.sink, parent);
            d.exec();
        } else {
            Dialog d(*repo, job, *c.sink, parent);
            d.exec();
        }
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(*c.sink, e);
        return false;
    }
    return true;
}

CUiCommandRegistrar windowsCommand{ID_ENERGY_WINDOWS, [](CCommandContext& c) { return RunEditor<CWindowsDialog>(c, false); }};
CUiCommandRegistrar windowModelCommand{ID_WINDOWED_MODEL,
                                       [](CCommandContext& c) { return RunEditor<CWindowModelDialog>(c, true); }};
CUiCommandRegistrar basisModelCommand{ID_SPECTRUM_MODEL,
                                      [](CCommandContext& c) { return RunEditor<CBasisModelDialog>(c, true); }};

}  // namespace

std::unique_ptr<QDialog> MakeWindowsDialog(CRepository& repo, CMessageSink& sink, QWidget* parent) {
    return std::make_unique<CWindowsDialog>(repo, sink, parent);
}
std::unique_ptr<QDialog> MakeWindowModelDialog(CRepository& repo, CSpectrumProcess* job, CMessageSink& sink,
                                               QWidget* parent) {
    return std::make_unique<CWindowModelDialog>(repo, job, sink, parent);
}
std::unique_ptr<QDialog> MakeBasisModelDialog(CRepository& repo, CSpectrumProcess* job, CMessageSink& sink,
                                              QWidget* parent) {
    return std::make_unique<CBasisModelDialog>(repo, job, sink, parent);
}

}  // namespace sq::ui
