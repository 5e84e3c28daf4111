#include "player/engine/context_world.h"

#include "platform/core/world.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {

namespace {

struct ContextWorldPart {
    Platform::World* world = nullptr;
};

}  // namespace

Platform::World* ContextWorld(StoryContext& context) {
    if (Platform::World* world = context.Part<ContextWorldPart>().world) return world;
    if (Engine* engine = context.engine.Get()) return &engine->GetWorld();
    return nullptr;
}

Platform::World* ContextWorld() { return ContextWorld(StoryContext::Current()); }

void SetContextWorld(StoryContext& context, Platform::World* world) { context.Part<ContextWorldPart>().world = world; }

}  // namespace Taleweave::Player
