// The image node on the headless renderer: what each blend mode builds and draws, tint and
// saturation, hit tests on the texture's pixels, materials and shader replacement.

#include "player/scene/nodes/image_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "player/scene/nodes/blend_approximation.h"
#include "player/scene/nodes/image_scroll_node.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/nodes/text_node.h"
#include "player/scene/nodes/texture_loader.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Testing::ImageDescription;
using Testing::MakeImage;
using Testing::Near;
using Testing::PixelFromBottom;
using Testing::Rgba;
using BlendMode = ImageNode::BlendMode;

// Gives the tests the image node by its concrete type, so they can reach Drawing, GetMaterials and
// the other calls that go beyond the general node interface.
class ImageNodeTest : public Testing::NodeTest {
protected:
    // The cast yields null when Create gives no node as well as when the node is of another class,
    // so a test must check the result before using it.
    std::shared_ptr<ImageNodeInstance> Build(const std::shared_ptr<ImageNode::Description>& d) {
        return std::dynamic_pointer_cast<ImageNodeInstance>(types_.image->Create(&resources_, d, object_->root));
    }
};

// ---- what the blend modes build ----

struct ModeCase {
    // The table runs from -1 to 14, one step past each end of the modes that have a blend setup.
    // Both outer values still build a drawable node with one plain material.
    int mode;
    const char* firstKeyword;  // null: none
    // Source factor, destination factor and operation, in that order. Empty means that none of the
    // three properties is set on the material, which is not the same as all three being 0.
    std::optional<std::array<int, 3>> first;
    const char* secondKeyword;  // null: no second pass
    // Read only when secondKeyword is set; the one-pass rows leave it zeroed.
    std::array<int, 3> second;
};

// Checks the structure only: object names, keywords, blend numbers and the child that carries the
// second pass. The pixels these settings give are tested further down.
TEST_F(ImageNodeTest, EveryBlendModeBuildsItsPassesWithTheirKeywordsAndNumbers) {
    const ModeCase cases[] = {
        {-1, nullptr, std::nullopt, nullptr, {}},
        {0, nullptr, {{5, 10, 0}}, nullptr, {}},
        {1, "BLEND_DARKEN", {{1, 1, 3}}, nullptr, {}},
        {2, "BLEND_MULTIPLY", {{2, 10, 0}}, nullptr, {}},
        {3, "BLEND_COLOR_BURN", {{1, 6, 0}}, nullptr, {}},
        {4, "BLEND_LINEAR_BURN", {{1, 1, 0}}, nullptr, {}},
        {5, "BLEND_LIGHTEN", {{1, 1, 4}}, nullptr, {}},
        {6, "BLEND_MULTIPLY", {{1, 6, 0}}, nullptr, {}},
        {7, "BLEND_COLOR_DODGE", {{2, 0, 0}}, nullptr, {}},
        {8, nullptr, {{5, 1, 0}}, nullptr, {}},
        {9, "BLEND_OVERLAY", {{2, 2, 0}}, "BLEND_OVERLAY2", {2, 0, 0}},
        {10, "BLEND_SOFT_LIGHT", {{2, 2, 0}}, "BLEND_SOFT_LIGHT2", {2, 0, 0}},
        {11, "BLEND_HARD_LIGHT", {{1, 1, 0}}, "BLEND_HARD_LIGHT2", {2, 0, 0}},
        {12, "BLEND_VIVID_LIGHT", {{2, 0, 0}}, "BLEND_VIVID_LIGHT2", {1, 6, 0}},
        {13, "BLEND_LINEAR_LIGHT", {{1, 1, 0}}, "BLEND_LINEAR_LIGHT2", {1, 1, 2}},
        {14, nullptr, std::nullopt, nullptr, {}},
    };
    const int src = Platform::ShaderPropertyId("_SrcBlend");
    const int dst = Platform::ShaderPropertyId("_DstBlend");
    const int op = Platform::ShaderPropertyId("_BlendOp");
    // Find tells a property that was not set from one set to 0, which the plain GetInt value
    // cannot. The three belong together, so a material that has only some of them fails the test.
    auto numbers = [&](const Platform::Material& m) -> std::optional<std::array<int, 3>> {
        const auto* s = m.Properties().Find(src);
        const auto* d = m.Properties().Find(dst);
        const auto* o = m.Properties().Find(op);
        if (s == nullptr && d == nullptr && o == nullptr) return std::nullopt;
        EXPECT_TRUE(s != nullptr && d != nullptr && o != nullptr);
        return std::array<int, 3>{m.GetInt(src), m.GetInt(dst), m.GetInt(op)};
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The shift by one keeps the sign out of the name: mode -1 becomes image0.
        const std::string id = "image" + std::to_string(c.mode + 1);
        auto node = Build(ImageDescription(id, "fg", "", 0, 0, 10, 10, static_cast<BlendMode>(c.mode)));
        ASSERT_TRUE(node);
        SceneTransform* go = node->Drawing();
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->Name(), id);
        const auto& materials = *node->GetMaterials();
        // This has to be an ASSERT, since materials[0] and, for the two-pass modes, materials[1]
        // are indexed below.
        ASSERT_EQ(materials.size(), c.secondKeyword != nullptr ? 2u : 1u);
        EXPECT_EQ(materials[0]->GetShader(), FindNodeShader(kImageShaderName));
        EXPECT_EQ(materials[0]->ShaderKeywords(),
                  c.firstKeyword != nullptr ? std::vector<std::string>{c.firstKeyword} : std::vector<std::string>{});
        // Overlay shows how the numbers read: with 2, 2, 0 the target becomes source times
        // backdrop plus backdrop times source, which doubles the product in a single pass.
        EXPECT_EQ(numbers(*materials[0]), c.first);
        const auto children = go->GetObject().Children();
        ASSERT_EQ(children.size(), c.secondKeyword != nullptr ? 1u : 0u);
        if (c.secondKeyword == nullptr) continue;
        const auto* pass = children[0]->GetComponent<SceneTransform>();
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->Name(), id + "_add_blend");
        // The second pass works on what the first left in the target, so the two must not swap
        // places. They share a render layer and differ by this small z step. As a child, the
        // second pass keeps the step when SetZ moves the first.
        EXPECT_EQ(pass->LocalPosition(), (Platform::Vector3{0, 0, -0.001f}));
        EXPECT_EQ(pass->RenderLayer(), go->RenderLayer());
        EXPECT_EQ(materials[1]->ShaderKeywords(), std::vector<std::string>{c.secondKeyword});
        EXPECT_EQ(numbers(*materials[1]), c.second);
        // The same sprite and colour as the first pass.
        EXPECT_EQ(SpriteRendererOf(*pass)->GetSprite(), SpriteRendererOf(*go)->GetSprite());
        EXPECT_EQ(SpriteRendererOf(*pass)->GetColor(), SpriteRendererOf(*go)->GetColor());
    }
}

