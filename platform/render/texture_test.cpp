// Textures: formats the loaders hand over, refusals, CPU copies, sampler settings.
#include "platform/render/testing/render_test_support.h"

namespace Taleweave::Platform {
namespace {

using Testing::PixelNear;
using Testing::Rgba;

class TextureTest : public Testing::RenderTest {
protected:
    // Draws `texture` over a size x size target and reads it back.
    PixelImage Show(const std::shared_ptr<Texture>& texture, int size = 4) {
        auto target = Target(size, size);
        auto camera = PixelCamera(target);
        auto quad =
            Quad(Sprite::Create(texture), SpriteMaterial(), {0, 0, static_cast<float>(size), static_cast<float>(size)});
        EXPECT_TRUE(camera->Render());
        return Device().ReadPixels(target.get());
    }

    std::shared_ptr<Texture2D> Raw(int w, int h, PixelFormat format, const std::vector<uint8_t>& data,
                                   bool mips = false, int mipmapLimit = 0) {
        Texture2D::Created created = Texture2D::Create(w, h, format, mips);
        EXPECT_TRUE(created.texture) << created.error;
        if (!created.texture) return nullptr;
        created.texture->SetMipmapLimit(mipmapLimit);
        std::string error;
        EXPECT_TRUE(created.texture->LoadRawTextureData(data, &error)) << error;
        EXPECT_TRUE(created.texture->Apply(false, true, &error)) << error;
        created.texture->SetFilterMode(FilterMode::Point);
        return created.texture;
    }
};

TEST_F(TextureTest, UncompressedFormatsShowTheirColours) {
    struct Case {
        PixelFormat format;
        std::vector<uint8_t> pixel;  // one pixel, repeated over the texture
        Rgba expected;
        int tolerance;
    };
    const Case cases[] = {
        {PixelFormat::Rgba32, {200, 100, 50, 255}, {200, 100, 50, 255}, 0},
        {PixelFormat::Argb32, {255, 200, 100, 50}, {200, 100, 50, 255}, 0},
        {PixelFormat::Bgra32, {50, 100, 200, 255}, {200, 100, 50, 255}, 0},
        {PixelFormat::Rgb24, {200, 100, 50}, {200, 100, 50, 255}, 0},
        {PixelFormat::Rgb565, {0x00, 0xF8}, {255, 0, 0, 255}, 0},      // 0xF800: red
        {PixelFormat::Rgba4444, {0xFF, 0x0F}, {0, 255, 255, 255}, 0},  // 0x0FFF: green, blue, alpha
        {PixelFormat::Argb4444, {0x00, 0xFF}, {255, 0, 0, 255}, 0},    // 0xFF00: alpha, red
        {PixelFormat::Alpha8, {255}, {0, 0, 0, 255}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PixelFormatName(c.format));
        // 3 pixels wide, so that RGB24 rows are not 4-byte aligned.
        std::vector<uint8_t> data;
        for (int i = 0; i < 3 * 2; ++i) data.insert(data.end(), c.pixel.begin(), c.pixel.end());
        auto texture = Raw(3, 2, c.format, data);
        ASSERT_TRUE(texture);
        EXPECT_FALSE(texture->IsReadable());
        EXPECT_TRUE(PixelNear(Show(texture), 3, 3, c.expected, c.tolerance));
    }
}

TEST_F(TextureTest, CompressedBlocksUploadWhereTheGlHasTheFormat) {
    // One DXT1 block: colour 0 red (0xF800), colour 1 blue (0x001F), every index 0.
    const std::vector<uint8_t> dxt1{0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    if (Device().SupportsTextureFormat(PixelFormat::Dxt1)) {
        auto texture = Raw(4, 4, PixelFormat::Dxt1, dxt1);
        ASSERT_TRUE(texture);
        EXPECT_TRUE(PixelNear(Show(texture), 1, 1, {255, 0, 0, 255}, 2));
    }
    // ETC2 is core in OpenGL ES 3: an "individual" mode block of one colour (base 0xF8 red,
    // table 0, all pixel indices 0 modify it by +2).
    ASSERT_TRUE(Device().SupportsTextureFormat(PixelFormat::Etc2Rgb));
    ASSERT_TRUE(Device().SupportsTextureFormat(PixelFormat::Etc1Rgb));
    const std::vector<uint8_t> etc{0xF0, 0x00, 0x00, 0x00, 0, 0, 0, 0};
    for (PixelFormat f : {PixelFormat::Etc1Rgb, PixelFormat::Etc2Rgb}) {
        auto texture = Raw(4, 4, f, etc);
        ASSERT_TRUE(texture);
        const Rgba pixel = Testing::PixelAt(Show(texture), 1, 1);
        EXPECT_GT(pixel[0], 230);
        EXPECT_LT(pixel[1], 10);
        EXPECT_LT(pixel[2], 10);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, FormatsSizesAndShortDataAreRefusedWithAReason) {
    // PVRTC is not a format of this GL.
    if (!Device().SupportsTextureFormat(PixelFormat::PvrtcRgba4)) {
        const Texture2D::Created pvrtc = Texture2D::Create(8, 8, PixelFormat::PvrtcRgba4, false);
        EXPECT_FALSE(pvrtc.texture);
        EXPECT_EQ(pvrtc.error, "the texture format PvrtcRgba4 is not supported by this GL");
    }
    EXPECT_FALSE(Texture2D::Create(0, 4, PixelFormat::Rgba32, false).texture);
    const int tooBig = Device().MaxTextureSize() + 1;
    EXPECT_NE(Texture2D::Create(tooBig, 4, PixelFormat::Rgba32, false).error.find("out of range"), std::string::npos);

    auto texture = Texture2D::Create(4, 4, PixelFormat::Rgba32, true).texture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->MipCount(), 3);
    std::string error;
    // 4x4 + 2x2 + 1x1 RGBA = 84 bytes; one short is refused.
    EXPECT_FALSE(texture->LoadRawTextureData(std::vector<uint8_t>(83), &error));
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    EXPECT_TRUE(texture->LoadRawTextureData(std::vector<uint8_t>(200), &error)) << error;  // longer: cut
    EXPECT_EQ(texture->RawData().size(), 84u);
    ASSERT_TRUE(texture->Apply(false, true));
    EXPECT_FALSE(texture->LoadRawTextureData(std::vector<uint8_t>(84), &error));
    EXPECT_FALSE(texture->Apply());
}

TEST_F(TextureTest, TheCpuCopyIsKeptOnRequestAndReadsBottomUp) {
    const PixelImage image = Testing::MakeImage(2, 2, [](int x, int y) -> Rgba { return {x * 255, y * 255, 0, 128}; });
    auto kept = Texture2D::FromImage(image, true).texture;
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->IsReadable());
    // y counts from the bottom: (0, 0) is the image's lower-left pixel, row 1 of the image.
    const Color lowerLeft = kept->GetPixel(0, 0);
    EXPECT_FLOAT_EQ(lowerLeft.r, 0.0f);
    EXPECT_FLOAT_EQ(lowerLeft.g, 1.0f);
    EXPECT_NEAR(lowerLeft.a, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(kept->GetPixel(1, 1).r, 1.0f);
    EXPECT_EQ(kept->GetPixel(2, 0), Color::Clear());
    EXPECT_EQ(kept->GetPixels().rgba, image.rgba);

    auto dropped = Texture2D::FromImage(image, false).texture;
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(dropped->IsReadable());
    EXPECT_EQ(dropped->GetPixel(0, 0), Color::Clear());
    EXPECT_TRUE(dropped->GetPixels().Empty());
}

// Where a texture is transparent stays known without its CPU copy: a bit a pixel, kept only
// when some pixel is transparent; without alpha to read every pixel is covered.
TEST_F(TextureTest, ADroppedCopyLeavesAnAlphaMask) {
    // A 70 x 3 picture (more than one 64-bit word a row) with transparent pixels on a diagonal
    // and a faint one that still counts.
    const PixelImage image = Testing::MakeImage(70, 3, [](int x, int y) -> Rgba {
        if (x == 69 && y == 0) return {0, 0, 0, 1};
        return {255, 0, 0, (x % 3 == y) ? 0 : 255};
    });
    auto fromImage = Texture2D::FromImage(image, false).texture;
    ASSERT_TRUE(fromImage);
    std::vector<uint8_t> bgra(70 * 3 * 4, 255);
    for (size_t i = 0; i < 70 * 3; ++i) bgra[i * 4 + 3] = (i % 70) % 3 == 2 - i / 70 ? 0 : 255;  // rows from the bottom
    bgra[69 * 4 + 3 + 2 * 70 * 4] = 1;
    auto fromRaw = Raw(70, 3, PixelFormat::Bgra32, bgra);
    for (const auto& texture : {fromImage, fromRaw}) {
        ASSERT_TRUE(texture);
        EXPECT_FALSE(texture->IsReadable());
        EXPECT_EQ(texture->AlphaMaskBytes(), 4u * 8u);  // 210 bits
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 70; ++x) {
                // y counts from the bottom: image row 2 - y.
                EXPECT_EQ(texture->IsCovered(x, y), x % 3 != 2 - y || (x == 69 && y == 2)) << x << ", " << y;
            }
        }
        EXPECT_FALSE(texture->IsCovered(70, 0));
        EXPECT_FALSE(texture->IsCovered(0, -1));
    }
    // Readable: the copy decides.
    auto kept = Texture2D::FromImage(image, true).texture;
    EXPECT_FALSE(kept->IsCovered(2, 0));
    EXPECT_TRUE(kept->IsCovered(1, 0));
    EXPECT_EQ(kept->AlphaMaskBytes(), 0u);
    // Nothing transparent, or no alpha: no mask, all covered.
    auto opaque = Texture2D::FromImage(Testing::MakeImage(4, 4,
                                                          [](int, int) -> Rgba {
                                                              return {1, 2, 3, 255};
                                                          }),
                                       false)
                      .texture;
    EXPECT_EQ(opaque->AlphaMaskBytes(), 0u);
    EXPECT_TRUE(opaque->IsCovered(3, 3));
    auto rgb = Raw(2, 2, PixelFormat::Rgb24, std::vector<uint8_t>(12, 0));
    EXPECT_TRUE(rgb->IsCovered(0, 0));
}

TEST_F(TextureTest, TheMipmapLimitDropsTheLargestLevelsOfThatTexture) {
    // 8x8 red, 4x4 green, 2x2 blue, 1x1 white.
    std::vector<uint8_t> data;
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int level = 0, side = 8; level < 4; ++level, side /= 2) {
        for (int i = 0; i < side * side; ++i) {
            for (int c : colours[level]) data.push_back(static_cast<uint8_t>(c));
        }
    }
    auto texture = Raw(8, 8, PixelFormat::Rgba32, data, true, 1);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 8);
    EXPECT_TRUE(PixelNear(Show(texture, 8), 2, 2, {0, 255, 0, 255}, 0));

    auto full = Raw(8, 8, PixelFormat::Rgba32, data, true);
    ASSERT_TRUE(full);
    EXPECT_TRUE(PixelNear(Show(full, 8), 2, 2, {255, 0, 0, 255}, 0));
    // A limit past the chain keeps its smallest level.
    auto smallest = Raw(8, 8, PixelFormat::Rgba32, data, true, 9);
    ASSERT_TRUE(smallest);
    EXPECT_TRUE(PixelNear(Show(smallest, 8), 2, 2, {255, 255, 255, 255}, 0));
}

