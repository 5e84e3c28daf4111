// Headless pixel tests of the renderer: what cameras draw, compared with pictures made here.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"

namespace Taleweave::Platform {
namespace {

using Testing::PixelNear;
using Testing::Rgba;

class RenderPixelTest : public Testing::RenderTest {};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Row 0 is the top row, so y < 2 picks the red and green half. Four different colours make a
// mirrored or upside-down draw show up, which a symmetric picture would hide.
PixelImage Quadrants() {
    // Top left red, top right green, bottom left blue, bottom right white.
    return Testing::MakeImage(4, 4, [](int x, int y) {
        if (y < 2) return x < 2 ? kRed : kGreen;
        return x < 2 ? kBlue : kWhite;
    });
}

TEST_F(RenderPixelTest, TexturedQuadFillsItsRectangleWithTheTexture) {
    auto target = Target(16, 16);
    auto camera = PixelCamera(target);
    auto sprite = Sprite::Create(MakeTexture(Quadrants()));
    // The 4x4 texture is spread over pixels 4 to 11 on both axes, so one texel covers 2x2 pixels
    // and one quadrant 4x4. The margin of four pixels shows any drawing outside the rectangle.
    auto quad = Quad(sprite, SpriteMaterial(), {4, 4, 8, 8});
    ASSERT_TRUE(camera->Render());

    const PixelImage expected = Testing::MakeImage(16, 16, [](int x, int y) -> Rgba {
        if (x < 4 || x >= 12 || y < 4 || y >= 12) return {0, 0, 0, 0};
        if (y < 8) return x < 8 ? kRed : kGreen;
        return x < 8 ? kBlue : kWhite;
    });
    EXPECT_TRUE(Testing::ImagesNear(Device().ReadPixels(target.get()), expected, 1));

    // The renderer's colour tints the texture; a flip mirrors it about its pivot.
    quad->SetColor({0.5f, 1.0f, 1.0f, 1.0f});
    quad->SetFlipX(true);
    // The flip turns the sprite's extent from 0..4 into -4..0 about its pivot. With scale 2 that
    // is eight pixels to the left of the origin, so the origin moves from x = 4 to x = 12 to cover
    // the same pixels as before.
    quad->SetLocalToWorld(Matrix4x4::TRS({12, 4, 0}, 0.0f, {2, 2, 1}));
    ASSERT_TRUE(camera->Render());
    const PixelImage flipped = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(flipped, 5, 5, {0, 255, 0, 255}, 1));   // green now on the left
    // Only the red channel is tinted by 0.5: 255 * 0.5 = 127.5, which may round either way, hence
    // the tolerance of 1. Green has no red in it and stays as it was.
    EXPECT_TRUE(PixelNear(flipped, 10, 5, {128, 0, 0, 255}, 1));  // red, half red
}

// The fragment colour the sprite shader hands to the blend stage under a keyword.
std::array<double, 4> ShaderOutput(const std::string& keyword, std::array<double, 4> c) {
    // Scaling by alpha makes a transparent sprite black, which changes nothing under max or an
    // additive blend. The test source (0.9, 0.3, 0.5) at alpha 0.6 becomes (0.54, 0.18, 0.30).
    if (keyword == "BLEND_MULTIPLY" || keyword == "BLEND_LIGHTEN") {
        for (int i = 0; i < 3; ++i) c[static_cast<size_t>(i)] *= c[3];
    } else if (keyword == "BLEND_DARKEN") {
        // Darken takes the minimum, so its neutral colour is white: the colour fades towards 1 as
        // alpha falls. At alpha 0.6, 0.9 becomes 1 - 0.1 * 0.6 = 0.94 and 0.3 becomes 0.58.
        for (int i = 0; i < 3; ++i) c[static_cast<size_t>(i)] = 1.0 + (c[static_cast<size_t>(i)] - 1.0) * c[3];
    }
    // Alpha is never changed here, and the other keywords, the empty one included, pass the colour
    // through as it came.
    return c;
}

// Turns a blend factor code, the same number the test writes to _SrcBlend or _DstBlend, into a
// multiplier for one channel. The alpha factors (5, 7, 8 and 10) give the same value for all four
// channels; the colour factors depend on the channel.
double Factor(int factor, const std::array<double, 4>& s, const std::array<double, 4>& d, size_t channel) {
    switch (factor) {
        case 0: return 0.0;
        case 1: return 1.0;
        case 2: return d[channel];
        case 3: return s[channel];
        case 4: return 1.0 - d[channel];
        case 5: return s[3];
        case 6: return 1.0 - s[channel];
        case 7: return d[3];
        case 8: return 1.0 - d[3];
        case 10: return 1.0 - s[3];
        default: return 0.0;
    }
}

// Works out on the CPU the pixel the GPU should leave. Alpha goes through the same factors and
// operation as the colours. For Normal (5, 10, 0) red is 0.9 * 0.6 + 0.2 * 0.4 = 0.62, or 158, and
// alpha is 0.6 * 0.6 + 1 * 0.4 = 0.76, or 194.
Rgba Blend(int sf, int df, int op, const std::array<double, 4>& s, const std::array<double, 4>& d) {
    Rgba out{};
    for (size_t i = 0; i < 4; ++i) {
        const double a = s[i] * Factor(sf, s, d, i);
        const double b = d[i] * Factor(df, s, d, i);
        double v = 0.0;
        switch (op) {
            case 0: v = a + b; break;
            case 1: v = a - b; break;
            case 2: v = b - a; break;
            // Minimum and maximum compare the bare colours; as in GL, the factors play no part in
            // them.
            case 3: v = std::min(s[i], d[i]); break;
            case 4: v = std::max(s[i], d[i]); break;
            default: break;
        }
        // An 8-bit target cannot hold values outside 0 to 1. LinearDodge reaches 0.3 + 0.8 = 1.1
        // in blue and saturates at 255, while the subtraction in LinearLight second gives 0.2 -
        // 0.9 in red and stops at 0.
        out[i] = static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    }
    return out;
}

TEST_F(RenderPixelTest, EveryBlendPassOfTheImageModesBlendsAsItsFactorsSay) {
    struct Pass {
        const char* mode;
        const char* keyword;
        // These codes are used twice, as material properties for the GPU and as arguments of
        // Blend, so both sides must read a number the same way.
        int source, destination, op;
    };
    // The passes of the image node's fourteen blend modes (first passes, then second passes).
    const Pass passes[] = {
        {"Normal", "", 5, 10, 0},
        {"Darken", "BLEND_DARKEN", 1, 1, 3},
        {"Multiply", "BLEND_MULTIPLY", 2, 10, 0},
        {"ColorBurn", "BLEND_COLOR_BURN", 1, 6, 0},
        {"LinearBurn", "BLEND_LINEAR_BURN", 1, 1, 0},
        {"Lighten", "BLEND_LIGHTEN", 1, 1, 4},
        {"Screen", "BLEND_MULTIPLY", 1, 6, 0},
        {"ColorDodge", "BLEND_COLOR_DODGE", 2, 0, 0},
        {"LinearDodge", "", 5, 1, 0},
        {"Overlay", "BLEND_OVERLAY", 2, 2, 0},
        {"Overlay second", "BLEND_OVERLAY2", 2, 0, 0},
        {"HardLight", "BLEND_HARD_LIGHT", 1, 1, 0},
        {"VividLight second", "BLEND_VIVID_LIGHT2", 1, 6, 0},
        {"LinearLight second", "BLEND_LINEAR_LIGHT2", 1, 1, 2},
    };
    // An alpha of 0.6 keeps the alpha factors apart from plain one and zero, and different colour
    // channels reveal a swapped channel.
    const std::array<double, 4> source{0.9, 0.3, 0.5, 0.6};
    // The destination as the 8-bit target holds it.
    const std::array<double, 4> destination{51 / 255.0, 153 / 255.0, 204 / 255.0, 1.0};

    auto target = Target(4, 4);
    // This background must equal the destination above: 0.2, 0.6 and 0.8 are exactly 51, 153 and
    // 204 of 255. Every render clears to it first, so a pass never blends over the result of the
    // one before.
    auto camera = PixelCamera(target, {0.2f, 0.6f, 0.8f, 1.0f});
    auto sprite = Sprite::Create(Device().WhiteTexture());
    auto material = SpriteMaterial();
    auto quad = Quad(sprite, material, {0, 0, 4, 4});
    // The texture is white, so this tint alone is the colour that enters the shader. It has to
    // stay equal to the source array.
    quad->SetColor({0.9f, 0.3f, 0.5f, 0.6f});
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.mode);
        // Keywords of the previous pass would otherwise pile up on the shared material. The loop
        // walks a copy of the list, so disabling keywords cannot disturb the iteration.
        for (const std::string& k : std::vector<std::string>(material->ShaderKeywords())) material->DisableKeyword(k);
        if (*pass.keyword != '\0') material->EnableKeyword(pass.keyword);
        material->SetInt("_SrcBlend", pass.source);
        material->SetInt("_DstBlend", pass.destination);
        material->SetInt("_BlendOp", pass.op);
        ASSERT_TRUE(camera->Render());
        const Rgba expected =
            Blend(pass.source, pass.destination, pass.op, ShaderOutput(pass.keyword, source), destination);
        // The quad fills the target with one flat colour, so a single pixel speaks for the whole
        // pass.
        EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 1, 1, expected, 2));
    }
    // Sanity of the table itself: Darken keeps the darker of the two where the sprite is opaque.
    quad->SetColor({0.9f, 0.3f, 0.5f, 1.0f});
    // The last pass of the loop left this keyword enabled, and nothing else here clears it.
    material->DisableKeyword("BLEND_LINEAR_LIGHT2");
    material->EnableKeyword("BLEND_DARKEN");
    material->SetInt("_SrcBlend", 1);
    material->SetInt("_DstBlend", 1);
    material->SetInt("_BlendOp", 3);
    ASSERT_TRUE(camera->Render());
    // Written out by hand rather than through Blend, so a mistake shared by Blend and the table
    // would show. At alpha 1 the shader leaves the tint as it is, and the minimum per channel is
    // 0.2, 0.3 and 0.5: 51, 76.5 and 127.5 before rounding.
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 1, 1, {51, 77, 128, 255}, 2));
}

