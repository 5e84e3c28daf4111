#include "apps/taleweave/game_stage.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "apps/taleweave/composition.h"
#include "assets/default_source.h"
#include "common/reflect/class_registry.h"
#include "platform/audio/audio_device.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "player/engine/command_types.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/experimental/experimental.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/scene/kinds/scene_node_kinds.h"
#include "player/scene/nodes/scene_screen_drawings.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/renderer_scene_camera.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/video/native_video_player.h"

namespace Taleweave::App {

namespace {

std::shared_ptr<Platform::Camera> SceneCamera(std::uint32_t mask, Platform::Color background) {
    auto camera = std::make_shared<Platform::Camera>();
    camera->SetOrthographicSize(GameStage::kViewHalfHeight);
    camera->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    camera->SetCullingMask(mask);
    camera->SetEnabled(false);  // drawn by Draw, once a frame
    return camera;
}

// The names, with commas between them.
std::string Listed(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

constexpr std::uint32_t kSceneLayers = ~((1u << GameStage::kOverlayLayer) | (1u << GameStage::kCaptureLayer));

// The name the story's output exposes its master level by, which the audio module sets to the
// reader's volume.
constexpr const char* kMasterLevel = "MasterVolume";

}  // namespace

std::shared_ptr<Platform::AudioDevice> StoryAudioOutput(StoryServices& story, Platform::World& world) {
    std::shared_ptr<Platform::AudioDevice>& device = story.audioOutput;
    if (!device) {
        std::string error;
        device = Platform::OpenAudioDeviceOrSilent({}, error);
        if (!error.empty()) world.Log().Info("audio: " + error + "; playing silently");
    }
    return device;
}

void RunStoryOn(StoryServices& story, Platform::World* world) {
    story.world = world;
    // Not owned: the world keeps its source of GUIDs, and the story lets go of it with the world.
    story.commandIds =
        world ? std::shared_ptr<Platform::GuidSource>(std::shared_ptr<void>(), &world->Guids()) : nullptr;
}

void GameStage::RegisterContentTypes() {
    Player::RegisterCommandTypes();
    Player::RegisterSceneNodeKinds();
}

GameStage::GameStage(Platform::World& world, Platform::RenderDevice& device, const Options& options)
    : story_(options.story ? options.story : std::make_shared<StoryServices>()),
      world_(world),
      device_(device),
      options_(options) {
    if (!options.story) RunStoryOn(story_.Get(), &world);
}

GameStage::~GameStage() {
    // The scene's objects go with the stage and the story's wiring with its record; the scene's
    // descriptions and layers, which its static operations keep, are cleared here.
    Player::Scene2D::SetDescriptions(std::nullopt);
    Player::Scene2D::SetSceneLayers(std::nullopt);
}

std::unique_ptr<GameStage> GameStage::Create(Platform::World& world, Platform::RenderDevice& device,
                                             const Options& options) {
    RegisterContentTypes();
    RefuseUntakenCommands(Common::RegisteredClasses());
    std::unique_ptr<GameStage> stage(new GameStage(world, device, options));
    // The story's sound: music and ambient sound streamed from their files, effects and voices
    // decoded whole, all through the story's output; the videos play theirs through it too.
    stage->audio_ = StoryAudioOutput(stage->Story(), world);
    const CompositionParts parts = stage->Parts();
    ModuleServices modules = App::Compose(parts);

    Player::Scene2D::Node::ClearRidTable();
    world.CreateObject("engine").AddComponent<Player::Engine>();
    world.CreateObject("general").AddComponent<Player::General>();
    world.CreateObject("content").AddComponent<Player::Content>();
    stage->qte_ = &world.CreateObject("qte").AddComponent<Player::QTE>(std::move(modules.qte));
    world.CreateObject("experimental").AddComponent<Player::Experimental>(options.textBoxRect);

    // The transitions come before the scene, so that at a batch start the snapshot of the last
    // state is taken before the scene changes.
    Player::RegisterObjectTransitionShaders();
    Player::SceneTransitions& transitions =
        Player::SceneTransitions::Create(world, nullptr, nullptr, kOverlayLayer, modules.maskRequest);
    stage->transitions_ = &transitions;
    Platform::Object& holder = world.CreateObject("scene");
    Player::Scene2D& scene = holder.AddComponent<Player::Scene2D>();
    stage->scene_ = Platform::Handle<Player::Scene2D>(&scene);
    transitions.SetScene(&scene);
    stage->camera_ = SceneCamera(kSceneLayers, Platform::Color::Black());
    scene._root = &Player::SceneTransform::Create(world, "root", nullptr);
    auto mainCamera = std::make_shared<Player::RendererSceneCamera>(world, stage->camera_);
    scene._mainCamera = mainCamera;
    // What the scene shows, for the screen check of scripted runs.
    holder.AddComponent<Player::Scene2DNodes::SceneScreenDrawings>(mainCamera);
    scene._imposterRenderCamera = std::make_shared<Player::RendererSceneCamera>(
        world, SceneCamera(1u << kCaptureLayer, Platform::Color::Clear()), kCaptureLayer);
    scene._sceneRenderCamera =
        std::make_shared<Player::RendererSceneCamera>(world, SceneCamera(kSceneLayers, Platform::Color::Black()));
    // The scene's layers scale the canvas height to the camera's view when they are made, so
    // the view's size is fixed here, before any scene: the width follows the screen's aspect.
    stage->overlayCamera_ = std::make_shared<Platform::Camera>();
    stage->overlayCamera_->SetOrthographicSize(kViewHalfHeight);
    stage->overlayCamera_->SetCullingMask(1u << kOverlayLayer);
    stage->overlayCamera_->SetClearFlags(Platform::CameraClearFlags::Nothing);
    stage->overlayCamera_->SetEnabled(false);

    // Every node kind of the scene, the video players fetching videos by address through the
    // stage's network client and playing their sound through the story's output.
    const std::shared_ptr<Platform::AudioDevice>& audio = stage->audio_;
    Player::AddSceneNodeKinds(world.CreateObject("node types"), modules.nodeKinds);
    stage->nodeKinds_ = modules.nodeKinds;

    // The four channels through the story's output, whose master level follows the reader's
    // volume.
    Player::Audio::Setup sound = std::move(modules.audio);
    sound.ambient = audio->CreateSource();
    sound.bgm = audio->CreateSource();
    sound.sfx = audio->CreateSource();
    sound.voice = audio->CreateSource();
    sound.mixer = &audio->Mixer();
    audio->Mixer().ExposeMasterLevel(kMasterLevel);
    sound.mixerMaster = kMasterLevel;
    sound.mixerOwner = audio;
    stage->sound_ = &world.CreateObject("audio").AddComponent<Player::Audio>(std::move(sound));

    if (const std::vector<std::string> amiss = MiswiredServices(parts, stage->Composed()); !amiss.empty()) {
        throw std::logic_error("GameStage: the story was composed with these services amiss: " + Listed(amiss));
    }
    return stage;
}

void GameStage::RefuseUntakenCommands(const std::vector<const Common::ClassInfo*>& classes) {
    const std::vector<std::string> untaken = Player::CommandClassesNoModuleTakes(classes);
    if (untaken.empty()) return;
    throw std::logic_error("GameStage: no module takes the command class(es) " + Listed(untaken) +
                           ", which the story's data may name");
}

ComposedStory GameStage::Composed() const {
    ComposedStory composed{Story(), {}};
    if (const Player::Audio* sound = sound_.Get()) composed.modules.audio = sound->Configuration();
    if (const Player::QTE* qte = qte_.Get()) composed.modules.qte = qte->Configuration();
    if (const Player::SceneTransitions* transitions = transitions_.Get()) {
        composed.modules.maskRequest = transitions->MaskLoader();
    }
    composed.modules.nodeKinds = nodeKinds_;
    return composed;
}

CompositionParts GameStage::Parts() const {
    // Every hook of the engine and the platform: the screen, the resources' source, the story's
    // view, and the videos' sound through the same output.
    CompositionParts parts;
    const int width = options_.width;
    const int height = options_.height;
    parts.screenSize = [width, height] { return std::pair<std::int32_t, std::int32_t>(width, height); };
    parts.isPointerOverUI = options_.isPointerOverUI;
    parts.resources = options_.resources;
    // The provider is the story's resource source, by identity, as the loaders read it: a batch
    // after the flow installs another (another drama's) gives back what the old one loaded at
    // once and loads anew, instead of taking it over.
    parts.providerLookup = [] { return std::shared_ptr<const void>(DefaultResourceSource()); };
    parts.contentView = options_.contentView;
    // The videos' sound plays through the story's output, whose master level follows the
    // reader's volume already: the players keep their own master volume at full, so that a film
    // is heard at the reader's volume once, as music and voices are.
    parts.videoVolume = [](float) { Player::Scene2DNodes::NativeVideoPlayer::SetGlobalVolume(1.0f); };
    parts.videoSound = audio_;
    parts.http = options_.http;
    return parts;
}

void GameStage::Draw(int width, int height) {
    DrawScene(width, height);
    // The frame's immediate draws (particles, canvases) last until the frame ends; a frame
    // that never ends keeps them all and draws them again and again.
    if (options_.endsFrame) device_.EndFrame();
}

void GameStage::DrawScene(int width, int height) {
    audio_->Update(world_.UnscaledDeltaTime());
    device_.SetScreenSize(width, height);
    Player::Scene2D* scene = scene_.Get();
    if (!scene || !scene->_mainCamera) return;
    // Through a half-float target (when the GL can) while a description of the scene's burns
    // or dodges, as its node type says.
    const bool halfFloat = scene->UsesUnclampedBlend();
    if (halfFloat && (!frame_ || frame_->Width() != width || frame_->Height() != height)) {
        frame_.reset();
        if (device_.SupportsRenderTextureFormat(Platform::RenderTextureFormat::Half)) {
            frame_ = Platform::RenderTexture::Create(width, height, Platform::RenderTextureFormat::Half, 24).texture;
        }
    }
    if (!halfFloat) frame_.reset();
    scene->_mainCamera->RenderInto(frame_.get());
    overlayCamera_->SetTargetTexture(frame_);
    overlayCamera_->Render();
    if (frame_) device_.Blit(frame_, nullptr);
}

}  // namespace Taleweave::App
