#pragma once
// StoryContext: the wiring of one running story: the engine in use, the module registry, the
// screen the engine takes taps from, the resource provider lookup, and the parts that the
// modules and the scene keep for the story (their loaders, the view, the canvas size). It is
// the story engine's part of the story's record (App::AssetServices for a story made here,
// which names the fields of the layers below the engine); the story's parts are kept there too,
// so that one object holds all of them. The stage owns one per story and makes it current; the static
// operations of the engine, the modules and the scene act on the current one. With no context
// made current the process's own is. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/handle.h"
#include "player/engine/engine.h"
#include "player/engine/module_registry.h"

namespace Taleweave::Player {

class StoryContext {
public:
    // A story with a context of its own (made current by a Scope over this story).
    StoryContext();
    // The story part of `owner` (Platform::Context::Part<StoryContext>() makes it so).
    explicit StoryContext(Platform::Context& owner);
    ~StoryContext();
    StoryContext(const StoryContext&) = delete;
    StoryContext& operator=(const StoryContext&) = delete;

    // The story of the current context (Platform::Context::Current()).
    static StoryContext& Current();
    // The same, sharing the ownership of the context that holds it.
    static std::shared_ptr<StoryContext> CurrentShared();

    // Makes a story's context current for its lifetime, then the one before it again. Scopes end
    // in the reverse order of their making.
    class Scope {
    public:
        // A fresh context.
        Scope();
        explicit Scope(std::shared_ptr<StoryContext> context);
        ~Scope() = default;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        StoryContext& Context() const { return *context_; }
        const std::shared_ptr<StoryContext>& Shared() const { return context_; }

    private:
        std::shared_ptr<StoryContext> context_;
        Platform::Context::Scope scope_;
    };

    // The context this story is the part of.
    Platform::Context& Owner() const { return *owner_; }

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
    // scene's canvas), value-initialised on first use: a part of the owning context.
    template <class T>
    T& Part() {
        return owner_->Part<T>();
    }

private:
    // Set for a story made on its own, null for the part of a context.
    std::shared_ptr<Platform::Context> own_;
    Platform::Context* owner_;
};

}  // namespace Taleweave::Player
