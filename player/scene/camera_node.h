#pragma once
// Scene2D::CameraNode: the top node of the scene tree (id "Camera", no parent). The scene has
// no moving engine camera: camera moves, zooms and shakes move the content instead. In each
// layer the camera node owns one transform, named "camera", directly under the layer's root,
// that carries all object content of that layer; the node's position and scale (the camera
// placement) reach each of those transforms weighted by the layer's influence: 1 follows the
// camera fully, less gives a parallax that lags, 0 keeps the layer still.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "player/scene/transform_node.h"

namespace Taleweave::Player {

class Scene2D::CameraNode : public Scene2DNodes::TransformNodeInstance {
public:
    // A camera transform paired with the influence its layer gives it.
    struct LayerBinding {
        Platform::Handle<SceneTransform> transform;
        float influence = 0.0f;
    };

    // `layers` is the scene's own layer list (shared, so layers added later are seen).
    explicit CameraNode(std::shared_ptr<LayerList> layers);
    static std::shared_ptr<CameraNode> Create(std::shared_ptr<LayerList> layers);

    // Answers only for layer names the scene defines (the first layer of that name): the
    // node's transform for it, placed under the layer's root and named "camera".
    SceneTransform* GetOrAdd(const std::string& layer) override;
    // Records the influence of a layer the node can reach, and binds every camera transform
    // the node has now to its layer's influence.
    void SetInfluence(const std::string& layer, float influence);
    // 1 without a record or for an empty name.
    float GetInfluence(const std::string& layer) const;
    // Puts every camera transform back at its unshaken place, then moves those of the named
    // layers (existing ones only) by the offset times their influence.
    void ShakeLayers(const std::vector<std::string>& layers, Platform::Vector2 offset);
    // Also forgets the bindings; the influences stay.
    void Destroy() override;

    const std::vector<LayerBinding>& Bindings() const { return bindings_; }
    const std::shared_ptr<LayerList>& Layers() const { return layers_; }

protected:
    void ApplyPosition() override;
    void ApplyScale() override;

private:
    std::shared_ptr<Layer> FindLayer(const std::string& name) const;

    std::shared_ptr<LayerList> layers_;
    std::optional<Common::OrderedMap<std::string, float>> influences_;
    std::vector<LayerBinding> bindings_;
};

}  // namespace Taleweave::Player
