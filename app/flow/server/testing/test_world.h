#pragma once
// For tests: a world on a manual clock with a capturing log, and a fresh user-data folder of
// its own (with the archive over it) that is removed afterwards, in a fresh context (a
// story's, made current while it lives) that is given the world and ends with it.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/user_data_archive.h"
#include "platform/core/app_paths.h"
#include "platform/core/clock.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "player/engine/context_world.h"
#include "player/engine/story_context.h"

namespace Taleweave::App::Testing {

struct TestWorld {
    // `record`: the story record of the layer the test plays in.
    explicit TestWorld(const std::string& name,
                       std::shared_ptr<Player::StoryContext> record = std::make_shared<Player::StoryContext>())
        : story(std::move(record)),
          dir(std::filesystem::temp_directory_path() / ("tw-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir);
        Platform::WorldOptions options;
        options.logSink = sink;
        options.clock = clock;
        options.paths = Platform::AppPaths::UnderRoot(dir);
        world = std::make_unique<Platform::World>(options);
        story.Context().world = world.get();
    }
    ~TestWorld() {
        story.Context().world = nullptr;
        world.reset();
        std::filesystem::remove_all(dir);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Frames of `step` seconds, the clock moving with them.
    void Frames(double seconds, double step = 0.25) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            clock->Advance(step);
            world->Tick(static_cast<float>(step));
        }
    }

    // First, so that it is current while the world is made, what the test wires is set in it,
    // and it outlives the world.
    Player::StoryContext::Scope story;
    std::filesystem::path dir;
    Common::UserDataArchive archive{dir};
    std::shared_ptr<Platform::CaptureSink> sink = std::make_shared<Platform::CaptureSink>();
    std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
    std::unique_ptr<Platform::World> world;
};

}  // namespace Taleweave::App::Testing
