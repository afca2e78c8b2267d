/*
 * Rewrites parameter defaults for documents in metres. Each two-item unit choice that still opens
 * on its imperial item is switched to the metric one, and the numbers tied to it by key are
 * converted by the same factor. Switching and converting belong together, or a default would be
 * read in the wrong unit.
 */
#include "processing/LengthDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "document/StrataquillDoc.h"
#include "document/VerticalUnit.h"

namespace sq {

namespace {

// The metric item of a unit choice and how many of it make one of the first item.
bool MetricChoice(const CParamSpec& s, double& factor) {
    if ((s.kind != EParamKind::Radio && s.kind != EParamKind::Choice) || s.choices.size() != 2) return false;
    const std::string& imperial = s.choices[0];
    const std::string& metric = s.choices[1];
    if (imperial == "Feet" && metric == "Meters") factor = 0.3048;
    else if (imperial == "Inches" && metric == "Millimeters") factor = 25.4;
    else if (imperial == "Inches" && metric == "Centimeters") factor = 2.54;
    else return false;
    return true;
}

// Rounds through text to drop digits that the conversion brings in; zero and non-finite values
// pass unchanged.
double SixDigits(double v) {
    if (v == 0.0 || !std::isfinite(v)) return v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::strtod(buf, nullptr);
}

}  // namespace

std::vector<CParamSpec> WithLengthsInDocumentUnit(const CStrataquillDoc* doc, const std::vector<CLengthParam>& lengths,
                                                  std::vector<CParamSpec> specs) {
    if (!doc || doc->VerticalUnit() != kMeters) return specs;
    for (CParamSpec& unit : specs) {
        double factor = 0.0;
        // A choice that does not open on its first item is left alone together with its numbers.
        if (!MetricChoice(unit, factor) || unit.defaultValue != unit.choices[0]) continue;
        const std::string unitKey = NormalizeParamKey(unit.label);
        unit.defaultValue = unit.choices[1];
        for (const CLengthParam& l : lengths) {
            if (NormalizeParamKey(l.unitKey) != unitKey) continue;
            for (CParamSpec& n : specs) {
                if (NormalizeParamKey(n.label) != NormalizeParamKey(l.numberKey) || n.kind != EParamKind::Number)
                    continue;
                // A length of 10 feet becomes 3.048; with power -1, 100 per foot becomes 328.084
                // per metre.
                const double v = SixDigits(std::strtod(n.defaultValue.c_str(), nullptr) * std::pow(factor, l.power));
                // A converted default stays inside the parameter's range.
                n.defaultValue = FormatParamNumber(n.hasRange ? std::clamp(v, n.min, n.max) : v);
            }
        }
    }
    return specs;
}

}  // namespace sq
