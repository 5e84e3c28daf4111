#include "player/engine/story_context.h"

namespace Taleweave::Player {

std::shared_ptr<StoryContext> StoryContext::CurrentShared() {
    StoryContext& story = Current();  // a story of no record of this layer fails here
    return std::shared_ptr<StoryContext>(Platform::Context::CurrentShared(), &story);
}

}  // namespace Taleweave::Player
