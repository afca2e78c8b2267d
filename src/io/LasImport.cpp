#include "io/LasImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "document/AutoScale.h"

#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "base/Text.h"
#include "io/LineReader.h"
#include "io/NumberParse.h"
#include "io/SampleStager.h"
#include "io/TextEncoding.h"
#include "io/TextUtil.h"
#include "units/Units.h"

namespace sq {

namespace {

enum class Section { None, Version, Well, Parameter, Curves, Data };
enum class LineMode { Leading, Skip, Collect, Data };
enum class Delimiter { Space, Comma, Tab };

constexpr size_t kMaxHeaderLine = 64 * 1024;
// Data lines are read word by word as they arrive, whatever their length; a word (or a
// LAS 3.0 field) keeps at most this many characters, far more than any number has.
constexpr size_t kMaxToken = 4096;
// A well section holds a few dozen items; a file that claims more is not kept whole.
constexpr size_t kMaxWellItems = 1024;

class CLasReader {
public:
    explicit CLasReader(CStrataquillDoc& doc) : doc_(doc) {}

    void Feed(const CLinePiece& piece);
    // Ends the file: the samples go into the traces; what the file lacked or what was
    // skipped goes into the result. Without curves the document is left as it was.
    CLasReadResult Finish();

private:
    void HandleHeaderLine(std::string_view line);
    void HandleVersionLine(std::string_view line);
    void HandleWellLine(std::string_view line);
    void HandleCurveLine(std::string_view line);
    void HandleParameterLine(std::string_view line);
    // Data lines, in pieces: words (LAS 2.0) or fields (LAS 3.0) as they come.
    void FeedData(std::string_view text);
    void StartWord();
    void WordChar(char c);
    void EndWord();
    void EmitPart();
    void DispatchWord(const std::string& word, bool comma, bool several);
    void FeedLas3(std::string_view text);
    void CloseLas3Field();
    void EndLas3Line();
    void HandleToken(std::string_view token);
    void StartRecord(std::string_view depthText);
    // A data value: NULL and what is not a number become -9999.99 (the latter counted).
    float DataValue(std::string_view token);
    void EndDataLine();
    void StoreValue(CSampleStager& s, float value);
    void SettleSecondCurveSection();
    std::string NoCurvesReason() const;
    CWellItem ParseItem(std::string_view line) const;

    CStrataquillDoc& doc_;
    Section section_ = Section::None;
    bool metres_ = true;
    bool depthCurveSeen_ = false;
    std::optional<float> null_;
    int recordIndex_ = -1;
    float recordDepth_ = 0.0f;
    bool skipRecord_ = false;  // the record's depth is no finite number: its values go nowhere
    std::vector<CSampleStager> stagers_;

    // What the header says.
    double version_ = 0.0;  // VERS of ~V; 0 when not given
    bool las3_ = false;
    bool unwrapped_ = false;  // WRAP. NO: every data line is one whole record
    Delimiter delimiter_ = Delimiter::Space;
    bool las3CurvesDone_ = false, las3DataDone_ = false;  // the first log data set only
    std::vector<CWellItem> wellItems_, parameters_;

    // What the file holds of its structure, for the message when no curve is found.
    bool anySection_ = false;        // a ~V, ~W, ~C or ~A line
    bool curveSection_ = false;      // a curve section
    // The mnemonics of the curve section that made the traces (depth first), and those
    // of a later curve section, which is read only when it names the same curves.
    std::vector<std::string> curveNames_, secondNames_;
    bool inSecondCurves_ = false;
    bool skipLaterData_ = false;  // a later curve section named other curves

    // What was skipped, said once each at the end.
    size_t nonFiniteRows_ = 0;
    size_t nonNumberLines_ = 0;  // data lines that do not start with a number
    size_t nonNumbers_ = 0;      // values that are not numbers
    size_t longLines_ = 0, shortLines_ = 0;
    size_t strayDataLines_ = 0;       // lines of numbers in the header sections
    size_t dataBeforeCurves_ = 0;     // data lines before any curve was declared
    size_t dataAfterOtherCurves_ = 0; // data lines after a curve section naming other curves
    bool extraOnLine_ = false;