TEST_F(TextureTest, WrapAndFilterModesReachTheSampler) {
    // Two texels, black and white, drawn with texture coordinates 0..2: repeat shows both twice,
    // clamp holds the last texel.
    auto texture = MakeTexture(Testing::MakeImage(2, 1, [](int x, int) -> Rgba {
        return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    }));
    auto target = Target(8, 1);
    auto camera = PixelCamera(target);
    auto material = SpriteMaterial();
    material->SetTextureScaleOffset("_MainTex", {2, 1, 0, 0});
    auto quad = Quad(Sprite::Create(texture), material, {0, 0, 8, 1});

    texture->SetWrapMode(TextureWrapMode::Repeat);
    ASSERT_TRUE(camera->Render());
    PixelImage image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 1, 0, {0, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 5, 0, {0, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 7, 0, {255, 255, 255, 255}, 0));

    texture->SetWrapMode(TextureWrapMode::Clamp);
    ASSERT_TRUE(camera->Render());
    image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 5, 0, {255, 255, 255, 255}, 0));

    // Bilinear filtering blends neighbours where point filtering does not.
    texture->SetWrapMode(TextureWrapMode::Clamp);
    material->SetTextureScaleOffset("_MainTex", {1, 1, 0, 0});
    texture->SetFilterMode(FilterMode::Bilinear);
    ASSERT_TRUE(camera->Render());
    const int middle = Testing::PixelAt(Device().ReadPixels(target.get()), 3, 0)[0];
    EXPECT_GT(middle, 40);
    EXPECT_LT(middle, 215);
}

