#pragma once
// GameStage: the story's stage in a world: the story's record (StoryServices, current
// while the stage lives), the story engine and its modules (texts and choices, mini-games,
// the experimental commands, scene transitions, sound), the 2D scene with its cameras and every
// node kind, and the engine and platform hooks installed through Compose. The chapter and scene
// data are then given through the engine's and the scene's own operations; Draw draws the scene
// and the transition overlays once a frame (through a half-float target while the scene's
// descriptions need unclamped blending).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/taleweave/composition.h"
#include "apps/taleweave/story_services.h"
#include "common/resource_source.h"
#include "platform/core/handle.h"
#include "player/engine/modules/content/content.h"

namespace Taleweave::Platform {
class AudioDevice;
class HttpClient;
class Camera;
class RenderDevice;
class RenderTexture;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Common {
class ClassInfo;
}  // namespace Taleweave::Common

namespace Taleweave::Player {
class Audio;
class QTE;
class Scene2D;
class SceneTransitions;
}  // namespace Taleweave::Player

namespace Taleweave::App {

class GameStage {
public:
    // The camera's half height in scene units (a 1920-pixel canvas at 100 pixels a unit).
    static constexpr float kViewHalfHeight = 9.6f;
    // The world layer of the transitions' overlays, drawn over the scene.
    static constexpr int kOverlayLayer = 30;
    static constexpr int kCaptureLayer = 31;

    struct Options {
        int width = 0;  // the screen in pixels
        int height = 0;
        // Where the story's resources come from; may be null (none yet).
        std::shared_ptr<Common::IResourceSource> resources;
        // Where the story's texts and choices show; may be null.
        std::shared_ptr<Player::Content::IView> contentView;
        // Sets the local x of that view's text box rectangle (the story's margin command);
        // may be empty.
        std::function<void(float x)> textBoxRect;
        // True while the pointer is over the user interface; may be empty.
        std::function<bool()> isPointerOverUI;
        // Fetches sounds and videos named by web address; may be null.
        std::shared_ptr<Platform::HttpClient> http;
        // The story's context, made current while the stage lives, its owner having made the
        // stage's world the one it runs on (RunStoryOn); none: a fresh one, run on the stage's
        // world. The app gives its session's, in which the user interface was made before the
        // stage.
        std::shared_ptr<StoryServices> story;
        // Draw ends the render device's frame (drops its immediate draws, ages its pooled
        // render textures); false when another drawer follows in the same frame and ends it.
        bool endsFrame = true;
    };

    // Registers the stored types of chapters and scenes (idempotent). Needed before reading
    // any stored chapter or scene.
    static void RegisterContentTypes();
    // Throws std::logic_error naming the command classes of `classes` that no module takes (a
    // row forgotten in a module's table); Create refuses to start so with the registered ones.
    static void RefuseUntakenCommands(const std::vector<const Common::ClassInfo*>& classes);

    // Builds the stage in `world`. One stage exists at a time; `device` outlives it. A story
    // composed with a service amiss (MiswiredServices) is a std::logic_error naming the
    // services, as a command class no module takes is (RefuseUntakenCommands): a wiring fault,
    // which whoever makes the stage says in one line.
    static std::unique_ptr<GameStage> Create(Platform::World& world, Platform::RenderDevice& device,
                                             const Options& options);
    ~GameStage();
    GameStage(const GameStage&) = delete;
    GameStage& operator=(const GameStage&) = delete;

    // The running story's context.
    StoryServices& Story() const { return story_.Get(); }
    // What the stage composed its story from, and the story as its record and its modules hold
    // it now (what Create checked).
    CompositionParts Parts() const;
    ComposedStory Composed() const;
    // Draws the scene and the transition overlays to the screen of that size, then ends the
    // frame unless told not to (Options::endsFrame).
    void Draw(int width, int height);

private:
    GameStage(Platform::World& world, Platform::RenderDevice& device, const Options& options);
    void DrawScene(int width, int height);

    // First, so that it is current while the stage is built and ends with the stage.
    StoryServices::Scope story_;
    Platform::World& world_;
    Platform::RenderDevice& device_;
    Options options_;
    Platform::Handle<Player::Scene2D> scene_;       // the story's scene, made by Create
    std::shared_ptr<Platform::AudioDevice> audio_;  // the story's output (StoryAudioOutput)
    // The modules made with services of the story's, and what the node kinds were handed.
    Platform::Handle<Player::Audio> sound_;
    Platform::Handle<Player::QTE> qte_;
    Platform::Handle<Player::SceneTransitions> transitions_;
    Player::SceneNodeKindsSetup nodeKinds_;
    std::shared_ptr<Platform::Camera> camera_;
    std::shared_ptr<Platform::Camera> overlayCamera_;
    std::shared_ptr<Platform::RenderTexture> frame_;
};

// The sound output of the story context (made on first use; silent when there is no sound
// device; `world` logs why). The context the app session owns outlives its stages, whose
// sources play through it, and the videos and the mini-games play their sound through it too.
std::shared_ptr<Platform::AudioDevice> StoryAudioOutput(StoryServices& story, Platform::World& world);
// Makes `world` the world `story` runs on and its GUIDs the story's command ids, as whoever makes
// a story's world does once it is made (the app session, the content player, the stage for a
// story it makes itself); null takes both back, before the world ends.
void RunStoryOn(StoryServices& story, Platform::World* world);

}  // namespace Taleweave::App