    LineMode mode_ = LineMode::Leading;
    std::string line_;  // a header line being collected
    bool firstTokenOfLine_ = true;
    bool skipLine_ = false;  // the data line does not start with a number: the rest goes nowhere

    // The word of a LAS 2.0 data line being read. A word with commas is one number with
    // a decimal comma (123,4) when the line has several words, otherwise several values;
    // so a first word with a comma waits for the second word (or the line's end).
    bool inWord_ = false;
    std::string word_;
    bool wordComma_ = false;
    bool wordSplit_ = false;  // longer than kMaxToken: split at its commas as it comes
    size_t wordsOnLine_ = 0;
    std::string held_;
    bool holding_ = false;

    // The field of a LAS 3.0 data line being read.
    std::string field_;
    bool fieldAny_ = false, quoted_ = false;
    size_t fieldIndex_ = 0;
};

// True for a line made only of numbers (a data line outside the data section).
bool LooksLikeDataLine(std::string_view line) {
    size_t words = 0;
    size_t i = 0;
    while (i < line.size()) {
        i = line.find_first_not_of(" \t,", i);
        if (i == std::string_view::npos) break;
        size_t j = line.find_first_of(" \t,", i);
        if (j == std::string_view::npos) j = line.size();
        const std::string_view w = line.substr(i, j - i);
        size_t k = 0;
        if (k < w.size() && (w[k] == '+' || w[k] == '-')) ++k;
        bool digits = false;
        while (k < w.size() && w[k] >= '0' && w[k] <= '9') ++k, digits = true;
        if (k < w.size() && w[k] == '.') ++k;
        while (k < w.size() && w[k] >= '0' && w[k] <= '9') ++k, digits = true;
        if (digits && k < w.size() && (w[k] == 'e' || w[k] == 'E')) {
            ++k;
            if (k < w.size() && (w[k] == '+' || w[k] == '-')) ++k;
            while (k < w.size() && w[k] >= '0' && w[k] <= '9') ++k;
        }
        if (!digits || k != w.size()) return false;
        ++words;
        i = j;
    }
    return words > 0;
}

void CLasReader::Feed(const CLinePiece& piece) {
    std::string_view text = piece.text;
    if (piece.lineStart) {
        mode_ = LineMode::Leading;
        line_.clear();
        firstTokenOfLine_ = true;
        skipLine_ = false;
        inWord_ = wordComma_ = wordSplit_ = holding_ = false;
        word_.clear();
        wordsOnLine_ = 0;
        field_.clear();
        fieldAny_ = quoted_ = false;
        fieldIndex_ = 0;
    }
    if (mode_ == LineMode::Leading) {
        text = TrimLeft(text);
        if (!text.empty()) {
            if (text.front() == '#') {
                mode_ = LineMode::Skip;
            } else if (text.front() == '~' || section_ != Section::Data) {
                mode_ = LineMode::Collect;
            } else if (skipLaterData_) {
                mode_ = LineMode::Skip;  // the data of a curve section naming other curves
                ++dataAfterOtherCurves_;
            } else if (stagers_.empty()) {
                mode_ = LineMode::Skip;  // no curve to fill yet
                ++dataBeforeCurves_;
            } else {
                mode_ = LineMode::Data;
            }
        }
    }
    switch (mode_) {
    case LineMode::Leading:
    case LineMode::Skip: break;
    case LineMode::Collect:
        if (line_.size() < kMaxHeaderLine) line_.append(text.substr(0, kMaxHeaderLine - line_.size()));
        if (piece.lineEnd) HandleHeaderLine(line_);
        break;
    case LineMode::Data:
        if (las3_) {
            FeedLas3(text);
            if (piece.lineEnd) EndLas3Line();
            break;
        }
        FeedData(text);
        if (piece.lineEnd) {
            if (inWord_) EndWord();
            if (holding_) {
                holding_ = false;
                DispatchWord(held_, true, false);
            }
            EndDataLine();
        }
        break;
    }
}

// Upper-case name of a section title: the text after '~' up to a blank, '|' or '['.
std::string SectionName(std::string_view line) {
    return ToUpper(CutAtAny(line.substr(1), " \t|["));
}

void CLasReader::HandleHeaderLine(std::string_view line) {
    if (line.front() == '~') {
        SettleSecondCurveSection();
        // A section is known by its letter, in either case (~c, ~Curve, ~a, ~ascii).
        const char letter = line.size() > 1 ? UpperChar(line[1]) : '\0';
        if (letter == 'V') section_ = Section::Version;
        else if (letter == 'W') section_ = Section::Well;
        else if (letter == 'P') section_ = Section::Parameter;
        else if (letter == 'C') section_ = Section::Curves;
        else if (letter == 'A') section_ = Section::Data;
        else section_ = Section::None;
        if (section_ != Section::None) anySection_ = true;
        if (las3_) {
            // LAS 3.0 names the curves and data of the log ~Log_Definition and
            // ~Log_Data (~Curve and ~Ascii still serve) beside the definitions and data
            // of other kinds (~Core_Definition, ~Tops_Data ...), which are read past.
            // Only the first log set is read: a file may carry further runs as
            // ~Log_Definition[2] and so on.
            const std::string name = SectionName(line);
            const std::string_view title = CutAtAny(line, " \t|");
            const size_t bracket = title.find('[');
            const bool firstSet = bracket == std::string_view::npos || title.substr(bracket, 3) == "[1]";
            if (section_ == Section::Curves || section_ == Section::Data) section_ = Section::None;
            if (name == "LOG_PARAMETER") section_ = Section::Parameter;
            if (name == "LOG_DEFINITION" || name == "C" || name.rfind("CURVE", 0) == 0) {
                if (firstSet && !las3CurvesDone_) section_ = Section::Curves;
                las3CurvesDone_ = true;
            } else if (name == "LOG_DATA" || name == "A" || name.rfind("ASCII", 0) == 0) {
                if (firstSet && !las3DataDone_) section_ = Section::Data;
                las3DataDone_ = true;
            }
        } else if (section_ == Section::Curves && !stagers_.empty()) {
            // A further curve section: read only when it names the curves already read.
            inSecondCurves_ = true;
            secondNames_.clear();
        } else if (section_ == Section::Curves) {
            // The first curve section that gives curves (an earlier one may have named
            // the depth alone) starts again with its depth curve.
            depthCurveSeen_ = false;
            curveNames_.clear();
        }
        if (section_ == Section::Curves) curveSection_ = true;
        return;
    }
    // A line of numbers in a header section (or before any section) is a data line out
    // of place: it is skipped, and said so, rather than read as a curve or a well item.
    if (section_ == Section::Version || section_ == Section::Well || section_ == Section::Parameter ||
        section_ == Section::Curves ||
        (section_ == Section::None && !anySection_)) {
        if (LooksLikeDataLine(line)) {
            ++strayDataLines_;
            return;
        }
    }
    switch (section_) {
    case Section::Version: HandleVersionLine(line); break;
    case Section::Well: HandleWellLine(line); break;
    case Section::Parameter: HandleParameterLine(line); break;
    case Section::Curves: HandleCurveLine(line); break;
    default: break;
    }
}

// The text after the first full stop (the whole line when there is none).
std::string_view AfterDot(std::string_view line) {
    size_t dot = line.find('.');
    return dot == std::string_view::npos ? line : line.substr(dot + 1);
}

// Splits a header line "MNEM.UNIT  VALUE : DESCRIPTION" (LAS 3.0 adds "{format}" and
// "| association" after the description). The value runs from the blank after the
// unit to the last colon.
CWellItem CLasReader::ParseItem(std::string_view line) const {
    CWellItem item;
    if (las3_) {
        // LAS 3.0: the data format in braces closes the description ({F}, {A:0}).
        line = TrimRight(CutAtAny(line, "|"));
        const size_t brace = line.rfind('{');
        if (!line.empty() && line.back() == '}' && brace != std::string_view::npos) line = line.substr(0, brace);
    }
    const size_t dot = line.find('.');
    const size_t colon = line.rfind(':');
    if (dot == std::string_view::npos || (colon != std::string_view::npos && colon < dot)) {
        item.mnemonic = std::string(Trim(line.substr(0, colon)));
        if (colon != std::string_view::npos) item.description = std::string(Trim(line.substr(colon + 1)));
        return item;
    }
    item.mnemonic = std::string(Trim(line.substr(0, dot)));
    std::string_view rest = line.substr(dot + 1);
    size_t unitEnd = rest.find_first_of(" \t");
    if (colon != std::string_view::npos && colon - dot - 1 < unitEnd) unitEnd = colon - dot - 1;
    if (unitEnd == std::string_view::npos) unitEnd = rest.size();
    item.unit = std::string(rest.substr(0, unitEnd));
    rest = rest.substr(unitEnd);
    const size_t c = rest.rfind(':');
    item.value = std::string(Trim(rest.substr(0, c)));
    if (c != std::string_view::npos) item.description = std::string(Trim(rest.substr(c + 1)));
    return item;
}

void CLasReader::HandleVersionLine(std::string_view line) {
    // Wrapped data are read alike; WRAP. NO makes every data line one whole record.
    CWellItem item = ParseItem(line);
    const std::string key = ToUpper(item.mnemonic);
    if (key == "VERS") {
        version_ = ParseLenientDouble(item.value);
        las3_ = version_ >= 3.0;
    } else if (key == "WRAP") {
        unwrapped_ = ToUpper(item.value) == "NO";
    } else if (key == "DLM") {
        const std::string dlm = ToUpper(item.value);
        delimiter_ = dlm == "COMMA" ? Delimiter::Comma : dlm == "TAB" ? Delimiter::Tab : Delimiter::Space;
    }
}

void CLasReader::HandleWellLine(std::string_view line) {
    CWellItem item = ParseItem(line);
    const std::string key = ToUpper(item.mnemonic);
    const bool depthItem = key == "STRT" || key == "STOP" || key == "STEP" || key == "NULL";
    // LAS 1.2 writes the well's own items the other way round ("WELL. WELL: NAME"): the
    // information follows the colon.
    if (version_ > 0.0 && version_ < 2.0 && !depthItem && !item.description.empty())
        std::swap(item.value, item.description);
    if (!item.mnemonic.empty() && wellItems_.size() < kMaxWellItems) wellItems_.push_back(std::move(item));
    // STRT, STOP and STEP are not used: the depth range comes from the data. NULL is
    // known in any case (null.).
    if (key != "NULL") return;
    std::string_view v = CutAtAny(TrimLeft(AfterDot(line)), " :,\"\t");
    null_ = ParseLenientFloat(TrimRight(v));
}

void CLasReader::HandleParameterLine(std::string_view line) {
    CWellItem item = ParseItem(line);
    if (!item.mnemonic.empty() && parameters_.size() < kMaxWellItems) parameters_.push_back(std::move(item));
}

void CLasReader::HandleCurveLine(std::string_view line) {
    std::string_view mnemonic = Trim(CutAtAny(line, ". :,\"\t"));
    if (inSecondCurves_) {
        secondNames_.emplace_back(mnemonic);
        return;
    }
    curveNames_.emplace_back(mnemonic);
    // The unit is the text right after the full stop up to the first blank: a blank
    // right after the full stop means no unit (what follows is the value, such as an
    // API code).
    const CWellItem item = ParseItem(line);
    // The first column of every data record is its depth, so the first curve describes
    // that column whatever its mnemonic (DEPT, DEPTH, an index or a time); taking a later
    // curve for it would put every value under its neighbour's name.
    if (!depthCurveSeen_) {
        depthCurveSeen_ = true;
        switch (ClassifyDepthUnit(item.unit)) {
        case DepthUnitWord::Metres: metres_ = true; break;
        case DepthUnitWord::Feet: metres_ = false; break;
        case DepthUnitWord::Other: metres_ = !item.unit.empty() && item.unit.front() == 'M'; break;
        }
        return;
    }
    auto made = std::make_unique<CLineTrace>(std::string(mnemonic), 0, 0, 0, 0.0f, 100.0f, "");
    made->verticalUnit = metres_ ? kMeters : kFeet;
    made->description = item.description;
    CLineTrace* trace = made.get();
    doc_.AddTrace(std::move(made), kLineTraceKind, 0);
    trace->units = item.unit;
    const int32_t track = doc_.TraceCount() % 2 == 1 ? 0 : 1;
    trace->trackIndex = track;
    trace->track = &doc_.tracks[static_cast<size_t>(track)];
    stagers_.emplace_back(trace);
}

// A later curve section that names other curves than the first: its data cannot be read
// under the first section's names, so the data lines after it are skipped.
void CLasReader::SettleSecondCurveSection() {
    if (!inSecondCurves_) return;
    inSecondCurves_ = false;
    if (secondNames_ != curveNames_) skipLaterData_ = true;
}

// True for a word such as 123,420 or -1,5E3: digits, one comma, digits, an optional
// exponent, nothing else.
bool IsDecimalCommaNumber(std::string_view w) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
        return i > start;
    };
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    if (!digits() || i >= w.size() || w[i] != ',') return false;
    ++i;
    if (!digits()) return false;
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == w.size();
}

