#pragma once
// SceneServices: what one running story holds in the scene's layer, over the story engine's
// record (StoryContext): the shared scene, its canvas size and id numbers, the particle and
// video supports their components install, the engine link, the video players' back end and
// volume, and the skeleton nodes' caches. The interface's record (Player::UI::InterfaceServices) extends it. The
// static operations of the scene and its nodes act on the current one, and fail with a
// std::logic_error where the current story has no record of this layer. Main thread only.

#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/handle.h"
#include "player/engine/story_context.h"
#include "player/scene/dragonbones/dragonbones_loader.h"
#include "player/scene/engine_link.h"
#include "player/scene/rid_table.h"
#include "player/scene/scene2d.h"
#include "player/scene/video/native_video_player.h"
#include "player/scene/video/native_video_player_corvane.h"
#include "player/skeletal/dragonbones/factory.h"

namespace Taleweave::Platform {
class Shader;
}

namespace Taleweave::Player {

struct SceneServices : StoryContext {
    using Scope = Platform::Context::ScopeOf<SceneServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static SceneServices& Current() { return Platform::Context::CurrentAs<SceneServices>(); }

    // Scene2D::Instance: the first scene made while no live one exists.
    Platform::Handle<Scene2D> scene;
    // Scene2D::SetCanvasSize: the scene size in scene units (both 0 until set).
    int canvasWidth = 0;
    int canvasHeight = 0;
    // The particle and video nodes' supports, installed by the first enabled component of each
    // (not owned; none: such requests are dropped).
    Scene2D::IParticleSupport* particleSupport = nullptr;
    Scene2D::IVideoSupport* videoSupport = nullptr;
    // Scene2D::Node::GetRid: the scene's id-number table.
    RidTable rids;
    // EngineLink::Current: the scene's link to the engine (none: the story engine's static
    // operations).
    std::shared_ptr<EngineLink> engineLink;

    // NativeVideoPlayer: the kind of back end every player loads (none: NativeVideoPlayer::
    // StaticInit chooses the first one available at its first call), the loaded players, and
    // their volume (GlobalVolume).
    Scene2DNodes::NativeVideoPlayer::BackendFactory videoBackend;
    bool videoBackendChosen = false;
    std::vector<Scene2DNodes::NativeVideoPlayer*> videoPlayers;
    float videoVolume = 1.0f;
    // NativeVideoPlayer_Corvane: fetches the videos given by web address (none: refused), and
    // where the engine players' sound plays (none: silently).
    Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher videoUrlFetcher;
    std::shared_ptr<Platform::AudioDevice> videoSound;

    // DragonbonesNode: the runtime factory its characters are built with, and the parsed
    // documents its loader keeps while the resource source stays the same (shared with the
    // loads under way).
    DragonBones::Factory dragonBonesFactory;
    std::shared_ptr<Scene2DNodes::DragonBonesDocuments> dragonBonesDocuments =
        std::make_shared<Scene2DNodes::DragonBonesDocuments>();
    // SpineNode: the shader of the skeletons' materials made next (set by the node's preload;
    // none: the image shader).
    std::shared_ptr<Platform::Shader> spineMaterialShader;
};

}  // namespace Taleweave::Player
