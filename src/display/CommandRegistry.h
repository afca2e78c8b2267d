#pragma once
// Menu commands implemented outside the main frame (importers, exporters, processing
// methods, plot views) plug in here, one line each:
//
//     static sq::ui::CUiCommandRegistrar reg{sq::ui::ID_IMPORT_LAS, RunLasImport};
//
// A menu entry whose command has no handler stays in its menu, disabled.
#include <QString>
#include <functional>
#include <map>

#include "document/MessageSink.h"

class QWidget;

namespace sq {
class CStrataquillDoc;
}

namespace sq::ui {

class CMainFrame;

struct CCommandContext {
    CMainFrame* frame = nullptr;   // the main window (parent of dialogs)
    CStrataquillDoc* doc = nullptr;  // import: the new document; others: the active one
    CMessageSink* sink = nullptr;    // message boxes (tests: a recording sink)
    // Import commands: the file to read; empty when the importer asks for it.
    QString path;
};

// Import commands return false when the import failed (the new document is then
// closed again); the result of other commands is not used.
using CommandHandler = std::function<bool(CCommandContext&)>;

void RegisterUiCommand(int id, CommandHandler handler);
void UnregisterUiCommand(int id);
const CommandHandler* FindUiCommand(int id);

struct CUiCommandRegistrar {
    CUiCommandRegistrar(int id, CommandHandler handler) { RegisterUiCommand(id, std::move(handler)); }
};

// An import command from a core importer that reads a named file into a document:
// asks for the file (with `filter`, e.g. "LAS Files (*.las)") unless a path was given
// (dropped files), then runs the importer. For example:
//
//     static CUiCommandRegistrar las{ID_IMPORT_LAS, FileImporter("LAS Files (*.las *.LAS)", ImportLasFile)};
using FileImportFn = std::function<bool(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink)>;
CommandHandler FileImporter(const QString& filter, FileImportFn import);

}  // namespace sq::ui