// A table of separator characters, looked up per character (a search of the separator
// text for every character of a line would cost more than the reading itself).
using CSeparators = std::array<bool, 256>;
constexpr CSeparators SeparatorsOf(std::string_view chars) {
    CSeparators table{};
    for (char c : chars) table[static_cast<unsigned char>(c)] = true;
    return table;
}

// Calls f for each run of characters between separators.
template <class F>
void ForEachWord(std::string_view text, const CSeparators& separators, F&& f) {
    const size_t n = text.size();
    auto sep = [&](size_t k) { return separators[static_cast<unsigned char>(text[k])]; };
    size_t i = 0;
    for (;;) {
        while (i < n && sep(i)) ++i;
        if (i == n) return;
        size_t j = i + 1;
        while (j < n && !sep(j)) ++j;
        f(text.substr(i, j - i));
        i = j;
    }
}

static constexpr CSeparators kWordSeparators = SeparatorsOf(" \t:\"");
static constexpr CSeparators kCommas = SeparatorsOf(",");

// LAS 2.0 data: words are separated as tokens are, except by commas; a word with commas
// is several tokens unless it is one number with a decimal comma on a line of several
// words (a line of comma-separated values alone keeps its commas as separators). The
// words are read as they arrive, so a line gives the same values in any number of
// pieces.
void CLasReader::FeedData(std::string_view text) {
    for (const char c : text) {
        if (kWordSeparators[static_cast<unsigned char>(c)]) {
            if (inWord_) EndWord();
            continue;
        }
        if (!inWord_) StartWord();
        WordChar(c);
    }
}

