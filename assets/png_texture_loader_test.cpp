// The PNG texture loader on a headless render device: textures from a resource folder keep
// their pixels readable; missing and damaged resources give none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/png_texture_loader.h"
#include "platform/host/png_file.h"
#include "platform/render/render_device.h"
#include "platform/render/render_test_support.h"

namespace Taleweave::App {
namespace {

// Each test gets its own device and a freshly written folder holding one good picture and two bad
// ones, served by a source that the tests pass in or set as default.
class PngTextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Testing::TestHost();
        auto created = Platform::RenderDevice::Create();
        ASSERT_TRUE(created.device) << created.error;
        device = std::move(created.device);
        folder = std::filesystem::temp_directory_path() / "tw_png_texture_loader_test";
        // The folder name is fixed, so leftovers of an interrupted run are cleared first.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "images");
        Platform::PixelImage image;
        image.width = 2;
        image.height = 2;
        // Rows from the top: red and green, then blue with alpha 0 and white with alpha 128.
        image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 255, 255, 255, 128};
        ASSERT_EQ(Platform::WritePng((folder / "images" / "quad.png").string(), image), "");
        // Six bytes, below kMinImageBytes, so this one fails before the decoder sees it.
        std::ofstream(folder / "short.png") << "\x89PNG\r\n";
        // 38 bytes, long enough to pass the length check and be turned down by the decoder.
        std::ofstream(folder / "text.png") << "this is not an image at all, only text";
        source = std::make_shared<Common::FolderResourceSource>(folder);
    }
    void TearDown() override {
        // The default source outlives the fixture, and the default source test expects to start
        // without one.
        PngTextureLoader::SetDefaultSource(nullptr);
        device.reset();
        std::filesystem::remove_all(folder);
    }

    // The callback writes to locals by reference, so this suits only sources that answer before
    // Load returns; a later answer would write to dead variables. The count also catches a missing
    // or repeated answer. A null `from` selects the default source.
    std::shared_ptr<Platform::Texture2D> LoadNow(std::string_view name, Common::IResourceSource* from) {
        int calls = 0;
        std::shared_ptr<Platform::Texture2D> result;
        PngTextureLoader::Load(name, [&](std::shared_ptr<Platform::Texture2D> t) {
            ++calls;
            result = std::move(t);
        }, from);
        EXPECT_EQ(calls, 1);
        return result;
    }

    std::unique_ptr<Platform::RenderDevice> device;
    std::filesystem::path folder;
    std::shared_ptr<Common::FolderResourceSource> source;
};

TEST_F(PngTextureLoaderTest, ATextureKeepsItsPixelsAndItsName) {
    const auto texture = LoadNow("images/quad.png", source.get());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Name(), "images/quad.png");
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_TRUE(texture->IsReadable());
    // Rows from the bottom: the file's lower-left pixel is blue and transparent.
    EXPECT_EQ(texture->GetPixel(0, 0).a, 0.0f);
    // Row 1 is the file's top row, so this is the red pixel; (1, 0) below is the white one, 128 /
    // 255 or about 0.502.
    EXPECT_EQ(texture->GetPixel(0, 1).r, 1.0f);
    EXPECT_NEAR(texture->GetPixel(1, 0).a, 128.0f / 255.0f, 1e-6f);
}

TEST_F(PngTextureLoaderTest, TheDefaultSourceServesLoadsWithoutOne) {
    EXPECT_FALSE(LoadNow("images/quad.png", nullptr));  // no default yet
    PngTextureLoader::SetDefaultSource(source);
    EXPECT_TRUE(LoadNow("images/quad.png", nullptr));
}

TEST_F(PngTextureLoaderTest, MissingShortAndDamagedResourcesGiveNone) {
    for (const char* name : {"missing.png", "short.png", "text.png", "", "../etc/passwd", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadNow(name, source.get()));
    }
    std::string error;
    // 64 bytes clear the length check, so the message expected below is the decoder's own, passed
    // through FromBytes unchanged.
    const std::vector<std::uint8_t> noise(64, 0x89);
    EXPECT_FALSE(PngTextureLoader::FromBytes(noise, "noise", &error));
    EXPECT_EQ(error, "the data is not a PNG image");
}

TEST_F(PngTextureLoaderTest, BuiltInTexturesAreNotDestroyed) {
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    PngTextureLoader::DestroyTexture(device->WhiteTexture(), &log);
    EXPECT_FALSE(device->WhiteTexture()->IsDestroyed());
    EXPECT_EQ(sink->Count(Platform::LogLevel::Error, "Tried to destroy built-in texture"), 1u);
    // An empty pointer returns before anything is logged, which the final count relies on.
    PngTextureLoader::DestroyTexture(nullptr, &log);

    const auto texture = LoadNow("images/quad.png", source.get());
    ASSERT_TRUE(texture);
    PngTextureLoader::DestroyTexture(texture, &log);
    EXPECT_TRUE(texture->IsDestroyed());
    // Still the single error from the white texture: neither the empty pointer nor the ordinary
    // texture added one.
    EXPECT_EQ(sink->Count(), 1u);
}

}  // namespace
}  // namespace Taleweave::App