TEST_F(RenderPixelTest, OrthographicSizeSetsTheScaleAndTheCullingMaskPicksLayers) {
    auto target = Target(32, 32);
    Camera camera;
    camera.SetTargetTexture(target);
    camera.SetPosition({0, 0, -10});
    camera.SetOrthographicSize(4.0f);  // 8 world units over 32 pixels: 4 pixels a unit
    camera.SetBackgroundColor(Color::Clear());
    // The pivot at (0, 0) makes the translation of the matrix the lower left corner of the square,
    // which the pixel sums below rely on.
    auto white = Sprite::Create(Device().WhiteTexture(), {0, 0, 4, 4}, {0, 0}, 4.0f);  // 1x1 unit
    auto material = SpriteMaterial();
    SpriteRenderer square;
    square.SetSprite(white);
    square.SetSharedMaterial(material);
    square.SetLocalToWorld(Matrix4x4::TRS({1, 1, 0}, 0.0f, {2, 2, 1}));  // world (1, 1) to (3, 3)
    square.SetLayer(3);

    ASSERT_TRUE(camera.Render());
    PixelImage image = Device().ReadPixels(target.get());
    // World x 1..3 -> pixels 20..28; world y 1..3 -> rows 20..28 from the bottom, 4..12 from the top.
    EXPECT_TRUE(PixelNear(image, 20, 11, kWhite, 0));
    EXPECT_TRUE(PixelNear(image, 27, 4, kWhite, 0));
    // This and the next two points lie one pixel beyond the left, right and bottom edges. With no
    // tolerance, they catch a picture that is off by one or has blurred edges.
    EXPECT_TRUE(PixelNear(image, 19, 8, {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(image, 28, 8, {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(image, 24, 12, {0, 0, 0, 0}, 0));

    // The world origin stays at pixel 16, so x 1..3 maps to 16 + 2 = 18 up to 16 + 6 = 22. Rows
    // 18..22 from the bottom are rows 10..14 from the top.
    camera.SetOrthographicSize(8.0f);  // 2 pixels a unit: pixels 18..22
    ASSERT_TRUE(camera.Render());
    image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 18, 13, kWhite, 0));
    EXPECT_TRUE(PixelNear(image, 21, 10, kWhite, 0));
    EXPECT_TRUE(PixelNear(image, 22, 10, {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(image, 17, 10, {0, 0, 0, 0}, 0));

    // A mask without layer 3 skips it; one with it draws it.
    Device().ResetStats();
    camera.SetCullingMask(~(1u << 3));
    ASSERT_TRUE(camera.Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 20, 11, {0, 0, 0, 0}, 0));
    // A sprite rejected by the layer mask counts as culled just like one out of view.
    EXPECT_EQ(Device().Stats().culled, 1);
    camera.SetCullingMask(1u << 3);
    ASSERT_TRUE(camera.Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 20, 11, kWhite, 0));

    // Outside the view, or beyond the far plane: not drawn, counted as culled.
    Device().ResetStats();
    // The view now reaches 8 units to each side, and the square spans x 20 to 22.
    square.SetLocalToWorld(Matrix4x4::TRS({20, 1, 0}, 0.0f, {2, 2, 1}));
    ASSERT_TRUE(camera.Render());
    square.SetLocalToWorld(Matrix4x4::TRS({1, 1, 2000}, 0.0f, {2, 2, 1}));
    ASSERT_TRUE(camera.Render());
    // The counters add up over renders until they are reset, so two renders with one culled square
    // each make 2.
    EXPECT_EQ(Device().Stats().culled, 2);
    EXPECT_EQ(Device().Stats().spritesDrawn, 0);

    // Screen and world points agree with what was drawn.
    const Vector3 screen = camera.WorldToScreenPoint({1, 1, 0});
    EXPECT_FLOAT_EQ(screen.x, 18.0f);
    EXPECT_FLOAT_EQ(screen.y, 18.0f);
    EXPECT_FLOAT_EQ(screen.z, 10.0f);
    const Vector3 world = camera.ScreenToWorldPoint({18, 18, 10});
    EXPECT_FLOAT_EQ(world.x, 1.0f);
    EXPECT_FLOAT_EQ(world.y, 1.0f);
    EXPECT_FLOAT_EQ(world.z, 0.0f);
}

TEST_F(RenderPixelTest, NearerSpritesDrawOverFartherOnesAndSortingOrderComesFirst) {
    auto target = Target(8, 8);
    auto camera = PixelCamera(target);
    auto white = Sprite::Create(Device().WhiteTexture());
    auto material = SpriteMaterial();
    // The last argument is the depth in the world; the camera looks towards larger z, so 0 is
    // nearer than 5.
    auto nearBlue = Quad(white, material, {0, 0, 8, 8}, 0.0f);
    nearBlue->SetColor({0, 0, 1, 1});
    auto farRed = Quad(white, material, {0, 0, 8, 8}, 5.0f);  // made later, but farther
    farRed->SetColor({1, 0, 0, 1});
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 4, 4, kBlue, 0));

    farRed->SetSortingOrder(1);
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 4, 4, kRed, 0));

    // Render queues come before everything.
    farRed->SetSortingOrder(0);
    // Both quads share one material. Changing the queue on that one would move them together and
    // prove nothing, so red gets a copy.
    auto overlay = std::make_shared<Material>(*material);
    overlay->SetRenderQueue(kRenderQueueOverlay);
    farRed->SetSharedMaterial(overlay);
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 4, 4, kRed, 0));
}

