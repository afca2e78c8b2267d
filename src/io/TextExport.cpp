#include "io/TextExport.h"

#include "io/ExportCommon.h"
#include "io/FixedFormat.h"
#include "io/TextUtil.h"

namespace sq {

bool ExportText(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
    const auto traces = LineTracesOf(doc);
    if (traces.empty()) {
        sink.Notify("Error: No line traces present to export.");
        return false;
    }
    COutputFile f;
    if (!f.Create(path)) {
        sink.Notify("Error: unable to create file.");
        return false;
    }
    std::string& out = f.Buffer();
    out += "\"Depth\"     ";
    for (const auto* t : traces) out += "\"" + SpacesToUnderscores(t->name) + "\"     ";
    out += "\r\n";
    out += traces.front()->verticalUnit == kFeet ? "\"Feet\"     " : "\"Meters\"     ";
    for (const auto* t : traces) out += "\"" + SpacesToUnderscores(t->units) + "\"     ";
    out += "\r\n";

    auto samplers = SamplersOf(traces);
    const float step = traces.front()->MeanStep();
    const float bottom = doc.LastDepthMax();  // the document does not change while writing
    const float d0 = doc.FirstDepthMin();
    float d = d0;
    bool ok = true;
    size_t additions = 0;
    while (ok && d <= bottom) {
        AppendFixed(out, d, 14, 6);
        out += "     ";
        for (auto& s : samplers) {
            float v = s->ValueAtDepth(d);
            AppendFixed(out, v, 14, IsNull(v) ? 2 : 6);
            out += "     ";
        }
        out += "\r\n";
        ok = f.MaybeFlush();
        // A grid that no longer advances (a step lost in the depth's precision, or
        // positions out of order) ends the table rather than repeating a row forever.
        float next = d + step;
        if (!(next > d)) break;
        ++additions;
        const float magnitude = std::max(std::fabs(d0), std::fabs(bottom));
        if (d < bottom && PastEndByRounding(next - bottom, magnitude, additions, step)) next = bottom;
        d = next;
    }
    if (!ok || !f.Commit()) {
        ReportWriteFailure(f, sink);
        return false;
    }
    return true;
}

}  // namespace sq
