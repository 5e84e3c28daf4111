#pragma once
// Test support for the node kinds: a headless render device, a world with the drawing node
// components (image, image scroll, text), two scene layers ("bg" behind "fg") fitted to a
// camera that draws into a small render texture (one canvas unit per pixel, 100 pixels per
// world unit, as the app's scene), a scene object to build nodes in, and a resource source fed
// with textures made in code.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/camera.h"
#include "platform/render/render_device.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/render/texture.h"
#include "player/engine/resource_cache.h"
#include "player/engine/story_context.h"
#include "player/scene/camera_node.h"
#include "player/scene/layer.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/scene_nodes.h"
#include "player/scene/renderer_scene_camera.h"
#include "player/scene/scene_object.h"
#include "player/scene/scene_services.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

// The headless host of the test program and pictures made in code, as the renderer's tests
// have them.
using Platform::Testing::MakeImage;
using Platform::Testing::Rgba;
using Platform::Testing::TestHost;

// Pixel (x, y) of a picture, y from the bottom (as canvas units run).
Rgba PixelFromBottom(const Platform::PixelImage& image, int x, int y);
::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance);

// An image node's description: the picture at `path` (empty: plain white) on `layer`, at
// (x, y) with its size, drawn with `mode`.
std::shared_ptr<ImageNode::Description> ImageDescription(std::string id, std::string layer, std::string path, float x,
                                                         float y, float w, float h,
                                                         ImageNode::BlendMode mode = ImageNode::BlendMode::Normal);

// Textures by resource path, fetched as a batch's resources are.
class FakeResources final : public IResourceSource {
public:
    void Add(const std::string& path, std::shared_ptr<Platform::Texture2D> texture);
    int fetches = 0;

protected:
    AssetLoader* FetchLoader(const std::vector<std::string>& paths) override;

private:
    std::map<std::string, std::unique_ptr<TypedAssetLoader<Platform::Texture2D>>> entries_;
};

// What a factory asks of the preloader.
class RecordingPreloader final : public IResourcePreloader {
public:
    std::vector<std::string> requested;                  // keys
    std::vector<std::pair<std::string, int>> retention;  // loader type name, limit

protected:
    void RequestLoader(const std::vector<std::string>& paths, LoaderFactory make) override;
    void SetLoaderRetention(std::type_index loader, std::int32_t limit) override;
};

class NodeTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // A texture of the picture, point-sampled, keeping its pixels when `readable`.
    std::shared_ptr<Platform::Texture2D> MakeTexture(const Platform::PixelImage& image, bool readable = true);
    // The frame as the camera draws it now.
    Platform::PixelImage Draw();
    // The world point of a canvas point.
    Platform::Vector2 World(float x, float y) const;
    // Ends the frame: destroyed objects go.
    void EndFrame();

    // First, so that each test runs in a story context of its own that outlives the world.
    SceneServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
    std::unique_ptr<Platform::RenderDevice> device_;
    std::shared_ptr<Platform::RenderTexture> target_;
    std::shared_ptr<Platform::Camera> camera_;
    std::shared_ptr<RendererSceneCamera> sceneCamera_;
    SceneTransform* sceneRoot_ = nullptr;
    std::shared_ptr<Scene2D::LayerList> layers_ = std::make_shared<Scene2D::LayerList>();
    std::shared_ptr<Scene2D::CameraNode> cameraNode_;
    std::unique_ptr<Scene2D::SceneObject> object_;
    SceneNodeTypes types_;
    FakeResources resources_;
};

}  // namespace Taleweave::Player::Scene2DNodes::Testing