// Burning and dodging hand the blend stage values outside 0 to 1: the types say so of the
// image and image scroll descriptions that use them, and of no other.
TEST_F(ImageNodeTest, BurningAndDodgingNeedAnUnclampedFrame) {
    for (int mode = 0; mode <= 14; ++mode) {
        // These sources leave the 0 to 1 range: linear burn turns an opaque 0.25 into -0.75. A
        // target that clamps the source first makes that 0, and the burn is lost.
        const bool needs = mode == 3 || mode == 4 || mode == 7;  // ColorBurn, LinearBurn, ColorDodge
        auto image = ImageDescription("a", "fg", "", 0, 0, 1, 1, static_cast<BlendMode>(mode));
        EXPECT_EQ(types_.image->NeedsUnclampedBlend(*image), needs) << "image, mode " << mode;
        // Nothing is built here, so the blend mode is the only field the description needs.
        auto scroll = std::make_shared<ImageScrollNode::Description>();
        scroll->blendMode = static_cast<BlendMode>(mode);
        EXPECT_EQ(types_.imageScroll->NeedsUnclampedBlend(*scroll), needs) << "scroll, mode " << mode;
    }
    // A description of another type gives a plain false, where Create raises for a type it does
    // not handle.
    const TextNode::Description text;
    EXPECT_FALSE(types_.image->NeedsUnclampedBlend(text));
}