TEST_F(RenderPixelTest, CamerasRenderInDepthOrderIntoTheirTargets) {
    auto target = Target(8, 8);
    auto white = Sprite::Create(Device().WhiteTexture());
    auto material = SpriteMaterial();
    auto back = PixelCamera(target, {0, 0, 0, 1});
    auto front = PixelCamera(target);
    // Without this the front camera would wipe out what the back camera has just drawn into the
    // same target.
    front->SetClearFlags(CameraClearFlags::Nothing);
    // One layer per camera makes it possible to tell from a pixel's colour which camera drew it.
    back->SetCullingMask(1u << 1);
    front->SetCullingMask(1u << 2);
    back->SetDepth(5);
    front->SetDepth(10);
    auto wide = Quad(white, material, {0, 0, 8, 8});
    wide->SetLayer(1);
    wide->SetColor({1, 0, 0, 1});
    auto small = Quad(white, material, {0, 0, 4, 4});
    small->SetLayer(2);
    small->SetColor({0, 1, 0, 1});

    Device().RenderFrame();
    PixelImage image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 1, 6, kGreen, 0));  // bottom left: the front camera's square
    EXPECT_TRUE(PixelNear(image, 6, 1, kRed, 0));

    // Swap the depths: the back camera now clears over what the other drew.
    back->SetDepth(20);
    Device().RenderFrame();
    image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 1, 6, kRed, 0));

    // A disabled camera is not rendered by the frame.
    back->SetEnabled(false);
    // The front camera has to clear now, or red from the earlier frame would stay in the target
    // and look as if the disabled camera had still drawn.
    front->SetClearFlags(CameraClearFlags::SolidColor);
    Device().RenderFrame();
    image = Device().ReadPixels(target.get());
    EXPECT_TRUE(PixelNear(image, 6, 1, {0, 0, 0, 0}, 0));
    EXPECT_TRUE(PixelNear(image, 1, 6, kGreen, 0));
}