void CLasReader::StartWord() {
    inWord_ = true;
    ++wordsOnLine_;
    if (holding_) {
        holding_ = false;
        DispatchWord(held_, true, true);
    }
    word_.clear();
    wordComma_ = wordSplit_ = false;
}

void CLasReader::WordChar(char c) {
    if (wordSplit_) {
        if (c == ',') EmitPart();
        else if (word_.size() < kMaxToken) word_.push_back(c);
        return;
    }
    if (word_.size() < kMaxToken) {
        word_.push_back(c);
        wordComma_ = wordComma_ || c == ',';
        return;
    }
    // Longer than any number: from here on the word is split at its commas as it comes
    // (the parts keep kMaxToken characters); a word without commas is cut.
    if (c != ',' && !wordComma_) return;
    wordSplit_ = true;
    const std::string whole = std::move(word_);
    word_.clear();
    size_t start = 0;
    for (size_t k; (k = whole.find(',', start)) != std::string::npos; start = k + 1) {
        word_ = whole.substr(start, k - start);
        EmitPart();
    }
    word_ = whole.substr(start);
    WordChar(c);
}

void CLasReader::EmitPart() {
    if (!word_.empty()) HandleToken(word_);
    word_.clear();
}

void CLasReader::EndWord() {
    inWord_ = false;
    if (wordSplit_) {
        EmitPart();
        return;
    }
    if (wordsOnLine_ == 1 && wordComma_) {
        held_ = word_;  // a decimal comma or a separator: the next word tells
        holding_ = true;
        return;
    }
    DispatchWord(word_, wordComma_, wordsOnLine_ > 1);
}

