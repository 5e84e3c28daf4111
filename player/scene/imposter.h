#pragma once
// Scene2D::Imposter: a flat stand-in for a scene object during a material transition. When it
// is made, every layer the object draws in is rendered once into a render texture through the
// capture camera, and each picture is shown as a textured rectangle, at the object's place and
// depth, drawn with a copy of the transition material; the scene then runs the material's
// "_k" from 0 (hidden) to 1 (shown) to fade, blur or wipe the object as a whole.
//
// Scene2D::ImposterRenderer is what an imposter asks of the renderer (material copies and
// values, pooled render textures, a textured rectangle); the scene's drawing hook-up gives
// one, tests give a recording one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/scene/scene2d.h"
#include "player/scene/scene_camera.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Platform {
class Material;
class RenderTexture;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class Scene2DSettings::ImposterRenderer {
public:
    virtual ~ImposterRenderer() = default;
    // A new material with the shader, values and keywords of `material`.
    virtual std::shared_ptr<Platform::Material> CopyMaterial(const std::shared_ptr<Platform::Material>& material) = 0;
    // The renderer's numeric id of a material property name.
    virtual int PropertyId(std::string_view name) = 0;
    virtual void SetFloat(const std::shared_ptr<Platform::Material>& material, int propertyId, float value) = 0;
    virtual void SetMainTexture(const std::shared_ptr<Platform::Material>& material,
                                const std::shared_ptr<Platform::RenderTexture>& texture) = 0;
    // A render texture of about width x height pixels from the pool (with alpha, the
    // device's precision), or none; and its return.
    virtual std::shared_ptr<Platform::RenderTexture> TakeTexture(int width, int height) = 0;
    virtual void ReturnTexture(const std::shared_ptr<Platform::RenderTexture>& texture) = 0;
    // Gives `owner`'s object a rectangle from corner `low` to corner `high` (in its local
    // space, z 0), texture coordinates 0 to 1, drawn with `material`.
    virtual void AddRectangle(SceneTransform& owner, Platform::Vector2 low, Platform::Vector2 high,
                              const std::shared_ptr<Platform::Material>& material) = 0;
};

class Scene2D::Imposter {
public:
    // Captures `instance` (Algorithms of the scene); an object that draws nothing (no layers,
    // no bounds, bounds under 0.01 across) leaves the imposter empty.
    Imposter(const std::string& objectId, SceneObject& instance, const std::shared_ptr<Platform::Material>& material,
             SceneCamera* camera, bool screenBound, ImposterRenderer& renderer);
    // Gives back the textures Destroy has not (the renderer must outlive the imposter).
    ~Imposter();
    Imposter(const Imposter&) = delete;
    Imposter& operator=(const Imposter&) = delete;

    // "_k" of every material copy, clamped to 0..1.
    void SetProgress(float value);
    // Destroys the rectangles' node and gives every render texture back to the pool.
    void Destroy();

    const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& Node() const { return node_; }
    const std::optional<std::vector<std::shared_ptr<Platform::Material>>>& Materials() const { return materials_; }
    const std::shared_ptr<Platform::RenderTexture>& Texture() const { return texture_; }
    std::size_t TextureCount() const { return textures_.size(); }

private:
    ImposterRenderer& renderer_;
    std::shared_ptr<Scene2DNodes::TransformNodeInstance> node_;
    std::optional<std::vector<std::shared_ptr<Platform::Material>>> materials_;
    std::shared_ptr<Platform::RenderTexture> texture_;                // of the last captured layer
    std::vector<std::shared_ptr<Platform::RenderTexture>> textures_;  // every one taken
    int progressId_ = 0;
};

}  // namespace Taleweave::Player
