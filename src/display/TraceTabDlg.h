#pragma once
// The trace property sheet: the Depth (or Time) page of the document, then one page
// per trace (line, image, or sonic and spectral). OK applies every page at once.
#include <QDialog>
#include <vector>

#include "document/TraceProperties.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace sq::ui {

class CDepthPropertiesDlg : public QWidget {
    Q_OBJECT
public:
    explicit CDepthPropertiesDlg(QWidget* parent = nullptr);
    void Load(const CDepthPageValues& v);
    void Store(CDepthPageValues& v) const;

    QLineEdit* boreholeId = nullptr;
    QComboBox* scaleList = nullptr;
    QButtonGroup* rotation = nullptr;   // ids 1 Horizontal, 0 Vertical
    QButtonGroup* depthUnits = nullptr; // ids 0 Feet, 1 Meters
    QButtonGroup* timeUnits = nullptr;  // ids 2 Seconds, 3 Minutes, 4 Hours, 5 Days

private:
    // Shows the scale list of the unit chosen, keeping the scale selected if it is in it.
    void ShowScaleListOf(int unit);
    float shownScale_ = 0.0f;  // the document's scale, selected when a list holds it
    int listUnit_ = -1;
};

// The common part of every trace page: name, scale, units, track, hidden.
class CTracePageBase : public QWidget {
    Q_OBJECT
public:
    explicit CTracePageBase(QWidget* parent = nullptr);
    virtual void Load(const CTracePageValues& v);
    // False with the field's message when an entry is not a number.
    virtual bool Store(CTracePageValues& v, QString& error) const;

    QLineEdit* name = nullptr;
    QLineEdit* minValue = nullptr;
    QLineEdit* maxValue = nullptr;
    QLabel* minLabel = nullptr;
    QLabel* maxLabel = nullptr;
    QLineEdit* units = nullptr;
    QButtonGroup* track = nullptr;  // ids 0..3
    QCheckBox* hide = nullptr;
    QLineEdit* description = nullptr;  // read only

protected:
    QGridLayout* grid_ = nullptr;
    int nextRow_ = 0;
};

class CTracePropertiesDlg : public CTracePageBase {
    Q_OBJECT
public:
    explicit CTracePropertiesDlg(QWidget* parent = nullptr);
    void Load(const CTracePageValues& v) override;
    bool Store(CTracePageValues& v, QString& error) const override;

    QButtonGroup* thickness = nullptr;  // ids 0 Thin, 1 Medium, 2 Wide
    QButtonGroup* style = nullptr;      // ids 0..4
    QButtonGroup* color = nullptr;      // ids 0..6
    QButtonGroup* scaleType = nullptr;  // ids 0 Linear, 1 Logarithmic
    QComboBox* fillKind = nullptr;      // index = CCurveFill::Kind
    QLineEdit* fillValue = nullptr;     // the cut-off
    QComboBox* fillCurve = nullptr;     // the other curve
    QComboBox* fillColor = nullptr;     // kFillColors, then the file's own colour if other
    QComboBox* fillOtherColor = nullptr;

private:
    void UpdateFillControls();
};

class CImagePropertiesDlg : public CTracePageBase {
    Q_OBJECT
public:
    explicit CImagePropertiesDlg(QWidget* parent = nullptr);
};

class CSonicPropertiesDlg : public CTracePageBase {
    Q_OBJECT
public:
    explicit CSonicPropertiesDlg(QWidget* parent = nullptr);
    void Load(const CTracePageValues& v) override;
    bool Store(CTracePageValues& v, QString& error) const override;

    QSpinBox* intensity = nullptr;
    QLabel* acquisition = nullptr;
};

class CTraceTabDlg : public QDialog {
    Q_OBJECT
public:
    CTraceTabDlg(CStrataquillDoc& doc, QWidget* parent = nullptr);
    // Writes the pages back to the document (after OK).
    void Apply();
    // The pages' current values.
    CPropertySheetValues Values() const;

    QTabWidget* Tabs() const { return tabs_; }
    CDepthPropertiesDlg* DepthPage() const { return depth_; }
    CTracePageBase* TracePage(size_t i) const { return i < pages_.size() ? pages_[i] : nullptr; }

    void accept() override;

private:
    CStrataquillDoc& doc_;
    CPropertySheetValues initial_;
    QTabWidget* tabs_ = nullptr;
    CDepthPropertiesDlg* depth_ = nullptr;
    std::vector<CTracePageBase*> pages_;
};

}  // namespace sq::ui
