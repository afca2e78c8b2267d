#pragma once
// What the text and LAS exports write as rows: the choices a user makes (which curves,
// the NULL value, the depth order, an optional resample step), the rows that follow
// from them and the numbers as text.
//
// Without a resample step the rows are the stored samples: the depths the chosen line
// traces share, or the union of their depths where they differ, each log giving its
// own value at its own depths and the NULL value elsewhere. Every depth and value is
// written with the fewest digits that read back as the same single-precision number.
// With a resample step the rows are a regular grid over the document's depth range and
// each log's value is interpolated there (ValueAtDepth).
#include <cstdint>
#include <string>
#include <vector>

#include "document/VerticalUnit.h"

namespace sq {

class CStrataquillDoc;
class CLineTrace;
class CMessageSink;
class COutputFile;

enum class ExportOrder { Default, Up, Down };

struct CLineExportOptions {
    // Names of the line traces to write, in this order (every line trace of that name);
    // empty: every line trace in document order.
    std::vector<std::string> curves;
    // Written for a missing value (and for a value that is not a finite number).
    float nullValue = NullValue;
    // Up: deepest row first; Down: shallowest first; Default: the format's own order
    // (LAS up, text down).
    ExportOrder order = ExportOrder::Default;
    // Above 0: resample every log on a regular grid of this step (display units).
    double step = 0.0;
};

// Which reader the depths are written for: the number as written maps back to a stored
// depth differently in a LAS file (double times 0.3048 for feet) and in a text table
// (float times the float 0.3048).
enum class DepthReader { Las, Text };

// How the depth column is written: the file's depth unit is feet (the stored metres
// converted so that the reader gives them back) or the stored value itself, or, for
// time traces, the value shown in `displayUnit`.
struct CDepthColumn {
    DepthReader reader = DepthReader::Las;
    bool feet = false;
    int32_t displayUnit = 1;  // VerticalUnit of the values written when not feet
};

// The shortest text that reads back as exactly v (std::to_chars: locale-independent).
std::string ShortestText(float v);
// The shortest text of the depth column for a stored depth, and the number it stands for
// (display units).
std::string DepthText(const CDepthColumn& column, float stored, double* written = nullptr);

// False, after its message, when an option cannot be used: an unknown curve name, a
// NULL value or resample step that is not a finite number (the step must be above 0).
bool ValidateLineExport(const CStrataquillDoc& doc, const CLineExportOptions& options, CMessageSink& sink);

// The line traces an export writes: the chosen ones, or all.
std::vector<const CLineTrace*> ChosenLineTraces(const CStrataquillDoc& doc, const CLineExportOptions& options);

// The rows of an export, before any is written: their count, the first and last depth
// as written and the step when the rows are regular (0 otherwise; negative when the
// rows go up).
struct CExportSummary {
    double rows = 0.0;
    std::string first, last;
    std::string step;  // "0" when the rows are not regular
    bool resampled = false;
};

// Writes the data rows into `out` (flushing it as it grows): the depth, then each
// trace's value, each right-aligned in a column at least 14 wide and wide enough for its
// longest number, followed by five spaces; lines end with CR LF. `summary` is filled
// before the first row is written (`head` is then called to write what precedes the
// rows). False after its message when the user declines a huge grid, the grid's step
// is lost in the precision of its depths, or a write fails; warnings say what was
// written differently from what is stored.
class CLineExportWriter {
public:
    CLineExportWriter(const CStrataquillDoc& doc, std::vector<const CLineTrace*> traces,
                      const CLineExportOptions& options, CDepthColumn depthColumn, bool defaultDown);
    ~CLineExportWriter();
    CLineExportWriter(const CLineExportWriter&) = delete;
    CLineExportWriter& operator=(const CLineExportWriter&) = delete;

    // Prepares the rows: false after its message when the export cannot go on.
    bool Prepare(CMessageSink& sink);
    const CExportSummary& Summary() const { return summary_; }
    // Writes the rows; false when a write fails (the caller reports it).
    bool WriteRows(COutputFile& f);
    // The warnings about values written as NULL, said after a successful write.
    void Report(CMessageSink& sink) const;

private:
    struct Impl;
    Impl* impl_;
    CExportSummary summary_;
};

// The grid's step is lost in the precision of its depths: the table cannot be written.
inline constexpr const char* kGridStalled =
    "Error: the depth step is too small for the depths of this document; nothing was exported.";

}  // namespace sq
