/*
 * Builds the text lines by walking the parameter specs that the method gives for this document and
 * looking up each one's value by its key. The lines therefore follow the order of the specs, and a
 * value without a matching spec is not shown.
 */
#include "processing/ParamSummary.h"

#include "document/MethodParams.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

namespace sq {

namespace {

// Trailing colons and spaces go in any mix, because DescribeParamValues adds its own ": ". "&Depth
// : " becomes "Depth".
std::string Label(const CParamSpec& spec) {
    std::string label;
    for (char c : spec.label)
        if (c != '&') label += c;
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}

}  // namespace

std::vector<std::string> DescribeParamValues(const CMethod& method, const CStrataquillDoc* doc,
                                             const CParamValues& values) {
    std::vector<std::string> out;
    for (const CParamSpec& spec : method.Params(doc)) {
        if (!values.Has(spec.Key())) continue;
        const CParamValue& v = values.Get(spec.Key());
        std::string text;
        switch (spec.kind) {
        case EParamKind::Flag:
            if (v.number != 0.0) out.push_back(Label(spec));
            // Goes to the next parameter, past the shared "label: text" step below.
            continue;
        case EParamKind::Number:
        case EParamKind::Integer:
            text = FormatParamNumber(v.number);
            if (!spec.units.empty()) text += " " + spec.units;
            break;
        case EParamKind::Choice:
        case EParamKind::Radio:
            // An index outside the choices leaves the text empty, which drops the parameter at the
            // end of the loop.
            if (v.index >= 0 && size_t(v.index) < spec.choices.size()) text = spec.choices[size_t(v.index)];
            break;
        case EParamKind::Trace:
            if (doc && v.index >= 0)
                if (const CTrace* t = doc->TraceAt(size_t(v.index))) text = t->name;
            break;
        default: text = v.text; break;
        }
        std::string shown;
        for (char c : text)
            if (c != '&') shown += c;
        if (!shown.empty()) out.push_back(Label(spec) + ": " + shown);
    }
    return out;
}

}  // namespace sq
