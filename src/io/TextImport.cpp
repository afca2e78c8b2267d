#include "io/TextImport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "document/AutoScale.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/LineReader.h"
#include "io/NumberParse.h"
#include "io/SampleStager.h"
#include "io/TextEncoding.h"
#include "io/TextUtil.h"

namespace sq {

namespace {

enum class LineKind { Undecided, Names, Units, Shifts, Tracks, Minima, Maxima, Widths, Styles, Ignored, Data };

// Tokens kept of a line other than a names line: enough for every trace, and a
// generous number for presentation lines read before the names line.
constexpr size_t kMinTokensKept = 65536;
// And no more than this many bytes of them, so that one enormous line cannot fill the
// memory.
constexpr size_t kMaxBytesKept = size_t(16) << 20;

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The token without its last two characters.
std::string_view DropLastTwo(std::string_view t) { return t.size() > 2 ? t.substr(0, t.size() - 2) : std::string_view(); }

int TrackOfCode(std::string_view token) {
    if (token == "0") return 0;
    int code = ParseLenientInt(DropLastTwo(token));
    switch (code) {
    case 1: case 3: case 5: case 18: return 0;
    case 2: case 4: case 6: case 16: return 1;
    case 7: case 9: case 11: return 2;
    case 8: case 10: case 12: return 3;
    default:
        // The code is the track number itself; one that names no track puts the
        // trace in the Left track, as the document does for any such index.
        return code >= 0 && code <= 3 ? code : 0;
    }
}

// A names line whose fields are separated by tabs ("DEPTH<TAB>Water Level<TAB>..."):
// from it on, the table is split on tabs only, so that names keep their blanks.
bool IsTabbedNamesLine(std::string_view text) {
    const size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return false;
    std::string_view first = text.substr(0, tab);
    const size_t b = first.find_first_not_of(" \"");
    if (b == std::string_view::npos) return false;
    first = first.substr(b, first.find_last_not_of(" \"") + 1 - b);
    return first == "DEPTH" || first == "Depth";
}

// A field of a tab-separated line without the blanks and double quotes around it.
std::string_view TabField(std::string_view t) {
    const size_t b = t.find_first_not_of(" \"\r");
    if (b == std::string_view::npos) return {};
    return t.substr(b, t.find_last_not_of(" \"\r") + 1 - b);
}

int PenWidthOfCode(std::string_view token) {
    std::string_view rest = DropLastTwo(token);
    int digit = rest.empty() ? 0 : ParseLenientInt(rest.substr(rest.size() - 1));
    return digit == 2 || digit == 3 ? 3 : digit == 4 ? 4 : 0;
}

class CTextReader {
public:
    CTextReader(CStrataquillDoc& doc, CImportDataChooser& chooser)
        : doc_(doc), chooser_(chooser), splitter_(" ,\"\t"), tabSplitter_("\t") {}
    void Feed(const CLinePiece& piece);
    void Finish();
    // Per trace of the file (k - 1 for trace k): its scale came from a presentation line.
    const std::vector<bool>& ScaleGiven() const { return scaleGiven_; }
    // Data lines passed over because a depth or time was not a finite number.
    size_t SkippedRows() const { return skippedRows_; }
    // What else was changed or skipped, one warning line each.
    std::vector<std::string> Warnings() const;

private:
    void OnToken(std::string_view token);
    LineKind KindOf(std::string& first) const;
    void AddNamedTrace(std::string_view token);
    void HandleLine();
    void HandleUnits();
    void HandleData();
    // Entry k of a presentation list, if that list was read and holds it.
    template <class T>
    static const T* Entry(const std::optional<std::vector<T>>& list, size_t k) {
        return list && k < list->size() ? &(*list)[k] : nullptr;
    }
    template <class T, class F>
    std::vector<T> ListOf(F convert) const {
        std::vector<T> out;
        out.reserve(tokens_.size());
        for (const auto& t : tokens_) out.push_back(convert(t));
        return out;
    }

    CStrataquillDoc& doc_;
    CImportDataChooser& chooser_;
    CTokenSplitter splitter_;
    // Tab-delimited tables (their names line holds a tab) are split on tabs only.
    CTokenSplitter tabSplitter_;
    bool tabs_ = false;