TEST_F(RenderPixelTest, ARenderTextureDrawnIntoCanBeDrawnAgainAndBlittedPixelByPixel) {
    auto first = Target(8, 8);
    auto camera = PixelCamera(first, {0, 0, 1, 1});
    auto material = SpriteMaterial();
    auto left = Quad(Sprite::Create(Device().WhiteTexture()), material, {0, 0, 4, 8});
    left->SetColor({1, 0, 0, 1});
    left->SetLayer(1);
    // Sprites are open to every camera whose mask admits their layer. Without the two masks, the
    // second camera would draw the red strip as well.
    camera->SetCullingMask(1u << 1);
    ASSERT_TRUE(camera->Render());

    // The picture, as a sprite in a second target at twice the size.
    auto second = Target(16, 16);
    auto camera2 = PixelCamera(second);
    camera2->SetCullingMask(1u << 2);
    auto shown = Quad(Sprite::Create(first), material, {0, 0, 16, 16});
    shown->SetLayer(2);
    ASSERT_TRUE(camera2->Render());
    const PixelImage image = Device().ReadPixels(second.get());
    // The seam between red and blue falls at x = 8 after doubling. Both samples keep well away
    // from it, so texture filtering cannot mix the colours.
    EXPECT_TRUE(PixelNear(image, 3, 8, kRed, 1));
    EXPECT_TRUE(PixelNear(image, 12, 8, kBlue, 1));

    // One texel picked out by scale and offset, as a hit test reads it.
    auto texture = MakeTexture(Quadrants());
    auto one = Device().RenderTextures().GetTemporary(1, 1);
    ASSERT_TRUE(one);
    // The scale comes before the offset. The centre of the single pixel samples 0.5 * 0.25 + 0.75
    // = 0.875, the exact middle of the fourth texel, so no neighbour bleeds in.
    ASSERT_TRUE(Device().Blit(texture, one, {0.25f, 0.25f}, {0.75f, 0.75f}));  // upper-right texel: green
    EXPECT_TRUE(PixelNear(Device().ReadPixels(one.get()), 0, 0, kGreen, 0));
    ASSERT_TRUE(Device().Blit(texture, one, {0.25f, 0.25f}, {0.0f, 0.0f}));  // lower-left texel: blue
    EXPECT_TRUE(PixelNear(Device().ReadPixels(one.get()), 0, 0, kBlue, 0));
    Device().RenderTextures().ReleaseTemporary(one);

    // A destroyed target is refused.
    ASSERT_TRUE(first->Destroy());
    EXPECT_FALSE(camera->Render());
}

