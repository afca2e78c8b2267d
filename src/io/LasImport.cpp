#include "io/LasImport.h"

#include <memory>
#include <optional>

#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LineReader.h"
#include "io/NumberParse.h"
#include "io/SampleStager.h"
#include "io/TextUtil.h"

namespace sq {

namespace {

enum class Section { None, Version, Well, Curves, Data };
enum class LineMode { Leading, Skip, Collect, Data };

constexpr size_t kMaxHeaderLine = 64 * 1024;

class CLasReader {
public:
    explicit CLasReader(CStrataquillDoc& doc) : doc_(doc), splitter_(" \t,:\"") {}

    void Feed(const CLinePiece& piece);
    void Finish();

private:
    void HandleHeaderLine(std::string_view line);
    void HandleWellLine(std::string_view line);
    void HandleCurveLine(std::string_view line);
    void HandleToken(std::string_view token);
    void StoreValue(CSampleStager& s, float value);

    CStrataquillDoc& doc_;
    Section section_ = Section::None;
    bool metres_ = true;
    bool depthCurveSeen_ = false;
    std::optional<float> null_;
    int recordIndex_ = -1;
    float recordDepth_ = 0.0f;
    std::vector<CSampleStager> stagers_;

    LineMode mode_ = LineMode::Leading;
    std::string line_;  // a header line being collected
    bool firstTokenOfLine_ = true;
    CTokenSplitter splitter_;
};

void CLasReader::Feed(const CLinePiece& piece) {
    std::string_view text = piece.text;
    if (piece.lineStart) {
        mode_ = LineMode::Leading;
        line_.clear();
        firstTokenOfLine_ = true;
    }
    if (mode_ == LineMode::Leading) {
        text = TrimLeft(text);
        if (!text.empty()) {
            if (text.front() == '#') mode_ = LineMode::Skip;
            else if (text.front() == '~' || section_ != Section::Data) mode_ = LineMode::Collect;
            else mode_ = LineMode::Data;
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
        splitter_.Feed(text, piece.lineEnd, [this](std::string_view t) { HandleToken(t); });
        break;
    }
}

void CLasReader::HandleHeaderLine(std::string_view line) {
    if (line.front() == '~') {
        std::string_view key = line.substr(0, 2);
        if (key == "~V") section_ = Section::Version;
        else if (key == "~W") section_ = Section::Well;
        else if (key == "~C") section_ = Section::Curves;
        else if (key == "~A") section_ = Section::Data;
        else section_ = Section::None;
        return;
    }
    switch (section_) {
    case Section::Well: HandleWellLine(line); break;
    case Section::Curves: HandleCurveLine(line); break;
    default: break;  // version lines (VERS, WRAP) are not needed: wrapped data read alike
    }
}

// The text after the first full stop (the whole line when there is none).
std::string_view AfterDot(std::string_view line) {
    size_t dot = line.find('.');
    return dot == std::string_view::npos ? line : line.substr(dot + 1);
}

void CLasReader::HandleWellLine(std::string_view line) {
    // STRT, STOP and STEP are not used: the depth range comes from the data.
    if (line.substr(0, 4) != "NULL") return;
    std::string_view v = CutAtAny(TrimLeft(AfterDot(line)), " :,\"\t");
    null_ = ParseLenientFloat(TrimRight(v));
}

void CLasReader::HandleCurveLine(std::string_view line) {
    std::string_view mnemonic = Trim(CutAtAny(line, ". :,\"\t"));
    // The first column of every data record is its depth, so the first curve describes
    // that column whatever its mnemonic (DEPT, DEPTH, an index or a time); taking a later
    // curve for it would put every value under its neighbour's name.
    if (!depthCurveSeen_) {
        depthCurveSeen_ = true;
        std::string_view unit = CutAtAny(TrimLeft(AfterDot(line)), ". :,\"\t");
        metres_ = !unit.empty() && unit.front() == 'M';
        return;
    }
    auto made = std::make_unique<CLineTrace>(std::string(mnemonic), 0, 0, 0, 0.0f, 100.0f, "");
    made->verticalUnit = metres_ ? kMeters : kFeet;
    CLineTrace* trace = made.get();
    doc_.AddTrace(std::move(made), kLineTraceKind, 0);
    trace->units = std::string(TrimRight(CutAtAny(TrimLeft(AfterDot(line)), " :,\"\t")));
    const int32_t track = doc_.TraceCount() % 2 == 1 ? 0 : 1;
    trace->trackIndex = track;
    trace->track = &doc_.tracks[static_cast<size_t>(track)];
    stagers_.emplace_back(trace);
}

void CLasReader::HandleToken(std::string_view token) {
    const bool first = firstTokenOfLine_;
    firstTokenOfLine_ = false;
    if (first && recordIndex_ == -1) {
        double d = ParseLenientDouble(token);
        if (!metres_) d *= 0.3048;
        recordDepth_ = NarrowToFloat(d);
        // Without curves there is nothing to fill: the next line starts a record.
        recordIndex_ = stagers_.empty() ? -1 : 0;
        return;
    }
    // Values beyond the last curve of a record are not stored anywhere.
    if (recordIndex_ < 0 || static_cast<size_t>(recordIndex_) >= stagers_.size()) return;
    float v = ParseLenientFloat(token);
    if (null_ && v == *null_) v = NullValue;
    StoreValue(stagers_[static_cast<size_t>(recordIndex_)], v);
    if (static_cast<size_t>(++recordIndex_) >= stagers_.size()) recordIndex_ = -1;
}

void CLasReader::StoreValue(CSampleStager& s, float value) {
    if (s.Empty()) {
        s.PushBack(recordDepth_, value);
        return;
    }
    float first = s.FirstDisplay(), last = s.LastDisplay();
    if (!metres_) {
        first = NarrowToFloat(double(first) * 0.3048);
        last = NarrowToFloat(double(last) * 0.3048);
    }
    if (recordDepth_ < first) s.PushFront(recordDepth_, value);
    else if (recordDepth_ > last) s.PushBack(recordDepth_, value);
    // otherwise inside the covered range: dropped
}

void CLasReader::Finish() {
    for (auto& s : stagers_) s.Commit();
    stagers_.clear();
}

}  // namespace

bool IsDefaultTitle(const std::string& title) { return title.empty() || title.rfind("Strataquill", 0) == 0; }

void ReadLas(CStrataquillDoc& doc, CByteSource& source, size_t blockSize) {
    CLasReader reader(doc);
    CLineReader lines(source, blockSize);
    CLinePiece piece;
    while (lines.Next(piece)) reader.Feed(piece);
    reader.Finish();
    doc.PositionViews();
    doc.UpdateAllViews(kHintRedraw);
    doc.SetModified();
}

bool ImportLas(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
    CFileSource file(path);
    if (!file.Ok()) {
        sink.Notify("Error: unable to open file.");
        return false;
    }
    if (IsDefaultTitle(doc.title)) doc.title = TitleOfPath(path);
    ReadLas(doc, file);
    return true;
}

}  // namespace sq
