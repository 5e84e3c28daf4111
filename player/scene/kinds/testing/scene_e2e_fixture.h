#pragma once
// The end-to-end fixture of the scene's node kinds: a stored scene (TW_TEST_DATA/<folder>/
// scene.bin) read through the content loader and played by a chapter on the real story engine
// among every node kind the app's stage has (the one list, scene_node_kinds.h), with the
// scene's main camera drawing a headless kScreenWidth x kScreenHeight frame for comparison
// with the folder's expected.png. TW_UPDATE_TESTDATA=1 writes the stored files anew.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/render_device.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_services.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

// The stored scene's folder: TW_TEST_DATA/`name` (testdata/`name` without the variable).
std::filesystem::path E2eFolder(const std::string& name);
// Whether TW_UPDATE_TESTDATA=1 asks for the stored files to be written anew.
bool Regenerating();

// A 1080 x 1920 scene with the named layers, back to front, and no descriptions yet.
Scene2DData SceneOfLayers(std::initializer_list<const char*> names);

class StoredSceneTest : public Player::Testing::StoryWorld {
protected:
    static constexpr int kScreenWidth = 180;
    static constexpr int kScreenHeight = 320;

    // The stored scene of the folder TW_TEST_DATA/`folder`.
    explicit StoredSceneTest(const std::string& folder)
        : StoryWorld(std::make_shared<SceneServices>()), folder_(E2eFolder(folder)) {}

    void SetUp() override;
    void TearDown() override;

    // When regenerating, `data` is stored as the folder's scene.bin. False when writing failed.
    bool StoreScene(const Scene2DData& data) const;
    // The folder's scene.bin as the app flow reads it, handed to the scene (canvas size,
    // layers, descriptions); none when it cannot be read.
    std::shared_ptr<Scene2DData> LoadStoredScene() const;
    // The frame as the scene's main camera draws it now.
    Platform::PixelImage Screenshot();
    // The folder's expected.png into `expected` (written from `frame` first when
    // regenerating); empty on success, else what failed.
    std::string ExpectedPicture(const Platform::PixelImage& frame, Platform::PixelImage& expected) const;

    std::filesystem::path folder_;
    std::unique_ptr<Platform::RenderDevice> device_;
    std::shared_ptr<Platform::RenderTexture> target_;
    std::shared_ptr<Platform::Camera> camera_;
    Scene2D* scene_ = nullptr;
};

}  // namespace Taleweave::Player::Scene2DNodes::Testing
