#include "processing/MethodTraces.h"

#include <algorithm>
#include <cctype>

#include "base/MessageSink.h"
#include "base/Text.h"
#include "document/ImageTrace.h"
#include "document/SpectralTrace.h"

namespace sq {

CLineTrace* LineTraceAt(const CStrataquillDoc& doc, int index) {
    if (index < 0) return nullptr;
    return dynamic_cast<CLineTrace*>(doc.TraceAt(static_cast<size_t>(index)));
}

CLineTrace* FindLineTrace(const CStrataquillDoc& doc, const std::string& name) {
    for (const auto& t : doc.traces)
        if (auto* line = dynamic_cast<CLineTrace*>(t.get()); line && line->name == name) return line;
    return nullptr;
}

bool HasLineTrace(const CStrataquillDoc* doc) {
    if (!doc) return false;
    for (const auto& t : doc->traces)
        if (dynamic_cast<const CLineTrace*>(t.get())) return true;
    return false;
}

std::unique_ptr<CLineTrace> MakeOutputTrace(const CStrataquillDoc& doc, const std::string& name,
                                            const std::string& units, float scaleMin, float scaleMax) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, scaleMin, scaleMax, units);
    if (!doc.traces.empty()) {
        const CTrace& first = *doc.traces.front();
        t->verticalUnit = first.verticalUnit;
        t->timeAxis = first.timeAxis;
        t->depthScale = first.depthScale;
    } else {
        t->verticalUnit = kMeters;
        t->depthScale = 10.0f;
    }
    t->trackIndex = 0;
    return t;
}

namespace {
template <class T>
void KeepRange(std::vector<T>& a, size_t begin, size_t end) {
    end = std::min(end, a.size());
    begin = std::min(begin, end);
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(end), a.end());
    a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(begin));
    a.shrink_to_fit();
}
template <class T>
void ReverseFilled(std::vector<T>& a, size_t n, const T& fill) {
    if (a.size() < n) a.resize(n, fill);
    std::reverse(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

void KeepSamples(CTrace& trace, size_t begin, size_t end) {
    KeepRange(trace.depths, begin, end);
    if (auto* line = dynamic_cast<CLineTrace*>(&trace)) KeepRange(line->values, begin, end);
    if (auto* image = dynamic_cast<CImageTrace*>(&trace)) KeepRange(image->vectors, begin, end);
    if (auto* spectral = dynamic_cast<CSpectralTrace*>(&trace)) {
        KeepRange(spectral->acquisitionTimes, begin, end);
        KeepRange(spectral->totalTimes, begin, end);
        KeepRange(spectral->temperatures, begin, end);
        KeepRange(spectral->highVoltages, begin, end);
    }
}

void ReverseSamples(CTrace& trace) {
    const size_t n = trace.depths.size();
    std::reverse(trace.depths.begin(), trace.depths.end());
    if (auto* line = dynamic_cast<CLineTrace*>(&trace)) ReverseFilled(line->values, n, NullValue);
    if (auto* image = dynamic_cast<CImageTrace*>(&trace))
        ReverseFilled(image->vectors, n, std::vector<uint16_t>{});
    if (auto* spectral = dynamic_cast<CSpectralTrace*>(&trace)) {
        ReverseFilled(spectral->acquisitionTimes, n, 0.0f);
        ReverseFilled(spectral->totalTimes, n, 0.0f);
        ReverseFilled(spectral->temperatures, n, 0.0f);
        ReverseFilled(spectral->highVoltages, n, 0.0f);
    }
}

std::string FreeTraceName(const CStrataquillDoc& doc, const std::string& name) {
    if (doc.FindTrace(name) < 0) return name;
    for (size_t n = 2;; ++n) {
        std::string candidate = name + " " + std::to_string(n);
        if (doc.FindTrace(candidate) < 0) return candidate;
    }
}

bool IsOutputName(const std::string& traceName, const std::string& name) {
    if (traceName == name) return true;
    if (traceName.size() < name.size() + 2 || traceName.compare(0, name.size(), name) != 0 ||
        traceName[name.size()] != ' ')
        return false;
    const std::string_view number = std::string_view(traceName).substr(name.size() + 1);
    if (number.empty() || number.size() > 9 || number.front() == '0') return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return std::stoul(std::string(number)) >= 2;
}

CTrace* OwnOutputTrace(const CStrataquillDoc& doc, const std::string& name, const std::string& producer,
                       int32_t kind) {
    if (producer.empty()) return nullptr;
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        CTrace* t = doc.TraceAt(i);
        if (t->producer == producer && (kind < 0 || doc.KindAt(i) == kind) && IsOutputName(t->name, name)) return t;
    }
    return nullptr;
}

CLineTrace* OwnOutputLineTrace(const CStrataquillDoc& doc, const std::string& name, const std::string& producer) {
    return static_cast<CLineTrace*>(OwnOutputTrace(doc, name, producer, kLineTraceKind));
}

std::string KeptTraceNote(const std::string& name, const std::string& given) {
    return "Note: the trace \"" + ShownInMessage(name) + "\" was not made by this method and is kept; the results are in \"" +
           ShownInMessage(given) + "\".";
}

void ClaimOutputName(const CStrataquillDoc& doc, CTrace& trace, const std::string& producer, CMessageSink* sink) {
    trace.producer = producer;
    const std::string given = FreeTraceName(doc, trace.name);
    if (given == trace.name) return;
    if (sink) sink->Warn(KeptTraceNote(trace.name, given));
    trace.name = given;
}

CTrace* AddMethodOutput(CStrataquillDoc& doc, std::unique_ptr<CTrace> trace, int32_t kind, int32_t trackIndex,
                        const std::string& producer, CMessageSink* sink) {
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const CTrace* t = doc.TraceAt(i);
        if (!producer.empty() && t->producer == producer && doc.KindAt(i) == kind && IsOutputName(t->name, trace->name)) {
            doc.RemoveTraceAt(i);
            break;
        }
    }
    ClaimOutputName(doc, *trace, producer, sink);
    return doc.AddTrace(std::move(trace), kind, trackIndex);
}

std::string UpperUnit(const std::string& text) {
    std::string s = text;
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace sq
