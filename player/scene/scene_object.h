#pragma once
// Scene2D::SceneObject: one object of the scene. It owns the root node of the object's tree
// and keeps what the commands change about the object as a whole: the description its tree
// was built from, its variables, its draw-order rank, its colour and saturation, where it
// last settled, the command a tap on it jumps to, and the imposter of a running material
// transition.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/scene/object_node.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player {

class Scene2D::SceneObject {
public:
    // A root node "Object<" + objectId + ">" under the camera node; white, saturation 1.
    SceneObject(const std::string& objectId, const std::shared_ptr<CameraNode>& camera);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // Depth of the root, and of the imposter's node while there is one.
    void SetZ(float z);
    void SetActive(bool active);
    bool Active() const;
    void Update(float dt);
    // Destroys the root's tree (the root stays usable) and the imposter.
    void Destroy();

    Variables variables;
    std::shared_ptr<ObjectNode> root;
    DescriptionPtr description;
    int order = 0;
    std::optional<Placement> position;
    Platform::Color color = Platform::Color::White();
    Platform::Color fromColor = Platform::Color::White();
    float saturation = 1.0f;
    float fromSaturation = 1.0f;
    std::optional<std::string> nextID;
    std::shared_ptr<Imposter> imposter;
    // The batch's SetObjectVars records that name this object.
    SetObjectVarsList variableCommands;
};

}  // namespace Taleweave::Player
