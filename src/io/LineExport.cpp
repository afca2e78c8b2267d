#include "io/LineExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/MessageSink.h"
#include "base/OutputFile.h"
#include "base/Text.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/ExportCommon.h"
#include "io/NumberParse.h"
#include "io/TraceSampler.h"

namespace sq {

namespace {

constexpr size_t kMinWidth = 14;
constexpr const char* kGap = "     ";

// The readers convert a number to a double and round that to float. For one float
// (and its negative) the shortest text that std::from_chars<float> reads back lies so
// close to the midpoint between two floats that the detour through a double lands on
// the neighbour; a longer text is written then.
size_t AppendShortest(char* buf, float v) {
    auto r = std::to_chars(buf, buf + 32, v);
    size_t n = static_cast<size_t>(r.ptr - buf);
    double back = 0.0;
    std::from_chars(buf, r.ptr, back);
    if (static_cast<float>(back) == v || !std::isfinite(v)) return n;
    for (int digits = 8; digits <= 17; ++digits) {
        r = std::to_chars(buf, buf + 32, v, std::chars_format::general, digits);
        n = static_cast<size_t>(r.ptr - buf);
        std::from_chars(buf, r.ptr, back);
        if (static_cast<float>(back) == v) break;
    }
    return n;
}

// At most 14 characters for certain: no more than nine significant digits, and fixed
// notation of a magnitude in [0.001, 1e8) needs no more than 14 (-0.00123456789).
bool SurelyFits(float v) {
    const float a = std::fabs(v);
    return a == 0.0f || (a >= 1e-3f && a < 1e8f);
}

// LAS: the text as a double, times 0.3048 for feet, rounded to float.
float LasFeetToStored(double parsed) { return NarrowToFloat(parsed * 0.3048); }

size_t LasFeetText(char* buf, float stored) {
    const double feet = double(stored) / 0.3048;
    // The fewest significant digits that give the stored depth back, found by halving
    // (seventeen always do); the number then in its shortest form (fixed notation where
    // not longer).
    auto reads = [&](int digits, double& parsed) {
        const auto r = std::to_chars(buf, buf + 40, feet, std::chars_format::general, digits);
        std::from_chars(buf, r.ptr, parsed);
        return LasFeetToStored(parsed) == stored;
    };
    int lo = 1, hi = 17;
    double parsed = 0.0, best = feet;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (reads(mid, parsed)) {
            hi = mid;
            best = parsed;
        } else {
            lo = mid + 1;
        }
    }
    if (hi == 17) reads(17, best);
    const auto r = std::to_chars(buf, buf + 40, best);
    return static_cast<size_t>(r.ptr - buf);
}

// Text tables: the text as a float, times the float 0.3048. Not every stored depth is
// such a product; the nearest one is written then.
size_t TextFeetText(char* buf, float stored) {
    const float guess = NarrowToFloat(double(stored) / double(0.3048f));
    float best = guess;
    size_t bestLength = 0;
    float candidate = guess;
    for (int k = 0; k < 2; ++k) candidate = std::nextafter(candidate, -INFINITY);
    char tmp[40];
    for (int k = 0; k < 5; ++k, candidate = std::nextafter(candidate, INFINITY)) {
        if (candidate * 0.3048f != stored) continue;
        const size_t n = AppendShortest(tmp, candidate);
        if (bestLength == 0 || n < bestLength) {
            best = candidate;
            bestLength = n;
        }
    }
    return AppendShortest(buf, best);
}

size_t DepthChars(const CDepthColumn& column, float stored, char* buf) {
    if (column.feet) return column.reader == DepthReader::Las ? LasFeetText(buf, stored) : TextFeetText(buf, stored);
    const float shown = column.displayUnit == kMeters || column.displayUnit == kMinutes
                            ? stored
                            : ToDisplay(column.displayUnit, stored);
    return AppendShortest(buf, shown);
}

std::string Counted(double n, const char* one, const char* many) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.0f ", n);
    return buf + std::string(n == 1.0 ? one : many);
}

void AppendRight(std::string& out, const char* text, size_t n, size_t width) {
    if (n < width) out.append(width - n, ' ');
    out.append(text, n);
    out += kGap;
}

}  // namespace

std::string ShortestText(float v) {
    char buf[40];
    return std::string(buf, AppendShortest(buf, v));
}

