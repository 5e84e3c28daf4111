#pragma once
// Scene2DData: a drama's scene data, the root record of a scene-data file: the scene size in
// scene units, its layers and its node descriptions of any node kind. The app flow hands the
// parts to Scene2D::SetCanvasSize, SetSceneLayers and SetDescriptions, in that order.
//
// RegisterScene2DTypes registers every stored class of the scene data with the reflection
// registry, each under its nested and its top-level stored name, so that stored scenes read
// whichever form they use.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/content_loader.h"
#include "common/reflect/reflect.h"
#include "player/scene/node_description.h"

namespace Taleweave::Platform {
class Object;
}

namespace Taleweave::Player {

class Scene2DData {
public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<std::vector<std::shared_ptr<Scene2D::LayerDescription>>> layers;
    std::optional<Scene2D::DescriptionList> descriptions;
};

void Describe(Common::ClassBuilder<Scene2DData>& b);

void RegisterScene2DTypes();
// Adds the node components of the scene's own node kinds (transform, variants, anchor,
// sequence) to `object`; they register while `object` is active.
void AddScene2DNodeTypes(Platform::Object& object);

// The scene data's share of the content loader's types: the class made for the older stored
// name of the scene data (the chapter's share is the engine's).
Common::ContentLoader::Types SceneContentTypes();

}  // namespace Taleweave::Player