void CLasReader::DispatchWord(const std::string& word, bool comma, bool several) {
    if (!comma) {
        HandleToken(word);
    } else if (several && IsDecimalCommaNumber(word)) {
        std::string number(word);
        number[number.find(',')] = '.';
        HandleToken(number);
    } else {
        ForEachWord(word, kCommas, [&](std::string_view t) { HandleToken(t); });
    }
}

// True when the text starts with a decimal number (after an optional sign).
bool StartsWithNumber(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i < t.size() && t[i] == '.') ++i;
    return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

// LAS 3.0 data: one record per line, fields separated by the delimiter (runs of blanks
// for SPACE), blanks around a field trimmed, double quotes keep a delimiter inside a
// text. A field that is empty is a missing value, and so are the fields a short line
// lacks. The fields are read as they arrive.
void CLasReader::FeedLas3(std::string_view text) {
    for (const char c : text) {
        if (c == '"') {
            quoted_ = !quoted_;
            fieldAny_ = true;
            continue;
        }
        const bool sep = !quoted_ && (delimiter_ == Delimiter::Comma ? c == ','
                                      : delimiter_ == Delimiter::Tab ? c == '\t'
                                                                     : IsWhite(c));
        if (!sep) {
            if (field_.size() < kMaxToken) field_.push_back(c);
            fieldAny_ = fieldAny_ || !IsWhite(c);
            continue;
        }
        if (delimiter_ == Delimiter::Space && !fieldAny_) continue;  // a run of blanks is one delimiter
        CloseLas3Field();
    }
}

