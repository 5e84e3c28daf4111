#pragma once
// ModuleRegistry: the story's list of engine modules, in the order the engine asks them (one
// per story context).
// At most one module of each exact class is registered; a module destroyed while it could not
// unregister is noticed through its life token and dropped. While suspended (the engine
// telling every module that it was enabled or disabled) registrations are ignored, so that a
// broadcast never changes the list it walks. Main thread only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/component.h"

namespace Taleweave::Player {

class ModuleRegistry;

// What every module is to the registry (the base of Engine::IModule): an object with a life
// token that ends with it.
class RegisteredModule {
public:
    virtual ~RegisteredModule() = default;

protected:
    RegisteredModule() = default;
    RegisteredModule(const RegisteredModule&) {}  // a copy is another module
    RegisteredModule& operator=(const RegisteredModule&) { return *this; }

private:
    friend class ModuleRegistry;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

class ModuleRegistry {
public:
    // A module seen by a pass over the registry. A callback may disable, destroy or delete
    // modules (its own included) during the pass, so each is checked with StillLive before it
    // is called, never dereferenced once gone.
    template <class I>
    struct Seen {
        I* module;
        RegisteredModule* base;
        std::weak_ptr<int> life;
    };

    // Adds `module`, whose class is `type`: a second module of the same class is ignored
    // unless `replace`; a negative order puts it at the front, otherwise at the end.
    void Register(RegisteredModule& module, const std::type_info& type, bool replace, std::int32_t order);
    void Unregister(RegisteredModule& module);
    bool Suspended() const { return suspended_; }
    void SetSuspended(bool suspended) { suspended_ = suspended; }

    // The live registered modules that implement I, in order, into `out`.
    template <class I>
    void Collect(std::vector<Seen<I>>& out);
    // Still there, still registered, and not destroyed since it was collected.
    template <class I>
    bool StillLive(const Seen<I>& seen) const;
    // Calls `call` on each live registered module implementing I, in registry order, skipping
    // those that went away since the pass began; `seen` is the pass's (reusable) list.
    template <class I, class F>
    void ForEach(std::vector<Seen<I>>& seen, F&& call);
    template <class I, class F>
    void ForEach(F&& call) {
        std::vector<Seen<I>> seen;
        ForEach<I>(seen, std::forward<F>(call));
    }

private:
    struct Entry {
        RegisteredModule* module;
        std::weak_ptr<int> life;
        const std::type_info* type;  // the module's own class
    };

    // The entries without the modules destroyed while they could not unregister.
    std::vector<Entry>& LiveEntries();

    std::vector<Entry> entries_;
    bool suspended_ = false;
};

template <class I>
void ModuleRegistry::Collect(std::vector<Seen<I>>& out) {
    out.clear();
    for (const Entry& e : LiveEntries()) {
        if (auto* typed = dynamic_cast<I*>(e.module)) out.push_back({typed, e.module, e.life});
    }
}

template <class I>
bool ModuleRegistry::StillLive(const Seen<I>& seen) const {
    // The life token goes with the module, so an expired one means the pointer is stale.
    if (seen.life.expired()) return false;
    const bool registered = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.module == seen.base && !e.life.owner_before(seen.life) && !seen.life.owner_before(e.life);
    });
    if (!registered) return false;
    const auto* component = dynamic_cast<const Platform::Component*>(seen.base);
    return component == nullptr || !component->IsDestroyed();
}

template <class I, class F>
void ModuleRegistry::ForEach(std::vector<Seen<I>>& seen, F&& call) {
    Collect(seen);
    for (const Seen<I>& module : seen) {
        if (StillLive(module)) call(*module.module);
    }
}

}  // namespace Taleweave::Player
