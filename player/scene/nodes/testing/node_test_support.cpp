#include "player/scene/nodes/testing/node_test_support.h"

#include "platform/core/guid.h"
#include "platform/core/random.h"
#include "player/scene/render_binding.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_node.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

Rgba PixelFromBottom(const Platform::PixelImage& image, int x, int y) {
    // Image rows run from the top, so in a picture 64 high y = 0 reads row 63.
    const auto p = image.At(x, image.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance) {
    for (size_t i = 0; i < 4; ++i) {
        // The tolerance is inclusive and applies to each channel alone: with 2, values 100 and 102
        // match, 100 and 103 do not.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ") is not ("
                   << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ") within "
                   << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

std::shared_ptr<ImageNode::Description> ImageDescription(std::string id, std::string layer, std::string path, float x,
                                                         float y, float w, float h, ImageNode::BlendMode mode) {
    auto d = std::make_shared<ImageNode::Description>();
    d->id = std::move(id);
    d->layer = std::move(layer);
    d->path = std::move(path);
    d->x = x;
    d->y = y;
    d->w = w;
    d->h = h;
    d->blendMode = mode;
    return d;
}

namespace {
// The texture is in place before loading starts, so Load reports completion at once, within the
// call. Release keeps the texture, which lets one entry serve repeated fetches.
struct Holder final : TypedAssetLoader<Platform::Texture2D> {
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override {
        if (onComplete) onComplete();
    }
    void Release() override {}
};
}  // namespace

void FakeResources::Add(const std::string& path, std::shared_ptr<Platform::Texture2D> texture) {
    auto holder = std::make_unique<Holder>();
    holder->asset = std::move(texture);
    // Adding a path again destroys its earlier holder, so a loader pointer fetched before that
    // must not be used afterwards.
    entries_[path] = std::move(holder);
}

AssetLoader* FakeResources::FetchLoader(const std::vector<std::string>& paths) {
    // Misses are counted too, since the counter goes up before the lookup.
    ++fetches;
    const auto found = entries_.find(IResourcePreloader::JoinKey(paths));
    return found != entries_.end() ? found->second.get() : nullptr;
}

void RecordingPreloader::RequestLoader(const std::vector<std::string>& paths, LoaderFactory) {
    // Only the key is recorded; the factory is ignored and no loader is made.
    requested.push_back(JoinKey(paths));
}

void RecordingPreloader::SetLoaderRetention(std::type_index loader, std::int32_t limit) {
    retention.emplace_back(loader.name(), limit);
}

void NodeTest::SetUp() {
    TestHost();
    Platform::WorldOptions options;
    options.logSink = log_;
    // Fixed seeds make random numbers and ids repeat from run to run.
    options.random = std::make_shared<Platform::SeededRandom>(11);
    options.guids = std::make_shared<Platform::SeededGuidSource>(11);
    world_ = std::make_unique<Platform::World>(std::move(options));
    auto created = Platform::RenderDevice::Create();
    // A fatal failure here leaves SetUp early, yet TearDown still runs, so it has to cope with
    // members that were never filled.
    ASSERT_TRUE(created.device) << created.error;
    device_ = std::move(created.device);
    device_->SetScreenSize(kWidth, kHeight);
    RegisterSceneNodeTypes();
    Scene2D::Node::ClearRidTable();

    target_ = device_->RenderTextures().GetTemporary(kWidth, kHeight);
    ASSERT_TRUE(target_);
    camera_ = std::make_shared<Platform::Camera>();
    // 100 pixels a world unit: the canvas of kHeight units fills the view.
    camera_->SetOrthographicSize(static_cast<float>(kHeight) / 200.0f);
    camera_->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    camera_->SetBackgroundColor(Platform::Color::Clear());
    camera_->SetEnabled(false);  // drawn by hand
    sceneCamera_ = std::make_shared<RendererSceneCamera>(*world_, camera_);

    Scene2D::SetCanvasSize(kWidth, kHeight);
    sceneRoot_ = &SceneTransform::Create(*world_, "scene", nullptr);
    // The order of the two pushes matters, as the depths below go by index: "bg" gets z 2 and "fg"
    // z 1, which puts "bg" farther away.
    layers_->push_back(std::make_shared<Scene2D::Layer>("bg", sceneCamera_, sceneRoot_));
    layers_->push_back(std::make_shared<Scene2D::Layer>("fg", sceneCamera_, sceneRoot_));
    (*layers_)[0]->SetZ(2.0f);
    (*layers_)[1]->SetZ(1.0f);
    cameraNode_ = Scene2D::CameraNode::Create(layers_);
    object_ = std::make_unique<Scene2D::SceneObject>("object", cameraNode_);

    types_ = AddSceneNodeTypes(world_->CreateObject("node types"));
}

void NodeTest::TearDown() {
    // The scene object, camera node and layers go while the world they were built in still exists.
    object_.reset();
    cameraNode_.reset();
    layers_.reset();
    // The target goes back to the device's pool, so this must come before the device is reset;
    // both are null after a failed SetUp.
    if (target_ && device_) device_->RenderTextures().ReleaseTemporary(target_);
    target_.reset();
    world_.reset();
    Scene2D::Node::ClearRidTable();
    camera_.reset();
    sceneCamera_.reset();
    device_.reset();
}

std::shared_ptr<Platform::Texture2D> NodeTest::MakeTexture(const Platform::PixelImage& image, bool readable) {
    Platform::Texture2D::Created created = Platform::Texture2D::FromImage(image, readable);
    EXPECT_TRUE(created.texture) << created.error;
    // Point sampling keeps neighbouring texels from blending, so tests can compare exact colours.
    if (created.texture) created.texture->SetFilterMode(Platform::FilterMode::Point);
    return created.texture;
}

Platform::PixelImage NodeTest::Draw() {
    sceneCamera_->RenderInto(target_.get());
    return device_->ReadPixels(target_.get());
}

Platform::Vector2 NodeTest::World(float x, float y) const {
    // World units per canvas unit: 2 x 0.32 / 64 = 0.01. The canvas centre is the world origin, so
    // (32, 48) becomes (0, 0.16).
    const float s = 2.0f * camera_->OrthographicSize() / static_cast<float>(kHeight);
    return {x * s - s * static_cast<float>(kWidth) / 2.0f, y * s - s * static_cast<float>(kHeight) / 2.0f};
}

// A tick of zero seconds finishes the frame without moving time on.
void NodeTest::EndFrame() { world_->Tick(0.0f); }

}  // namespace Taleweave::Player::Scene2DNodes::Testing
