/*
 * Builds a borehole inside WellCAD through its automation object, one log per line trace, and then
 * asks WellCAD to save it. ExportWellCad checks the document, creates the borehole object, reads
 * its version numbers and sets the depth axis from the first trace, after which WriteLog sends
 * each log's settings and its samples one call at a time. Calls on the server's objects go through
 * CDriver, which turns a failure into a thrown CCallFailed. The steps can therefore run straight
 * on without checks, and one handler at the end decides whether the user sees a message.
 */
#include "io/WellCadExport.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/ExportCommon.h"

namespace sq {

namespace {

// Dispatch identifiers of the borehole object.
constexpr int32_t kBoreholeVersion = 8;
constexpr int32_t kBoreholeBuild = 9;
constexpr int32_t kBoreholeThird = 10;
constexpr int32_t kBoreholeDepthAxis = 6;
constexpr int32_t kBoreholeNewLog = 13;
constexpr int32_t kBoreholeSave = 15;
// Of the depth axis.
constexpr int32_t kAxisUnit = 5;
constexpr int32_t kAxisColumn = 8;
// Of a log.
constexpr int32_t kLogTitle = 1;
constexpr int32_t kLogScaleMin = 9;
constexpr int32_t kLogScaleMax = 10;
constexpr int32_t kLogColumn = 35;
constexpr int32_t kLogColor = 12;
constexpr int32_t kLogPenWidth = 13;
constexpr int32_t kLogPenStyle = 11;
constexpr int32_t kLogBottom = 6;
constexpr int32_t kLogStep = 27;
constexpr int32_t kLogAddValue = 48;

constexpr int16_t kLineLog = 1;
constexpr size_t kFaultTextMax = 50;

// A failed automation call, carried from the call to the end of the export.
struct CCallFailed {
    CAutomationFault fault;
};

// Since this never returns, AsShort and AsObject may end with it and need no return value after
// it.
[[noreturn]] void Fail(CAutomationFault fault) { throw CCallFailed{std::move(fault)}; }

// The calls on one server object; a failure throws CCallFailed.
class CDriver {
public:
    // The calls below use the object without a null test, so a driver built from a null pointer
    // must be assigned a real one before its first call.
    explicit CDriver(CDispatchPtr object) : object_(std::move(object)) {}
    CAutoValue Get(int32_t id) {
        CAutoValue v;
        CAutomationFault f;
        if (!object_->GetProperty(id, v, f)) Fail(std::move(f));
        return v;
    }
    void Put(int32_t id, CAutoValue v) {
        CAutomationFault f;
        if (!object_->PutProperty(id, v, f)) Fail(std::move(f));
    }
    CAutoValue Call(int32_t id, std::vector<CAutoValue> args) {
        CAutoValue v;
        CAutomationFault f;
        if (!object_->Invoke(id, args, v, f)) Fail(std::move(f));
        return v;
    }
    void Release() { object_.reset(); }

private:
    CDispatchPtr object_;
};

// A result read as the automation's 2-byte integer, converted as the automation
// converts: any integer that fits; anything else is a type mismatch.
int16_t AsShort(const CAutoValue& v) {
    if (auto* s = std::get_if<int16_t>(&v)) return *s;
    // A 32-bit 8 is accepted, while 40000 exceeds 32767 and falls through to the mismatch.
    if (auto* l = std::get_if<int32_t>(&v))
        if (*l >= std::numeric_limits<int16_t>::min() && *l <= std::numeric_limits<int16_t>::max())
            return static_cast<int16_t>(*l);
    Fail({"Type mismatch.", false});
}

// A null object is a mismatch too, so a driver built from the result holds a real object.
CDispatchPtr AsObject(const CAutoValue& v) {
    if (auto* o = std::get_if<CDispatchPtr>(&v))
        if (*o) return *o;
    Fail({"Type mismatch.", false});
}

int16_t ClampShort(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// Left and right edge of a track's column as fractions of the width; false for an
// index that names no track.
bool ColumnOfTrack(int32_t track, float& left, float& right) {
    // Track 1 covers the columns of tracks 2 and 3 together. The gap from 0.3 to 0.4 is where
    // ExportWellCad puts the depth axis.
    switch (track) {
    case 0: left = 0.0f, right = 0.3f; return true;
    case 1: left = 0.4f, right = 1.0f; return true;
    case 2: left = 0.4f, right = 0.7f; return true;
    case 3: left = 0.7f, right = 1.0f; return true;
    default: return false;
    }
}

// Cuts before it trims, so blanks left at the end by the cut go as well. If only blanks remain the
// result is empty, and ExportWellCad shows its general message instead.
std::string FaultText(const std::string& text) {
    std::string s = text.substr(0, kFaultTextMax);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

std::string WritingStatus(size_t trace, size_t traces, size_t sample, size_t samples) {
    // The fixed words take about 80 characters and four 64-bit counts at most 20 digits each, so
    // the text fits.
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "WellCAD Automation: Writing trace %zu of %zu; line %zu of %zu to WellCAD file...please wait.", trace,
                  traces, sample, samples);
    return buf;
}

void WriteLog(CDriver& borehole, const CLineTrace& t, size_t index, size_t traces, const WellCadStatusFn& status) {
    CDriver log(AsObject(borehole.Call(kBoreholeNewLog, {kLineLog})));
    log.Put(kLogTitle, t.name + "(" + t.units + ")");
    log.Put(kLogScaleMin, t.scaleMin);
    log.Put(kLogScaleMax, t.scaleMax);
    float left = 0.0f, right = 0.0f;
    if (ColumnOfTrack(t.trackIndex, left, right)) log.Call(kLogColumn, {left, right});
    // An index outside 0 to 6 sends no colour at all, just as an unknown track sends no column.
    if (t.colorIndex >= 0 && t.colorIndex <= 6) log.Put(kLogColor, static_cast<int32_t>(ColorOfIndex(t.colorIndex)));
    // Multiplied in 64 bits so that a large width cannot overflow before the clamp: 10923 gives
    // 32769, which is sent as 32767.
    log.Put(kLogPenWidth, ClampShort(int64_t(t.penWidth) * 3));
    log.Put(kLogPenStyle, static_cast<int16_t>(t.penStyle == 0 ? 0 : 1));
    // The samples go out without depths, so the bottom and the mean step are the vertical
    // placement this log is given.
    log.Put(kLogBottom, t.LastDepth());
    log.Put(kLogStep, t.MeanStep());
    const size_t n = t.SampleCount();
    for (size_t i = 0; i < n; ++i) {
        // Reports on every hundredth sample: 250 samples give reports at 0, 100 and 200, and an
        // empty trace gives none.
        if (i % 100 == 0 && status) status(WritingStatus(index + 1, traces, i, n));
        log.Call(kLogAddValue, {int32_t(0), t.ValueAt(i)});
    }
}

}  // namespace

bool ExportWellCad(const CStrataquillDoc& doc, const std::string& path, CAutomationClient& client,
                   const WellCadStatusFn& status, CMessageSink& sink) {
    if (!CheckLineExport(doc, sink)) return false;
    if (status) status("Initializing WellCAD Automation...please wait.");
    CDispatchPtr object = client.CreateObject(kWellCadClassName);
    if (!object) {
        sink.Warn("Error: WellCAD not installed or dongle not present.");
        return false;
    }
    CDriver borehole(std::move(object));
    // Stays empty until the first trace sets it, and is declared outside the loop so that the axis
    // object is held until after the save.
    CDriver axis(nullptr);
    try {
        const int16_t version = AsShort(borehole.Get(kBoreholeVersion));
        const int16_t build = AsShort(borehole.Get(kBoreholeBuild));
        // The value is not used, but a failed read or a result that is no 2-byte integer still
        // ends the export here.
        AsShort(borehole.Get(kBoreholeThird));
        if (version < 3 || build < 0) {
            sink.Warn("Error: Requires WellCAD version 3.0 build 928 or greater.");
            return false;
        }
        const size_t traces = doc.TraceCount();
        for (size_t t = 0; t < traces; ++t) {
            const CTrace* trace = doc.TraceAt(t);
            if (t == 0) {
                axis = CDriver(AsObject(borehole.Get(kBoreholeDepthAxis)));
                axis.Put(kAxisUnit, static_cast<int16_t>(trace->verticalUnit == kMeters ? 0 : 1));
                axis.Call(kAxisColumn, {0.3f, 0.4f});
            }
            // Traces of other kinds are passed over yet still counted, so with an image as the
            // second of three the status goes from trace 1 of 3 to 3 of 3.
            if (auto* line = dynamic_cast<const CLineTrace*>(trace)) WriteLog(borehole, *line, t, traces, status);
        }
        borehole.Call(kBoreholeSave, {path});  // WellCAD's answer tells nothing reliable
    } catch (const CCallFailed& failed) {
        if (failed.fault.serverFault) return false;
        std::string text = FaultText(failed.fault.text);
        sink.Warn(text.empty() ? "Error: WellCAD automation failed." : text);
        return false;
    }
    axis.Release();
    borehole.Release();
    return true;
}

}  // namespace sq
