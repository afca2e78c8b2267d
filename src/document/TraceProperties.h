#pragma once
// The values behind the trace property sheet: the document's depth (or time) page and
// one page per trace. Fill reads them from a document, Apply writes what the user
// confirmed back to it. The dialog only shows and edits these structs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CTrace;
class CSonicTrace;
class CSpectralTrace;

// One entry of the scale list: its text, display units per inch and the major grid
// spacing in page units that goes with it.
struct CScaleEntry {
    const char* text;
    float depthScale;
    int32_t spacing;
    // Major grid interval in display units when it is not depthScale x spacing / 100
    // (the metric ratios, whose round intervals are no whole number of page units).
    float interval = 0.0f;
};
// The scales of feet and time documents (the first 14 as they always were, then the
// coarser ones that long logs need).
extern const std::array<CScaleEntry, 18> kScaleEntries;
// The scales of metre documents: true ratios on paper (1:500 is 5 m per centimetre)
// and whole metres per inch.
extern const std::array<CScaleEntry, 17> kMetricScaleEntries;
// Entry whose depthScale equals `scale` exactly; -1 when none does.
int FindScaleEntry(float scale);
// The scale list a document of this vertical unit offers, from fine to coarse.
std::vector<CScaleEntry> ScaleListFor(int32_t verticalUnit);
// Index in `list` of the entry whose depthScale equals `scale` exactly; -1 when none.
int FindScaleEntry(const std::vector<CScaleEntry>& list, float scale);
// The major grid interval of a document (display units): the interval of its metric
// ratio when it is a metre document at one, else depthScale x majorSpacing / 100.
double GridIntervalOf(const CStrataquillDoc& doc);
// True when the document's grid is one of the metric ratios' (an interval that is not
// a whole number of page units).
bool HasMetricGrid(const CStrataquillDoc& doc);
// Gives the document and every trace a scale and the document and tracks its spacing.
void SetDocumentScale(CStrataquillDoc& doc, const CScaleEntry& e);

struct CDepthPageValues {
    std::string tabTitle;  // "Depth" or "Time"
    std::string boreholeId;
    // The scale list of the document's unit; scaleEntry indexes ScaleListFor the unit
    // chosen on the page (the dialog shows that list).
    std::vector<CScaleEntry> scaleList;
    int scaleEntry = -1;       // -1: no entry selected
    int textHorizontal = 1;    // 1 Horizontal, 0 Vertical
    int verticalUnit = -1;     // 0..5; -1 when no radio is selected
    bool depthGroupEnabled = true;
    bool timeGroupEnabled = false;
};

enum class TracePageKind { Line, Image, Sonic };

// One trace page. Fields a page kind does not show are left at their defaults.
struct CTracePageValues {
    TracePageKind kind = TracePageKind::Line;
    std::string tabTitle;
    std::string name;
    std::string units;
    float scaleMin = 0.0f;
    float scaleMax = 100.0f;
    int trackIndex = 0;
    bool hidden = false;
    std::string description;  // what the imported file says of the trace; read only
    // Line page.
    std::string minLabel, maxLabel;  // "(%6.2f)" of the smallest and largest value
    int thickness = -1;              // 0 Thin, 1 Medium, 2 Wide, -1 none selected
    int penStyle = 0;                // 0..4, -1 none selected
    int colorIndex = 0;              // 0..6, -1 none selected
    int scaleType = 0;               // kScaleLinear or kScaleLogarithmic
    int fillKind = 0;                // CCurveFill::Kind
    float fillValue = 0.0f;
    std::string fillCurve;
    uint32_t fillColor = 0xFFFFFFFFu, fillOtherColor = 0xFFFFFFFFu;
    std::vector<std::string> curveNames;  // the document's other line traces, for the fill
    // Sonic page (also spectral traces).
    std::string loLabel, hiLabel;    // "(%6.2f)" of t0 and t0 + T
    int intensityMultiplier = 1;     // 1..10 on the page
    std::string acquisitionText;
    bool windowReadOnly = false;     // minimum, maximum and multiplier not editable
};

struct CPropertySheetValues {
    CDepthPageValues depth;
    std::vector<CTracePageValues> traces;  // one per trace, in document order
    int startPage = 0;                     // 0 depth page, n the n-th trace's page
};

// The colours a fill offers, by name ("None" is kNoFill).
struct CFillColor {
    const char* name;
    uint32_t rgb;  // 0x00BBGGRR
};
extern const std::array<CFillColor, 11> kFillColors;
// Fill kinds as the page lists them (index = CCurveFill::Kind).
extern const std::array<const char*, 5> kFillKindNames;

// Pen widths of the three thickness radios.
inline constexpr int32_t kThicknessWidths[3] = {0, 3, 4};

CPropertySheetValues FillPropertySheet(const CStrataquillDoc& doc);
// The message for a line page whose values cannot be shown (scale ends and a fill
// cut-off that are not finite numbers; a logarithmic scale needs positive ends); empty
// when the page is fine.
std::string CheckTracePage(const CTracePageValues& p);
// Applies the sheet (OK): vertical unit, scale and spacing, text rotation, borehole
// identity, then every trace page; marks the document modified and sends hint 2.
void ApplyPropertySheet(CStrataquillDoc& doc, const CPropertySheetValues& values);

// v between parentheses in its shortest exact form ("(92.6)", "(0.0002)").
std::string RangeLabel(double v);
// The number between the parentheses of a range label; 0 when there is none.
double ParseRangeLabel(const std::string& label);

// The acquisition text of the Sonic page and whether the tool type makes the time
// window read-only.
std::string SonicAcquisitionText(const CSonicTrace& t, bool* windowReadOnly = nullptr);

// The time window and gain the Sonic page stores back: the window is kept inside
// [lo, hi] (the range labels) and rxGain takes the new multiplier.
struct CSonicWindowResult {
    float scaleMin, scaleMax;
    int32_t rxGain;
};
CSonicWindowResult ResolveSonicWindow(float enteredMin, float enteredMax, double lo, double hi,
                                      int32_t oldGain, int multiplier);

}  // namespace sq
