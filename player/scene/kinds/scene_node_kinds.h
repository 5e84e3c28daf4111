#pragma once
// The node kinds of a story's scene in one list, which the app's stage and the scene's
// end-to-end tests share: the scene's own (transform, variants, anchor, sequence), the drawing
// nodes (image, image scroll, text), the legacy nodes (breath, camera alpha), the DragonBones
// and Spine characters, particles and video. Each kind registers its stored description
// classes with the reflection registry, and adds its node components, handed what they hold,
// to the object that carries the node types.

#include "platform/core/context.h"
#include "player/scene/video/native_video_player_corvane.h"

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player {

// What the node kinds are handed when they are made.
struct SceneNodeKindsSetup {
    // The fields, declared once (Platform::Context, platform/core/context.h, says how).
    // clang-format off
#define TW_SCENE_NODE_KINDS_SETUP_FIELDS(F)                                                          \
    /* How the video players fetch videos given by web address (none: they refuse them). */        \
    F(Optional, Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher, videoUrlFetcher, )            \
    /* Where the video players' sound plays (none: silently). */                                   \
    F(Wired, std::shared_ptr<Platform::AudioDevice>, videoSound, )
    TW_SERVICE_FIELDS(SceneNodeKindsSetup, TW_SCENE_NODE_KINDS_SETUP_FIELDS)
    // clang-format on
};

// Registers the stored description classes of every kind (idempotent). Needed before reading
// a stored scene.
void RegisterSceneNodeKinds();
// Adds every kind's node components to `types`, in the list's order; they register while
// `types` is active.
void AddSceneNodeKinds(Platform::Object& types, const SceneNodeKindsSetup& setup);

}  // namespace Taleweave::Player
