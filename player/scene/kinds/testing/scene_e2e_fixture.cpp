/*
 * Sets up a headless render device, a camera and a scene inside a story world, then feeds the
 * scene from files in a test folder. SetUp must run first, as it creates the target and camera
 * that Screenshot draws with; LoadStoredScene then hands canvas size, layers and descriptions to
 * static scene state. That state and the current resource source outlive a single test, so
 * TearDown clears them. When regenerating, StoreScene and ExpectedPicture write their file before
 * it is read.
 */
#include "player/scene/kinds/testing/scene_e2e_fixture.h"

#include <cstdlib>

#include "assets/default_source.h"
#include "common/binary_serializer.h"
#include "common/common_services.h"
#include "common/content_loader.h"
#include "common/file_io.h"
#include "common/resource_source.h"
#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "player/scene/kinds/scene_node_kinds.h"
#include "player/scene/renderer_scene_camera.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

std::filesystem::path E2eFolder(const std::string& name) {
    const char* root = std::getenv("TW_TEST_DATA");
    return std::filesystem::path(root != nullptr ? root : "testdata") / name;
}

// Only the exact value "1" counts. The null check has to come first, since a std::string cannot be
// built from a null pointer.
bool Regenerating() {
    const char* update = std::getenv("TW_UPDATE_TESTDATA");
    return update != nullptr && std::string(update) == "1";
}

Scene2DData SceneOfLayers(std::initializer_list<const char*> names) {
    Scene2DData data;
    data.width = 1080;
    data.height = 1920;
    Scene2D::LayerDescriptionList layers;
    for (const char* name : names) {
        auto layer = std::make_shared<Scene2D::LayerDescription>();
        layer->name = name;
        layers.push_back(layer);
    }
    data.layers = layers;
    return data;
}

void StoredSceneTest::SetUp() {
    StoryWorld::SetUp();
    screen_ = {kScreenWidth, kScreenHeight};
    Platform::Testing::TestHost();
    auto created = Platform::RenderDevice::Create();
    ASSERT_TRUE(created.device) << created.error;
    device_ = std::move(created.device);
    device_->SetScreenSize(kScreenWidth, kScreenHeight);
    target_ = device_->RenderTextures().GetTemporary(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(target_);
    camera_ = std::make_shared<Platform::Camera>();
    // Half the view height in world units: 19.2 units for the 1920 canvas rows, so a layer is
    // scaled by 0.01.
    camera_->SetOrthographicSize(9.6f);
    camera_->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    camera_->SetBackgroundColor(Platform::Color::Black());
    camera_->SetEnabled(false);  // drawn by Screenshot

    RegisterSceneNodeKinds();
    Scene2D::Node::ClearRidTable();
    scene_ = &world_->CreateObject("scene").AddComponent<Scene2D>();
    scene_->_root = &SceneTransform::Create(*world_, "root", nullptr);
    scene_->_mainCamera = std::make_shared<RendererSceneCamera>(*world_, camera_);
    AddSceneNodeKinds(world_->CreateObject("node types"), {});
    Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(folder_);
}

void StoredSceneTest::TearDown() {
    Common::CommonServices::Current().resourceSource = nullptr;
    Scene2D::SetDescriptions(std::nullopt);
    Scene2D::SetSceneLayers(std::nullopt);
    // TearDown also runs when an assertion stopped SetUp early, so either pointer may still be
    // null. The target goes back while its device exists; the device itself is destroyed last,
    // after the world and the camera.
    if (target_ && device_) device_->RenderTextures().ReleaseTemporary(target_);
    target_.reset();
    StoryWorld::TearDown();
    Scene2D::Node::ClearRidTable();
    camera_.reset();
    device_.reset();
}

bool StoredSceneTest::StoreScene(const Scene2DData& data) const {
    if (!Regenerating()) return true;
    std::filesystem::create_directories(folder_);
    const auto bytes = Common::BinarySerializer::Serialize(data);
    return bytes && Common::WriteWholeFileDurable(folder_ / "scene.bin", *bytes);
}

std::shared_ptr<Scene2DData> StoredSceneTest::LoadStoredScene() const {
    Common::FolderResourceSource source(folder_);
    Common::ContentLoader loader(Common::ContentLoader::Types{&Common::ClassOf<Scene2DData>()});
    std::shared_ptr<Scene2DData> data;
    // The callback fills a local that is read on the next line, so the result counts only if it
    // arrives within this call; otherwise the caller gets null.
    loader.LoadScene2DData<Scene2DData>(&source, "scene.bin", [&](std::shared_ptr<Scene2DData> read) { data = read; });
    if (!data) return nullptr;
    // The canvas size goes first because Layer::FitToCamera reads it and does nothing while the
    // height is 0.
    Scene2D::SetCanvasSize(data->width, data->height);
    Scene2D::SetSceneLayers(data->layers);
    Scene2D::SetDescriptions(data->descriptions);
    return data;
}

Platform::PixelImage StoredSceneTest::Screenshot() {
    scene_->_mainCamera->RenderInto(target_.get());
    return device_->ReadPixels(target_.get());
}

std::string StoredSceneTest::ExpectedPicture(const Platform::PixelImage& frame, Platform::PixelImage& expected) const {
    const std::filesystem::path path = folder_ / "expected.png";
    if (Regenerating()) {
        if (std::string error = Platform::WritePng(path.string(), frame); !error.empty()) return error;
    }
    auto read = Platform::ReadPng(path.string());
    if (!read) return read.error();
    // Reached only after a successful read; on an error `expected` stays untouched.
    expected = std::move(*read);
    return {};
}

}  // namespace Taleweave::Player::Scene2DNodes::Testing