void CLasReader::CloseLas3Field() {
    const std::string_view f = Trim(field_);
    const size_t k = fieldIndex_++;
    if (k == 0) {
        StartRecord(f);
        if (skipRecord_) skipLine_ = true;
    } else if (!skipLine_) {
        if (k - 1 < stagers_.size()) StoreValue(stagers_[k - 1], f.empty() ? NullValue : DataValue(f));
        else extraOnLine_ = true;
    }
    field_.clear();
    fieldAny_ = false;
}

void CLasReader::EndLas3Line() {
    if (fieldAny_ || delimiter_ != Delimiter::Space) CloseLas3Field();
    if (fieldIndex_ > 0 && !skipLine_) {
        if (fieldIndex_ < stagers_.size() + 1) {
            ++shortLines_;
            for (size_t k = fieldIndex_ - 1; k < stagers_.size(); ++k) StoreValue(stagers_[k], NullValue);
        }
        if (extraOnLine_) ++longLines_;
    }
    extraOnLine_ = false;
    recordIndex_ = -1;
}

void CLasReader::StartRecord(std::string_view depthText) {
    skipRecord_ = false;
    recordIndex_ = -1;
    if (IsNonFiniteWord(depthText)) {
        // inf, nan: a record whose values go nowhere
        skipRecord_ = true;
        ++nonFiniteRows_;
        recordIndex_ = 0;
        return;
    }
    double d = 0.0;
    if (!ParseNumber(depthText, d)) {
        // A line that does not start with a number (a word, a date, a ^Z) holds no record.
        skipLine_ = true;
        ++nonNumberLines_;
        return;
    }
    if (!metres_) d *= 0.3048;
    recordDepth_ = NarrowToFloat(d);
    skipRecord_ = !std::isfinite(recordDepth_);
    if (skipRecord_) ++nonFiniteRows_;
    recordIndex_ = 0;
}

