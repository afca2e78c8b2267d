/*
 * Lets the user edit the properties of a document and its traces in a tabbed dialog that works on
 * a snapshot. The sheet's constructor takes the snapshot and builds one page per trace in the same
 * order; each page's Load puts values into widgets and its Store reads them back over a copy of
 * the snapshot, so fields without a widget keep what they held. accept() stores into a throwaway
 * copy just to find entries that are refused. Apply() then stores once more through Values() and
 * hands the result to the document, so it belongs after a successful accept().
 */
#include "display/TraceTabDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include <QIcon>
#include <QPixmap>

#include "canvas/TraceDrawing.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq::ui {

namespace {

// A group box of radio buttons with the given ids; the group allows no selection.
QGroupBox* RadioGroup(QWidget* parent, const char* title, QButtonGroup*& group,
                      std::initializer_list<std::pair<const char*, int>> buttons, bool vertical = true) {
    auto* box = new QGroupBox(title, parent);
    // The cast gives both branches a common type, since the two layout classes don't convert to
    // each other.
    QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    // The group is a child of the box, so the pointer handed back is valid as long as the box
    // lives.
    group = new QButtonGroup(box);
    group->setExclusive(true);
    for (auto [text, id] : buttons) {
        auto* b = new QRadioButton(text, box);
        group->addButton(b, id);
        l->addWidget(b);
    }
    return box;
}

// Selects the radio with the id, or none.
void Check(QButtonGroup* g, int id) {
    // An id without a button, such as -1, gives null here and leads to the clearing below.
    QAbstractButton* b = g->button(id);
    if (b) {
        b->setChecked(true);
        return;
    }
    // An exclusive group doesn't let its checked button be unchecked, so the rule is lifted while
    // the buttons are cleared. Afterwards checkedId() is -1, which the Store methods read as no
    // choice.
    g->setExclusive(false);
    for (QAbstractButton* x : g->buttons()) x->setChecked(false);
    g->setExclusive(true);
}

QString FloatText(float v) { return QString::fromStdString(ShortestFloatText(v)); }

// Writes out only on success, so a refused entry leaves the caller's value as it was. toFloat
// reads in the C locale whatever the system's language: "1.5" is accepted and "1,5" is not.
bool ParseFloat(const QLineEdit* e, float& out) {
    bool ok = false;
    float v = e->text().trimmed().toFloat(&ok);
    // "nan", "inf" and what overflows a float are no values a scale can hold.
    ok = ok && std::isfinite(v);
    if (ok) out = v;
    return ok;
}

}  // namespace

// ---- depth page ------------------------------------------------------------------------------

CDepthPropertiesDlg::CDepthPropertiesDlg(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Borehole ID", this), 0, 0);
    boreholeId = new QLineEdit(this);
    grid->addWidget(boreholeId, 0, 1);
    grid->addWidget(new QLabel("Depth/Time Scale", this), 1, 0);
    scaleList = new QComboBox(this);
    grid->addWidget(scaleList, 1, 1);
    grid->addWidget(RadioGroup(this, "Text Rotation", rotation, {{"Horizontal", 1}, {"Vertical", 0}}), 2, 0);
    grid->addWidget(RadioGroup(this, "Depth Units", depthUnits, {{"Feet", 0}, {"Meters", 1}}), 2, 1);
    // The time ids go on where the depth ids end, so one verticalUnit from 0 to 5 names a button
    // in just one of the two groups.
    grid->addWidget(
        RadioGroup(this, "Time Units", timeUnits, {{"Seconds", 2}, {"Minutes", 3}, {"Hours", 4}, {"Days", 5}}), 3,
        1);
    grid->setRowStretch(4, 1);
    // Metre documents list true ratios, feet and time documents their own list.
    connect(depthUnits, &QButtonGroup::idClicked, this, [this](int id) { ShowScaleListOf(id); });
}

