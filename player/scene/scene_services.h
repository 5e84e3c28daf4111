#pragma once
// SceneServices: what one running story holds in the scene's layer, over the story engine's
// record (StoryContext): the shared scene, its canvas size and its id numbers, which the
// scene's static operations (Scene2D::Instance, SetCanvasSize, Node::GetRid) act on. What a
// node kind needs (its supports, players, caches, shaders) is its node type's own. The
// interface's record (Player::UI::InterfaceServices) extends it. The static operations fail
// with a std::logic_error where the current story has no record of this layer. Main thread
// only.

#include "platform/core/handle.h"
#include "player/engine/story_context.h"
#include "player/scene/rid_table.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player {

struct SceneServices : StoryContext {
    using Scope = Platform::Context::ScopeOf<SceneServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static SceneServices& Current() { return Platform::Context::CurrentAs<SceneServices>(); }

    // The fields, declared once (Platform::Context says how).
    // clang-format off
#define TW_SCENE_SERVICES_FIELDS(F)                                                                  \
    /* Scene2D::Instance: the first scene made while no live one exists. */                        \
    F(Wired, Platform::Handle<Scene2D>, scene, )                                                   \
    /* Scene2D::SetCanvasSize: the scene size in scene units (both 0 until set). */                \
    F(State, int, canvasWidth, = 0)                                                                \
    F(State, int, canvasHeight, = 0)                                                               \
    /* Scene2D::Node::GetRid: the scene's id-number table. */                                      \
    F(State, RidTable, rids, )
    TW_RECORD_FIELDS(SceneServices, StoryContext, TW_SCENE_SERVICES_FIELDS)
    // clang-format on
};

}  // namespace Taleweave::Player
