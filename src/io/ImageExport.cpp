/*
 * Writes the waveform vectors of one selected image trace as comma-separated text. The selection
 * check yields a trace or null, and null ends the export before a file is created. Rows gather in
 * the output file's own buffer, which is flushed as they are added and committed once after the
 * last.
 */
#include "io/ImageExport.h"

#include "document/ImageTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/ExportCommon.h"
#include "io/FixedFormat.h"
#include "base/OutputFile.h"

namespace sq {

const CImageTrace* ImageTraceToExport(CStrataquillDoc& doc, CMessageSink& sink) {
    const CImageTrace* chosen = nullptr;
    int images = 0;
    for (int position : doc.header.SelectedPositions()) {
        auto* image = dynamic_cast<const CImageTrace*>(doc.TraceAt(static_cast<size_t>(position)));
        if (!image) continue;
        // Counting goes on past the first image so that a second one is noticed below.
        if (++images == 1) chosen = image;
    }
    if (images == 0) {
        sink.Notify("Error: No image trace selected for export.");
        return nullptr;
    }
    if (images > 1) {
        sink.Notify("Error: Only one image trace must be selected for export.");
        return nullptr;
    }
    return chosen;
}

bool ExportImageAscii(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
    const CImageTrace* chosen = ImageTraceToExport(doc, sink);
    return chosen && WriteImageAscii(*chosen, path, sink);
}

bool WriteImageAscii(const CImageTrace& trace, const std::string& path, CMessageSink& sink) {
    COutputFile f;
    if (!f.Create(path)) {
        sink.Notify(CreateFailureText(path, f));
        return false;
    }
    std::string& out = f.Buffer();
    bool ok = true;
    for (size_t i = 0; ok && i < trace.SampleCount(); ++i) {
        AppendFixed(out, trace.DepthAt(i), 9, 3);
        out += ", ";
        const auto& v = trace.VectorAt(i);
        // An empty vector leaves the line open: the next sample continues it.
        for (size_t k = 0; k < v.size(); ++k) {
            // Depth 12.5 with values 2048 and 7 gives "   12.500,  2048,     7" and CR LF.
            AppendInt(out, v[k], 5);
            out += k + 1 < v.size() ? ", " : "\r\n";
        }
        ok = f.MaybeFlush();
    }
    // A failed flush ends the loop and skips Commit; both failures share one message.
    if (!ok || !f.Commit()) {
        sink.Warn(WriteFailureText(path, f));
        return false;
    }
    return true;
}

}  // namespace sq