void CDepthPropertiesDlg::ShowScaleListOf(int unit) {
    // Clicking the unit already chosen must not rebuild the list, which would lose the selection.
    if (unit == listUnit_) return;
    // listUnit_ is negative until a list with a real unit has been shown, and Load makes it so
    // again. The nearest-scale search below therefore runs after a click on a unit, not while a
    // document's values are loaded.
    const bool userSwitch = listUnit_ >= 0;
    const int cur = scaleList->currentIndex();
    const std::vector<CScaleEntry> old = ScaleListFor(listUnit_);
    // The selected scale is remembered before clear() drops the selection. With nothing selected,
    // the scale remembered earlier stays in force.
    if (listUnit_ >= 0 && cur >= 0 && cur < int(old.size())) shownScale_ = old[size_t(cur)].depthScale;
    listUnit_ = unit;
    const std::vector<CScaleEntry> list = ScaleListFor(unit);
    scaleList->clear();
    for (const CScaleEntry& e : list) scaleList->addItem(e.text);
    int pick = FindScaleEntry(list, shownScale_);  // -1: nothing selected
    if (pick < 0 && userSwitch && shownScale_ > 0.0f) {
        // The other unit's list lacks the scale: the nearest one of it.
        double best = 1e300;
        for (size_t i = 0; i < list.size(); ++i) {
            // Distance is measured as a ratio, not a difference. With 300 remembered and entries
            // of 200 and 420, the logs give 0.41 and 0.34, so 420 is picked although 200 is closer
            // by subtraction. The check for a scale above 0 keeps the division valid, and on a tie
            // the earlier entry stays.
            const double d = std::fabs(std::log(double(list[i].depthScale) / shownScale_));
            if (d < best) {
                best = d;
                pick = int(i);
            }
        }
    }
    scaleList->setCurrentIndex(pick);
}

void CDepthPropertiesDlg::Load(const CDepthPageValues& v) {
    boreholeId->setText(QString::fromStdString(v.boreholeId));
    // A value that no unit has, not even the -1 for no unit, so the early return in
    // ShowScaleListOf can't skip building the list.
    listUnit_ = -2;
    // An entry outside the list gives 0, which means no scale to look for.
    shownScale_ = v.scaleEntry >= 0 && v.scaleEntry < int(v.scaleList.size()) ? v.scaleList[size_t(v.scaleEntry)].depthScale
                                                                                : 0.0f;
    ShowScaleListOf(v.verticalUnit);
    // Set after the list is built, so the entry from the values overrides the match by scale made
    // in ShowScaleListOf.
    scaleList->setCurrentIndex(v.scaleEntry);  // -1: nothing selected
    Check(rotation, v.textHorizontal == 1 ? 1 : 0);
    // A disabled group gets -1 and so has no checked button, which lets Store tell which group
    // holds the unit. Checking a button from code doesn't emit idClicked, so the scale list isn't
    // switched again here.
    Check(depthUnits, v.depthGroupEnabled ? v.verticalUnit : -1);
    Check(timeUnits, v.timeGroupEnabled ? v.verticalUnit : -1);
    for (QAbstractButton* b : depthUnits->buttons()) b->setEnabled(v.depthGroupEnabled);
    for (QAbstractButton* b : timeUnits->buttons()) b->setEnabled(v.timeGroupEnabled);
}

void CDepthPropertiesDlg::Store(CDepthPageValues& v) const {
    v.boreholeId = boreholeId->text().toStdString();
    // The index counts in the list now on show. After a click on the other depth unit it is a
    // position in that unit's list, not in the one that was loaded.
    v.scaleEntry = scaleList->currentIndex();
    v.textHorizontal = rotation->checkedId() == 1 ? 1 : 0;
    // The depth group is asked first; -1 is stored when neither group has a checked button.
    if (depthUnits->checkedId() >= 0) v.verticalUnit = depthUnits->checkedId();
    else if (timeUnits->checkedId() >= 0) v.verticalUnit = timeUnits->checkedId();
    else v.verticalUnit = -1;
}