TEST_F(RenderPixelTest, KeywordsSelectCompiledVariantsOncePerKeywordSet) {
    auto target = Target(4, 4);
    auto camera = PixelCamera(target);
    auto material = SpriteMaterial();
    auto quad = Quad(Sprite::Create(Device().WhiteTexture()), material, {0, 0, 4, 4});
    quad->SetColor({1.0f, 0.5f, 0.0f, 1.0f});
    // Set before the keyword is on: the first render must ignore the value and keep the orange.
    material->SetFloat("_Saturation", 0.0f);

    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 1, 1, {255, 128, 0, 255}, 1));
    EXPECT_EQ(Device().Stats().variantsCompiled, 1);

    material->EnableKeyword("SATURATION");  // grey = 0.299 + 0.587 * 0.5 = 0.5925
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 1, 1, {151, 151, 151, 255}, 1));
    EXPECT_EQ(Device().Stats().variantsCompiled, 2);

    // The same set on another material, in another order, and an undeclared keyword reuse it.
    auto other = std::make_shared<Material>(Shader::Find("Taleweave/Sprite"));
    other->EnableKeyword("SATURATION");
    other->EnableKeyword("NOT_A_KEYWORD_OF_THIS_SHADER");
    quad->SetSharedMaterial(other);
    ASSERT_TRUE(camera->Render());
    // Returns to the empty keyword set, whose variant was compiled by the first render, so the
    // count must still be 2.
    material->DisableKeyword("SATURATION");
    quad->SetSharedMaterial(material);
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(Device().Stats().variantsCompiled, 2);
    EXPECT_TRUE(PixelNear(Device().ReadPixels(target.get()), 1, 1, {255, 128, 0, 255}, 1));
}

