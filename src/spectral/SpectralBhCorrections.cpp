// Borehole Corrections of the spectral gamma menu: "Corrected K", "Corrected U" and
// "Corrected Th" from concentration logs and a caliper.
#include "spectral/SpectralBhCorrections.h"

#include <algorithm>
#include <cctype>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/LengthDefaults.h"
#include "processing/Method.h"

namespace sq {

double BoreholeFactor(EElement element, double d) {
    struct CSegment {
        double from, base, slope;  // factor = base + (d - from) x slope
    };
    // Segments up to 3, 4.5, 7, 9 and 12 inches; constant beyond 12.
    static const CSegment kK[] = {{1.5, 1.0, 0.086666666}, {3, 1.13, 0.066666685}, {4.5, 1.23, 0.064},
                                  {7, 1.39, 0.025},        {9, 1.44, 0.02}};
    static const CSegment kU[] = {{1.5, 1.0, 0.02}, {3, 1.03, 0.08}, {4.5, 1.15, 0.048}, {7, 1.27, 0.075}, {9, 1.42, 0.02}};
    static const CSegment kTh[] = {{1.5, 1.0, 0.0333333}, {3, 1.05, 0.066666685}, {4.5, 1.15, 0.064},
                                   {7, 1.31, 0.03},       {9, 1.37, 0.03}};
    static const double kEnds[] = {3, 4.5, 7, 9, 12};
    const CSegment* s = element == EElement::Potassium ? kK : element == EElement::Uranium ? kU : kTh;
    const double beyond = element == EElement::Potassium ? 1.5 : element == EElement::Uranium ? 1.48 : 1.46;
    for (int k = 0; k < 5; ++k)
        if (d <= kEnds[k]) return s[k].base + (d - s[k].from) * s[k].slope;
    return beyond;
}

double CaliperFactorToInches(const std::string& units) {
    std::string u = units;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u == "FT" || u == "FEET") return 12.0;
    if (u == "IN" || u == "INCH" || u == "INCHES") return 1.0;
    if (u == "M" || u == "METERS" || u == "MTRS") return 39.37008;
    if (u == "CM") return 0.3937008;
    if (u == "MM") return 0.03937008;
    return 0.0;
}

namespace {

constexpr const char* kKKey = "K";
constexpr const char* kUKey = "U";
constexpr const char* kThKey = "Th";
constexpr const char* kCaliperKey = "Select caliper trace";
constexpr const char* kDiameterKey = "Enter borehole diameter of calibration model";
constexpr const char* kUnitsKey = "Calibration model diameter units";

const CLineTrace* LineAt(const CStrataquillDoc& doc, int index) {
    return index >= 0 ? dynamic_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(index))) : nullptr;
}

class CSpectralBhCorrectionsMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "spectral-bh-corrections";
        i.menuText = "&Borehole Corrections";
        i.commandId = 32855;
        i.menuPlace = "Spectral Gamma Logs";
        i.statusTip = "Correct K, U and Th concentrations for borehole diameter";
        i.summary = "Scales K, U and Th concentrations of a window model from its calibration hole to the caliper";
        i.dialogTitle = "Spectral Gamma Borehole Corrections";
        i.helpTopic = 131247;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        return WithLengthsInDocumentUnit(doc, {{kDiameterKey, kUnitsKey, 1}}, {
            CParamSpec::Trace("potassium", kKKey, kLineTraces, true)
                .Help("potassium concentration (from a window model)"),
            CParamSpec::Trace("uranium", kUKey, kLineTraces, true).Help("uranium concentration"),
            CParamSpec::Trace("thorium", kThKey, kLineTraces, true).Help("thorium concentration"),
            CParamSpec::Trace("caliper", kCaliperKey, kLineTraces, true)
                .Help("hole diameter; units FT, IN, M, CM or MM"),
            CParamSpec::Number("model_diameter", kDiameterKey, 4.0),
            CParamSpec::Radio("model_diameter_units", kUnitsKey, {"Inches", "Centimeters"}, 0),
        });
    }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> m;
        if (!LineAt(doc, v.Index(kKKey))) m.push_back("Error: No potassium trace selected.");
        if (!LineAt(doc, v.Index(kUKey))) m.push_back("Error: No uranium trace selected.");
        if (!LineAt(doc, v.Index(kThKey))) m.push_back("Error: No thorium trace selected.");
        const CLineTrace* caliper = LineAt(doc, v.Index(kCaliperKey));
        if (!caliper) m.push_back("Error: No caliper trace selected.");
        if (m.empty() && CaliperFactorToInches(caliper->units) == 0.0)
            m.push_back("Error: Caliper trace units must be of type length.");
        return m;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CStrataquillDoc& doc = ctx.doc;
        const CLineTrace* k = LineAt(doc, v.Index(kKKey));
        const CLineTrace* u = LineAt(doc, v.Index(kUKey));
        const CLineTrace* th = LineAt(doc, v.Index(kThKey));
        const CLineTrace* caliper = LineAt(doc, v.Index(kCaliperKey));
        if (!k || !u || !th || !caliper) return false;
        const double toInches = CaliperFactorToInches(caliper->units);
        double model = v.Number(kDiameterKey);
        if (v.Index(kUnitsKey) == 1) model *= 0.39370078;
        const double atModel[3] = {BoreholeFactor(EElement::Potassium, model), BoreholeFactor(EElement::Uranium, model),
                                   BoreholeFactor(EElement::Thorium, model)};
        const CTrace* first = doc.TraceAt(0);
        const CLineTrace* sources[3] = {k, u, th};
        const char* names[3] = {"Corrected K", "Corrected U", "Corrected Th"};
        std::vector<std::unique_ptr<CLineTrace>> out;
        for (int e = 0; e < 3; ++e) {
            const CLineTrace& s = *sources[e];
            auto t = std::make_unique<CLineTrace>(names[e], s.penWidth, s.penStyle, s.colorIndex, s.scaleMin, s.scaleMax,
                                                  s.units);
            t->color = s.color;
            t->RebuildPen();
            t->trackIndex = s.trackIndex;
            t->verticalUnit = first->verticalUnit;
            t->depthScale = first->depthScale;
            out.push_back(std::move(t));
        }
        for (size_t i = 0; i < k->SampleCount(); ++i) {
            const float z = k->DepthAt(i);
            const float cal = caliper->ValueAtDepth(z);
            const float values[3] = {k->ValueAt(i), u->ValueAtDepth(z), th->ValueAtDepth(z)};
            const double d = cal * toInches;
            const EElement elements[3] = {EElement::Potassium, EElement::Uranium, EElement::Thorium};
            for (int e = 0; e < 3; ++e) {
                // A sample without a caliper or concentration value stays missing.
                const bool missing = cal == NullValue || values[e] == NullValue;
                const float corrected =
                    missing ? NullValue
                            : static_cast<float>(values[e] * BoreholeFactor(elements[e], d) / atModel[e]);
                out[size_t(e)]->AppendSample(k->depths[i], corrected);
            }
        }
        for (auto& t : out) {
            const int32_t track = t->trackIndex;
            result.Added(*doc.AddTrace(std::move(t), kLineTraceKind, track));
        }
        return true;
    }
};

CMethodRegistrar<CSpectralBhCorrectionsMethod> registrar;

}  // namespace
}  // namespace sq
