#include "player/engine/modules/experimental/experimental.h"

#include <gtest/gtest.h>

#include "player/engine/commands/experimental.h"
#include "player/engine/modules/testing/story_world.h"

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
    RunFor(0.35f);
    EXPECT_EQ(moves, (std::vector<float>{30.0f}));
    RunFor(0.4f);
    EXPECT_EQ(moves, (std::vector<float>{30.0f, -10.0f}));
    Engine::Jump("s2", true, nullptr);
    Frames(3);
    EXPECT_EQ(moves.size(), 2u);  // nothing resets it

    Animator animator;
    ResourceCache cache;
    EXPECT_TRUE(module.Apply(animator, Margin("m3", 0.0f, 1.0f), cache));
    EXPECT_TRUE(animator.HasEvent("m3"));
    EXPECT_FALSE(module.Apply(animator, nullptr, cache));
}

}  // namespace
}  // namespace Taleweave::Player::Testing
