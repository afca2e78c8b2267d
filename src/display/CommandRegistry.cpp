#include "display/CommandRegistry.h"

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

}  // namespace sq::ui
