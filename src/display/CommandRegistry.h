#pragma once
// Menu commands implemented outside the main frame (importers, exporters, processing
// methods, plot views) plug in here, one line each:
//
//     static sq::ui::CUiCommandRegistrar reg{sq::ui::ID_IMPORT_LAS, RunLasImport};
//
// A menu entry whose command has no handler stays in its menu, disabled; a handler may
// bring the rule that says when its entry is enabled.
#include <QString>
#include <functional>
#include <map>

#include "base/MessageSink.h"

class QWidget;

namespace sq {
class CStrataquillDoc;
}

namespace sq::ui {

class CUiServices;

// What a command gets from the window: the parent of its dialogs, the services that ask
// the user (file dialogs, message boxes), the document it works on and the sink.
struct CCommandContext {
    QWidget* parent = nullptr;       // the main window (parent of dialogs)
    CUiServices* services = nullptr;  // file dialogs and questions (tests: scripted)
    CStrataquillDoc* doc = nullptr;  // import: the new document; others: the active one
    CMessageSink* sink = nullptr;    // message boxes (tests: a recording sink)
    // Import commands: the file to read; empty when the importer asks for it.
    QString path;
};

// Import commands return false when the import failed (the new document is then
// closed again); the result of other commands is not used.
using CommandHandler = std::function<bool(CCommandContext&)>;
// When a registered command is enabled, given the active document (null without one).
// Without a rule a command other than an import is enabled while a document is open.
using EnableRule = std::function<bool(const CStrataquillDoc* doc)>;

void RegisterUiCommand(int id, CommandHandler handler, EnableRule enabled = {});
void UnregisterUiCommand(int id);
const CommandHandler* FindUiCommand(int id);
// The rule registered with a command; empty when it has none (or no handler).
const EnableRule* FindUiEnableRule(int id);

struct CUiCommandRegistrar {
    CUiCommandRegistrar(int id, CommandHandler handler, EnableRule enabled = {}) {
        RegisterUiCommand(id, std::move(handler), std::move(enabled));
    }
};

// An import command from a core importer that reads a named file into a document:
// asks for the file (with `filter`, e.g. "LAS Files (*.las)") unless a path was given
// (dropped files), then runs the importer. For example:
//
//     static CUiCommandRegistrar las{ID_IMPORT_LAS, FileImporter("LAS Files (*.las *.LAS)", ImportLasFile)};
using FileImportFn = std::function<bool(CStrataquillDoc& doc, const std::string& path, CMessageSink& sink)>;
CommandHandler FileImporter(const QString& filter, FileImportFn import);

}  // namespace sq::ui
