// File > Export > WellCAD File: asks for the file, then drives WellCAD through the
// platform's automation client with the status window showing what it does.
#include <QApplication>
#include <QFileInfo>

#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/UiServices.h"
#include "display/StatusDlg.h"
#include "document/StrataquillDoc.h"
#include "io/ExportCommon.h"
#include "io/WellCadExport.h"

namespace sq::ui {

namespace {

bool RunWellCadExport(CCommandContext& c) {
    if (!c.doc || !c.services || !c.sink) return false;
    if (!CheckLineExport(*c.doc, *c.sink)) return false;  // before the file dialog opens
    QString title = QString::fromStdString(c.doc->title);
    QString base = QFileInfo(title).completeBaseName();
    if (base.isEmpty()) base = title;
    QString path = c.services->GetSaveFileName("Export", base + ".wcl",
                                                       "WellCAD Log Files (*.wcl);;All Files (*)");
    if (path.isEmpty()) return false;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    {
        CStatusDlg status;
        status.ShowOnTop();
        ok = ExportWellCad(*c.doc, path.toStdString(), PlatformAutomation(),
                           [&status](const std::string& text) { status.SetStatus(text); }, *c.sink);
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

CUiCommandRegistrar exportWellCad{ID_EXPORT_WELLCAD, RunWellCadExport};

}  // namespace

}  // namespace sq::ui
