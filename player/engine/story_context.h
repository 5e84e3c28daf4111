#pragma once
// StoryContext: the wiring of one running story: the engine in use, the module registry, the
// screen the engine takes taps from, the resource provider lookup, and the parts that the
// modules and the scene keep for the story (their loaders, the view, the canvas size). The
// stage owns one per story and makes it current; the static operations of the engine, the
// modules and the scene act on the current one. With no context made current the process's
// own is. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/handle.h"
#include "player/engine/engine.h"
#include "player/engine/module_registry.h"

namespace Taleweave::Player {

class StoryContext {
public:
    StoryContext() = default;
    ~StoryContext();
    StoryContext(const StoryContext&) = delete;
    StoryContext& operator=(const StoryContext&) = delete;

    // The context in use: the one of the innermost scope, else the process's own.
    static StoryContext& Current();
    static std::shared_ptr<StoryContext> CurrentShared();

    // Makes a context current for its lifetime, then the one before it again. Scopes end in
    // the reverse order of their making.
    class Scope {
    public:
        // A fresh context.
        Scope();
        explicit Scope(std::shared_ptr<StoryContext> context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        StoryContext& Context() const { return *context_; }
        const std::shared_ptr<StoryContext>& Shared() const { return context_; }

    private:
        std::shared_ptr<StoryContext> context_;
        std::shared_ptr<StoryContext> previous_;
    };

    // The engine in use: the first one made while this context was current, until it is
    // destroyed.
    Platform::Handle<Engine> engine;
    ModuleRegistry modules;
    Engine::InputSurface inputSurface;
    Engine::ProviderLookup providerLookup;
    // Raised by every Engine::SetPaused.
    std::uint64_t pauseChanges = 0;
    // What the engine's static operations hand out when no engine is in use.
    StoryVariables detachedVariables;

    // The part of type T that a layer above keeps for the story (a module's loaders, the
    // scene's canvas), value-initialised on first use. Parts are destroyed with the context,
    // the last made first.
    template <class T>
    T& Part() {
        for (const auto& [type, part] : parts_) {
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(part.get());
        }
        auto made = std::make_shared<T>();
        T& ref = *made;
        parts_.emplace_back(std::type_index(typeid(T)), std::move(made));
        return ref;
    }

private:
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> parts_;
};

}  // namespace Taleweave::Player
