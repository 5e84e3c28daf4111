/*
 * Passes the operations on a whole object to its root node. An imposter, while there is one,
 * follows depth changes and destruction, but not SetActive or Update.
 */
#include "player/scene/scene_object.h"

#include "player/scene/camera_node.h"
#include "player/scene/imposter.h"

namespace Taleweave::Player {

Scene2D::SceneObject::SceneObject(const std::string& objectId, const std::shared_ptr<CameraNode>& camera)
    : root(ObjectNode::Create("Object<" + objectId + ">", camera)) {}

Scene2D::SceneObject::~SceneObject() = default;

void Scene2D::SceneObject::SetZ(float z) {
    root->SetZ(z);
    // An imposter made from an object that draws nothing has no node.
    if (imposter && imposter->Node()) imposter->Node()->SetZ(z);
}

void Scene2D::SceneObject::SetActive(bool active) { root->SetActive(active); }

bool Scene2D::SceneObject::Active() const { return root->Active(); }

void Scene2D::SceneObject::Update(float dt) { root->Update(dt); }

void Scene2D::SceneObject::Destroy() {
    if (root) root->Destroy();
    if (imposter) imposter->Destroy();
    // With the pointer cleared, a second Destroy cannot reach the same imposter again.
    imposter.reset();
}

}  // namespace Taleweave::Player