std::string DepthText(const CDepthColumn& column, float stored, double* written) {
    char buf[40];
    const size_t n = DepthChars(column, stored, buf);
    if (written) std::from_chars(buf, buf + n, *written);
    return std::string(buf, n);
}

std::vector<const CLineTrace*> ChosenLineTraces(const CStrataquillDoc& doc, const CLineExportOptions& options) {
    std::vector<const CLineTrace*> all = LineTracesOf(doc);
    if (options.curves.empty()) return all;
    std::vector<const CLineTrace*> out;
    for (const std::string& name : options.curves)
        for (const CLineTrace* t : all)
            if (t->name == name && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
}

bool ValidateLineExport(const CStrataquillDoc& doc, const CLineExportOptions& options, CMessageSink& sink) {
    bool ok = true;
    const std::vector<const CLineTrace*> all = LineTracesOf(doc);
    for (const std::string& name : options.curves) {
        if (std::none_of(all.begin(), all.end(), [&](const CLineTrace* t) { return t->name == name; })) {
            sink.Notify("Error: No line trace named \"" + EscapeForMessage(name) + "\" to export.");
            ok = false;
        }
    }
    if (!std::isfinite(options.nullValue)) {
        sink.Notify("Error: The NULL value must be a finite number.");
        ok = false;
    }
    if (!(options.step >= 0.0) || !std::isfinite(options.step) ||
        (options.step > 0.0 && !(static_cast<float>(options.step) > 0.0f))) {
        sink.Notify("Error: The resample step must be a number above 0.");
        ok = false;
    }
    return ok;
}

// One log's samples in depth order (stable), those at a depth that is no finite number
// left out.
struct CSortedLog {
    const CLineTrace* trace = nullptr;
    std::vector<uint32_t> order;  // empty: the stored order is already the depth order
    size_t count = 0;
    float Depth(size_t k) const { return trace->depths[order.empty() ? k : order[k]]; }
    float Value(size_t k) const { return trace->ValueAt(order.empty() ? k : order[k]); }
};

struct CLineExportWriter::Impl {
    const CStrataquillDoc& doc;
    std::vector<const CLineTrace*> traces;
    CLineExportOptions options;
    CDepthColumn depthColumn;
    bool down = true;

    // Stored rows.
    std::vector<CSortedLog> logs;
    double skippedDepths = 0;
    // Grid rows.
    bool grid = false;
    CExportRows rows = CExportRows::Grid(0.0f, 0.0f, 0.0f, true, nullptr);
    std::vector<std::unique_ptr<CTraceSampler>> samplers;

    // Found before writing.
    double rowCount = 0;
    std::vector<size_t> widths;  // depth column, then one per trace
    double nonFinite = 0, clashes = 0;
    char nullText[40];
    size_t nullLength = 0;

    // The row being read: its depth and each log's value, or none.
    float rowDepth = 0.0f;
    std::vector<float> rowValues;
    std::vector<uint8_t> rowHas;
    std::vector<size_t> cursor;  // stored rows: samples taken from each log so far
    // Depths in feet take a search to write: their texts are kept from the first pass.
    bool cacheDepths = false;
    std::string depthTexts;
    std::vector<size_t> depthEnds;

    explicit Impl(const CStrataquillDoc& d) : doc(d) {}

    void SortLogs() {
        for (const CLineTrace* t : traces) {
            CSortedLog log;
            log.trace = t;
            const size_t n = t->depths.size();
            bool sorted = true;
            for (size_t i = 0; i < n && sorted; ++i)
                sorted = std::isfinite(t->depths[i]) && (i == 0 || t->depths[i - 1] <= t->depths[i]);
            if (!sorted) {
                for (size_t i = 0; i < n; ++i)
                    if (std::isfinite(t->depths[i])) log.order.push_back(static_cast<uint32_t>(i));
                    else skippedDepths += 1;
                std::stable_sort(log.order.begin(), log.order.end(),
                                 [t](uint32_t a, uint32_t b) { return t->depths[a] < t->depths[b]; });
                log.count = log.order.size();
            } else {
                log.count = n;
            }
            logs.push_back(std::move(log));
        }
    }

    // Steps through the rows in writing order; false after the last.
    bool NextRow(double k) {
        const size_t n = traces.size();
        if (grid) {
            if (k >= rowCount) return false;
            rowDepth = rows.At(down ? k : rowCount - 1.0 - k);
            for (size_t c = 0; c < n; ++c) {
                rowValues[c] = samplers[c]->ValueAtDepth(rowDepth);
                rowHas[c] = 1;
            }
            return true;
        }
        // The next depth of the union: the shallowest (deepest going up) next sample of
        // any log; every log with a sample there gives it.
        bool any = false;
        for (size_t c = 0; c < n; ++c) {
            const CSortedLog& log = logs[c];
            if (cursor[c] >= log.count) continue;
            const float d = log.Depth(down ? cursor[c] : log.count - 1 - cursor[c]);
            if (!any || (down ? d < rowDepth : d > rowDepth)) rowDepth = d;
            any = true;
        }
        if (!any) return false;
        for (size_t c = 0; c < n; ++c) {
            const CSortedLog& log = logs[c];
            rowHas[c] = 0;
            if (cursor[c] >= log.count) continue;
            const size_t i = down ? cursor[c] : log.count - 1 - cursor[c];
            if (log.Depth(i) != rowDepth) continue;
            rowValues[c] = log.Value(i);
            rowHas[c] = 1;
            ++cursor[c];
        }
        return true;
    }

    void Restart() { std::fill(cursor.begin(), cursor.end(), size_t(0)); }

    // The text of the depth of the current row, row k.
    size_t DepthChars(char* buf, double k) const {
        if (grid) return AppendShortest(buf, rowDepth);
        if (cacheDepths && k < double(depthEnds.size())) {
            const size_t i = static_cast<size_t>(k);
            const size_t start = i == 0 ? 0 : depthEnds[i - 1];
            std::memcpy(buf, depthTexts.data() + start, depthEnds[i] - start);
            return depthEnds[i] - start;
        }
        return sq::DepthChars(depthColumn, rowDepth, buf);
    }
    // The text of value c of the current row.
    size_t ValueChars(size_t c, char* buf) const {
        const float v = rowValues[c];
        if (!rowHas[c] || IsNull(v) || !std::isfinite(v)) {
            std::memcpy(buf, nullText, nullLength);
            return nullLength;
        }
        return AppendShortest(buf, v);
    }
};

CLineExportWriter::CLineExportWriter(const CStrataquillDoc& doc, std::vector<const CLineTrace*> traces,
                                     const CLineExportOptions& options, CDepthColumn depthColumn, bool defaultDown)
    : impl_(new Impl(doc)) {
    impl_->traces = std::move(traces);
    impl_->options = options;
    impl_->depthColumn = depthColumn;
    impl_->down = options.order == ExportOrder::Default ? defaultDown : options.order == ExportOrder::Down;
}

CLineExportWriter::~CLineExportWriter() { delete impl_; }

bool CLineExportWriter::Prepare(CMessageSink& sink) {
    Impl& m = *impl_;
    const size_t n = m.traces.size();
    m.rowValues.assign(n, 0.0f);
    m.rowHas.assign(n, 0);
    m.cursor.assign(n, 0);
    m.nullLength = AppendShortest(m.nullText, m.options.nullValue);
    summary_ = CExportSummary{};
    if (m.options.step > 0.0) {
        // A regular grid over the document's depth range, from the top down; the rows
        // that fall on the first log's samples take their depths as stored.
        m.grid = true;
        summary_.resampled = true;
        m.rows = CExportRows::Grid(m.doc.FirstDepthMin(), m.doc.LastDepthMax(), static_cast<float>(m.options.step),
                                   true, m.traces.front());
        m.rowCount = m.rows.Count();
        if (!ConfirmGridSize(m.traces, m.rowCount, sink)) return false;
        m.samplers = SamplersOf(m.traces);
    } else {
        m.SortLogs();
        m.cacheDepths = m.depthColumn.feet;
    }

    // What the rows hold: the widths of the columns, the first and last depth, and
    // whether the depths are regular.
    m.widths.assign(n + 1, kMinWidth);
    std::vector<double> written;
    char buf[64];
    double k = 0;
    float previous = 0.0f;
    for (; m.NextRow(k); k += 1.0) {
        if (m.grid && k > 0 && m.rowDepth == previous) {
            sink.Warn(kGridStalled);
            return false;
        }
        previous = m.rowDepth;
        const size_t dn = m.DepthChars(buf, k);
        m.widths[0] = std::max(m.widths[0], dn);
        if (k == 0) summary_.first.assign(buf, dn);
        summary_.last.assign(buf, dn);
        if (!m.grid) {
            double w = 0.0;
            std::from_chars(buf, buf + dn, w);
            written.push_back(w);
        }
        if (m.cacheDepths) {
            m.depthTexts.append(buf, dn);
            m.depthEnds.push_back(m.depthTexts.size());
        }
        for (size_t c = 0; c < n; ++c) {
            const float v = m.rowValues[c];
            if (!m.rowHas[c] || IsNull(v)) continue;
            if (!std::isfinite(v)) m.nonFinite += 1;
            else if (v == m.options.nullValue) m.clashes += 1;
            if (SurelyFits(v)) continue;
            m.widths[c + 1] = std::max(m.widths[c + 1], m.ValueChars(c, buf));
        }
    }
    m.rowCount = k;
    summary_.rows = k;
    for (size_t c = 0; c < n; ++c) m.widths[c + 1] = std::max(m.widths[c + 1], m.nullLength);
    if (summary_.first.empty()) summary_.first = summary_.last = "0";

    if (m.grid) {
        summary_.step = ShortestText(static_cast<float>(m.down ? m.options.step : -m.options.step));
    } else {
        summary_.step = "0";
        const size_t rows = written.size();
        if (rows >= 2) {
            // Regular: every row within a thousandth of the step (or, for a fine step far
            // from zero, four units in the last place of a float) of first + i x step.
            const double first = written.front(), last = written.back();
            const double step = (last - first) / double(rows - 1);
            const float deepest = static_cast<float>(std::max(std::fabs(first), std::fabs(last)));
            const double ulp = double(std::nextafter(deepest, INFINITY)) - double(deepest);
            const double tol = std::max(1e-3 * std::fabs(step), 4.0 * ulp);
            double worst = 0.0;
            for (size_t i = 0; i < rows; ++i) worst = std::max(worst, std::fabs(written[i] - (first + double(i) * step)));
            if (step != 0.0 && std::isfinite(step) && worst <= tol) {
                // The shortest step whose grid stays as close.
                for (int digits = 1; digits <= 17; ++digits) {
                    auto r = std::to_chars(buf, buf + sizeof buf, step, std::chars_format::general, digits);
                    double s = 0.0;
                    std::from_chars(buf, r.ptr, s);
                    if (worst + std::fabs(s - step) * double(rows - 1) <= tol || digits == 17) {
                        r = std::to_chars(buf, buf + sizeof buf, s);
                        summary_.step.assign(buf, static_cast<size_t>(r.ptr - buf));
                        break;
                    }
                }
            }
        }
    }
    m.Restart();
    if (m.grid) m.samplers = SamplersOf(m.traces);
    if (m.skippedDepths > 0)
        sink.Warn("Warning: " +
                  Counted(m.skippedDepths, "sample at a depth that is not a finite number was not exported.",
                          "samples at a depth that is not a finite number were not exported."));
    return true;
}

bool CLineExportWriter::WriteRows(COutputFile& f) {
    Impl& m = *impl_;
    std::string& out = f.Buffer();
    char buf[64];
    for (double k = 0; m.NextRow(k); k += 1.0) {
        AppendRight(out, buf, m.DepthChars(buf, k), m.widths[0]);
        for (size_t c = 0; c < m.traces.size(); ++c) AppendRight(out, buf, m.ValueChars(c, buf), m.widths[c + 1]);
        out += "\r\n";
        if (!f.MaybeFlush()) return false;
    }
    return true;
}

void CLineExportWriter::Report(CMessageSink& sink) const {
    const Impl& m = *impl_;
    const std::string null = std::string(m.nullText, m.nullLength);
    if (m.nonFinite > 0)
        sink.Warn("Warning: " +
                  Counted(m.nonFinite, "value that is not a finite number was", "values that are not finite numbers were") +
                  " written as the NULL value " + null + ".");
    if (m.clashes > 0)
        sink.Warn("Warning: " + Counted(m.clashes, "value equals", "values equal") + " the NULL value " + null +
                  " and will read back as missing.");
}

}  // namespace sq