TEST_F(ImageNodeTest, TheFactoryPlacesSizesAndSharesTextures) {
    resources_.Add("pics/a.png", MakeTexture(MakeImage(400, 400, [](int, int) { return Rgba{255, 0, 0, 255}; })));
    auto first = ImageDescription("first", "bg", "pics/a.png", 10, 20, 200, 100);
    // Green and blue keep their default of 1, which is why the sprite colour further down is 0.5,
    // 1, 1, 0.25.
    first->r = 0.5f;
    first->a = 0.25f;
    auto a = Build(first);
    auto b = Build(ImageDescription("second", "bg", "pics/a.png", 0, 0, 40, 40));
    ASSERT_TRUE(a && b);
    // The scale is the wanted size over the texture size: 200 / 400 and 100 / 400.
    EXPECT_EQ(a->Drawing()->LocalScale(), (Platform::Vector3{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(a->Drawing()->LocalPosition(), (Platform::Vector3{10, 20, 0}));
    EXPECT_EQ(a->Drawing()->Parent(), object_->root->FindLayerTransform("bg"));
    const auto ra = SpriteRendererOf(*a->Drawing());
    const auto rb = SpriteRendererOf(*b->Drawing());
    // Two nodes with the same path share one texture, yet each has its own material. A shared
    // material would let a layer colour set on one image tint the other.
    EXPECT_EQ(ra->GetSprite()->GetTexture(), rb->GetSprite()->GetTexture());
    EXPECT_EQ(ra->GetSprite()->GetTexture()->WrapU(), Platform::TextureWrapMode::Clamp);
    EXPECT_NE(a->GetMaterials()->front(), b->GetMaterials()->front());
    EXPECT_EQ(ra->GetColor(), (Platform::Color{0.5f, 1, 1, 0.25f}));
    // Both nodes are listed under the root, although their drawn objects hang from the layer's
    // transform.
    EXPECT_EQ(object_->root->Children().size(), 2u);

    // The box covers w x h from the lower-left corner, in world units.
    Platform::Bounds bounds;
    EXPECT_TRUE(a->GetBounds(bounds));
    // The corners are the position and the position plus the size: 10 + 200 and 20 + 100. The
    // texture's own 400 x 400 does not show in the box.
    const Platform::Vector2 low = World(10, 20);
    const Platform::Vector2 high = World(210, 120);
    EXPECT_NEAR(bounds.Min().x, low.x, 1e-5f);
    EXPECT_NEAR(bounds.Min().y, low.y, 1e-5f);
    EXPECT_NEAR(bounds.Max().x, high.x, 1e-5f);
    EXPECT_NEAR(bounds.Max().y, high.y, 1e-5f);
    a->SetActive(false);
    Platform::Bounds hidden;
    // A hidden node returns false but still fills in its box, so a caller must go by the return
    // value and not by whether the bounds changed.
    EXPECT_FALSE(a->GetBounds(hidden));
    EXPECT_EQ(hidden, bounds);
    EXPECT_EQ(a->GetLayers(), (std::vector<std::string>{"bg"}));
}

TEST_F(ImageNodeTest, WhatCannotBeBuiltGivesNoNode) {
    // An unknown layer, a texture that was not loaded and a factory without a shader each give
    // null quietly, so one bad image need not stop a scene.
    EXPECT_FALSE(Build(ImageDescription("nolayer", "missing", "", 0, 0, 1, 1)));
    EXPECT_FALSE(Build(ImageDescription("notexture", "bg", "never/requested.png", 0, 0, 1, 1)));
    // The factory stays without a shader for the rest of this test, so no later Create here could
    // succeed.
    types_.image->_shader = nullptr;
    EXPECT_FALSE(Build(ImageDescription("noshader", "bg", "", 0, 0, 1, 1)));
    // A build that fails must not leave a half-made node under the root.
    EXPECT_TRUE(object_->root->Children().empty());
    // Caller errors raise.
    auto other = std::make_shared<Scene2D::PlaceholderDescription>("x");
    // The shader is still null at this point, so these throws also show that the arguments are
    // checked before the shader is; otherwise the calls would return null.
    EXPECT_THROW(types_.image->Create(&resources_, other, object_->root), std::invalid_argument);
    EXPECT_THROW(types_.image->Create(nullptr, ImageDescription("p", "bg", "a.png", 0, 0, 1, 1), object_->root),
                 std::invalid_argument);
    EXPECT_THROW(types_.image->Create(&resources_, ImageDescription("q", "bg", "", 0, 0, 1, 1), nullptr),
                 std::invalid_argument);
    // Expand yields nothing for an image and, unlike Create, accepts a null second argument.
    EXPECT_FALSE(types_.image->Expand(ImageDescription("r", "bg", "", 0, 0, 1, 1), nullptr));
}

TEST_F(ImageNodeTest, PreloadSetsTheKeepCountAlwaysAndRequestsOnlyTexturePaths) {
    Testing::RecordingPreloader preloader;
    types_.image->Preload(preloader, ImageDescription("a", "bg", "one.png", 0, 0, 1, 1));
    types_.image->Preload(preloader, ImageDescription("b", "bg", "", 0, 0, 1, 1));
    // A description of another type is no error here: it requests nothing, but the keep count is
    // still set.
    types_.image->Preload(preloader, std::make_shared<Scene2D::PlaceholderDescription>("c"));
    types_.image->Preload(preloader, ImageDescription("d", "bg", "one.png", 0, 0, 1, 1));
    // The repeated path is passed on twice; Preload itself does not drop duplicates.
    EXPECT_EQ(preloader.requested, (std::vector<std::string>{"one.png", "one.png"}));
    // One entry for each of the four calls, including the one with an empty path and the one with
    // the foreign description.
    ASSERT_EQ(preloader.retention.size(), 4u);
    for (const auto& [loader, limit] : preloader.retention) {
        EXPECT_EQ(loader, typeid(TextureLoader).name());
        EXPECT_EQ(limit, 3);
    }
}

TEST_F(ImageNodeTest, AFirstRegisteredFactoryStaysUntilItIsDisabled) {
    auto d = ImageDescription("x", "bg", "", 0, 0, 1, 1);
    EXPECT_EQ(Scene2D::FindNodeType(d.get()), types_.image);
    // The newcomer finds the description type already taken and does not replace the factory that
    // holds it.
    ImageNode& second = world_->CreateObject("second").AddComponent<ImageNode>();
    EXPECT_EQ(Scene2D::FindNodeType(d.get()), types_.image);
    // Switching the second factory off must not remove the first one's registration, and switching
    // it on again must not claim the type.
    second.SetEnabled(false);
    EXPECT_EQ(Scene2D::FindNodeType(d.get()), types_.image);
    second.SetEnabled(true);
    types_.image->SetEnabled(false);
    // The second factory is enabled at this point but does not move up by itself: once the holder
    // is disabled, the type has no factory at all.
    EXPECT_EQ(Scene2D::FindNodeType(d.get()), nullptr);
}

// ---- what the blend modes draw ----

// The renderer's work for one pass, channel by channel, as GL does it on an 8-bit target:
// the source is clamped to 0 to 1 first and the result rounded to 8 bits.
struct Colour {
    std::array<float, 3> rgb;
    float a;
};

// Works on a single channel, so the colour factors use that channel's own source and backdrop. A
// number outside this list fails the test and counts as 0. Screen, with 1 and 6, comes out as src
// + dst * (1 - src).
float Factor(int f, float src, float srcAlpha, float dst) {
    switch (f) {
        case 0: return 0.0f;
        case 1: return 1.0f;
        case 2: return dst;
        case 5: return srcAlpha;
        case 6: return 1.0f - src;
        case 10: return 1.0f - srcAlpha;
        default: ADD_FAILURE() << "factor " << f; return 0.0f;
    }
}

// Operation 0 adds and 2 takes the source from the backdrop. The second linear light pass uses 2:
// a source of 0.5 over 0.8 leaves 0.3.
float BlendChannel(float src, float srcAlpha, float dst, const ImageNode::BlendPass& pass) {
    src = std::clamp(src, 0.0f, 1.0f);
    srcAlpha = std::clamp(srcAlpha, 0.0f, 1.0f);
    float v = 0.0f;
    switch (pass.operation) {
        case 0:
            v = src * Factor(pass.source, src, srcAlpha, dst) + dst * Factor(pass.destination, src, srcAlpha, dst);
            break;
        case 2:
            v = dst * Factor(pass.destination, src, srcAlpha, dst) - src * Factor(pass.source, src, srcAlpha, dst);
            break;
        // Minimum and maximum ignore the factors, so the shader has to fold alpha into the colour
        // for these two.
        case 3: v = std::min(src, dst); break;
        case 4: v = std::max(src, dst); break;
        default: ADD_FAILURE() << "operation " << pass.operation;
    }
    // Rounding happens after each pass and not once at the end, because the second pass reads back
    // the 8-bit value: 0.5 is stored as 128 / 255.
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

// What the image shader gives for a keyword (see image_shaders.h), on the CPU; none for a
// fragment it discards.
std::optional<Colour> Shade(std::string_view keyword, std::array<float, 3> s, float a) {
    Colour out{};
    // LIGHT is also part of BLEND_LIGHTEN, which is a one-pass mode, so the next test has to leave
    // that keyword out.
    const bool twoPass =
        keyword.find("OVERLAY") != std::string_view::npos || keyword.find("LIGHT") != std::string_view::npos;
    // Below half an 8-bit step the fragment counts as transparent. Without the discard it would
    // still run through both passes as mid grey.
    if (twoPass && keyword != "BLEND_LIGHTEN" && a < 0.5f / 255.0f) return std::nullopt;
    for (size_t i = 0; i < 3; ++i) {
        const float c = s[i];
        // The two-pass modes have no blend factor that uses source alpha, so alpha pulls the
        // colour towards the neutral 0.5 instead. White at half alpha gives n = 0.75 and, on the
        // next line, t = 0.5.
        const float n = 0.5f + (c - 0.5f) * a;
        const float t = std::max(2.0f * n - 1.0f, 0.0f);
        float x = c;
        // Each one-pass mode fades to the value that leaves the backdrop alone: darken to 1 for
        // the minimum, lighten to 0 for the maximum. With c = 0.4 and a = 0.5 they give 0.7 and
        // 0.2. The 1e-4 floors keep burn from dividing by a black source and dodge by a white one.
        if (keyword.empty()) x = c;
        else if (keyword == "BLEND_DARKEN") x = 1.0f + (c - 1.0f) * a;
        else if (keyword == "BLEND_MULTIPLY" || keyword == "BLEND_LIGHTEN") x = c * a;
        else if (keyword == "BLEND_COLOR_BURN") x = a * (1.0f - 1.0f / std::max(c, 1e-4f));
        else if (keyword == "BLEND_LINEAR_BURN") x = a * (c - 1.0f);
        else if (keyword == "BLEND_COLOR_DODGE") x = 1.0f + a * c / std::max(1.0f - c, 1e-4f);
        else if (keyword == "BLEND_OVERLAY") x = InterpolatePasses(kOverlayPasses, n).first;
        else if (keyword == "BLEND_OVERLAY2") x = InterpolatePasses(kOverlayPasses, n).second;
        else if (keyword == "BLEND_SOFT_LIGHT") x = InterpolatePasses(kSoftLightPasses, n).first;
        else if (keyword == "BLEND_SOFT_LIGHT2") x = InterpolatePasses(kSoftLightPasses, n).second;
        else if (keyword == "BLEND_HARD_LIGHT" || keyword == "BLEND_LINEAR_LIGHT") x = t;
        else if (keyword == "BLEND_HARD_LIGHT2") x = n <= 0.5f ? 2.0f * n : 1.0f - 0.5f * t * (1.0f - t);
        else if (keyword == "BLEND_VIVID_LIGHT") x = n <= 0.5f ? VividLightCurve(2.0f * n) : 1.0f;
        else if (keyword == "BLEND_VIVID_LIGHT2") x = n <= 0.5f ? 0.0f : 1.0f - VividLightCurve(2.0f * (1.0f - n));
        else if (keyword == "BLEND_LINEAR_LIGHT2") x = std::max(1.0f - 2.0f * n, 0.0f);
        else ADD_FAILURE() << keyword;
        // Stored without clamping: an opaque 0.5 gives -1 for colour burn and 2 for colour dodge.
        // BlendChannel does the clamping, as the target would.
        out.rgb[i] = x;
    }
    // Only factors 5 and 10 read this alpha, and they occur only with the empty keyword and with
    // BLEND_MULTIPLY. For the other keywords the constant does not affect the colour.
    if (keyword.empty() || keyword == "BLEND_MULTIPLY") out.a = a;
    else if (keyword == "BLEND_DARKEN" || keyword == "BLEND_COLOR_DODGE" || keyword == "BLEND_OVERLAY" ||
             keyword == "BLEND_OVERLAY2" || keyword == "BLEND_SOFT_LIGHT" || keyword == "BLEND_SOFT_LIGHT2" ||
             keyword == "BLEND_HARD_LIGHT2" || keyword == "BLEND_VIVID_LIGHT")
        out.a = 1.0f;
    else out.a = 0.0f;
    return out;
}

// Runs the mode's passes over the backdrop d and returns what is left. Hard light with an opaque
// 0.25 over 0.8: the first pass adds 0, the second multiplies by 0.5, giving 0.4, which is 2 * s *
// d.
std::array<float, 3> Expected(int mode, std::array<float, 3> s, float a, std::array<float, 3> d) {
    // The pointer is used without a check, so the mode must have a setup, which holds for 0 to 13.
    const ImageNode::BlendSetup& setup = *ImageNode::FindBlendSetup(mode);
    for (const ImageNode::BlendPass* pass : {&setup.first, setup.second ? &*setup.second : nullptr}) {
        if (pass == nullptr) break;
        const std::optional<Colour> src = Shade(pass->keyword, s, a);
        // A discarded fragment leaves d as the pass before it made it.
        if (!src) continue;
        // Updating in place is sound because a channel reads only its own backdrop value; the
        // second pass then starts from the first one's result.
        for (size_t i = 0; i < 3; ++i) d[i] = BlendChannel(src->rgb[i], src->a, d[i], *pass);
    }
    return d;
}

// The modes themselves, for those the passes give exactly.
std::optional<float> TrueBlend(int mode, float s, float d) {
    // An empty result means that the passes only approximate the mode, or that it has no formula
    // here; such cells are compared with Expected alone.
    switch (static_cast<BlendMode>(mode)) {
        case BlendMode::Normal: return s;
        case BlendMode::Darken: return std::min(s, d);
        case BlendMode::Multiply: return s * d;
        case BlendMode::Lighten: return std::max(s, d);
        case BlendMode::Screen: return s + d - s * d;
        case BlendMode::LinearDodge: return std::min(1.0f, s + d);
        case BlendMode::HardLight:
            // Up to 0.5 the first pass adds nothing and the second multiplies by 2 * s. Above that
            // the second pass uses a fitted curve, so no exact value is claimed.
            if (s <= 0.5f) return 2.0f * s * d;
            return std::nullopt;
        // Exact because at most one pass has an effect: the first adds 2 * s - 1 for bright
        // sources, the second subtracts 1 - 2 * s for dark ones.
        case BlendMode::LinearLight: return std::clamp(d + 2.0f * s - 1.0f, 0.0f, 1.0f);
        // What cannot darken (or brighten) an 8-bit target leaves the backdrop.
        case BlendMode::ColorBurn:
        // Both burn sources are at most 0 and so clamp to 0, adding nothing; the dodge source is
        // at least 1 and clamps to 1, multiplying by one.
        case BlendMode::LinearBurn:
        case BlendMode::ColorDodge: return d;
        default: return std::nullopt;
    }
}

TEST_F(ImageNodeTest, EveryBlendModeDrawsItsTableOfSourcesOverBackdrops) {
    // The backdrop: eight columns of channel levels; the image: six opaque rows of colours,
    // a half-transparent row and a transparent row, each cell 8 x 8 pixels.
    constexpr std::array<int, 8> kLevels{0, 36, 73, 109, 146, 182, 219, 255};
    // Entry 0 is the bottom row of the frame. Image rows count from the top, which is why the
    // texture below is filled from 7 - y.
    constexpr std::array<Rgba, 8> kSources{{{0, 73, 255, 255},
                                            {36, 128, 200, 255},
                                            {73, 146, 0, 255},
                                            {128, 200, 36, 255},
                                            {146, 255, 73, 255},
                                            {255, 0, 128, 255},
                                            {200, 60, 128, 128},
                                            {255, 255, 255, 0}}};
    // Red rises, green falls and blue is shifted by three columns, so a single column tests
    // several levels: column 0 holds 0, 255 and 109.
    resources_.Add("backdrop", MakeTexture(MakeImage(8, 1, [&](int x, int) {
                       return Rgba{kLevels[static_cast<size_t>(x)], kLevels[static_cast<size_t>(7 - x)],
                                   kLevels[static_cast<size_t>((x + 3) % 8)], 255};
                   })));
    resources_.Add("sources",
                   MakeTexture(MakeImage(1, 8, [&](int, int y) { return kSources[static_cast<size_t>(7 - y)]; })));
    // Stays in place for the whole loop; only the image above it changes from mode to mode.
    auto backdrop = Build(ImageDescription("backdrop", "bg", "backdrop", 0, 0, kWidth, kHeight));
    ASSERT_TRUE(backdrop);

    for (int mode = 0; mode <= 13; ++mode) {
        SCOPED_TRACE("blend mode " + std::to_string(mode));
        auto top = Build(ImageDescription("top" + std::to_string(mode), "fg", "sources", 0, 0, kWidth, kHeight,
                                          static_cast<BlendMode>(mode)));
        ASSERT_TRUE(top);
        // One frame serves all 64 cells of a mode.
        const Platform::PixelImage frame = Draw();
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                SCOPED_TRACE("cell " + std::to_string(column) + ", " + std::to_string(row));
                const Rgba source = kSources[static_cast<size_t>(row)];
                const std::array<float, 3> s{source[0] / 255.0f, source[1] / 255.0f, source[2] / 255.0f};
                const float a = static_cast<float>(source[3]) / 255.0f;
                const std::array<float, 3> d{kLevels[static_cast<size_t>(column)] / 255.0f,
                                             kLevels[static_cast<size_t>(7 - column)] / 255.0f,
                                             kLevels[static_cast<size_t>((column + 3) % 8)] / 255.0f};
                const std::array<float, 3> e = Expected(mode, s, a, d);
                // Samples the middle of the cell, away from the edges where neighbouring colours
                // meet.
                const Rgba got = PixelFromBottom(frame, column * 8 + 4, row * 8 + 4);
                // The alpha is copied from the drawn pixel, so the comparison covers colour only.
                const Rgba want{static_cast<int>(std::lround(e[0] * 255)), static_cast<int>(std::lround(e[1] * 255)),
                                static_cast<int>(std::lround(e[2] * 255)), got[3]};
                EXPECT_TRUE(Near(got, want, 3));
                // Where the passes give the mode exactly, it is the mode (opaque rows).
                if (a < 1.0f) continue;
                for (size_t i = 0; i < 3; ++i) {
                    if (const std::optional<float> exact = TrueBlend(mode, s[i], d[i])) {
                        EXPECT_NEAR(got[i] / 255.0f, *exact, 3.5f / 255.0f) << "channel " << i;
                    }
                }
            }
        }
        // The image must be gone before the next mode is drawn, or the new one would blend over it
        // and not over the bare backdrop. EndFrame completes the removal.
        top->Destroy();
        EndFrame();
    }
}

TEST_F(ImageNodeTest, TransparentPixelsOfATwoPassImageLeaveTheBackdrop) {
    // A white and a black texel, both with zero alpha: colour hidden in a transparent pixel must
    // not show either.
    resources_.Add("half", MakeTexture(MakeImage(2, 1, [](int x, int) {
                       return x == 0 ? Rgba{255, 255, 255, 0} : Rgba{0, 0, 0, 0};
                   })));
    ASSERT_TRUE(Build(ImageDescription("backdrop", "bg", "", 0, 0, kWidth, kHeight)));
    for (BlendMode mode : {BlendMode::Overlay, BlendMode::SoftLight, BlendMode::HardLight, BlendMode::VividLight,
                           BlendMode::LinearLight}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto top = Build(ImageDescription("top", "fg", "half", 0, 0, kWidth, kHeight, mode));
        ASSERT_TRUE(top);
        const Platform::PixelImage frame = Draw();
        // The two samples fall in the left and the right texel. The tolerance is 0, since a
        // discarded fragment leaves the white backdrop exactly as it was.
        EXPECT_TRUE(Near(PixelFromBottom(frame, 10, 30), {255, 255, 255, 255}, 0));
        EXPECT_TRUE(Near(PixelFromBottom(frame, 50, 30), {255, 255, 255, 255}, 0));
        top->Destroy();
        EndFrame();
    }
}

// ---- tint and saturation ----

TEST_F(ImageNodeTest, LayerColoursTintTheMaterialsAndTheDrawnImage) {
    auto d = ImageDescription("tinted", "fg", "", 0, 0, kWidth, kHeight);
    d->r = 1.0f;
    d->g = 0.5f;
    d->b = 0.0f;
    auto node = Build(d);
    ASSERT_TRUE(node);
    // Before any layer colour the sprite shows the description's tint.
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 5, 5), {255, 128, 0, 255}, 1));

    struct Case {
        Platform::Color color;
        float saturation;
        // The material's colour is expected unclamped, so values below 0 and above 1 are right
        // here; the drawn pixel is where they are cut.
        std::array<float, 3> material;
        Rgba drawn;
        bool keyword;
    };
    // Each channel is grey + saturation * (tint - grey), with 0.5925 as the grey of the tint 1,
    // 0.5, 0. At 0.5, red is 0.5925 + 0.5 * 0.4075 = 0.79625. The order of the rows matters:
    // 1.0005 is too close to 1 to switch the keyword on, and the last row expects it still on
    // after the return to 1.
    const Case cases[] = {
        {{1, 1, 1, 1}, 1.0f, {1.0f, 0.5f, 0.0f}, {255, 128, 0, 255}, false},
        {{1, 1, 1, 1}, 1.0005f, {1.0002037f, 0.4999537f, -0.0002963f}, {255, 128, 0, 255}, false},
        {{1, 1, 1, 1}, 0.5f, {0.79625f, 0.54625f, 0.29625f}, {203, 139, 76, 255}, true},
        {{1, 1, 1, 1}, 0.0f, {0.5925f, 0.5925f, 0.5925f}, {151, 151, 151, 255}, true},
        {{1, 1, 1, 1}, 2.0f, {1.4075f, 0.4075f, -0.5925f}, {255, 104, 0, 255}, true},
        {{0.5f, 1, 1, 0.3f}, 1.0f, {0.5f, 0.5f, 0.0f}, {128, 128, 0, 255}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saturation);
        // Each call starts from the description's tint and not from the last result, or the greyed
        // colours would build up from row to row.
        node->SetLayerColor("fg", c.color, c.saturation);
        const auto& material = *node->GetMaterials()->front();
        EXPECT_NEAR(material.MainColor().r, c.material[0], 1e-5f);
        EXPECT_NEAR(material.MainColor().g, c.material[1], 1e-5f);
        EXPECT_NEAR(material.MainColor().b, c.material[2], 1e-5f);
        EXPECT_EQ(material.MainColor().a, 1.0f);  // the colour's alpha never reaches the image
        // The exact saturation is stored even when it is too close to 1 for the keyword.
        EXPECT_EQ(material.GetFloat("_Saturation"), c.saturation);
        EXPECT_EQ(node->SaturationEnabled(), c.keyword);
        EXPECT_EQ(material.IsKeywordEnabled("SATURATION"), c.keyword);
        EXPECT_TRUE(Near(PixelFromBottom(Draw(), 5, 5), c.drawn, 2));
    }
    // Another layer's colour changes nothing.
    node->SetLayerColor("bg", {0, 0, 0, 1}, 0.0f);
    // 0.5 is the red left by the last row above; black for this layer would have made it 0.
    EXPECT_NEAR(node->GetMaterials()->front()->MainColor().r, 0.5f, 1e-6f);
}

