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
    if (!layers || layers->empty() || camera == nullptr) return;
    Platform::Bounds bounds;
    if (!root.GetBounds(bounds)) return;
    if (bounds.Size().Length() < 0.01f) return;

    _progressId = renderer_.PropertyId("_k");
    _node = Scene2DNodes::TransformNodeInstance::Create("Imposter<" + objectId + ">", root.Parent());
    _node->SetPosition(root.Position());
    _node->SetScale(root.Scale());
    _node->SetRotation(root.Rotation());
    _node->SetZ(root.Z());
    _materials.emplace();

    const bool wasShown = root.Active();
    if (!wasShown) root.SetActive(true);
    root.Update(0.0f);

    for (const std::string& name : *layers) {
        const Platform::Vector3 high = camera->WorldToScreenPoint(bounds.Max());
        const Platform::Vector3 low = camera->WorldToScreenPoint(bounds.Min());
        const int width = static_cast<int>(high.x - low.x);
        if (width < 1) continue;
        const int height = static_cast<int>(high.y - low.y);
        if (height < 1) continue;

        auto copy = renderer_.CopyMaterial(material);
        _materials->push_back(copy);

        SceneTransform* target = _node->GetOrAdd(name);
        SceneTransform* source = root.FindLayerTransform(name);
        if (target == nullptr || source == nullptr) continue;

        source->SetRenderLayerRecursively(camera->RenderLayer());
        auto texture = renderer_.TakeTexture(width, height);
        _textures.push_back(texture);
        _texture = texture;

        const Platform::Vector3 cameraPosition = camera->Position();
        const float cameraSize = camera->OrthographicSize();
        const int pixelHeight = camera->PixelHeight();
        camera->SetPosition({bounds.center.x, bounds.center.y, cameraPosition.z});
        if (pixelHeight > 0) {
            camera->SetOrthographicSize(cameraSize * static_cast<float>(height) / static_cast<float>(pixelHeight));
        }
        // No texture (the pool refused one): nothing is captured rather than the screen drawn.
        if (texture) camera->RenderInto(texture.get());
        camera->SetOrthographicSize(cameraSize);
        camera->SetPosition(cameraPosition);

        renderer_.SetMainTexture(copy, texture);
        source->SetRenderLayerRecursively(target->RenderLayer());

        const Platform::Vector3 p0 = target->InverseTransformPoint(bounds.Min());
        const Platform::Vector3 p1 = target->InverseTransformPoint(bounds.Max());
        renderer_.AddRectangle(*target, {p0.x, p0.y}, {p1.x, p1.y}, copy);
    }

    if (!wasShown) root.SetActive(false);
}

// An imposter dropped without Destroy (its object torn down with the scene) still gives its
// textures back to the pool.
Scene2D::Imposter::~Imposter() {
    for (const auto& texture : _textures) renderer_.ReturnTexture(texture);
}

void Scene2D::Imposter::SetProgress(float value) {
    if (!_materials) return;
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    for (const auto& material : *_materials) renderer_.SetFloat(material, _progressId, clamped);
}

void Scene2D::Imposter::Destroy() {
    if (_node) _node->Destroy();
    for (const auto& texture : _textures) renderer_.ReturnTexture(texture);
    _textures.clear();
    _texture.reset();
}

}  // namespace Taleweave::Player
