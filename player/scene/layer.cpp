/*
 * Gives a scene layer its own transform under the scene root, scaled and shifted so that the
 * canvas fills the camera's height and is centred on the root. Without a scene root, or after
 * Destroy, there is no transform: Z reads as 0 and the setters do nothing.
 */
#include "player/scene/layer.h"

#include "platform/core/world.h"

namespace Taleweave::Player {

Scene2D::Layer::Layer(std::string name, std::shared_ptr<SceneCamera> camera, SceneTransform* sceneRoot)
    : name_(std::move(name)), camera_(std::move(camera)) {
    if (sceneRoot != nullptr) {
        SceneTransform& made = SceneTransform::Create(sceneRoot->GetWorld(), "layer<" + name_ + ">", nullptr);
        made.SetParent(sceneRoot, true);
        made.SetRenderLayer(sceneRoot->RenderLayer());
        root_ = &made;
    }
    FitToCamera();
}

Scene2D::Layer::~Layer() = default;

float Scene2D::Layer::Z() const {
    const SceneTransform* root = root_.Get();
    return root != nullptr ? root->LocalPosition().z : 0.0f;
}

void Scene2D::Layer::SetZ(float z) {
    if (SceneTransform* root = root_.Get()) {
        Platform::Vector3 p = root->LocalPosition();
        p.z = z;
        root->SetLocalPosition(p);
    }
}

void Scene2D::Layer::FitToCamera() {
    SceneTransform* root = root_.Get();
    const int height = Scene2D::CanvasHeight();
    if (!camera_ || height == 0 || root == nullptr) return;
    // An orthographic size of 9.6 and a 1080 x 1920 canvas give s = 19.2 / 1920 = 0.01 and a
    // position of (-5.4, -9.6). Z is kept, so refitting does not undo SetZ.
    const float s = 2.0f * camera_->OrthographicSize() / static_cast<float>(height);
    root->SetLocalScale({s, s, 1.0f});
    const Platform::Vector3 p = root->LocalPosition();
    root->SetLocalPosition(
        {-s * static_cast<float>(Scene2D::CanvasWidth()) / 2.0f, -s * static_cast<float>(height) / 2.0f, p.z});
}

void Scene2D::Layer::Destroy() {
    if (SceneTransform* root = root_.Get()) root->DestroyObject();
    root_.Reset();
}

}  // namespace Taleweave::Player