// ---- common trace page ------------------------------------------------------------------------

CTracePageBase::CTracePageBase(QWidget* parent) : QWidget(parent) {
    grid_ = new QGridLayout(this);
    grid_->addWidget(new QLabel("Trace Name", this), 0, 0);
    name = new QLineEdit(this);
    grid_->addWidget(name, 0, 1, 1, 3);
    grid_->addWidget(new QLabel("Minimum Value", this), 1, 0);
    minValue = new QLineEdit(this);
    grid_->addWidget(minValue, 1, 1);
    grid_->addWidget(new QLabel("Maximum Value", this), 1, 2);
    maxValue = new QLineEdit(this);
    grid_->addWidget(maxValue, 1, 3);
    // These two labels stay blank unless a derived page's Load fills them; the line page and the
    // sonic page take their texts from different fields.
    minLabel = new QLabel(this);
    maxLabel = new QLabel(this);
    grid_->addWidget(minLabel, 2, 1);
    grid_->addWidget(maxLabel, 2, 3);
    grid_->addWidget(new QLabel("Units", this), 3, 0);
    units = new QLineEdit(this);
    grid_->addWidget(units, 3, 1);
    grid_->addWidget(RadioGroup(this, "Track Assignment", track,
                                {{"Left", 0}, {"Right", 1}, {"RLeft", 2}, {"RRight", 3}}),
                     4, 0, 1, 2);
    hide = new QCheckBox("Hide Log", this);
    grid_->addWidget(hide, 4, 2);
    grid_->addWidget(new QLabel("Description", this), 5, 0);
    description = new QLineEdit(this);
    description->setReadOnly(true);
    grid_->addWidget(description, 5, 1, 1, 3);
    // The first free grid row. Derived constructors place their own controls from here on, so a
    // row added above must move this number too.
    nextRow_ = 6;
}

void CTracePageBase::Load(const CTracePageValues& v) {
    name->setText(QString::fromStdString(v.name));
    minValue->setText(FloatText(v.scaleMin));
    maxValue->setText(FloatText(v.scaleMax));
    units->setText(QString::fromStdString(v.units));
    Check(track, v.trackIndex);
    hide->setChecked(v.hidden);
    description->setText(QString::fromStdString(v.description));
}

// On failure v is already partly written: a bad maximum leaves the new name, units and minimum in
// it. Callers that get false must not use v as a complete result.
bool CTracePageBase::Store(CTracePageValues& v, QString& error) const {
    v.name = name->text().toStdString();
    v.units = units->text().toStdString();
    // A read-only field is not parsed, so the loaded number stays exact instead of passing through
    // text, and it can't block OK.
    if (!minValue->isReadOnly() && !ParseFloat(minValue, v.scaleMin)) {
        error = "Please enter a number.";
        return false;
    }
    if (!maxValue->isReadOnly() && !ParseFloat(maxValue, v.scaleMax)) {
        error = "Please enter a number.";
        return false;
    }
    // Without a checked button the loaded index stays, so a track number outside 0 to 3 survives
    // an unchanged page.
    if (track->checkedId() >= 0) v.trackIndex = track->checkedId();
    v.hidden = hide->isChecked();
    return true;
}

// ---- line trace page ---------------------------------------------------------------------------

