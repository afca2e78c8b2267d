// style: the display settings of a document and of one curve (depth scale, linear or
// logarithmic scale and its range, auto scale, fill, track), as the property sheet sets
// them.
// A fill's --fill-color shades where the curve lies right of its cut-off or other curve
// (and all of a fill to an edge), --left-color where it lies left of it.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include "cli/Cli.h"
#include "document/AutoScale.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "document/TraceProperties.h"

namespace sq::cli {
namespace {

// Loads a document, sets its depth scale, the display settings of one line trace, or both, and
// saves the result under the name given with -o. The trace settings are edited in a copy:
// FillPropertySheet reads them, the options change the entry of the named trace, CheckTracePage
// judges it and ApplyPropertySheet writes it back. Saving is the last step that can fail, so a
// refused option leaves no output file. The options for a trace are looked at only when --trace is
// given.
uint32_t FillColorNamed(const std::string& name) {
    std::string names;
    for (const CFillColor& c : kFillColors) {
        std::string n = c.name;
        std::string a = n, b = name;
        std::transform(a.begin(), a.end(), a.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        std::transform(b.begin(), b.end(), b.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        std::replace(a.begin(), a.end(), ' ', '-');
        std::replace(b.begin(), b.end(), ' ', '-');
        if (a == b) return c.rgb;
        names += (names.empty() ? "" : ", ") + a;
    }
    throw CCliError{"unknown fill colour " + Quoted(name) + " (use " + names + ")", 2};
}

int RunStyle(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    const std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);

    if (a.options.count("--depth-scale")) {
        const std::string want = a.Get("--depth-scale");
        const std::vector<CScaleEntry> list = ScaleListFor(doc.VerticalUnit());
        // The text must match an entry exactly, and the list depends on the document's vertical
        // unit, so a scale offered by one document may be unknown to another.
        auto it = std::find_if(list.begin(), list.end(), [&](const CScaleEntry& e) { return want == e.text; });
        if (it == list.end()) {
            std::string names;
            for (const CScaleEntry& e : list) names += (names.empty() ? "\"" : ", \"") + std::string(e.text) + "\"";
            throw CCliError{"the document offers no depth scale " + Quoted(want) + " (it offers " + names + ")", 2};
        }
        // The scale is set before the sheet is filled below, so the sheet is read from the
        // document as already changed.
        SetDocumentScale(doc, *it);
    }

    if (a.options.count("--trace")) {
        const std::string name = a.Get("--trace");
        const int i = doc.FindTrace(name);
        // A missing name and a trace of another kind both end as a null pointer and share one
        // message.
        auto* t = i >= 0 ? dynamic_cast<CLineTrace*>(doc.TraceAt(size_t(i))) : nullptr;
        if (!t) throw CCliError{"the document has no line trace named " + Quoted(name), 1};
        CPropertySheetValues v = FillPropertySheet(doc);
        // The entry is a reference into v, found by the trace's index in the document, so each
        // change below lands in what ApplyPropertySheet receives.
        CTracePageValues& p = v.traces[size_t(i)];
        if (a.Has("--log") && a.Has("--linear")) throw CCliError{"give --log or --linear, not both", 2};
        if (a.Has("--log")) p.scaleType = kScaleLogarithmic;
        if (a.Has("--linear")) p.scaleType = kScaleLinear;
        if (a.options.count("--track")) {
            const std::string tr = a.Get("--track");
            // The position in this array is the stored track index, from left as 0 to rright as 3,
            // so the order must not change.
            const char* names[] = {"left", "right", "rleft", "rright"};
            int k = -1;
            for (int j = 0; j < 4; ++j)
                if (tr == names[j]) k = j;
            if (k < 0) throw CCliError{"unknown track " + Quoted(tr) + " (use left, right, rleft or rright)", 2};
            p.trackIndex = k;
        }
        if (a.options.count("--min")) p.scaleMin = ParseFloatValue(a.Get("--min"), "minimum");
        if (a.options.count("--max")) p.scaleMax = ParseFloatValue(a.Get("--max"), "maximum");
        // This follows --log and --linear because the bounds depend on the scale type, and it
        // follows --min and --max, which it overrides when it succeeds. When AutoScaleTrace
        // returns false, the bounds stay as they were.
        if (a.Has("--auto-scale")) {
            // The bounds Auto Scale gives for the scale type chosen.
            CLineTrace probe = *t;
            probe.scaleType = p.scaleType;
            if (AutoScaleTrace(probe)) {
                p.scaleMin = probe.scaleMin;
                p.scaleMax = probe.scaleMax;
            }
        }
        if (a.options.count("--fill")) {
            const std::string f = a.Get("--fill");
            if (f == "none") p.fillKind = CCurveFill::None;
            else if (f == "left") p.fillKind = CCurveFill::LeftEdge;
            else if (f == "right") p.fillKind = CCurveFill::RightEdge;
            else if (f.rfind("value:", 0) == 0) {
                // Both prefixes are six characters long, so substr(6) leaves the part after the
                // colon: "value:0.3" gives "0.3".
                p.fillKind = CCurveFill::Value;
                p.fillValue = ParseFloatValue(f.substr(6), "fill cut-off");
            } else if (f.rfind("curve:", 0) == 0) {
                p.fillKind = CCurveFill::Curve;
                p.fillCurve = f.substr(6);
                const int j = doc.FindTrace(p.fillCurve);
                // A curve cannot be filled to itself, and the other trace must be a line trace as
                // well.
                if (j < 0 || j == i || doc.KindAt(size_t(j)) != kLineTraceKind)
                    throw CCliError{"the document has no other line trace named " + Quoted(p.fillCurve), 1};
            } else {
                throw CCliError{"unknown fill " + Quoted(f) + " (use none, left, right, value:V or curve:NAME)", 2};
            }
            // A new fill without a colour option takes the second colour of the table, even if the
            // trace had another before. Naming either colour turns this default off.
            if (p.fillKind != CCurveFill::None && !a.options.count("--fill-color") && !a.options.count("--left-color"))
                p.fillColor = kFillColors[1].rgb;
        }
        // The colours are read outside the --fill branch, so an existing fill can be recoloured
        // alone.
        if (a.options.count("--fill-color")) p.fillColor = FillColorNamed(a.Get("--fill-color"));
        if (a.options.count("--left-color")) p.fillOtherColor = FillColorNamed(a.Get("--left-color"));
        // The check waits until all options are in, so it sees the new values together with those
        // kept from the document.
        const std::string problem = CheckTracePage(p);
        if (!problem.empty()) throw CCliError{problem, 1};
        ApplyPropertySheet(doc, v);
    }
    SaveOrFail(doc, out);
    std::cout << "Wrote " << Shown(out) << "\n";
    return 0;
}

// Only options that take a value stand in this list; --log, --linear and --auto-scale are plain
// flags.
CCommandRegistrar reg{{"style",
                       "DOC.stv -o OUT.stv [--depth-scale TEXT] [--trace NAME [--track left|right|rleft|rright] [--log] [--linear] [--min V] [--max V] "
                       "[--auto-scale] [--fill none|left|right|value:V|curve:NAME] [--fill-color NAME] "
                       "[--left-color NAME]]",
                       {"-o", "--depth-scale", "--trace", "--track", "--min", "--max", "--fill", "--fill-color", "--left-color"},
                       RunStyle}};

}  // namespace
}  // namespace sq::cli
