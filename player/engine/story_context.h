#pragma once
// StoryContext: what one running story holds in the story engine's layer, over the common
// layer's fields (Common::CommonServices): the engine in use, the module registry, the screen the engine
// takes taps from, the resource provider lookup, the world the story runs on, and what the
// static operations of the engine and of the text module keep for the story (the view and the
// listener, the extra-command modules, the retention switch, the source of command ids). A
// module's own services (its loaders, its screen) are handed to it when it is made, not kept
// here. The layers above extend it with their own records; the app's record of a whole story
// (apps/taleweave/story_services.h) is the last of them. The stage makes it current; the static
// operations act on the current one, and fail with a std::logic_error where the current story
// has no record of this layer. Main thread only.

#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "common/common_services.h"
#include "platform/core/context.h"
#include "platform/core/handle.h"
#include "player/engine/content_view.h"
#include "player/engine/engine.h"
#include "player/engine/module_registry.h"

namespace Taleweave::Player {

struct StoryContext : Common::CommonServices {
    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static StoryContext& Current() { return Platform::Context::CurrentAs<StoryContext>(); }
    // The same, sharing its ownership.
    static std::shared_ptr<StoryContext> CurrentShared();
    // The current story's record, or null where the current context has none (for what has a
    // meaning outside a story too: a command's id).
    static StoryContext* Find() { return dynamic_cast<StoryContext*>(&Platform::Context::Current()); }

    // Makes a story current for its lifetime (a fresh one unless given), then the one before
    // it again. Scopes end in the reverse order of their making.
    class Scope : public Platform::Context::ScopeOf<StoryContext> {
    public:
        using ScopeOf::ScopeOf;
        StoryContext& Context() const { return Get(); }
    };

    using ExtraCommandModules = std::unordered_map<std::type_index, std::unique_ptr<Engine::IModule>>;

    // The fields, declared once (Platform::Context says how).
    // clang-format off
#define TW_STORY_CONTEXT_FIELDS(F)                                                                   \
    /* The engine in use: the first one made while this story was current, until it is */        \
    /* destroyed. */                                                                               \
    F(Wired, Platform::Handle<Engine>, engine, )                                                   \
    /* The modules registered with the engine, in their order. */                                  \
    F(State, ModuleRegistry, modules, )                                                            \
    /* Where the engine takes taps from (its fields say what none is). */                          \
    F(Wired, Engine::InputSurface, inputSurface, )                                                 \
    /* The resource provider in use, by identity (none: no provider). */                           \
    F(Optional, Engine::ProviderLookup, providerLookup, )                                          \
    /* Raised by every Engine::SetPaused. */                                                       \
    F(State, std::uint64_t, pauseChanges, = 0)                                                     \
    /* What the engine's static operations hand out when no engine is in use. */                   \
    F(State, StoryVariables, detachedVariables, )                                                  \
    /* Command::NewID: where new command ids come from, the GUIDs of the story's world (none: */   \
    /* the system's, as where no story runs). */                                                   \
    F(Wired, std::shared_ptr<Platform::GuidSource>, commandIds, )                                  \
    /* Content: the view of the text box and the choices (none: nothing shown), and the */         \
    /* listener of the story's moments, which who plays the story gives (none: nobody told). */    \
    F(Optional, std::shared_ptr<IContentView>, contentView, )                                      \
    F(State, std::shared_ptr<IContentListener>, contentListener, )                                 \
    /* ResourceCache::retentionEnabled: whether loaded resources are kept between batches. */      \
    F(State, bool, resourceRetention, = true)                                                      \
    /* RegisterExtraCommand: the extra-command module of each command type, by that type. */       \
    F(State, ExtraCommandModules, extraCommands, )                                                 \
    /* ContextWorld: the world the story runs on, given by its owner, who takes it back (null) */  \
    /* before the world ends (none: the engine's). */                                              \
    F(Wired, Platform::World*, world, = nullptr)
    TW_RECORD_FIELDS(StoryContext, Common::CommonServices, TW_STORY_CONTEXT_FIELDS)
    // clang-format on
};

}  // namespace Taleweave::Player