CTracePropertiesDlg::CTracePropertiesDlg(QWidget* parent) : CTracePageBase(parent) {
    grid_->addWidget(RadioGroup(this, "Line Thickness", thickness, {{"&Thin", 0}, {"&Medium", 1}, {"&Wide", 2}}),
                     nextRow_, 0);
    grid_->addWidget(RadioGroup(this, "Line Style", style,
                                {{"&Solid", 0}, {"&Dash", 1}, {"D&ot", 2}, {"D&ashDot", 3}, {"Dash&2Dot", 4}}),
                     nextRow_, 1);
    grid_->addWidget(RadioGroup(this, "Line Color", color,
                                {{"&Black", 0},
                                 {"&Red", 1},
                                 {"&Green", 2},
                                 {"B&lue", 3},
                                 {"&Violet", 4},
                                 {"&Teal", 5},
                                 {"&Yellow", 6}}),
                     nextRow_, 2, 1, 2);
    grid_->addWidget(RadioGroup(this, "Scale", scaleType, {{"Li&near", 0}, {"Lo&garithmic", 1}}, false), nextRow_ + 1,
                     0, 1, 2);

    auto* fillBox = new QGroupBox("Fill", this);
    auto* fl = new QGridLayout(fillBox);
    fillKind = new QComboBox(fillBox);
    for (const char* k : kFillKindNames) fillKind->addItem(k);
    fl->addWidget(fillKind, 0, 0, 1, 2);
    fl->addWidget(new QLabel("Cut-off", fillBox), 1, 0);
    fillValue = new QLineEdit(fillBox);
    fl->addWidget(fillValue, 1, 1);
    fl->addWidget(new QLabel("Curve", fillBox), 2, 0);
    fillCurve = new QComboBox(fillBox);
    fl->addWidget(fillCurve, 2, 1);
    fl->addWidget(new QLabel("Colour right of it", fillBox), 0, 2);
    fillColor = new QComboBox(fillBox);
    fl->addWidget(fillColor, 0, 3);
    fl->addWidget(new QLabel("Colour left of it", fillBox), 1, 2);
    fillOtherColor = new QComboBox(fillBox);
    fl->addWidget(fillOtherColor, 1, 3);
    for (QComboBox* c : {fillColor, fillOtherColor})
        for (const CFillColor& fc : kFillColors) {
            QPixmap swatch(12, 12);
            // The colour is packed with red in the lowest byte, then green, then blue: 0x0000FF
            // gives a red swatch. No fill is drawn as white.
            swatch.fill(fc.rgb == kNoFill ? QColor(Qt::white)
                                          : QColor(int(fc.rgb & 0xFF), int((fc.rgb >> 8) & 0xFF), int((fc.rgb >> 16) & 0xFF)));
            // The item data is stored as uint because SelectFillColor searches with that type and
            // Store reads it with toUInt().
            c->addItem(QIcon(swatch), fc.name, QVariant::fromValue(uint(fc.rgb)));
        }
    grid_->addWidget(fillBox, nextRow_ + 2, 0, 1, 4);
    // Connected after the fill controls exist and the list is filled, because the slot uses those
    // controls and adding the first item already changes the index. The direct call then sets the
    // starting state.
    connect(fillKind, &QComboBox::currentIndexChanged, this, [this] { UpdateFillControls(); });
    UpdateFillControls();
}

// Disabled controls keep their contents, so switching the kind back and forth loses no entry.
void CTracePropertiesDlg::UpdateFillControls() {
    const int k = fillKind->currentIndex();
    fillValue->setEnabled(k == CCurveFill::Value);
    fillCurve->setEnabled(k == CCurveFill::Curve);
    fillColor->setEnabled(k != CCurveFill::None);
    // A fill to an edge has one side only.
    fillOtherColor->setEnabled(k == CCurveFill::Value || k == CCurveFill::Curve);
}

