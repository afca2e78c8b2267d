#pragma once
// Scales that enclose a trace's data with round numbers, for the Auto Scale command and
// the import option that presents imported curves.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace sq {

class CTrace;
class CLineTrace;
class CMessageSink;
class CStrataquillDoc;

struct CScaleBounds {
    double lo = 0.0;
    double hi = 0.0;
};

// Round bounds enclosing [min, max]: both ends are multiples of a step of 1, 2 or 5
// times a power of ten, the smallest such step that spans the data in at most ten
// steps. Constant data v are given the range v ± |v|/2 (± 0.5 for 0) before rounding,
// so the curve lies in the middle of the track. Nothing when an end is not finite or
// min > max.
std::optional<CScaleBounds> NiceScaleBounds(double min, double max);

// Whole decades enclosing [min, max] (min > 0): 3 to 2500 gives 1 to 10000; one
// decade at least. Nothing when min is not positive or an end is not finite.
std::optional<CScaleBounds> DecadeScaleBounds(double min, double max);

// Sets a line trace's scale to the round bounds of its values (missing and non-finite
// values left out); a logarithmic trace to the decades of its positive values. A reversed scale (minimum above maximum) stays reversed. False,
// with the scale unchanged, for a trace that is not a line trace or has no value.
// The bounds AutoScaleTrace gives a line trace for a linear or a logarithmic scale:
// nothing when it has no value to enclose or the bounds do not fit a float.
std::optional<CScaleBounds> AutoScaleBounds(const CLineTrace& line, bool logarithmic);
bool AutoScaleTrace(CTrace& trace);

// A warning for each line trace of a document whose stored scale has an end that is
// not a finite number (an older or hand-made file), or whose fill cut-off is none: such
// a curve is drawn on its automatic scale (CLineTrace::DrawnScale), the fill not at all.
void WarnUnusableScales(const CStrataquillDoc& doc, CMessageSink& sink);

// Auto Scale on the selected traces of a document; when any scale changed the document
// is marked modified and its views redrawn. Returns the number of traces changed.
int AutoScaleSelected(CStrataquillDoc& doc);

// Colour index of the n-th imported curve of a track: Black, Red, Blue, Green, Violet
// and Teal in turn (Yellow barely shows on white paper and is left out).
int ImportColorIndex(size_t n);

// The look the import option gives the line traces from index `first` on: each is
// auto-scaled (unless keepScale says the file gave its scale) and takes the next colour
// of its track (ImportColorIndex), counted over those traces.
void PresentImportedCurves(CStrataquillDoc& doc, size_t first, const std::vector<bool>& keepScale = {});

// The look a method's new line traces get so that they can be read at once: each that
// still has the 0 to 100 scale every new output starts with is auto-scaled
// (AutoScaleTrace; a scale the method chose is kept), and each that is still Black
// takes the first colour of the ImportColorIndex order that no other visible line trace
// of its track uses (the order goes round when all are taken; a colour the method chose
// is kept). Traces not in the document, and traces of other
// kinds, are left alone.
void PresentAddedTraces(CStrataquillDoc& doc, const std::vector<CTrace*>& added);

// Notes a document's traces and, later, finds the traces added since. While it lives,
// traces removed from the document are kept alive (unless another keeper already does
// so), so that a trace added in the place of a removed one is never taken for it.
class CNewTraceWatch {
public:
    explicit CNewTraceWatch(CStrataquillDoc& doc);
    ~CNewTraceWatch();
    CNewTraceWatch(const CNewTraceWatch&) = delete;
    CNewTraceWatch& operator=(const CNewTraceWatch&) = delete;

    // The traces of the document that were not there when the watch began, in order.
    std::vector<CTrace*> Added() const;
    // PresentAddedTraces on Added().
    void PresentAdded();

private:
    CStrataquillDoc& doc_;
    std::vector<const CTrace*> before_;
    std::vector<std::unique_ptr<CTrace>> removed_;
    bool keeping_ = false;
};

}  // namespace sq
