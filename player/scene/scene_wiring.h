#pragma once
// The scene's share of the running story's context: the shared scene instance, the canvas
// size, the particle and video supports their components install, and the engine link a test
// puts in place of the story engine's.

#include <memory>

#include "platform/core/handle.h"
#include "player/engine/story_context.h"
#include "player/scene/engine_link.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player {

struct SceneWiring {
    Platform::Handle<Scene2D> instance;
    int canvasWidth = 0;
    int canvasHeight = 0;
    Scene2D::IParticleSupport* particleSupport = nullptr;  // not owned
    Scene2D::IVideoSupport* videoSupport = nullptr;        // not owned
    std::shared_ptr<EngineLink> engineLink;
};

// The current story's.
inline SceneWiring& CurrentSceneWiring() { return StoryContext::Current().Part<SceneWiring>(); }

}  // namespace Taleweave::Player
