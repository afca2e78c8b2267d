#include "io/EndStager.h"
#include "io/ClpImport.h"

#include <optional>
#include <functional>

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "document/DocumentFile.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/NumberParse.h"
#include "io/RawDataRecord.h"

namespace sq {

namespace {

constexpr size_t kWaveRecord = 512;
constexpr size_t kWaveform = 256;

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    auto sep = [](char c) { return c == ' ' || c == ',' || c == '"' || c == '\t'; };
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && sep(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !sep(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

CSonicTrace* NewClpTrace(CStrataquillDoc& doc, const char* name, int32_t gain, int32_t holdoff, int32_t track) {
    auto t = std::make_unique<CSonicTrace>(name, 110.0f, 1134.0f, "us");
    t->toolType = "Mount Sopris CLP";
    t->txFrequency = 24;
    t->txMode = 0;
    t->txStackCount = 1;
    t->txStackInterval = 0;
    t->rxMode = 0;
    t->rxSampleCount1 = 256;
    t->rxSampleCount2 = 0;
    t->rxSampleRate1 = 4;
    t->rxSampleRate2 = 4;
    t->rxHoldoff = holdoff / 10;
    t->rxGain = gain;
    t->reservedWord = 0;
    return static_cast<CSonicTrace*>(doc.AddTrace(std::move(t), kSonicTraceKind, track));
}

}  // namespace

namespace {
constexpr const char* kHoldoffKey = "Enter holdoff time";
constexpr const char* kNearGainKey = "Near reciever gain";
constexpr const char* kFarGainKey = "Far reciever gain";
constexpr const char* kOffsetKey = "Depth offset to transmitter";
}  // namespace

std::vector<CParamSpec> ClpImportParamSpecs() {
    const CClpImportParams d;
    return {
        CParamSpec::Integer("holdoff", kHoldoffKey, d.holdoff, 0, 1000).Units("us"),
        CParamSpec::Integer("near_gain", kNearGainKey, d.nearGain, 1, 64),
        CParamSpec::Integer("far_gain", kFarGainKey, d.farGain, 1, 64),
        CParamSpec::Number("depth_offset", kOffsetKey, d.depthOffset, -50.0, 50.0),
    };
}

CClpImportParams ClpParamsFromValues(const CParamValues& v) {
    CClpImportParams p;
    p.holdoff = static_cast<int32_t>(v.Integer(kHoldoffKey));
    p.nearGain = static_cast<int32_t>(v.Integer(kNearGainKey));
    p.farGain = static_cast<int32_t>(v.Integer(kFarGainKey));
    p.depthOffset = v.Number(kOffsetKey);
    return p;
}

CParamValues ClpValuesFromParams(const CClpImportParams& p) {
    CParamValues v;
    auto set = [&](const char* key, double x, const std::string& text) {
        CParamValue value;
        value.number = x;
        value.text = text;
        v.Set(key, value);
    };
    set(kHoldoffKey, p.holdoff, std::to_string(p.holdoff));
    set(kNearGainKey, p.nearGain, std::to_string(p.nearGain));
    set(kFarGainKey, p.farGain, std::to_string(p.farGain));
    set(kOffsetKey, p.depthOffset, FormatParamNumber(p.depthOffset));
    return v;
}

bool CClpImportParams::InRange(std::string& fault) const {
    const CParamValues values = ClpValuesFromParams(*this);
    for (const auto& spec : ClpImportParamSpecs()) {
        const double x = values.Number(spec.Key());
        if (spec.hasRange && !(x >= spec.min && x <= spec.max)) {
            fault = spec.Key() + ": " +
                    (spec.kind == EParamKind::Integer
                         ? IntegerRangeMessage(static_cast<int64_t>(spec.min), static_cast<int64_t>(spec.max))
                         : NumberRangeMessage(spec.min, spec.max));
            return false;
        }
    }
    return true;
}

std::string ClpWavePath(const std::string& dataPath) {
    if (dataPath.size() < 2) return std::string();
    std::string w = dataPath;
    w[w.size() - 2] = 'W';
    return w;
}

uint16_t ExpandClpCode(uint8_t u) {
    const float k = 0.06003249f;
    if (u >= 128) return static_cast<uint16_t>(static_cast<int32_t>(std::exp(static_cast<float>(u - 128) * k)) + 2047);
    return static_cast<uint16_t>(2048 - static_cast<int32_t>(std::exp(static_cast<float>(127 - u) * k)));
}

bool ImportClp(CStrataquillDoc& doc, const std::string& dataPath, const CClpImportParams& params,
               CMessageSink& sink) {
    return ImportClpAsking(
        doc, dataPath,
        [&](CClpImportParams& p) {
            p = params;
            return true;
        },
        sink);
}

bool ImportClpAsking(CStrataquillDoc& doc, const std::string& dataPath,
                     const std::function<bool(CClpImportParams&)>& askParams, CMessageSink& sink) {
    std::vector<uint8_t> data, wave;
    std::string error;
    if (dataPath.empty() || !ReadWholeFile(dataPath, data, error)) {
        sink.Notify(kClpUnableToOpenFile);
        return false;
    }
    const std::string wavePath = ClpWavePath(dataPath);
    if (wavePath.empty() || !ReadWholeFile(wavePath, wave, error)) {
        sink.Notify(kClpUnableToOpenWaveFile);
        return false;
    }
    CClpImportParams p;
    if (!askParams(p)) {
        sink.Notify(kClpValuesRequired);
        return false;
    }
    if (IsDefaultTitle(doc.title)) doc.title = TitleOfPath(dataPath);

    CSonicTrace* nearTrace = nullptr;
    CSonicTrace* farTrace = nullptr;
    std::optional<CEndStager> nearStager, farStager;
    long pointerColumn = -1;
    bool feet = true;  // data lines before any units line are taken as feet
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::vector<std::string_view> fields = SplitFields(line);
        if (fields.empty()) continue;
        std::string f0(fields[0]);
        if (f0 == "Depth" || f0 == "Feet" || f0 == "Meters")
            for (auto& c : f0) c = static_cast<char>(c - ('a' <= c && c <= 'z' ? 'a' - 'A' : 0));

        if (f0 == "DEPTH") {
            for (size_t i = 1; i < fields.size() && pointerColumn < 0; ++i)
                if (fields[i] == "Pntr" || fields[i] == "WavePtr" || fields[i] == "Pointer" || fields[i] == "Ptr")
                    pointerColumn = static_cast<long>(i);
            if (pointerColumn >= 0 && !nearTrace) {
                nearTrace = NewClpTrace(doc, "Near RX", p.nearGain, p.holdoff, 2);
                farTrace = NewClpTrace(doc, "Far RX", p.farGain, p.holdoff, 3);
                nearStager.emplace(*nearTrace);
                farStager.emplace(*farTrace);
            }
            continue;
        }
        if (f0 == "FEET" || f0 == "METERS") {
            feet = f0 == "FEET";
            if (nearTrace) {
                for (CSonicTrace* t : {nearTrace, farTrace}) {
                    t->units = "us";
                    t->verticalUnit = feet ? kFeet : kMeters;
                }
            }
            continue;
        }
        size_t lead = line.find_first_not_of(' ');
        if (lead != std::string_view::npos && line[lead] == '"') continue;

        // A data line.
        if (!nearTrace || size_t(pointerColumn) >= fields.size()) continue;
        double d = ParseLenientDouble(fields[0]) + p.depthOffset;
        if (feet) d *= 0.3048;
        const int64_t pointer = ParseLenientInt(fields[size_t(pointerColumn)]);
        if (pointer < 1) continue;  // before the start of the wave file
        const uint64_t at = (uint64_t(pointer) - 1) * kWaveRecord;
        // A record that is not wholly in the wave file gives no waveform.
        if (at > wave.size() || wave.size() - at < kWaveRecord) continue;
        std::vector<uint16_t> farWave(kWaveform), nearWave(kWaveform);
        for (size_t i = 0; i < kWaveform; ++i) {
            farWave[i] = ExpandClpCode(wave[at + i]);
            nearWave[i] = ExpandClpCode(wave[at + kWaveform + i]);
        }
        const float pos = static_cast<float>(d);
        // The near receiver decides; the far one follows it row for row.
        const ESamplePlace place = nearStager->Place(pos);
        if (place == ESamplePlace::Drop) continue;
        nearTrace->AppendVector(pos, std::move(nearWave));
        farTrace->AppendVector(pos, std::move(farWave));
        nearStager->Appended(place, pos);
        farStager->Appended(place, pos);
    }
    if (nearStager) {
        nearStager->Commit();
        farStager->Commit();
    }
    doc.PositionViews();
    doc.UpdateAllViews(kHintRedraw);
    doc.SetModified();
    return true;
}

}  // namespace sq