TEST_F(RenderPixelTest, SpritesOfOneMaterialAndTextureDrawInOneBatch) {
    auto target = Target(20, 10);
    auto camera = PixelCamera(target);
    auto white = Sprite::Create(Device().WhiteTexture());
    auto a = SpriteMaterial();
    auto b = SpriteMaterial();
    // The material colour multiplies the renderer colour: green times white gives green strips,
    // while the first material leaves its red ones alone.
    b->SetMainColor({0, 1, 0, 1});
    std::vector<std::unique_ptr<SpriteRenderer>> quads;
    for (int i = 0; i < 20; ++i) {
        // The two materials alternate strip by strip at one depth. Drawn in creation order, they
        // would need 20 batches; two are possible only if the renderer regroups them.
        auto q = Quad(white, i % 2 == 0 ? a : b, {static_cast<float>(i), 0, 1, 10});
        q->SetColor(i % 2 == 0 ? Color{1, 0, 0, 1} : Color::White());
        quads.push_back(std::move(q));
    }
    Device().ResetStats();
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(Device().Stats().spritesDrawn, 20);
    EXPECT_EQ(Device().Stats().spriteBatches, 2);
    EXPECT_EQ(Device().Stats().materialBinds, 2);
    const PixelImage image = Device().ReadPixels(target.get());
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(PixelNear(image, i, 5, i % 2 == 0 ? kRed : kGreen, 0)) << i;
    }
    // Depth still wins over batching: a nearer sprite of the first material draws after the
    // second group, in a batch of its own.
    quads[2]->SetLocalToWorld(Matrix4x4::TRS({2, 0, -1}, 0.0f, {1, 10, 1}));
    Device().ResetStats();
    ASSERT_TRUE(camera->Render());
    EXPECT_EQ(Device().Stats().spriteBatches, 3);
}

TEST_F(RenderPixelTest, ScreenshotsAreThePixelsAsPng) {
    // Unequal sides expose a mix-up of width and height.
    auto target = Target(8, 6);
    auto camera = PixelCamera(target, {0.2f, 0.4f, 0.6f, 1.0f});
    auto quad = Quad(Sprite::Create(MakeTexture(Quadrants())), SpriteMaterial(), {0, 0, 4, 4});
    ASSERT_TRUE(camera->Render());
    const auto file = std::filesystem::temp_directory_path() / "tw_render_shot.png";
    // An empty string means success; otherwise it is the error text.
    ASSERT_EQ(Device().SaveScreenshot(file.string(), target.get()), "");
    const Result<PixelImage> saved = ReadPng(file.string());
    // Removed before the checks, so a failing assertion leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(saved) << saved.error();
    // PNG is lossless, so the bytes must match exactly.
    EXPECT_EQ(saved->rgba, Device().ReadPixels(target.get()).rgba);
    EXPECT_TRUE(PixelNear(*saved, 0, 0, {51, 102, 153, 255}, 1));
    // Row 5 is the bottom row, so blue here also proves that the file is stored top row first.
    EXPECT_TRUE(PixelNear(*saved, 0, 5, kBlue, 0));

    // The screen too (the host's offscreen surface has no alpha: it reads as opaque).
    Camera screen;
    screen.SetBackgroundColor({1, 0, 0, 0});
    // An empty mask draws no sprite, which leaves just the clear colour on the screen.
    screen.SetCullingMask(0);
    ASSERT_TRUE(screen.Render());
    const PixelImage shot = Device().ReadPixels();
    EXPECT_EQ(shot.width, 64);
    EXPECT_TRUE(PixelNear(shot, 10, 10, kRed, 0));
    // The request runs from 60 to 70 on a surface of 64 pixels a side and is cut to the 4x4 that
    // exist.
    const PixelImage part = Device().ReadPixels(nullptr, 60, 60, 10, 10);
    EXPECT_EQ(part.width, 4);
    EXPECT_EQ(part.height, 4);
    EXPECT_NE(Device().SaveScreenshot("/nonexistent-dir/x.png"), "");
}

}  // namespace
}  // namespace Taleweave::Platform
