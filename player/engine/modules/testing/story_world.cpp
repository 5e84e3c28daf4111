/*
 * Builds a fresh world around the real engine and its General module, then advances it by hand,
 * one frame at a time. Taps, key presses and timed runs all end in RunFrame, which ticks the world
 * and adds to elapsed_. SetUp has to come before any frame, since world_ is null until then and
 * again after TearDown.
 */
#include "player/engine/modules/testing/story_world.h"

#include "platform/core/guid.h"
#include "player/engine/command_types.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player::Testing {

void StoryWorld::SetUp() {
    RegisterCommandTypes();
    Platform::WorldOptions options;
    options.logSink = log_;
    // A constant seed keeps the generated guids the same from run to run.
    options.guids = std::make_shared<Platform::SeededGuidSource>(7);
    world_ = std::make_unique<Platform::World>(std::move(options));
    // The lambdas read screen_ and overUi_ when called, so a test may change either between
    // frames.
    StoryContext::Current().inputSurface = Engine::InputSurface{[this] { return screen_; }, [this] { return overUi_; }};
    engine_ = &world_->CreateObject("engine").AddComponent<Engine>();
    ASSERT_EQ(Engine::Instance(), engine_);
    general_ = &world_->CreateObject("general").AddComponent<General>();
}

void StoryWorld::TearDown() { world_.reset(); }

void StoryWorld::RunFrame(Platform::InputSnapshot input, float seconds) {
    BeforeFrame(seconds);
    world_->SetInput(std::move(input));
    world_->Tick(seconds);
    world_->SetInput({});
    elapsed_ += seconds;
}

void StoryWorld::RunFor(float seconds, float step) {
    // The half step of slack absorbs float rounding: 0.1 s in steps of 0.05 stops after two
    // frames, as 0.1 + 0.025 is not below 0.1.
    const float end = elapsed_ + seconds;
    while (elapsed_ + step * 0.5f < end) Frame(step);
}

int StoryWorld::RunUntil(const std::function<bool()>& done, int limit, float step) {
    int frames = 0;
    // The condition is tested before the first frame, so 0 means it held already; a result equal
    // to the limit may mean it never held.
    while (!done() && frames < limit) {
        Frame(step);
        ++frames;
    }
    return frames;
}

void StoryWorld::Tap(float x, float y, float seconds) {
    Platform::InputSnapshot input;
    input.buttons[0].down = true;
    input.buttons[0].held = true;
    input.buttons[0].x = x;
    input.buttons[0].y = y;
    input.pointerX = x;
    input.pointerY = y;
    input.pointerPresent = true;
    RunFrame(std::move(input), seconds);
}

void StoryWorld::PressKey(int key, float seconds) {
    Platform::InputSnapshot input;
    input.keysDown.push_back(key);
    input.keysHeld.push_back(key);
    RunFrame(std::move(input), seconds);
}

void StoryWorld::Play(std::shared_ptr<Chapter> chapter) {
    Engine::SetChapter(std::move(chapter), nullptr);
    Engine::Load(std::nullopt, nullptr);
}

}  // namespace Taleweave::Player::Testing
