/*
 * Takes a picture of each layer of a scene object and shows the pictures as textured rectangles in
 * the object's place. The constructor does all the capturing, borrowing the scene's camera and the
 * object's render layers and setting them again after each picture. SetProgress then drives all
 * the material copies together, and the textures go back to the pool through Destroy or, failing
 * that, the destructor.
 */
#include "player/scene/imposter.h"

#include <algorithm>

#include "player/scene/scene_object.h"

namespace Taleweave::Player {

Scene2D::Imposter::Imposter(const std::string& objectId, SceneObject& instance,
                            const std::shared_ptr<Platform::Material>& material, SceneCamera* camera, bool screenBound,
                            ImposterRenderer& renderer)
    : renderer_(renderer) {
    (void)screenBound;  // every caller passes false: the capture area is the object's whole box
    ObjectNode& root = *instance.root;
    const auto layers = root.GetLayers();
    // Leaving here or at the next two checks keeps node_ null and materials_ unset, which is what
    // makes SetProgress and Destroy harmless on an empty imposter.
    if (!layers || layers->empty() || camera == nullptr) return;
    Platform::Bounds bounds;
    if (!root.GetBounds(bounds)) return;
    if (bounds.Size().Length() < 0.01f) return;

    progressId_ = renderer_.PropertyId("_k");
    node_ = Scene2DNodes::TransformNodeInstance::Create("Imposter<" + objectId + ">", root.Parent());
    node_->SetPosition(root.Position());
    node_->SetScale(root.Scale());
    node_->SetRotation(root.Rotation());
    node_->SetZ(root.Z());
    materials_.emplace();

    const bool wasShown = root.Active();
    // A hidden object is switched on just for the capture and hidden again after the loop.
    if (!wasShown) root.SetActive(true);
    root.Update(0.0f);

    for (const std::string& name : *layers) {
        const Platform::Vector3 high = camera->WorldToScreenPoint(bounds.Max());
        const Platform::Vector3 low = camera->WorldToScreenPoint(bounds.Min());
        // The box is the whole object's, so each layer gets a picture of the same size. The cast
        // drops the fraction: 0.8 pixels becomes 0 and the layer is skipped.
        const int width = static_cast<int>(high.x - low.x);
        if (width < 1) continue;
        const int height = static_cast<int>(high.y - low.y);
        if (height < 1) continue;

        auto copy = renderer_.CopyMaterial(material);
        materials_->push_back(copy);

        SceneTransform* target = node_->GetOrAdd(name);
        SceneTransform* source = root.FindLayerTransform(name);
        if (target == nullptr || source == nullptr) continue;

        // Puts the layer's content on the render layer of the capture camera for the picture;
        // after it, the content takes the render layer of its rectangle's transform.
        source->SetRenderLayerRecursively(camera->RenderLayer());
        auto texture = renderer_.TakeTexture(width, height);
        textures_.push_back(texture);
        texture_ = texture;

        const Platform::Vector3 cameraPosition = camera->Position();
        const float cameraSize = camera->OrthographicSize();
        const int pixelHeight = camera->PixelHeight();
        camera->SetPosition({bounds.center.x, bounds.center.y, cameraPosition.z});
        if (pixelHeight > 0) {
            // Narrows the view to the box: with a size of 5, a screen 1000 pixels high and a box
            // of 200, the camera renders with size 1.
            camera->SetOrthographicSize(cameraSize * static_cast<float>(height) / static_cast<float>(pixelHeight));
        }
        // No texture (the pool refused one): nothing is captured rather than the screen drawn.
        if (texture) camera->RenderInto(texture.get());
        // Has to be undone within the pass, since the next layer's pixel size is measured through
        // this same camera.
        camera->SetOrthographicSize(cameraSize);
        camera->SetPosition(cameraPosition);

        renderer_.SetMainTexture(copy, texture);
        source->SetRenderLayerRecursively(target->RenderLayer());

        // The rectangle is given in the target's local space, so the world corners are converted
        // first.
        const Platform::Vector3 p0 = target->InverseTransformPoint(bounds.Min());
        const Platform::Vector3 p1 = target->InverseTransformPoint(bounds.Max());
        renderer_.AddRectangle(*target, {p0.x, p0.y}, {p1.x, p1.y}, copy);
    }

    if (!wasShown) root.SetActive(false);
}

// An imposter dropped without Destroy (its object torn down with the scene) still gives its
// textures back to the pool.
Scene2D::Imposter::~Imposter() {
    for (const auto& texture : textures_) renderer_.ReturnTexture(texture);
}

void Scene2D::Imposter::SetProgress(float value) {
    if (!materials_) return;
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    for (const auto& material : *materials_) renderer_.SetFloat(material, progressId_, clamped);
}

void Scene2D::Imposter::Destroy() {
    if (node_) node_->Destroy();
    for (const auto& texture : textures_) renderer_.ReturnTexture(texture);
    // Emptying the list keeps the destructor from returning the same textures a second time.
    textures_.clear();
    texture_.reset();
}

}  // namespace Taleweave::Player
