#pragma once
// ContentScene: the stored scene ("scene.bin") and chapter ("chapter.bin") of a content
// folder, played on the story engine in the world and drawn each frame by the scene's camera.
// The folder also holds the pictures the scene names.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/taleweave/game_stage.h"
#include "common/result.h"

namespace Taleweave::Platform {
class Camera;
class RenderDevice;
class RenderTexture;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {
class Chapter;
class Scene2DData;
}  // namespace Taleweave::Player

namespace Taleweave::App {

class ContentScene {
public:
    static constexpr const char* kSceneFile = "scene.bin";
    static constexpr const char* kChapterFile = "chapter.bin";
    // Larger content files are refused as damaged.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

    // What a content folder holds, read and checked.
    struct Content {
        std::filesystem::path folder;
        std::shared_ptr<Player::Scene2DData> scene;
        std::shared_ptr<Player::Chapter> chapter;
    };
    // Reads the stored scene and chapter of `folder` (no window or GL context needed); fails
    // with one line when the folder is missing or damaged.
    static Common::Result<Content> Read(const std::filesystem::path& folder);

    struct Created {
        std::unique_ptr<ContentScene> scene;
        std::string error;  // one line when there is no scene: a wiring fault of the stage too
    };
    // Starts the chapter of `content` (read without error) in `world` on a screen of
    // width x height pixels, playing in `story` (which outlives the world, so that the world's
    // components still find it when they end), which runs on `world` while the scene lives.
    // Call once per process, after the render device exists.
    static Created Start(const Content& content, std::shared_ptr<StoryServices> story, Platform::World& world,
                         Platform::RenderDevice& device, int width, int height);

    ~ContentScene();
    ContentScene(const ContentScene&) = delete;
    ContentScene& operator=(const ContentScene&) = delete;

    // Draws the scene through its camera to the screen of that size.
    void Draw(int width, int height);

private:
    ContentScene(std::shared_ptr<StoryServices> story, Platform::World& world);

    std::shared_ptr<StoryServices> story_;
    std::unique_ptr<GameStage> stage_;
};

}  // namespace Taleweave::App
