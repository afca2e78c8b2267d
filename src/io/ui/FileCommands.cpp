// The LAS and text import commands and the text, LAS and image exports of the File
// menu: file dialogs around the core importers and exporters.
#include <QFileInfo>

#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/ImportSettings.h"
#include "display/UiServices.h"
#include "document/ImageTrace.h"
#include "document/StrataquillDoc.h"
#include "io/ExportCommon.h"
#include "io/ImageExport.h"
#include "io/LasExport.h"
#include "io/LasImport.h"
#include "io/TextExport.h"
#include "io/TextImport.h"
#include "io/ui/ImportDataDialog.h"
#include "io/ui/LineExportDialog.h"

namespace sq::ui {

namespace {

// The path the user chose for an export of the active document, or empty.
QString AskExportPath(CCommandContext& c, const char* extension, const QString& filter) {
    QString title = QString::fromStdString(c.doc->title);
    QString base = QFileInfo(title).completeBaseName();
    if (base.isEmpty()) base = title;
    return c.services->GetSaveFileName("Export", base + "." + extension, filter);
}

using LineExportFn = bool (*)(const CStrataquillDoc&, const std::string&, CMessageSink&, const CLineExportOptions&);

// The export's choices first (curves, NULL value, order, resample step), then the file.
bool ExportLines(CCommandContext& c, const char* extension, const QString& filter, bool defaultDown,
                 LineExportFn exportFn) {
    if (!c.doc || !c.services || !c.sink) return false;
    if (!CheckLineExport(*c.doc, *c.sink)) return false;  // before the file dialog opens
    std::vector<std::string> names;
    for (const CLineTrace* t : LineTracesOf(*c.doc)) names.push_back(t->name);
    const CLineTrace& first = *LineTracesOf(*c.doc).front();
    CLineExportDialog dialog(names, defaultDown, first.verticalUnit == kFeet ? "ft" : "m", c.parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    CLineExportOptions options;
    QString problem;
    if (!dialog.Options(options, problem)) return false;
    QString path = AskExportPath(c, extension, filter);
    if (path.isEmpty()) return false;
    return exportFn(*c.doc, path.toStdString(), *c.sink, options);
}

// The curves' look comes from the layout step after the import (LayOutImportedTraces).
CUiCommandRegistrar importLas{ID_IMPORT_LAS, FileImporter("LAS Data Files (*.las *.LAS);;All Files (*)",
                                                          [](CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
                                                              const size_t first = doc.TraceCount();
                                                              if (!ImportLas(doc, path, sink)) return false;
                                                              LayOutImportedTraces(doc, first, sink);
                                                              return true;
                                                          })};

CUiCommandRegistrar importText{ID_IMPORT_TEXT, [](CCommandContext& c) {
    CDialogImportDataChooser chooser(c.parent);
    return FileImporter("Text Files (*.txt *.TXT);;All Files (*)",
                        [&](CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
                            const size_t first = doc.TraceCount();
                            std::vector<bool> scaleGiven;
                            CImportOptions options;
                            options.scaleGiven = &scaleGiven;
                            if (!ImportText(doc, path, chooser, sink, options)) return false;
                            LayOutImportedTraces(doc, first, sink, scaleGiven);
                            return true;
                        })(c);
}};

CUiCommandRegistrar exportText{ID_EXPORT_TEXT, [](CCommandContext& c) {
    return ExportLines(c, "txt", "Text Files (*.txt);;All Files (*)", true, ExportText);
}};

CUiCommandRegistrar exportLas{ID_EXPORT_LAS, [](CCommandContext& c) {
    return ExportLines(c, "las", "Text Files (*.las);;All Files (*)", false, ExportLas);
}};

CUiCommandRegistrar exportImage{ID_EXPORT_IMAGE_ASCII, [](CCommandContext& c) {
    if (!c.doc || !c.services || !c.sink) return false;
    // The selection is checked before the file dialog opens.
    const CImageTrace* image = ImageTraceToExport(*c.doc, *c.sink);
    if (!image) return false;
    QString path = AskExportPath(c, "dat", "Data Files (*.dat);;All Files (*)");
    if (path.isEmpty()) return false;
    return WriteImageAscii(*image, path.toStdString(), *c.sink);
}};

}  // namespace

}  // namespace sq::ui
