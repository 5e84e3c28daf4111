// Scene2D: registration with the engine, state keeping, copies and rendering.

#include "platform/core/world.h"
#include "platform/render/render_texture.h"
#include "player/scene/camera_node.h"
#include "player/scene/layer.h"
#include "player/scene/saved_state.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_camera.h"
#include "player/scene/scene_object.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player {

void Scene2D::OnEnable() { Engine::RegisterModule(*this, false, 0); }

void Scene2D::OnDisable() { Engine::UnregisterModule(*this); }

void Scene2D::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void Scene2D::SetVisible(bool visible) { GetObject().SetActive(visible); }

std::shared_ptr<Engine::ModuleState> Scene2D::SaveState() {
    auto state = std::make_shared<SavedState>();
    state->descriptions = descriptions_;
    state->source = descriptionsSource_;
    return state;
}

void Scene2D::RestoreState(const std::shared_ptr<Engine::ModuleState>& state) {
    // A null state and a state of another class both fail this cast, and the scene then stays
    // exactly as it was.
    if (auto saved = std::dynamic_pointer_cast<SavedState>(state)) {
        // Restoring the registry already in use skips the reset of missingWarned_ and
        // TakeDescriptions; the source is written back in both cases.
        if (saved->descriptions != descriptions_) {
            missingWarned_.clear();
            TakeDescriptions(saved->descriptions);
        }
        descriptionsSource_ = saved->source;
    }
}

Engine::IModule* Scene2D::CloneInto(Platform::Object& parent) {
    // The layers and all scene content stay out of the copy: the root is moved aside first.
    SceneTransform* root = _root.Get();
    Platform::Object* rootHome = root != nullptr ? root->GetObject().Parent() : nullptr;
    if (root != nullptr) root->GetObject().SetParent(GetObject().Parent());
    // The copy is made while this handle is empty, so the copied component does not start out with
    // a handle to the original's root. The local pointer keeps the root, and the old parent and
    // the handle are put back below even when Instantiate returns null.
    _root.Reset();

    Scene2D* copy = nullptr;
    if (Platform::Object* copied = GetWorld().Instantiate(GetObject(), &parent)) {
        copy = copied->GetComponent<Scene2D>();
        if (copy != nullptr) {
            SceneTransform& copyRoot =
                SceneTransform::Create(GetWorld(), root != nullptr ? root->Name() : std::string("root"), nullptr);
            copyRoot.GetObject().SetParent(copied);
            copy->_root = &copyRoot;
            copy->objects_.reset();
            copy->cameraNode_.reset();
            copy->layers_.reset();
            // The copy needs its own root before this call, because the new layers hang below
            // _root.
            copy->BuildLayers(layerDescriptions_);
        }
    }

    if (root != nullptr) root->GetObject().SetParent(rootHome);
    _root = root;
    return copy;
}

// The cast cuts towards zero: a depth of -3.7 gives -3. Without a main camera the depth is 0.
std::int32_t Scene2D::CameraDepth() { return _mainCamera ? static_cast<std::int32_t>(_mainCamera->Depth()) : 0; }

void Scene2D::FitFor(int width, int height) {
    renderWidth_ = width;
    renderHeight_ = height;
    FitLayers();
}

void Scene2D::RenderTo(Platform::RenderTexture& target) {
    if (!_sceneRenderCamera) return;
    const bool refit = target.Width() != renderWidth_ || target.Height() != renderHeight_;
    if (refit) FitFor(target.Width(), target.Height());
    _sceneRenderCamera->RenderInto(&target);
    // The layers go back to the main camera's pixel size, not to the size stored before the call;
    // without a main camera that is 0 by 0.
    if (refit) FitFor(_mainCamera ? _mainCamera->PixelWidth() : 0, _mainCamera ? _mainCamera->PixelHeight() : 0);
}

}  // namespace Taleweave::Player
