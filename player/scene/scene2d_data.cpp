/*
 * Ties the scene data and its node descriptions to the reflection registry, so that a stored scene
 * reads back into typed objects, and gives a platform object the components that serve four of the
 * node kinds.
 */
#include "player/scene/scene2d_data.h"

#include "platform/core/object.h"
#include "player/scene/anchor_node.h"
#include "player/scene/effect_support.h"
#include "player/scene/sequence_node.h"
#include "player/scene/transform_node.h"
#include "player/scene/variants_node.h"

namespace Taleweave::Player {

void Describe(Common::ClassBuilder<Scene2DData>& b) {
    // The strings are the stored field names; a renamed member must keep its string for existing
    // scene files to read.
    b.Name("Taleweave.Player.Scene2DData")
        .Field("width", &Scene2DData::width)
        .Field("height", &Scene2DData::height)
        .Field("layers", &Scene2DData::layers)
        .Field("descriptions", &Scene2DData::descriptions);
}

void RegisterScene2DTypes() {
    using namespace Scene2DNodes;
    Common::Register<Scene2DData, Scene2D::NodeDescription, Scene2D::PlaceholderDescription, Scene2D::LayerDescription,
                     TransformNode::Description, VariantsNode::Description, AnchorNode::Description,
                     SequenceNode::Description, SequenceNode::Frame, VideoNodeDescription>();
}

void AddScene2DNodeTypes(Platform::Object& object) {
    object.AddComponent<Scene2DNodes::TransformNode>();
    object.AddComponent<Scene2DNodes::VariantsNode>();
    object.AddComponent<Scene2DNodes::AnchorNode>();
    object.AddComponent<Scene2DNodes::SequenceNode>();
}

Common::ContentLoader::Types SceneContentTypes() {
    // Runs before the types are handed out, so that whoever loads with them finds the description
    // classes registered.
    RegisterScene2DTypes();
    Common::ContentLoader::Types types;
    types.scene2DData = &Common::ClassOf<Scene2DData>();
    return types;
}

}  // namespace Taleweave::Player
