/*
 * Keeps the scene's node kinds in one table and walks it for two separate jobs: registering the
 * description classes, and adding the node components to an object. The first needs no object, so
 * stored scenes can be read without any node type being alive. A new kind takes one entry in the
 * table, and both functions then cover it.
 */
#include "player/scene/kinds/scene_node_kinds.h"

#include <memory>

#include "platform/core/object.h"
#include "player/scene/dragonbones/dragonbones_nodes.h"
#include "player/scene/nodes/legacy/legacy_nodes.h"
#include "player/scene/nodes/scene_nodes.h"
#include "player/scene/particles/particles_node.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/spine/spine_nodes.h"
#include "player/scene/video/native_video_player.h"
#include "player/scene/video/video_node.h"

namespace Taleweave::Player {

namespace {

// How each kind registers its description classes and adds its node components.
struct NodeKind {
    // Plain function pointers, so the table can be constexpr; the lambdas in it convert to them
    // because they capture nothing.
    void (*registerTypes)();
    void (*addTypes)(Platform::Object& types, const SceneNodeKindsSetup& setup);
};

// Both functions follow this order. The lambdas also drop what some Add functions return and the
// setup that most kinds have no use for.
constexpr NodeKind kNodeKinds[] = {
    {RegisterScene2DTypes, [](Platform::Object& types, const SceneNodeKindsSetup&) { AddScene2DNodeTypes(types); }},
    {Scene2DNodes::RegisterSceneNodeTypes,
     [](Platform::Object& types, const SceneNodeKindsSetup&) { Scene2DNodes::AddSceneNodeTypes(types); }},
    {Scene2DNodes::Legacy::RegisterLegacyNodeTypes,
     [](Platform::Object& types, const SceneNodeKindsSetup&) { Scene2DNodes::Legacy::AddLegacyNodeTypes(types); }},
    {Scene2DNodes::RegisterDragonbonesNodeTypes,
     [](Platform::Object& types, const SceneNodeKindsSetup&) { Scene2DNodes::AddDragonbonesNodeTypes(types); }},
    {Scene2DNodes::RegisterSpineNodeTypes,
     [](Platform::Object& types, const SceneNodeKindsSetup&) { Scene2DNodes::AddSpineNodeTypes(types); }},
    {Scene2DNodes::RegisterParticlesNodeTypes,
     [](Platform::Object& types, const SceneNodeKindsSetup&) { Scene2DNodes::AddParticlesNode(types); }},
    {Scene2DNodes::RegisterVideoNodeTypes,
     [](Platform::Object& types, const SceneNodeKindsSetup& setup) {
         // The one kind that reads the setup: its fetcher and sound device go into a playback
         // object handed to the component.
         types.AddComponent<Scene2DNodes::VideoNode>(
             std::make_shared<Scene2DNodes::VideoPlayback>(setup.videoUrlFetcher, setup.videoSound));
     }},
};

}  // namespace

void RegisterSceneNodeKinds() {
    for (const NodeKind& kind : kNodeKinds) kind.registerTypes();
}

void AddSceneNodeKinds(Platform::Object& types, const SceneNodeKindsSetup& setup) {
    for (const NodeKind& kind : kNodeKinds) kind.addTypes(types, setup);
}

}  // namespace Taleweave::Player
