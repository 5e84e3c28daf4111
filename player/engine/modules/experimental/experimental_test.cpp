/*
 * Checks the left-margin module through a playing story, for the moment each value arrives, and
 * through direct calls with an animator of the test's own. In both cases the setter appends to a
 * vector, so the vector shows the number and order of the moves.
 */
#include "player/engine/modules/experimental/experimental.h"

#include <gtest/gtest.h>

#include <map>

#include "player/engine/commands/experimental.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

using Commands::Experimental::TextBoxLeftMargin;

std::shared_ptr<TextBoxLeftMargin> Margin(std::string id, float time, float value) {
    auto c = Cmd<TextBoxLeftMargin>(std::move(id), time);
    c->value = value;
    return c;
}

class ExperimentalTest : public StoryWorld {};

TEST_F(ExperimentalTest, MovesTheTextBoxAtEachCommandsTimeAndKeepsIt) {
    std::vector<float> moves;
    auto& module =
        world_->CreateObject("experimental").AddComponent<Experimental>([&](float x) { moves.push_back(x); });
    Play(MakeChapter("ch", {State("s1", {Margin("m1", 0.2f, 30.0f), Margin("m2", 0.5f, -10.0f)}), State("s2", {})}));
    EXPECT_TRUE(moves.empty());
    // 0.35 s lies between the two start times, 0.2 and 0.5, so only the first margin has been set.
    // The next 0.4 s brings the total to 0.75 s, past the second.
    RunFor(0.35f);
    EXPECT_EQ(moves, (std::vector<float>{30.0f}));
    RunFor(0.4f);
    EXPECT_EQ(moves, (std::vector<float>{30.0f, -10.0f}));
    // The new state has no commands; a reset on leaving the old one would show up as a third move.
    Engine::Jump("s2", true, nullptr);
    Frames(3);
    EXPECT_EQ(moves.size(), 2u);  // nothing resets it

    Animator animator;
    ResourceCache cache;
    EXPECT_TRUE(module.Apply(animator, Margin("m3", 0.0f, 1.0f), cache));
    EXPECT_TRUE(animator.HasEvent("m3"));
    EXPECT_FALSE(module.Apply(animator, nullptr, cache));
}

// For every command class: whether the module takes it, what it puts on the timeline and the
// margins it sets once that has run.
TEST_F(ExperimentalTest, EachCommandClassReachesItsHandler) {
    std::vector<float> moves;
    auto& module =
        world_->CreateObject("experimental").AddComponent<Experimental>([&](float x) { moves.push_back(x); });
    const Common::JsonImage fields = {{"id", "c"}, {"value", 12.0}};
    auto run = [&](const std::shared_ptr<Command>& command) {
        // The vector is shared by all runs, so it is emptied to keep one class's moves out of the
        // next digest.
        moves.clear();
        Animator animator;
        ResourceCache cache;
        std::string digest = module.Apply(animator, command, cache) ? "taken" : "-";
        digest += ScheduleOf(animator, "c");
        // A step of zero is enough to run an event that is due at the start.
        animator.Tick(0.0f);
        for (const float x : moves) digest += " | " + std::to_string(x);
        return digest;
    };
    // The value 12.0 from the fields passes through the event to the setter, and std::to_string
    // writes it with six decimals.
    const std::map<std::string, std::string> expected = {{"TextBoxLeftMargin", "taken E | 12.000000"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
