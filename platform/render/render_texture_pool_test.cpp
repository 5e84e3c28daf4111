// The render-texture pool: sizes within the device's limits, formats, reuse and release.
#include "platform/render/testing/render_test_support.h"

namespace Taleweave::Platform {
namespace {

using Testing::PixelNear;

class RenderTexturePoolTest : public Testing::RenderTest {
protected:
    RenderDeviceOptions Options() const override {
        RenderDeviceOptions options;
        options.maxTextureSize = 1024;  // act as a small device
        options.systemMemoryMB = 1500;
        return options;
    }
};

TEST_F(RenderTexturePoolTest, RequestsAreClampedToTheMaximumSideKeepingTheAspect) {
    EXPECT_EQ(Device().MaxTextureSize(), 1024);
    EXPECT_EQ(Device().SystemMemoryMB(), 1500);
    struct Case {
        int w, h, expectedW, expectedH;
    };
    // 2400x1080 brings the larger side to 1024 and the other to 1080 * 1024 / 2400 = 460.8,
    // truncated to 460. For 100000x1 the short side would truncate to 0 and is raised to 1.
    const Case cases[] = {
        {800, 600, 800, 600},     {2400, 1080, 1024, 460}, {1080, 2400, 460, 1024}, {3000, 3000, 1024, 1024},
        {1024, 1024, 1024, 1024}, {0, -5, 1, 1},           {100000, 1, 1024, 1},    {1, 5000, 1, 1024},
    };
    RenderTexturePool& pool = Device().RenderTextures();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto texture = pool.GetTemporary(c.w, c.h);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->Width(), c.expectedW);
        EXPECT_EQ(texture->Height(), c.expectedH);
        // Giving the texture back in each round keeps the in-use list from growing over the cases.
        pool.ReleaseTemporary(texture);
    }
    // Beyond the limit a texture cannot be made directly.
    EXPECT_FALSE(RenderTexture::Create(1025, 4).texture);
}

TEST_F(RenderTexturePoolTest, ReleasedTexturesAreReusedForTheSameRequestAndFreedWhenIdle) {
    RenderTexturePool& pool = Device().RenderTextures();
    auto a = pool.GetTemporary(64, 32, 0, RenderTextureFormat::Rgb565);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Format(), RenderTextureFormat::Rgb565);
    EXPECT_EQ(pool.InUseCount(), 1u);
    pool.ReleaseTemporary(a);
    pool.ReleaseTemporary(a);        // twice: ignored
    pool.ReleaseTemporary(nullptr);  // none: ignored
    EXPECT_EQ(pool.FreeCount(), 1u);

    // This call takes the texture out of the free list again, so it counts as in use and the later
    // release of a is accepted.
    EXPECT_EQ(pool.GetTemporary(64, 32, 0, RenderTextureFormat::Rgb565), a);
    auto other = pool.GetTemporary(64, 32, 0, RenderTextureFormat::Default);  // another format: new
    EXPECT_NE(other, a);
    auto withDepth = pool.GetTemporary(64, 32, 24, RenderTextureFormat::Rgb565);
    EXPECT_NE(withDepth, a);
    EXPECT_EQ(withDepth->DepthBits(), 24);
    pool.ReleaseTemporary(a);
    pool.ReleaseTemporary(other);
    pool.ReleaseTemporary(withDepth);

    // A texture not from the pool is left alone.
    auto own = RenderTexture::Create(8, 8).texture;
    pool.ReleaseTemporary(own);
    // The three are a, other and withDepth; own did not join them.
    EXPECT_EQ(pool.FreeCount(), 3u);

    // Fifteen idle frames still keep the textures; the sixteenth EndFrame takes them past
    // kIdleFrames and frees them.
    for (int frame = 0; frame < RenderTexturePool::kIdleFrames; ++frame) Device().EndFrame();
    EXPECT_EQ(pool.FreeCount(), 3u);
    Device().EndFrame();
    EXPECT_EQ(pool.FreeCount(), 0u);
    // The local a still holds the old object, so its address cannot be given to a new one and the
    // inequality proves that the pool made another texture.
    EXPECT_NE(pool.GetTemporary(64, 32, 0, RenderTextureFormat::Rgb565), a);
}

TEST_F(RenderTexturePoolTest, SixteenBitFormatsAreRenderableAndReadBack) {
    for (RenderTextureFormat format : {RenderTextureFormat::Rgb565, RenderTextureFormat::Argb4444}) {
        SCOPED_TRACE(RenderTextureFormatName(format));
        ASSERT_TRUE(Device().SupportsRenderTextureFormat(format));
        EXPECT_EQ(Device().RenderTextures().ResolveFormat(format), format);
        auto target = Device().RenderTextures().GetTemporary(4, 4, 0, format);
        ASSERT_TRUE(target);
        Camera camera;
        camera.SetTargetTexture(target);
        // No layer matches an empty mask, so the pixel read below comes from the background colour
        // alone.
        camera.SetCullingMask(0);
        camera.SetBackgroundColor({1, 0, 0, 1});
        ASSERT_TRUE(camera.Render());
        // Pure red needs just the lowest and highest value of each channel, which 4, 5 and 6 bits
        // store without rounding, so the match can be exact. Rgb565 stores no alpha, which reads
        // back as 255.
        EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 2, 2, {255, 0, 0, 255}, 0));
        Device().RenderTextures().ReleaseTemporary(target);
    }
}

}  // namespace
}  // namespace Taleweave::Platform
