/*
 * Keeps a table from command id to handler and optional enable rule, filled by registrars and
 * searched by the main window's commands. FileImporter builds handlers for it from plain
 * file-reading functions.
 */
#include "display/CommandRegistry.h"

#include "display/UiServices.h"

namespace sq::ui {

namespace {
struct CEntry {
    CommandHandler handler;
    EnableRule enabled;
};
// Built on first use so that registrars in other files may run first.
std::map<int, CEntry>& Registry() {
    static std::map<int, CEntry> r;
    return r;
}
}  // namespace

void RegisterUiCommand(int id, CommandHandler handler, EnableRule enabled) {
    // Registering an id again replaces both its handler and its rule.
    Registry()[id] = CEntry{std::move(handler), std::move(enabled)};
}
void UnregisterUiCommand(int id) { Registry().erase(id); }

// The pointer leads into the table itself and must not be used after the id is unregistered.
const CommandHandler* FindUiCommand(int id) {
    auto& r = Registry();
    auto it = r.find(id);
    return it == r.end() || !it->second.handler ? nullptr : &it->second.handler;
}

const EnableRule* FindUiEnableRule(int id) {
    auto& r = Registry();
    auto it = r.find(id);
    return it == r.end() || !it->second.handler || !it->second.enabled ? nullptr : &it->second.enabled;
}

CommandHandler FileImporter(const QString& filter, FileImportFn import) {
    // The filter and importer are captured by value because the handler outlives this call.
    return [filter, import = std::move(import)](CCommandContext& c) -> bool {
        if (!c.doc || !c.sink) return false;
        QString path = c.path;
        if (path.isEmpty() && c.services) path = c.services->GetOpenFileName("Import", filter);
        if (path.isEmpty()) return false;  // cancelled: the new document goes again
        return import(*c.doc, path.toStdString(), *c.sink);
    };
}

}  // namespace sq::ui