TEST_F(ImageNodeTest, SaturationGreysTheTextureAsWell) {
    resources_.Add("green", MakeTexture(MakeImage(1, 1, [](int, int) { return Rgba{0, 255, 0, 255}; })));
    auto node = Build(ImageDescription("green", "fg", "green", 0, 0, kWidth, kHeight));
    ASSERT_TRUE(node);
    // The grey of pure green is about 150 of 255. At 0.5 the channels move halfway there: red and
    // blue to 75, green to 203. At 1.5, green would pass 255 and the others fall below 0.
    const std::pair<float, Rgba> cases[] = {
        {1.0f, {0, 255, 0, 255}},
        {0.0f, {150, 150, 150, 255}},
        {0.5f, {75, 203, 75, 255}},
        {1.5f, {0, 255, 0, 255}},  // clamped by the target
    };
    for (const auto& [saturation, drawn] : cases) {
        SCOPED_TRACE(saturation);
        node->SetLayerColor("fg", Platform::Color::White(), saturation);
        EXPECT_TRUE(Near(PixelFromBottom(Draw(), 30, 30), drawn, 2));
    }
}

// ---- hit tests ----

TEST_F(ImageNodeTest, HitTestsFollowTheTexturesAlpha) {
    // Left half transparent, right half opaque (one texel a quarter of the image).
    auto halves = MakeImage(4, 4, [](int x, int) { return x < 2 ? Rgba{255, 0, 0, 0} : Rgba{0, 0, 255, 255}; });
    // The same pixels once readable and once not: the hit test must give the same answers for
    // both.
    resources_.Add("readable", MakeTexture(halves, true));
    resources_.Add("gpu-only", MakeTexture(halves, false));
    // Four texels over 40 units make 10 units each, so with the left edge at 10 the image turns
    // opaque at x = 30.
    auto readable = Build(ImageDescription("readable", "bg", "readable", 10, 10, 40, 40));
    auto gpuOnly = Build(ImageDescription("gpu", "fg", "gpu-only", 10, 10, 40, 40));
    auto white = Build(ImageDescription("white", "fg", "", 0, 0, 8, 8));
    ASSERT_TRUE(readable && gpuOnly && white);

    struct Case {
        float x, y;
        bool hit;
    };
    // 29.5 and 30.5 lie on either side of that border, which catches a lookup that is off by one
    // texel.
    const Case cases[] = {
        {15, 15, false},      {29.5f, 40, false},                   // transparent texels
        {30.5f, 40, true},    {45, 15, true},                       // opaque texels
        {49.9f, 49.9f, true},                                       // next to the upper-right corner
        {9, 30, false},       {51, 30, false},    {30, 51, false},  // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(readable->HitTest(World(c.x, c.y)), c.hit);
        EXPECT_EQ(gpuOnly->HitTest(World(c.x, c.y)), c.hit);
    }
    EXPECT_TRUE(white->HitTest(World(4, 4)));
    EXPECT_FALSE(white->HitTest(World(9, 4)));

    // Moving the parent moves what is hit; a hidden image is still tested by its pixels.
    object_->root->SetPosition({100, 0});
    // With the root moved by 100, the opaque point once at 45 lies at 145, and 45 is now outside
    // the image.
    EXPECT_FALSE(readable->HitTest(World(45, 15)));
    EXPECT_TRUE(readable->HitTest(World(145, 15)));
    readable->Destroy();
    // A destroyed node answers false at the same point that hit a moment before, and the call
    // itself stays valid.
    EXPECT_FALSE(readable->HitTest(World(145, 15)));
}