float CLasReader::DataValue(std::string_view token) {
    double d = 0.0;
    float v = ParseNumber(token, d) ? NarrowToFloat(d) : std::numeric_limits<float>::quiet_NaN();
    if (!std::isfinite(v)) {
        ++nonNumbers_;
        return NullValue;
    }
    if (null_ && v == *null_) v = NullValue;
    return v;
}

void CLasReader::HandleToken(std::string_view token) {
    if (skipLine_) return;
    const bool first = firstTokenOfLine_;
    firstTokenOfLine_ = false;
    if (recordIndex_ == -1) {
        // Values beyond the last curve of a record are not stored anywhere.
        if (first) StartRecord(token);
        else extraOnLine_ = true;
        return;
    }
    const float v = DataValue(token);
    if (!skipRecord_) StoreValue(stagers_[static_cast<size_t>(recordIndex_)], v);
    if (static_cast<size_t>(++recordIndex_) >= stagers_.size()) recordIndex_ = -1;
}

// The end of a data line. A record continues on the next line (wrapped data) unless the
// file says every line is one record (WRAP. NO): then the curves a short line lacks get
// no value at its depth, rather than the next line's depth and values.
void CLasReader::EndDataLine() {
    firstTokenOfLine_ = true;
    if (extraOnLine_) ++longLines_;
    extraOnLine_ = false;
    if (!unwrapped_ || recordIndex_ < 0) return;
    if (!skipRecord_) {
        ++shortLines_;
        for (size_t k = static_cast<size_t>(recordIndex_); k < stagers_.size(); ++k) StoreValue(stagers_[k], NullValue);
    }
    recordIndex_ = -1;
}

// Rows may come in increasing or decreasing depth order; a row whose depth runs back
// into the range already read is sorted into place, and a row at a depth already read
// is dropped (the first row at a depth wins). Both are counted at the end.
void CLasReader::StoreValue(CSampleStager& s, float value) { s.Put(recordDepth_, value); }

std::string CLasReader::NoCurvesReason() const {
    const char* section = las3_ ? "~Log_Definition" : "~Curve";
    if (!anySection_) return "The file has no LAS sections (~Version, ~Well, ~Curve, ~ASCII).";
    if (!curveSection_) return std::string("The file has no ") + section + " section.";
    if (!depthCurveSeen_) return std::string("Its ") + section + " section names no curve.";
    return std::string("Its ") + section + " section names only the depth curve.";
}

// "1 data line holds" or "3 data lines hold": the count with the noun and verb that
// agree with it.
std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

