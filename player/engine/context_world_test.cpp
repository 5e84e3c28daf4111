/*
 * Checks the order in which ContextWorld picks a world, with a fresh story context for each test
 * and no engine in the first.
 */
#include "player/engine/context_world.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "player/engine/engine.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

TEST(ContextWorld, TheGivenWorldIsTheContextsOwnUntilItIsTakenBack) {
    StoryContext::Scope story;
    Platform::World world(std::make_shared<Platform::CaptureSink>());
    EXPECT_EQ(ContextWorld(), nullptr);  // neither given nor an engine's
    story.Context().world = &world;
    EXPECT_EQ(ContextWorld(), &world);
    EXPECT_EQ(ContextWorld(story.Context()), &world);
    {
        // The inner scope is the current context up to the closing brace; the outer one can still
        // be asked by reference.
        StoryContext::Scope other;  // another story does not see it
        EXPECT_EQ(ContextWorld(), nullptr);
        EXPECT_EQ(ContextWorld(story.Context()), &world);
    }
    story.Context().world = nullptr;
    EXPECT_EQ(ContextWorld(), nullptr);
}

TEST(ContextWorld, WithoutAGivenWorldTheEnginesWorldServesWhileTheEngineLives) {
    StoryContext::Scope story;
    Platform::World world(std::make_shared<Platform::CaptureSink>());
    Platform::World given(std::make_shared<Platform::CaptureSink>());
    Platform::Object& holder = world.CreateObject("engine");
    // The engine's constructor enters itself in the current context, so the scope has to be open
    // before this line.
    holder.AddComponent<Engine>();
    EXPECT_EQ(ContextWorld(), &world);
    story.Context().world = &given;  // a given world comes first
    EXPECT_EQ(ContextWorld(), &given);
    story.Context().world = nullptr;
    // The engine goes with its object, which empties the context's handle.
    world.Destroy(&holder);
    EXPECT_EQ(ContextWorld(), nullptr);
}

}  // namespace
}  // namespace Taleweave::Player
