// The raw-data ("&RD File") and CLP sonic ("MSI &CLP Sonic") import commands; dropped
// ".RD" files come to the raw-data command with their path.
#include <QApplication>

#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/ImportSettings.h"
#include "display/UiServices.h"
#include "document/StrataquillDoc.h"
#include "io/ClpImport.h"
#include "io/RawDataImport.h"
#include "processing/ui/MethodDialog.h"

namespace sq::ui {

namespace {

bool WithWaitCursor(const std::function<bool()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = work();
    QApplication::restoreOverrideCursor();
    return ok;
}

CUiCommandRegistrar importRd{
    ID_IMPORT_RD,
    FileImporter("MSLog/AltLog Raw Data Files (*.rd *.RD);;All Files (*)",
                 [](CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
                     const size_t first = doc.TraceCount();
                     if (!WithWaitCursor([&] { return ImportRawData(doc, path, sink); })) return false;
                     LayOutImportedTraces(doc, first, sink);
                     return true;
                 })};

CUiCommandRegistrar importClp{ID_IMPORT_CLP_SONIC, [](CCommandContext& c) {
    if (!c.doc || !c.sink) return false;
    QString path = c.path;
    if (path.isEmpty() && c.services) path = c.services->GetOpenFileName("Import", "All Files (*)");
    if (path.isEmpty()) return false;
    // Dialog 183: the acquisition values the files do not carry.
    auto ask = [&](CClpImportParams& p) {
        CParamDialog dlg("CLP Sonic Import Dialog", ClpImportParamSpecs(), c.doc, ClpValuesFromParams(p), *c.sink,
                         {}, 0, c.parent);
        if (dlg.exec() != QDialog::Accepted) return false;
        p = ClpParamsFromValues(dlg.Values());
        return true;
    };
    return ImportClpAsking(*c.doc, path.toStdString(), ask, *c.sink);
}};

}  // namespace

}  // namespace sq::ui
