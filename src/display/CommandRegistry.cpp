#include "display/CommandRegistry.h"

#include "display/MainFrame.h"

namespace sq::ui {

namespace {
// Built on first use so that registrars in other files may run first.
std::map<int, CommandHandler>& Registry() {
    static std::map<int, CommandHandler> r;
    return r;
}
}  // namespace

void RegisterUiCommand(int id, CommandHandler handler) { Registry()[id] = std::move(handler); }
void UnregisterUiCommand(int id) { Registry().erase(id); }

const CommandHandler* FindUiCommand(int id) {
    auto& r = Registry();
    auto it = r.find(id);
    return it == r.end() || !it->second ? nullptr : &it->second;
}

CommandHandler FileImporter(const QString& filter, FileImportFn import) {
    return [filter, import = std::move(import)](CCommandContext& c) -> bool {
        if (!c.doc || !c.sink) return false;
        QString path = c.path;
        if (path.isEmpty() && c.frame) path = c.frame->Services().GetOpenFileName("Import", filter);
        if (path.isEmpty()) return false;  // cancelled: the new document goes again
        return import(*c.doc, path.toStdString(), *c.sink);
    };
}

}  // namespace sq::ui
