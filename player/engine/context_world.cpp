/*
 * Looks up the world in order: the one given to the context, then its engine's, reached through a
 * handle that may be empty.
 */
#include "player/engine/context_world.h"

#include "platform/core/world.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {

Platform::World* ContextWorld(StoryContext& context) {
    if (context.world) return context.world;
    if (Engine* engine = context.engine.Get()) return &engine->GetWorld();
    return nullptr;
}

Platform::World* ContextWorld() { return ContextWorld(StoryContext::Current()); }

}  // namespace Taleweave::Player
