#pragma once
// The world a story context runs on, for the plain classes of the story that have no object of
// their own to ask (the app's task runner, the shared downloads): the one its owner gave
// (StoryContext::world), else that of the context's engine. None when neither is there. Main
// thread only.

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::Player {

struct StoryContext;

// The world of `context`; null when it has none.
Platform::World* ContextWorld(StoryContext& context);
// The world of the current story context; null when it has none.
Platform::World* ContextWorld();

}  // namespace Taleweave::Player