// ---- materials, shader replacement, destruction ----

TEST_F(ImageNodeTest, MaterialsAreCachedAndShaderReplacementKeepsKeywordsAndBlendNumbers) {
    // Overlay has two passes, so the replacement is checked on the child's material as well.
    auto node = Build(ImageDescription("overlay", "fg", "", 0, 0, 10, 10, BlendMode::Overlay));
    ASSERT_TRUE(node);
    // Holding the list keeps the old materials alive for the comparison after the replacement.
    const auto list = node->GetMaterials();
    EXPECT_EQ(node->GetMaterials(), list);
    // The saturation of 0.2 switches on a second keyword, so the replacement has both a blend
    // keyword and SATURATION to carry over.
    node->SetLayerColor("fg", {0.5f, 0.5f, 0.5f, 1}, 0.2f);
    (*list)[0]->SetFloat("_Other", 3.0f);

    const auto scroll = FindNodeShader(kImageScrollShaderName);
    node->ReplaceShader(scroll);
    const auto replaced = node->GetMaterials();
    // Replacement makes a new list and leaves the old one as it was, so code that kept the old
    // list must ask for the materials again.
    ASSERT_NE(replaced, list);
    ASSERT_EQ(replaced->size(), 2u);
    EXPECT_EQ(list->size(), 2u);  // the old list still holds the old materials
    for (size_t i = 0; i < 2; ++i) {
        const Platform::Material& before = *(*list)[i];
        const Platform::Material& after = *(*replaced)[i];
        EXPECT_EQ(after.GetShader(), scroll);
        EXPECT_EQ(after.ShaderKeywords(), before.ShaderKeywords());
        EXPECT_EQ(after.GetInt("_SrcBlend"), before.GetInt("_SrcBlend"));
        EXPECT_EQ(after.GetInt("_DstBlend"), before.GetInt("_DstBlend"));
        EXPECT_EQ(after.GetInt("_BlendOp"), before.GetInt("_BlendOp"));
        // Colour and saturation start again from the shader's defaults.
        EXPECT_EQ(after.MainColor(), Platform::Color::White());
        // The SATURATION keyword survives while its value returns to 1 and the tint to white, so
        // the layer colour has to be set again after a replacement.
        EXPECT_EQ(after.GetFloat("_Saturation"), 1.0f);
        EXPECT_EQ(after.Properties().Find(Platform::ShaderPropertyId("_Other")), nullptr);
    }
    EXPECT_EQ((*replaced)[0]->ShaderKeywords(), (std::vector<std::string>{"BLEND_OVERLAY", "SATURATION"}));
    // The renderer must draw with the new material too, not just report it in the list.
    EXPECT_EQ(SpriteRendererOf(*node->Drawing())->SharedMaterial(), (*replaced)[0]);

    SceneTransform* go = node->Drawing();
    // The handle can still be asked after the object has gone, when the raw pointer must no longer
    // be used.
    const Platform::Handle<SceneTransform> handle(go);
    node->Destroy();
    EXPECT_FALSE(handle.Get() != nullptr && handle->ActiveSelf());  // hidden at once, then gone
    // After Destroy the list is empty and not null, so callers can still loop over it.
    EXPECT_TRUE(node->GetMaterials()->empty());
    Platform::Bounds bounds;
    EXPECT_FALSE(node->GetBounds(bounds));
    // Calls that arrive after Destroy must do nothing. In particular, SetActive(true) must not
    // bring the object back, which the last check confirms once the frame has ended.
    node->SetZ(1.0f);
    node->SetActive(true);
    node->SetLayerColor("fg", Platform::Color::White(), 0.0f);
    EndFrame();
    EXPECT_EQ(handle.Get(), nullptr);
}

TEST_F(ImageNodeTest, DepthMovesOnlyZ) {
    auto node = Build(ImageDescription("z", "fg", "", 3, 4, 10, 10));
    ASSERT_TRUE(node);
    node->SetZ(-2.5f);
    // SetZ sets the depth itself and leaves the 3, 4 from the description untouched.
    EXPECT_EQ(node->Drawing()->LocalPosition(), (Platform::Vector3{3, 4, -2.5f}));
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
