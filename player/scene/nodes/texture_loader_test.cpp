// The texture resource kind in a batch's resource cache: loaded through the content layer's
// texture loader, fetched as textures, freed with the cache.

#include "player/scene/nodes/texture_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "assets/default_source.h"
#include "common/common_services.h"
#include "common/resource_source.h"
#include "platform/host/png_file.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/testing/node_test_support.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

// Points the process-wide resource source at a temporary folder with one small picture, so the
// loader finds its names there.
class TextureLoaderTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / "tw_texture_loader_test";
        // Clears what an interrupted earlier run may have left, so "missing.png" is truly missing.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // WritePng returns an error text, and an empty one means success.
        ASSERT_EQ(
            Platform::WritePng((folder_ / "a.png").string(), Testing::MakeImage(3, 2,
                                                                                [](int, int) {
                                                                                    return Testing::Rgba{9, 8, 7, 255};
                                                                                })),
            "");
        Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(folder_);
    }
    void TearDown() override {
        // The source is shared by the whole process; left in place it would lead later tests to a
        // deleted folder.
        Common::CommonServices::Current().resourceSource = nullptr;
        std::filesystem::remove_all(folder_);
        NodeTest::TearDown();
    }
    std::filesystem::path folder_;
};

TEST_F(TextureLoaderTest, TexturesLoadThroughTheCacheAndGoWithIt) {
    ResourceCache cache;
    cache.Request<TextureLoader>({"a.png"});
    cache.Request<TextureLoader>({"missing.png"});
    int completions = 0;
    cache.Load([&] { ++completions; });
    // One completion for the whole load, although two textures were requested and one of them does
    // not exist.
    EXPECT_EQ(completions, 1);
    const auto texture = cache.Get<Platform::Texture2D>({"a.png"});
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Name(), "a.png");
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_FALSE(texture->IsReadable());  // uploaded without a CPU copy
    // Asking again gives the same texture, not a second one.
    EXPECT_EQ(cache.Get<Platform::Texture2D>({"a.png"}), texture);
    EXPECT_FALSE(cache.Get<Platform::Texture2D>({"missing.png"}));
    EXPECT_FALSE(cache.Get<Platform::Texture>({"a.png"}));  // fetched as what the loader makes only
    cache.Release();
    // The test's own pointer keeps the C++ object readable, while the texture itself has been
    // destroyed by the cache.
    EXPECT_TRUE(texture->IsDestroyed());
}

TEST_F(TextureLoaderTest, ALoadWithoutANameCompletesEmpty) {
    TextureLoader loader;
    int completions = 0;
    loader.Load({}, [&] { ++completions; });
    // The callback has to run even with no name, or whoever waits for it would wait forever.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(loader.asset);
    loader.Release();  // nothing to free
    EXPECT_EQ(loader.AssetType(), typeid(Platform::Texture2D));
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
