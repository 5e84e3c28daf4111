#pragma once
// Test fixture for the story modules: a world with the real engine and its General module,
// driven frame by frame, with taps and key presses, and builders of chapters. Each test runs in
// a story context of its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "player/engine/chapter.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/chapter_builders.h"

namespace Taleweave::Player::Testing {

class StoryWorld : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    // A fixture of a higher layer gives the story record of its own layer.
    explicit StoryWorld(std::shared_ptr<StoryContext> story = std::make_shared<StoryContext>())
        : story_(std::move(story)) {}

    void SetUp() override;
    void TearDown() override;

    // Called at the start of every frame, before the world runs it.
    virtual void BeforeFrame(float /*seconds*/) {}

    void Frame(float seconds = kFrame) { RunFrame({}, seconds); }
    void Frames(int count, float seconds = kFrame) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }
    // Frames until `seconds` have passed.
    void RunFor(float seconds, float step = kFrame);
    // Frames (at most `limit`) until `done` holds; the number of frames run.
    int RunUntil(const std::function<bool()>& done, int limit = 2000, float step = kFrame);
    // A frame in which the primary button goes down at (x, y).
    void Tap(float x = 10.0f, float y = 10.0f, float seconds = kFrame);
    void PressKey(int key, float seconds = kFrame);
    // Starts the chapter at its first state.
    void Play(std::shared_ptr<Chapter> chapter);

    // First, so that it is current while the fixture is made and outlives the world.
    StoryContext::Scope story_;
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
    Engine* engine_ = nullptr;
    General* general_ = nullptr;
    std::pair<std::int32_t, std::int32_t> screen_{100, 100};
    bool overUi_ = false;
    float elapsed_ = 0.0f;

private:
    void RunFrame(Platform::InputSnapshot input, float seconds);
};

}  // namespace Taleweave::Player::Testing