namespace {
// Selects a colour in a fill colour list; a colour not in the list is added as its own.
void SelectFillColor(QComboBox* c, uint32_t rgb) {
    int i = c->findData(QVariant::fromValue(uint(rgb)));
    if (i < 0) {
        // The label shows the low 24 bits padded to six digits, so 0x1234 reads "#001234", while
        // the item data keeps the whole value for Store.
        c->addItem(QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')), QVariant::fromValue(uint(rgb)));
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}
}  // namespace

void CTracePropertiesDlg::Load(const CTracePageValues& v) {
    CTracePageBase::Load(v);
    minLabel->setText(QString::fromStdString(v.minLabel));
    maxLabel->setText(QString::fromStdString(v.maxLabel));
    Check(thickness, v.thickness);
    Check(style, v.penStyle);
    Check(color, v.colorIndex);
    // A scale type other than logarithmic is shown as linear.
    Check(scaleType, v.scaleType == kScaleLogarithmic ? 1 : 0);
    fillKind->setCurrentIndex(v.fillKind >= 0 && v.fillKind < int(kFillKindNames.size()) ? v.fillKind : 0);
    fillValue->setText(FloatText(v.fillValue));
    fillCurve->clear();
    for (const std::string& n : v.curveNames) fillCurve->addItem(QString::fromStdString(n));
    if (!v.fillCurve.empty() && fillCurve->findText(QString::fromStdString(v.fillCurve)) < 0)
        fillCurve->addItem(QString::fromStdString(v.fillCurve));  // a curve the document no longer has
    // Adding the first item to an empty list selects it, so the index is set explicitly. When the
    // trace names no curve this normally gives -1, and Store reads an empty name back.
    fillCurve->setCurrentIndex(fillCurve->findText(QString::fromStdString(v.fillCurve)));
    SelectFillColor(fillColor, v.fillColor);
    SelectFillColor(fillOtherColor, v.fillOtherColor);
    UpdateFillControls();
}

bool CTracePropertiesDlg::Store(CTracePageValues& v, QString& error) const {
    if (!CTracePageBase::Store(v, error)) return false;
    // Unlike the track, these three take -1 when no button is checked, and that is what
    // CheckTracePage receives below.
    v.thickness = thickness->checkedId();
    v.penStyle = style->checkedId();
    v.colorIndex = color->checkedId();
    v.scaleType = scaleType->checkedId() == 1 ? kScaleLogarithmic : kScaleLinear;
    v.fillKind = std::max(0, fillKind->currentIndex());
    // The cut-off is parsed just for the kind that uses it, so leftover text in the disabled field
    // can't stop the user from closing the sheet.
    if (v.fillKind == CCurveFill::Value && !ParseFloat(fillValue, v.fillValue)) {
        error = "Please enter a number.";
        return false;
    }
    v.fillCurve = fillCurve->currentText().toStdString();
    v.fillColor = fillColor->currentData().toUInt();
    v.fillOtherColor = fillOtherColor->currentData().toUInt();
    // An edge fill has no second side, so the colour still selected in the disabled list is not
    // stored.
    if (v.fillKind == CCurveFill::LeftEdge || v.fillKind == CCurveFill::RightEdge) v.fillOtherColor = kNoFill;
    // Runs last because it judges the page's values together, after they have been gathered in v.
    // An empty text means no objection.
    const std::string problem = CheckTracePage(v);
    if (!problem.empty()) {
        error = QString::fromStdString(problem);
        return false;
    }
    return true;
}

// ---- image trace page --------------------------------------------------------------------------

CImagePropertiesDlg::CImagePropertiesDlg(QWidget* parent) : CTracePageBase(parent) {
    // Read-only limits make the base Store skip both fields, so an image keeps its loaded values,
    // while Load can still display them.
    minValue->setReadOnly(true);
    maxValue->setReadOnly(true);
    grid_->setRowStretch(nextRow_, 1);
}

// ---- sonic page ----------------------------------------------------------------------------------

CSonicPropertiesDlg::CSonicPropertiesDlg(QWidget* parent) : CTracePageBase(parent) {
    grid_->addWidget(new QLabel("Intensity Multiplier", this), nextRow_, 0);
    intensity = new QSpinBox(this);
    // The spin box clamps what Load gives it: a multiplier of 0 becomes 1 and 25 becomes 10, and
    // Store writes the clamped number back.
    intensity->setRange(1, 10);
    grid_->addWidget(intensity, nextRow_, 1);
    acquisition = new QLabel("Acquisition Properties: Unknown.", this);
    acquisition->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->addWidget(acquisition, nextRow_ + 1, 0, 1, 4);
    grid_->setRowStretch(nextRow_ + 1, 1);
}

void CSonicPropertiesDlg::Load(const CTracePageValues& v) {
    CTracePageBase::Load(v);
    minLabel->setText(QString::fromStdString(v.loLabel));
    maxLabel->setText(QString::fromStdString(v.hiLabel));
    intensity->setValue(v.intensityMultiplier);
    acquisition->setText(QString::fromStdString(v.acquisitionText));
    // Read-only also decides what Store does: the base class then leaves scaleMin and scaleMax as
    // loaded.
    minValue->setReadOnly(v.windowReadOnly);
    maxValue->setReadOnly(v.windowReadOnly);
    intensity->setReadOnly(v.windowReadOnly);
}

bool CSonicPropertiesDlg::Store(CTracePageValues& v, QString& error) const {
    if (!CTracePageBase::Store(v, error)) return false;
    v.loLabel = minLabel->text().toStdString();
    v.hiLabel = maxLabel->text().toStdString();
    v.intensityMultiplier = intensity->value();
    return true;
}

// ---- the sheet -------------------------------------------------------------------------------------

CTraceTabDlg::CTraceTabDlg(CStrataquillDoc& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle("Trace Properties");
    // Pages are loaded from this snapshot, and Values() and accept() start from copies of it, so
    // it must stay unchanged while the sheet is open.
    initial_ = FillPropertySheet(doc_);
    tabs_ = new QTabWidget(this);
    tabs_->setUsesScrollButtons(true);  // one scrolling row of tabs
    depth_ = new CDepthPropertiesDlg(tabs_);
    depth_->Load(initial_.depth);
    tabs_->addTab(depth_, QString::fromStdString(initial_.depth.tabTitle));
    for (const CTracePageValues& p : initial_.traces) {
        CTracePageBase* page = nullptr;
        // Each kind needs a case here, because page is used right after the switch and would still
        // be null for a kind without one.
        switch (p.kind) {
        case TracePageKind::Line: page = new CTracePropertiesDlg(tabs_); break;
        case TracePageKind::Image: page = new CImagePropertiesDlg(tabs_); break;
        case TracePageKind::Sonic: page = new CSonicPropertiesDlg(tabs_); break;
        }
        page->Load(p);
        // Pages and traces are matched by index later, so one page must be added per trace, in
        // order. The tab widget owns the pages; this vector just points to them.
        pages_.push_back(page);
        tabs_->addTab(page, QString::fromStdString(p.tabTitle));
    }
    // Counts tabs, not traces: the depth page is tab 0, so trace i is tab i + 1.
    tabs_->setCurrentIndex(initial_.startPage);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTraceTabDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTraceTabDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

CPropertySheetValues CTraceTabDlg::Values() const {
    CPropertySheetValues v = initial_;
    depth_->Store(v.depth);
    for (size_t i = 0; i < pages_.size() && i < v.traces.size(); ++i) {
        QString error;
        // The result is ignored because accept() has already turned away pages that fail. If
        // called earlier, a failing page gives a mix of new and loaded values.
        pages_[i]->Store(v.traces[i], error);
    }
    return v;
}

void CTraceTabDlg::accept() {
    // Every number must read as one before the sheet closes.
    CPropertySheetValues v = initial_;
    // The depth page is left out because its Store has no way to fail.
    for (size_t i = 0; i < pages_.size() && i < v.traces.size(); ++i) {
        QString error;
        if (!pages_[i]->Store(v.traces[i], error)) {
            // The page with the refused entry comes to the front before the message, and returning
            // without QDialog::accept() keeps the sheet open. Checking stops at the first such
            // page.
            tabs_->setCurrentWidget(pages_[i]);
            QMessageBox::warning(this, "Strataquill", error);
            return;
        }
    }
    QDialog::accept();
}

// Reads the widgets again, so the dialog object must still exist, though it may already be closed.
void CTraceTabDlg::Apply() { ApplyPropertySheet(doc_, Values()); }

}  // namespace sq::ui
