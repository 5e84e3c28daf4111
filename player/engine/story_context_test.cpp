/*
 * Checks that the story's record and the platform's current context are one object, that nested
 * scopes keep their fields apart, and that a shared pointer to the story keeps the whole context
 * alive. Each test makes a story current through a scope, whose end brings back the one before.
 */
#include "player/engine/story_context.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/common_services.h"
#include "common/resource_source.h"
#include "platform/core/context.h"

namespace Taleweave::Player {
namespace {

TEST(StoryContext, IsTheRecordOfTheOneContextThatHoldsTheLowerLayersFields) {
    StoryContext::Scope scope;
    Platform::Context& context = Platform::Context::Current();
    EXPECT_EQ(static_cast<Platform::Context*>(&scope.Context()), &context);
    EXPECT_EQ(&StoryContext::Current(), &scope.Context());
    EXPECT_EQ(&Platform::Context::CurrentAs<StoryContext>(), &scope.Context());
    // A lower layer's fields are the story's own.
    auto source = std::make_shared<Common::FolderResourceSource>("content");
    Common::CommonServices::Current().resourceSource = source;
    {
        StoryContext::Scope other;
        // The inner story starts with fields of its own, so the source set in the outer one is not
        // seen until the inner scope ends.
        EXPECT_EQ(Common::IResourceSource::Current(), nullptr);
    }
    EXPECT_EQ(Common::IResourceSource::Current(), source);
}

TEST(StoryContext, SharingTheStoryKeepsItsWholeContext) {
    std::weak_ptr<StoryContext> story;
    std::weak_ptr<Platform::Context> context;
    std::shared_ptr<StoryContext> kept;
    {
        StoryContext::Scope scope;
        kept = StoryContext::CurrentShared();
        EXPECT_EQ(kept, scope.Shared());
        // Weak pointers observe without owning, so once the scopes end, `kept` alone holds the
        // context and resetting it must expire both.
        story = kept;
        context = Platform::Context::CurrentShared();
        // Made current again elsewhere (as the stage does with the session's story).
        StoryContext::Scope again(kept);
        EXPECT_EQ(&Platform::Context::Current(), context.lock().get());
    }
    EXPECT_FALSE(context.expired());
    kept.reset();
    EXPECT_TRUE(story.expired());
    EXPECT_TRUE(context.expired());
}

TEST(StoryContext, AStoryMadeOnItsOwnHasAContextOfItsOwn) {
    const auto story = std::make_shared<StoryContext>();
    story->pauseChanges = 4;
    StoryContext::Scope scope(story);
    EXPECT_EQ(&StoryContext::Current(), story.get());
    EXPECT_EQ(StoryContext::CurrentShared(), story);
    EXPECT_EQ(StoryContext::Current().pauseChanges, 4u);
}

}  // namespace
}  // namespace Taleweave::Player
