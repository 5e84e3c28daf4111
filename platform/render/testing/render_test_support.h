#pragma once
// Helpers of the renderer's GL tests: one headless host for the whole test program, a fresh
// render device per test, pictures made in code and pixel comparisons with a tolerance.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "platform/host/gl.h"
#include "platform/host/host.h"
#include "platform/render/render_device.h"
#include "platform/render/sprite.h"

namespace Taleweave::Platform::Testing {

// The host of the test program (headless, 64x64), made on first use.
Host& TestHost();

using Rgba = std::array<int, 4>;

PixelImage SolidImage(int width, int height, Rgba color);
// A width x height image whose pixel (x, y from the top) is colorAt(x, y).
template <class F>
PixelImage MakeImage(int width, int height, F colorAt) {
    PixelImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colorAt(x, y);
            uint8_t* p =
                image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            for (size_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(c[i]);
        }
    }
    return image;
}

// Pixel (x, y from the top) of an image as ints.
Rgba PixelAt(const PixelImage& image, int x, int y);
// Every channel within `tolerance`; the message names the first pixels that differ.
::testing::AssertionResult ImagesNear(const PixelImage& actual, const PixelImage& expected, int tolerance);
::testing::AssertionResult PixelNear(const PixelImage& image, int x, int y, Rgba expected, int tolerance);

// Compares a screenshot with the expected picture TW_TEST_DATA/`name`. Rasterisers differ a
// little at glyph edges, so fewer than one channel in 200 may be far off (by more than 64) and
// the mean difference stays under 2. On a mismatch the shot is written to the test's temporary
// folder as "actual_<name>". With TW_UPDATE_EXPECTED set, the shot becomes the expected picture.
::testing::AssertionResult MatchesExpectedPicture(const PixelImage& shot, const std::string& name);

// A fresh render device on the test host for each test.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual RenderDeviceOptions Options() const { return {}; }

    RenderDevice& Device() { return *device_; }
    // A render texture and a camera drawing into it with one world unit per pixel: world
    // (0, 0) is the lower-left corner, (width, height) the upper right.
    std::shared_ptr<RenderTexture> Target(int width, int height);
    std::unique_ptr<Camera> PixelCamera(const std::shared_ptr<RenderTexture>& target,
                                        Color background = Color::Clear());
    std::shared_ptr<Texture2D> MakeTexture(const PixelImage& image);
    std::shared_ptr<Material> SpriteMaterial();
    // A sprite renderer of `sprite` covering the world rectangle (x, y, w, h) at depth z.
    std::unique_ptr<SpriteRenderer> Quad(const std::shared_ptr<Sprite>& sprite, std::shared_ptr<Material> material,
                                         Rect rect, float z = 0.0f);

    std::shared_ptr<CaptureSink> logSink_ = std::make_shared<CaptureSink>();
    Logger log_{logSink_};
    std::unique_ptr<RenderDevice> device_;
};

}  // namespace Taleweave::Platform::Testing
