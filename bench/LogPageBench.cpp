// Drawing one log page of big documents: 10 line traces of 100,000 samples each, and
// a sonic trace of 5,000 waveforms, into the recording canvas (counting only) and,
// when built with the user interface, into a QImage through the Qt canvas. A page
// visits only the samples in its depth window, so the time must not depend on where
// in the document the page lies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "view/LogPage.h"
#include "canvas/RecordingCanvas.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"

#ifdef QT_GUI_LIB
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "render/LogPageRender.h"
#include "render/QtCanvas.h"
#endif

using namespace sq;

namespace {

// 10 curves, 0 to 10,000 m at 0.1 m: 100,001 samples each, across both tracks.
std::unique_ptr<CStrataquillDoc> LinesDoc() {
    auto doc = std::make_unique<CStrataquillDoc>();
    for (int c = 0; c < 10; ++c) {
        auto t = std::make_unique<CLineTrace>("C" + std::to_string(c), c % 3, c % 5, c % 7, 0.0f, 100.0f, "u");
        t->verticalUnit = kMeters;
        t->depths.reserve(100001);
        t->values.reserve(100001);
        for (int i = 0; i <= 100000; ++i)
            t->AppendSample(0.1f * float(i), float(50 + 45 * std::sin(i / (20.0 + c)) + (c == 0 ? 80 : 0)));
        doc->AddTrace(std::move(t), kLineTraceKind, c % 2);
    }
    return doc;
}

// 5,000 waveforms of 257 samples at 0.1 m in the Right track.
std::unique_ptr<CStrataquillDoc> SonicDoc() {
    auto doc = std::make_unique<CStrataquillDoc>();
    auto s = std::make_unique<CSonicTrace>("RX1", 110.0f, 1134.0f, "us");
    s->verticalUnit = kMeters;
    s->rxSampleCount1 = 256;
    s->rxSampleRate1 = 4;
    s->rxHoldoff = 11;
    for (int i = 0; i < 5000; ++i) {
        std::vector<uint16_t> wf(257);
        for (int k = 0; k < 257; ++k) wf[size_t(k)] = uint16_t(2047 + 1500 * std::sin(k / 6.0 + i / 50.0) * std::exp(-k / 90.0));
        s->AppendVector(0.1f * float(i), std::move(wf));
    }
    doc->AddTrace(std::move(s), kSonicTraceKind, 1);
    return doc;
}

CStrataquillDoc& Lines() {
    static auto doc = LinesDoc();
    return *doc;
}
CStrataquillDoc& Sonic() {
    static auto doc = SonicDoc();
    return *doc;
}

// state.range(0): where the page lies, in per cent of the document's depth.
void DrawRecording(benchmark::State& state, CStrataquillDoc& doc, float lastDepth) {
    CLogPage page(doc);
    page.SetWindowHeight(1100);
    page.ScrollTo(page.ClampTop(page.SnapToGrid(lastDepth * float(state.range(0)) / 100.0f)));
    CRecordingCanvas dc;
    dc.recordItems = false;
    for (auto _ : state) {
        dc.count = 0;
        page.Draw(dc);
        benchmark::DoNotOptimize(dc.count);
    }
    state.counters["calls"] = double(dc.count);
}

void BM_PageLines_Recording(benchmark::State& s) { DrawRecording(s, Lines(), 10000.0f); }
void BM_PageSonic_Recording(benchmark::State& s) { DrawRecording(s, Sonic(), 500.0f); }
BENCHMARK(BM_PageLines_Recording)->Arg(0)->Arg(50)->Arg(99)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageSonic_Recording)->Arg(0)->Arg(50)->Arg(99)->Unit(benchmark::kMicrosecond);

#ifdef QT_GUI_LIB
void DrawImage(benchmark::State& state, CStrataquillDoc& doc, float lastDepth) {
    CLogPage page(doc);
    page.SetWindowHeight(1100);
    page.ScrollTo(page.ClampTop(page.SnapToGrid(lastDepth * float(state.range(0)) / 100.0f)));
    QImage img(800, 1100, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        {
            ui::CQtCanvas dc(p, ui::CQtCanvas::ScreenTransform(800));
            page.Draw(dc);
        }
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}
void BM_PageLines_QImage(benchmark::State& s) { DrawImage(s, Lines(), 10000.0f); }
void BM_PageSonic_QImage(benchmark::State& s) { DrawImage(s, Sonic(), 500.0f); }
BENCHMARK(BM_PageLines_QImage)->Arg(0)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSonic_QImage)->Arg(0)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);

// A printed page of the 10 curves (Letter, 8 x 10.5 inches printable) at the argument's
// dots per inch: the header band, the 0.35 mm curves, the grids.
void BM_PrintedPageLines(benchmark::State& state) {
    CLogPage page(Lines());
    const int dpi = int(state.range(0));
    QImage sheet(8 * dpi, int(10.5 * dpi), QImage::Format_RGB32);
    sheet.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    sheet.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    const ui::CPrintGeometry g = ui::PrintGeometryOf(sheet);
    for (auto _ : state) {
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        ui::DrawPrintedPage(page, p, g, 2);
        p.end();
        benchmark::DoNotOptimize(sheet.constBits());
    }
}
BENCHMARK(BM_PrintedPageLines)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef QT_GUI_LIB
    int qargc = 3;
    char a0[] = "bench_LogPageBench", a1[] = "-platform", a2[] = "offscreen";
    char* qargv[] = {a0, a1, a2, nullptr};
    QGuiApplication app(qargc, qargv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
