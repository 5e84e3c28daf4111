#pragma once
// The scene's description records, read from the drama's scene data by field name:
//   Scene2D::NodeDescription         base of every node description: `id`, a fresh GUID text
//                                    until the data sets it; its exact class picks the node type
//   Scene2D::PlaceholderDescription  stands for a description id missing from the registry;
//                                    no node type builds it
//   Scene2D::LayerDescription        one drawing layer: `name`, camera `influence` (1)
// Descriptions are shared data: nodes and objects refer to them and never change them.

#include <string>

#include "common/reflect/reflect.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player {

// A new random GUID in its 36-character lower-case text form.
std::string NewGuidText();

class Scene2D::NodeDescription {
public:
    NodeDescription();
    virtual ~NodeDescription();
    NodeDescription(const NodeDescription&) = default;
    NodeDescription& operator=(const NodeDescription&) = default;

    std::string id;
};

class Scene2D::PlaceholderDescription final : public Scene2D::NodeDescription {
public:
    PlaceholderDescription() = default;
    explicit PlaceholderDescription(std::string descriptionId) { id = std::move(descriptionId); }
};

class Scene2D::LayerDescription {
public:
    std::string name;
    float influence = 1.0f;
};

void Describe(Common::ClassBuilder<Scene2D::NodeDescription>& b);
void Describe(Common::ClassBuilder<Scene2D::PlaceholderDescription>& b);
void Describe(Common::ClassBuilder<Scene2D::LayerDescription>& b);

}  // namespace Taleweave::Player