    int verticalUnit_ = -1;
    bool feetDepths_ = false;
    float factor_ = 1.0f;
    int timeColumn_ = -1;
    bool points_ = false;
    std::optional<std::vector<float>> shifts_, minima_, maxima_;
    std::optional<std::vector<int>> tracks_, widths_, styles_;
    std::vector<CSampleStager> stagers_;  // trace k of the file is stagers_[k - 1]
    size_t skippedRows_ = 0;
    size_t nonNumbers_ = 0, nonNumberLines_ = 0, sortedIn_ = 0, repeats_ = 0;
    std::vector<bool> scaleGiven_;

    LineKind kind_ = LineKind::Undecided;
    char firstNonBlank_ = 0;
    bool firstNonBlankSeen_ = false;  // a NUL byte is a character too
    size_t column_ = 0;
    std::vector<std::string> tokens_;
    size_t bytesKept_ = 0;
};

void CTextReader::Feed(const CLinePiece& piece) {
    if (piece.lineStart) {
        kind_ = LineKind::Undecided;
        firstNonBlank_ = 0;
        firstNonBlankSeen_ = false;
        column_ = 0;
        tokens_.clear();
        bytesKept_ = 0;
        if (!tabs_ && IsTabbedNamesLine(piece.text)) tabs_ = true;
    }
    if (!firstNonBlankSeen_) {
        size_t k = piece.text.find_first_not_of(" \t");
        if (k != std::string_view::npos) {
            firstNonBlank_ = piece.text[k];
            firstNonBlankSeen_ = true;
        }
    }
    if (tabs_) {
        tabSplitter_.Feed(piece.text, piece.lineEnd, [this](std::string_view t) {
            // A field of blanks only is no field, as a run of blanks is no token in a
            // table split on blanks.
            if (std::string_view f = TabField(t); !f.empty()) OnToken(f);
        });
    } else {
        splitter_.Feed(piece.text, piece.lineEnd, [this](std::string_view t) { OnToken(t); });
    }
    if (piece.lineEnd && kind_ != LineKind::Undecided) HandleLine();
}

LineKind CTextReader::KindOf(std::string& first) const {
    if (first == "Depth" || first == "Feet" || first == "Meters") first = ToUpper(first);
    if (first == "DEPTH") return LineKind::Names;
    if (first == "FEET" || first == "FT" || first == "METERS" || first == "MTRS" || first == "MTS" || first == "MTR")
        return LineKind::Units;
    if (StartsWith(first, "D:")) return LineKind::Shifts;
    if (StartsWith(first, "T:")) return LineKind::Tracks;
    if (StartsWith(first, "L:")) return LineKind::Minima;
    if (StartsWith(first, "R:")) return LineKind::Maxima;
    if (StartsWith(first, "X:")) return LineKind::Widths;
    if (StartsWith(first, "S:")) return LineKind::Styles;
    if (firstNonBlank_ == '"') return LineKind::Ignored;
    return LineKind::Data;
}

void CTextReader::OnToken(std::string_view token) {
    const size_t column = column_++;
    if (column == 0) {
        std::string first(token);
        kind_ = KindOf(first);
        tokens_.push_back(std::move(first));
        return;
    }
    if (kind_ == LineKind::Names) {
        AddNamedTrace(token);
        return;
    }
    if (kind_ == LineKind::Ignored) return;
    if (tokens_.size() < std::max(stagers_.size() + 1, kMinTokensKept) && bytesKept_ + token.size() <= kMaxBytesKept) {
        bytesKept_ += token.size();
        tokens_.emplace_back(token);
    }
}

void CTextReader::AddNamedTrace(std::string_view token) {
    std::string name(token);
    if (token == "Time" || token == "TIME" || token == "time") {
        int choice = chooser_.ChooseVerticalAxis();
        if (choice < 0 || choice > 3) choice = kTracesVersusDepth;
        if (choice == kTracesVersusTime || choice == kPointsVersusTime) {
            name = "Depth";
            verticalUnit_ = kMinutes;
            timeColumn_ = static_cast<int>(column_ - 1);
        }
        if (choice == kPointsVersusDepth || choice == kPointsVersusTime) points_ = true;
    }
    auto made = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, "");
    CLineTrace* trace = made.get();
    doc_.AddTrace(std::move(made), kLineTraceKind, 0);
    stagers_.emplace_back(trace);
}

void CTextReader::HandleLine() {
    switch (kind_) {
    case LineKind::Units: HandleUnits(); break;
    case LineKind::Shifts: shifts_ = ListOf<float>([](const std::string& t) { return ParseLenientFloat(t); }); break;
    case LineKind::Minima: minima_ = ListOf<float>([](const std::string& t) { return ParseLenientFloat(t); }); break;
    case LineKind::Maxima: maxima_ = ListOf<float>([](const std::string& t) { return ParseLenientFloat(t); }); break;
    case LineKind::Tracks: tracks_ = ListOf<int>([](const std::string& t) { return TrackOfCode(t); }); break;
    case LineKind::Widths: widths_ = ListOf<int>([](const std::string& t) { return PenWidthOfCode(t); }); break;
    case LineKind::Styles: styles_ = ListOf<int>([](const std::string& t) { return t == "0" ? 0 : 1; }); break;
    case LineKind::Data: HandleData(); break;
    default: break;  // names lines are handled token by token; ignored lines
    }
}

void CTextReader::HandleUnits() {
    feetDepths_ = tokens_[0] == "FEET" || tokens_[0] == "FT";
    if (verticalUnit_ == -1) verticalUnit_ = feetDepths_ ? kFeet : kMeters;
    factor_ = verticalUnit_ == kFeet ? 0.3048f : 1.0f;
    for (size_t k = 1; k < tokens_.size() && k - 1 < stagers_.size(); ++k) {
        CLineTrace& t = *stagers_[k - 1].Trace();
        if (t.name == "Depth" && IsTimeUnit(verticalUnit_)) t.units = feetDepths_ ? "Ft" : "Mtrs";
        else t.units = tokens_[k];
        t.verticalUnit = verticalUnit_;
        if (const int* track = Entry(tracks_, k)) {
            t.trackIndex = *track;
            t.track = &doc_.tracks[static_cast<size_t>(*track)];
        }
        if (const float* v = Entry(minima_, k)) t.scaleMin = *v;
        if (const float* v = Entry(maxima_, k)) t.scaleMax = *v;
        if (Entry(minima_, k) || Entry(maxima_, k)) {
            if (scaleGiven_.size() < k) scaleGiven_.resize(k);
            scaleGiven_[k - 1] = true;
        }
        if (const int* w = Entry(widths_, k)) t.penWidth = *w;
        if (const int* s = Entry(styles_, k)) t.penStyle = *s;
        if (widths_ && styles_) t.SetPen(t.penStyle, t.penWidth, 0);
    }
}

void CTextReader::HandleData() {
    double column0 = 0.0;
    const bool column0Number = ParseNumber(tokens_[0], column0);
    const bool timeAxis = timeColumn_ >= 0;
    float vertical;
    if (timeAxis) {
        // A line too short to hold the time column reads as time 0.
        size_t tc = static_cast<size_t>(timeColumn_);
        double seconds = tc < tokens_.size() ? ParseTimeSeconds(tokens_[tc]) : 0.0;
        vertical = NarrowToFloat(seconds) * 0.016666668f;
    } else if (!column0Number && !IsNonFiniteWord(tokens_[0])) {
        // A line that does not start with a number (a word, a stray title) holds no row.
        ++nonNumberLines_;
        return;
    } else {
        vertical = IsNonFiniteWord(tokens_[0]) ? std::numeric_limits<float>::quiet_NaN() : NarrowToFloat(column0);
    }
    // A row at a depth or time that is no finite number (1e999, or a shift beyond the
    // float range) would give a document that cannot be saved: such a row is not read.
    bool rowSkipped = !std::isfinite(vertical);
    for (size_t k = 1; !rowSkipped && k < tokens_.size() && k - 1 < stagers_.size(); ++k) {
        const float* shift = timeAxis ? nullptr : Entry(shifts_, k);
        rowSkipped = !std::isfinite((vertical + (shift ? *shift : 0.0f)) * factor_);
    }
    if (rowSkipped) {
        ++skippedRows_;
        return;
    }
    for (size_t k = 1; k < tokens_.size() && k - 1 < stagers_.size(); ++k) {
        CSampleStager& s = stagers_[k - 1];
        const std::string& token = tokens_[k];
        float value;
        double number = 0.0;
        if (s.Trace()->name == "Depth" && IsTimeUnit(verticalUnit_)) value = column0Number ? NarrowToFloat(column0) : NullValue;
        else if (token.find(':') != std::string::npos) value = NarrowToFloat(ParseTimeSeconds(token));
        else value = ParseNumber(token, number) ? NarrowToFloat(number) : std::numeric_limits<float>::quiet_NaN();
        if (!std::isfinite(value)) {
            // nan, inf, -, abc, 1.#IND, a number beyond the float range: missing
            ++nonNumbers_;
            value = NullValue;
        }
        float position = vertical;
        if (!timeAxis)
            if (const float* shift = Entry(shifts_, k)) position += *shift;
        const float stored = position * factor_;
        if (s.Empty()) {
            s.PushBack(stored, value);
            continue;
        }
        const float first = s.FirstDisplay(), last = s.LastDisplay();
        if (!points_) {
            s.Put(stored, value);  // a position inside the range is sorted in (or a repeat)
        } else if (position <= first) {
            s.PushFront(stored, value);
        } else if (position >= last) {
            s.PushBack(stored, value);
        } else {
            s.InsertInner(position, stored, value);
        }
    }
}

void CTextReader::Finish() {
    for (auto& s : stagers_) {
        s.Commit();
        sortedIn_ = std::max(sortedIn_, s.SortedIn());
        repeats_ = std::max(repeats_, s.Repeats());
    }
    stagers_.clear();
    for (auto& t : doc_.traces) {
        auto* lt = dynamic_cast<CLineTrace*>(t.get());
        if (!lt) continue;
        lt->hidden = false;
        lt->timeAxis = IsTimeUnit(verticalUnit_);
        lt->pointData = points_;
    }
}

std::vector<std::string> CTextReader::Warnings() const {
    return RowCountWarnings(nonNumbers_, nonNumberLines_, sortedIn_, repeats_);
}

}  // namespace

