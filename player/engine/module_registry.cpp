/*
 * Maintains one ordered list of raw module pointers, each paired with a weak life token that tells
 * when its pointer has gone stale.
 */
#include "player/engine/module_registry.h"

namespace Taleweave::Player {

std::vector<ModuleRegistry::Entry>& ModuleRegistry::LiveEntries() {
    std::erase_if(entries_, [](const Entry& e) { return e.life.expired(); });
    return entries_;
}

void ModuleRegistry::Register(RegisteredModule& module, const std::type_info& type, bool replace, std::int32_t order) {
    if (Suspended()) return;
    // Dropping dead entries first keeps a destroyed module from blocking a new one of its class.
    auto& entries = LiveEntries();
    auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return *e.type == type; });
    if (same != entries.end()) {
        if (!replace) return;
        entries.erase(same);
    }
    Entry entry{&module, module.life_, &typeid(module)};
    if (order < 0) {
        entries.insert(entries.begin(), entry);
    } else {
        entries.push_back(entry);
    }
}

void ModuleRegistry::Unregister(RegisteredModule& module) {
    if (Suspended()) return;
    auto& entries = entries_;
    // Matches by address, not class, so a module ignored as a duplicate cannot remove the
    // registered one.
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.module == &module; });
    if (found != entries.end()) entries.erase(found);
}

}  // namespace Taleweave::Player