TEST_F(TextureTest, BuiltinTexturesCannotBeDestroyedAndDestroyedOnesDrawWhite) {
    EXPECT_FALSE(Device().WhiteTexture()->Destroy());
    EXPECT_FALSE(Device().BlackTexture()->Destroy());
    EXPECT_TRUE(Device().BlackTexture()->IsBuiltin());
    EXPECT_TRUE(PixelNear(Show(Device().BlackTexture()), 1, 1, {0, 0, 0, 255}, 0));

    auto texture = MakeTexture(Testing::SolidImage(2, 2, {0, 0, 255, 255}));
    auto target = Target(4, 4);
    auto camera = PixelCamera(target);
    auto quad = Quad(Sprite::Create(texture), SpriteMaterial(), {0, 0, 4, 4});
    ASSERT_TRUE(texture->Destroy());
    EXPECT_EQ(texture->GlName(), 0u);
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 1, 1, {255, 255, 255, 255}, 0));
}

TEST_F(TextureTest, StreamedRgbaUploadsReplaceTheWholePicture) {
    auto texture = Texture2D::Create(3, 2, PixelFormat::Rgba32, false).texture;
    ASSERT_TRUE(texture);
    texture->SetFilterMode(FilterMode::Point);
    std::vector<uint8_t> frame;
    for (int i = 0; i < 3; ++i) frame.insert(frame.end(), {255, 0, 0, 255});  // top row red
    for (int i = 0; i < 3; ++i) frame.insert(frame.end(), {0, 0, 255, 255});  // bottom row blue
    ASSERT_TRUE(texture->UploadRgba(frame));
    PixelImage image = Show(texture, 6);
    EXPECT_TRUE(PixelNear(image, 1, 1, {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(image, 1, 4, {0, 0, 255, 255}, 0));
    // Rows given bottom first, as GL takes them.
    ASSERT_TRUE(texture->UploadRgba(frame, false));
    image = Show(texture, 6);
    EXPECT_TRUE(PixelNear(image, 1, 1, {0, 0, 255, 255}, 0));
    EXPECT_FALSE(texture->UploadRgba(std::vector<uint8_t>(5)));
}

}  // namespace
}  // namespace Taleweave::Platform