CLasReadResult CLasReader::Finish() {
    SettleSecondCurveSection();
    CLasReadResult result;
    if (stagers_.empty()) {
        result.noCurves = NoCurvesReason();
        return result;
    }
    size_t sortedIn = 0, repeats = 0;
    for (auto& s : stagers_) {
        s.Commit();
        sortedIn = std::max(sortedIn, s.SortedIn());
        repeats = std::max(repeats, s.Repeats());
    }
    stagers_.clear();
    auto& w = result.warnings;
    for (std::string& text : RowCountWarnings(nonNumbers_, nonNumberLines_, sortedIn, repeats)) w.push_back(std::move(text));
    if (nonFiniteRows_ > 0)
        w.push_back("Warning: " + Counted(nonFiniteRows_, "row with a depth that is not a finite number was skipped.",
                                          "rows with a depth that is not a finite number were skipped."));
    if (longLines_ > 0)
        w.push_back("Warning: " + Counted(longLines_, "data line holds", "data lines hold") +
                    " more values than there are curves; the values after the last curve were skipped.");
    if (shortLines_ > 0)
        w.push_back("Warning: " + Counted(shortLines_, "data line holds", "data lines hold") +
                    " fewer values than there are curves; the missing values are stored as -9999.99.");
    if (strayDataLines_ > 0)
        w.push_back("Warning: " + Counted(strayDataLines_, "data line", "data lines") +
                    " outside the ~ASCII section " + (strayDataLines_ == 1 ? "was" : "were") + " skipped.");
    if (dataBeforeCurves_ > 0)
        w.push_back("Warning: " + Counted(dataBeforeCurves_, "data line", "data lines") + " before the ~Curve section " +
                    (dataBeforeCurves_ == 1 ? "was" : "were") + " skipped.");
    if (skipLaterData_)
        w.push_back("Warning: a second ~Curve section names other curves than the first; it and the " +
                    Counted(dataAfterOtherCurves_, "data line", "data lines") + " after it were skipped.");
    if (!wellItems_.empty()) {
        // The borehole is named by WELL, or by UWI when WELL is empty; an ID the
        // document already has is kept.
        std::string well, uwi;
        for (const CWellItem& item : wellItems_) {
            const std::string key = ToUpper(item.mnemonic);
            if (key == "WELL" && well.empty()) well = item.value;
            if (key == "UWI" && uwi.empty()) uwi = item.value;
        }
        if (doc_.header.boreholeId.empty()) doc_.header.boreholeId = well.empty() ? uwi : well;
    }
    if (!wellItems_.empty() || !parameters_.empty()) {
        doc_.wellHeader.well = std::move(wellItems_);
        doc_.wellHeader.parameters = std::move(parameters_);
    }
    return result;
}

}  // namespace

bool IsDefaultTitle(const std::string& title) { return title.empty() || title.rfind("Strataquill", 0) == 0; }

CLasReadResult ReadLas(CStrataquillDoc& doc, CByteSource& source, size_t blockSize, const CImportOptions& options) {
    const size_t first = doc.TraceCount();
    CLasReader reader(doc);
    CUtf8Source text(source);
    CLineReader lines(text, blockSize);
    CLinePiece piece;
    while (lines.Next(piece)) reader.Feed(piece);
    CLasReadResult result = reader.Finish();
    const std::vector<std::string> notes = text.Notes();
    result.warnings.insert(result.warnings.begin(), notes.begin(), notes.end());
    if (!result.noCurves.empty()) return result;
    if (options.autoScale) PresentImportedCurves(doc, first);
    doc.PositionViews();
    doc.UpdateAllViews(kHintRedraw);
    doc.SetModified();
    return result;
}

bool ImportLas(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink, const CImportOptions& options) {
    CFileSource file(path);
    if (!file.Ok()) {
        sink.Notify("Error: unable to open file.");
        return false;
    }
    const CLasReadResult result = ReadLas(doc, file, size_t(1) << 20, options);
    if (!result.noCurves.empty()) {
        sink.Warn("Warning: No curves found in \"" + EscapeForMessage(path) + "\". " + result.noCurves);
        return false;
    }
    if (IsDefaultTitle(doc.title)) doc.title = TitleOfPath(path);
    for (const std::string& w : result.warnings) sink.Warn(w);
    return true;
}

}  // namespace sq