std::string SkippedDepthRowsText(size_t rows) {
    return "Warning: " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
           " with a depth that is not a finite number " + (rows == 1 ? "was" : "were") + " not imported.";
}

double ParseTimeSeconds(std::string_view token) {
    if (token.find(':') == std::string_view::npos) return ParseLenientDouble(token);
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        size_t colon = token.find(':', start);
        fields.push_back(token.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    double seconds = 0.0, place = 1.0;
    for (size_t i = fields.size(); i-- > 0; place *= 60.0) {
        double field = ParseLenientDouble(fields[i]);
        if (field != 0.0) seconds += field * place;  // a zero field adds nothing, even past the double range
    }
    return seconds;
}

size_t ReadTextTable(CStrataquillDoc& doc, CByteSource& source, CImportDataChooser& chooser, size_t blockSize,
                     const CImportOptions& options, std::vector<std::string>* warnings) {
    const size_t first = doc.TraceCount();
    CTextReader reader(doc, chooser);
    CUtf8Source text(source);
    CLineReader lines(text, blockSize);
    CLinePiece piece;
    while (lines.Next(piece)) reader.Feed(piece);
    reader.Finish();
    if (warnings) {
        for (std::string& w : text.Notes()) warnings->push_back(std::move(w));
        for (std::string& w : reader.Warnings()) warnings->push_back(std::move(w));
    }
    if (options.autoScale) PresentImportedCurves(doc, first, reader.ScaleGiven());
    if (options.scaleGiven) *options.scaleGiven = reader.ScaleGiven();
    doc.PositionViews();
    doc.UpdateAllViews(kHintRedraw);
    doc.SetModified();
    return reader.SkippedRows();
}

bool ImportText(CStrataquillDoc& doc, const std::string& path, CImportDataChooser& chooser, CMessageSink& sink,
                const CImportOptions& options) {
    CFileSource file(path);
    if (!file.Ok()) {
        sink.Notify("Error: unable to open file.");
        return false;
    }
    if (IsDefaultTitle(doc.title)) doc.title = TitleOfPath(path);
    std::vector<std::string> warnings;
    const size_t skipped = ReadTextTable(doc, file, chooser, size_t(1) << 20, options, &warnings);
    if (skipped > 0) sink.Warn(SkippedDepthRowsText(skipped));
    for (const std::string& w : warnings) sink.Warn(w);
    return true;
}

}  // namespace sq
