// info and dump: what a document file holds. info also reads a LAS file (named *.las)
// as the LAS import would. Both show the well header (the ~Well and ~Parameter items)
// and each curve's description.
#include <cctype>
#include <cstdio>
#include <iostream>

#include "base/Text.h"
#include "cli/Cli.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/OpenBorehole.h"

namespace sq::cli {
namespace {

int RunInfo(const CArgs& a) {
    CStrataquillDoc doc;
    const std::string& path = Positional(a, 0, "document");
    if (IsLasPath(path)) {
        CConsoleSink sink;
        if (!ImportLas(doc, path, sink)) return 1;
    } else {
        LoadOrFail(doc, path);
    }
    if (a.Has("--json")) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("borehole_id").Value(doc.header.boreholeId);
        j.Key("depth_scale").Value(doc.depthScale);
        j.Key("vertical_unit").Value(doc.VerticalUnit());
        auto items = [&j](const char* key, const std::vector<CWellItem>& list) {
            j.Key(key).BeginArray();
            for (const CWellItem& item : list) {
                j.BeginObject();
                j.Key("mnemonic").Value(item.mnemonic);
                j.Key("unit").Value(item.unit);
                j.Key("value").Value(item.value);
                j.Key("description").Value(item.description);
                j.EndObject();
            }
            j.EndArray();
        };
        items("well", doc.wellHeader.well);
        items("parameters", doc.wellHeader.parameters);
        j.Key("traces").BeginArray();
        for (size_t i = 0; i < doc.TraceCount(); ++i) {
            const CTrace& t = *doc.TraceAt(i);
            j.BeginObject();
            j.Key("name").Value(t.name);
            j.Key("kind").Value(doc.KindAt(i));
            j.Key("units").Value(t.units);
            j.Key("track").Value(t.trackIndex);
            j.Key("samples").Value(static_cast<int64_t>(t.SampleCount()));
            j.Key("vertical_unit").Value(t.verticalUnit);
            j.Key("scale_min").Value(t.scaleMin);
            j.Key("scale_max").Value(t.scaleMax);
            j.Key("flags").Value(t.GetFlagWord());
            j.Key("description").Value(t.description);
            if (const auto* line = dynamic_cast<const CLineTrace*>(&t)) {
                // The look of a curve, so that it can be checked without a screen.
                static const char* kFillKinds[] = {"none", "left", "right", "value", "curve"};
                j.Key("scale_type").Value(line->scaleType == kScaleLogarithmic ? "log" : "linear");
                j.Key("reversed").Value(line->scaleMin > line->scaleMax);
                j.Key("hidden").Value(t.hidden != 0);
                j.Key("color_index").Value(line->colorIndex);
                j.Key("pen_style").Value(line->penStyle);
                j.Key("pen_width").Value(line->penWidth);
                j.Key("fill").BeginObject();
                const CCurveFill& f = line->fill;
                j.Key("kind").Value(f.kind >= 0 && f.kind <= 4 ? kFillKinds[f.kind] : "none");
                if (f.kind == CCurveFill::Value) j.Key("value").Value(f.value);
                if (f.kind == CCurveFill::Curve) j.Key("curve").Value(f.curve);
                if (f.Used()) {
                    j.Key("color").Value(static_cast<int64_t>(f.color));
                    j.Key("other_color").Value(static_cast<int64_t>(f.otherColor));
                }
                j.EndObject();
            }
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
        std::cout << "\n";
        return 0;
    }
    static const char* kKinds[] = {"line", "image", "sonic", "spectral"};
    // Texts from the file are shown escaped: no control or stray byte reaches the terminal.
    auto shown = [](const std::string& text) { return EscapeForMessage(text); };
    std::printf("Borehole ID:  %s\n", shown(doc.header.boreholeId).c_str());
    std::printf("Depth scale:  %g %s per inch\n", doc.depthScale, VerticalUnitLabel(doc.VerticalUnit()));
    for (const CWellItem& item : doc.wellHeader.well)
        std::printf("Well item:    %s.%s  %s : %s\n", shown(item.mnemonic).c_str(), shown(item.unit).c_str(),
                    shown(item.value).c_str(), shown(item.description).c_str());
    for (const CWellItem& item : doc.wellHeader.parameters)
        std::printf("Parameter:    %s.%s  %s : %s\n", shown(item.mnemonic).c_str(), shown(item.unit).c_str(),
                    shown(item.value).c_str(), shown(item.description).c_str());
    std::printf("Traces:       %zu\n", doc.TraceCount());
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const CTrace& t = *doc.TraceAt(i);
        int k = doc.KindAt(i);
        std::printf("%4zu  %-25s %-8s %-12s track %d  %8zu samples  %g..%g %s  scale %g..%g%s\n", i,
                    shown(t.name).c_str(), k >= 0 && k < 4 ? kKinds[k] : "?", shown(t.units).c_str(), t.trackIndex, t.SampleCount(), t.FirstDepth(),
                    t.LastDepth(), VerticalUnitLabel(t.verticalUnit), t.scaleMin, t.scaleMax,
                    t.hidden ? "  hidden" : "");
        if (!t.description.empty()) std::printf("      description: %s\n", shown(t.description).c_str());
    }
    return 0;
}

int RunDump(const CArgs& a) {
    CStrataquillDoc doc;
    LoadOrFail(doc, Positional(a, 0, "document"));
    int index = ParseInt(Required(a, "--trace"), "trace index");
    if (index < 0 || static_cast<size_t>(index) >= doc.TraceCount())
        throw CCliError{"trace index " + std::to_string(index) + " is outside 0.." +
                        std::to_string(static_cast<long>(doc.TraceCount()) - 1)};
    const CTrace& t = *doc.TraceAt(static_cast<size_t>(index));
    std::vector<float> depths;
    depths.reserve(t.SampleCount());
    for (size_t i = 0; i < t.SampleCount(); ++i) depths.push_back(t.DepthAt(i));
    const auto* line = dynamic_cast<const CLineTrace*>(&t);
    const auto* image = dynamic_cast<const CImageTrace*>(&t);
    const auto* sonic = dynamic_cast<const CSonicTrace*>(&t);
    const auto* spectral = dynamic_cast<const CSpectralTrace*>(&t);
    if (a.Has("--json")) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("name").Value(t.name);
        j.Key("kind").Value(doc.KindAt(static_cast<size_t>(index)));
        j.Key("units").Value(t.units);
        j.Key("depths").Array(depths);
        if (line) j.Key("values").Array(line->values);
        if (image) {
            j.Key("vectors").BeginArray();
            for (const auto& v : image->vectors) {
                j.BeginArray();
                for (uint16_t x : v) j.Value(static_cast<int>(x));
                j.EndArray();
            }
            j.EndArray();
        }
        if (sonic) {
            j.Key("toolType").Value(sonic->toolType);
            j.Key("txFrequency").Value(sonic->txFrequency);
            j.Key("txMode").Value(sonic->txMode);
            j.Key("txStackCount").Value(sonic->txStackCount);
            j.Key("txStackInterval").Value(sonic->txStackInterval);
            j.Key("rxMode").Value(sonic->rxMode);
            j.Key("rxSampleCount1").Value(sonic->rxSampleCount1);
            j.Key("rxSampleCount2").Value(sonic->rxSampleCount2);
            j.Key("rxSampleRate1").Value(sonic->rxSampleRate1);
            j.Key("rxSampleRate2").Value(sonic->rxSampleRate2);
            j.Key("rxHoldoff").Value(sonic->rxHoldoff);
            j.Key("rxGain").Value(sonic->rxGain);
            j.Key("reservedWord").Value(sonic->reservedWord);
        }
        if (spectral) {
            j.Key("probeName").Value(spectral->probeName);
            j.Key("channelCount").Value(spectral->channelCount);
            j.Key("acquisitionTimes").Array(spectral->acquisitionTimes);
            j.Key("totalTimes").Array(spectral->totalTimes);
            j.Key("temperatures").Array(spectral->temperatures);
            j.Key("highVoltages").Array(spectral->highVoltages);
        }
        j.EndObject();
        std::cout << "\n";
        return 0;
    }
    std::printf("# %s (%s)\n", EscapeForMessage(t.name).c_str(), EscapeForMessage(t.units).c_str());
    for (size_t i = 0; i < t.SampleCount(); ++i) {
        if (line) {
            std::printf("%g\t%g\n", depths[i], line->ValueAt(i));
        } else if (image) {
            std::printf("%g", depths[i]);
            for (uint16_t x : image->VectorAt(i)) std::printf(" %u", x);
            std::printf("\n");
        }
    }
    return 0;
}

CCommandRegistrar info{{"info", "DOC.stv|FILE.las [--json]", {}, RunInfo}};
CCommandRegistrar dump{{"dump", "DOC.stv --trace INDEX [--json]", {"--trace"}, RunDump}};

}  // namespace
}  // namespace sq::cli
