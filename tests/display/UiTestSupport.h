#pragma once
// Shared helpers of the Qt tests of the main frame, log view and property sheet.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>

#include "display/DocumentView.h"
#include "display/MainFrame.h"
#include "display/UiServices.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"

namespace sqtest {

// Runs `fn` on the next modal dialog, message box or popup once it shows.
template <class Fn>
void WhenModalShows(Fn fn) {
    QTimer::singleShot(0, [fn] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        if (w) fn(w);
        else QTimer::singleShot(10, [fn] { WhenModalShows(fn); });
    });
}

// Scripted answers instead of dialogs; every message is recorded.
class CScriptedServices : public sq::ui::CUiServices {
public:
    sq::CRecordingSink sink;
    std::deque<sq::ui::SaveAnswer> saveAnswers;
    QStringList saveQuestions;
    QString openPath, savePath;
    sq::CMessageSink& Sink() override { return sink; }
    sq::ui::SaveAnswer AskSaveChanges(const QString& title) override {
        saveQuestions << title;
        if (saveAnswers.empty()) return sq::ui::SaveAnswer::No;
        auto a = saveAnswers.front();
        saveAnswers.pop_front();
        return a;
    }
    QString GetOpenFileName(const QString&, const QString&) override { return openPath; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return savePath; }
};

// Gives a main frame scripted services and returns them.
inline CScriptedServices* Script(sq::ui::CMainFrame& frame) {
    auto s = std::make_unique<CScriptedServices>();
    CScriptedServices* raw = s.get();
    frame.SetServices(std::move(s));
    return raw;
}

// A line trace with n samples from `first` (display units of `unit`) every `step`.
inline std::unique_ptr<sq::CLineTrace> MakeLine(const std::string& name, int32_t unit, float first, float step,
                                                int n, float value0 = 10.0f) {
    auto t = std::make_unique<sq::CLineTrace>(name, 0, 0, 1, 0.0f, 100.0f, "API");
    t->verticalUnit = unit;
    for (int i = 0; i < n; ++i)
        t->AppendSample(sq::ToCanonical(unit, first + step * float(i)), value0 + float(i % 50));
    return t;
}

// A new document in the frame with GR (track 0), SP and RES (track 1), 600 samples each
// every 0.5 ft, its views positioned and drawn.
inline sq::CStrataquillDoc* OpenThreeTraces(sq::ui::CMainFrame& frame) {
    sq::CStrataquillDoc* doc = frame.NewDocument();
    doc->AddTrace(MakeLine("GR", sq::kFeet, 1234.5f, 0.5f, 600), sq::kLineTraceKind, 0);
    doc->AddTrace(MakeLine("SP", sq::kFeet, 1240.0f, 0.5f, 600), sq::kLineTraceKind, 1);
    doc->AddTrace(MakeLine("RES", sq::kFeet, 1250.0f, 0.5f, 600), sq::kLineTraceKind, 1);
    doc->PositionViews();
    doc->UpdateAllViews(sq::kHintRedraw);
    return doc;
}

// Writes a document of `traces` line traces to a file in `dir`; returns the path.
inline QString WriteDocument(const QTemporaryDir& dir, const QString& name, int traces, int32_t unit = sq::kFeet,
                             float first = 1000.0f) {
    sq::CStrataquillDoc doc;
    for (int i = 0; i < traces; ++i)
        doc.AddTrace(MakeLine("GR" + std::to_string(i), unit, first, 0.5f, 1001), sq::kLineTraceKind, i % 2);
    doc.header.boreholeId = "BH-7";
    std::string error;
    QString path = dir.filePath(name);
    if (!sq::SaveDocument(doc, path.toStdString(), error)) qFatal("cannot write fixture: %s", error.c_str());
    return path;
}

// A minimal plot view: records the slider positions it is given.
class CTestPlotView : public QWidget, public sq::ui::CDocumentView, public sq::CDocObserver {
public:
    CTestPlotView(sq::CStrataquillDoc& doc, QWidget* parent) : QWidget(parent), doc_(&doc) { doc_->AddObserver(this); }
    ~CTestPlotView() override { DetachDocument(); }
    QWidget* Widget() override { return this; }
    sq::CStrataquillDoc* Document() const override { return doc_; }
    void DetachDocument() override {
        if (doc_) doc_->RemoveObserver(this);
        doc_ = nullptr;
    }
    bool IsPlotView() const override { return true; }
    int PlotMode() const override { return mode; }
    void SetPlotMode(int m) override { mode = m; }
    bool StartMode() override { return agree; }
    void OnDocumentUpdate(int hint) override { hints.push_back(hint); }
    void OnSliderPosition(int i) override { positions.push_back(i); }
    // The main frame moves its plot views itself (each to its own sample).
    int PlotDepthIndex() const override { return index; }
    void ShowDepthIndex(int i, bool compute) override {
        index = i;
        if (compute) positions.push_back(i);
    }

    int mode = -1;
    int index = 0;
    bool agree = true;
    std::vector<int> hints, positions;

private:
    sq::CStrataquillDoc* doc_;
};

}  // namespace sqtest
