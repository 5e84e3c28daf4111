// The nodes' arithmetic without a renderer: the camera alpha mapping, the scroll taper, scale
// and offset, the blend approximations of the two-pass modes, and the stored descriptions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/binary_serializer.h"
#include "player/scene/nodes/blend_approximation.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/image_scroll_node.h"
#include "player/scene/nodes/legacy/breath_node.h"
#include "player/scene/nodes/legacy/camera_alpha_node.h"
#include "player/scene/nodes/scene_nodes.h"
#include "player/scene/nodes/text_node.h"
#include "player/scene/scene2d_data.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

TEST(CameraAlphaMappingTest, ScalesMapLinearlyAndClampAtBothEnds) {
    struct Case {
        float from, alphaFrom, to, alphaTo, scale, alpha;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1, 1, 2, 0, 1.5f, 0.5f},
        {1, 1, 2, 0, 0.8f, 1.0f},
        {1, 1, 2, 0, 2.5f, 0.0f},
        {1, 1, 2, 0, 1.0f, 1.0f},
        {1, 1, 2, 0, 2.0f, 0.0f},
        // reversed ends
        {2, 0, 1, 1, 1.5f, 0.5f},
        {2, 0, 1, 1, 3.0f, 0.0f},
        {2, 0, 1, 1, 0.5f, 1.0f},
        // equal ends: a step, never a NaN
        {1, 0.2f, 1, 0.8f, 0.5f, 0.2f},
        {1, 0.2f, 1, 0.8f, 1.0f, 0.8f},
        {1, 0.2f, 1, 0.8f, 1.5f, 0.8f},
        {0, 0, 0, 0, 1.0f, 0.0f},
        // scales that are no number or endless
        {1, 0.3f, 2, 0.9f, nan, 0.3f},
        {1, 0.3f, 1, 0.9f, nan, 0.3f},
        {1, 0.3f, 2, 0.9f, inf, 0.9f},
        {1, 0.3f, 2, 0.9f, -inf, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " at " << c.scale);
        Legacy::CameraAlphaNode::Description d;
        d.scaleFrom = c.from;
        d.scaleAlphaFrom = c.alphaFrom;
        d.scaleTo = c.to;
        d.scaleAlphaTo = c.alphaTo;
        const float alpha = Legacy::CameraAlphaNode::MapAlpha(d, c.scale);
        EXPECT_FALSE(std::isnan(alpha));
        EXPECT_FLOAT_EQ(alpha, c.alpha);
    }
}

TEST(ImageScrollValuesTest, TaperScaleAndWrap) {
    using P = Platform::Vector4;
    EXPECT_EQ(ImageScrollNode::Perspective(0.25f, 0), (P{1, 1, 1, 0.75f}));
    EXPECT_EQ(ImageScrollNode::Perspective(-0.25f, 0), (P{1, 0.75f, 1, 1}));
    EXPECT_EQ(ImageScrollNode::Perspective(0, 0.1f), (P{1, 1, 0.9f, 1}));
    EXPECT_EQ(ImageScrollNode::Perspective(0, -0.5f), (P{0.5f, 1, 1, 1}));
    EXPECT_EQ(ImageScrollNode::Perspective(0, 0), (P{1, 1, 1, 1}));

    const std::pair<float, float> scales[] = {{0.0f, 0.001f}, {-0.0f, 0.001f},  {-0.0004f, -0.001f}, {0.0004f, 0.001f},
                                              {0.5f, 0.5f},   {0.001f, 0.001f}, {-0.001f, -0.001f},  {-3.0f, -3.0f}};
    for (const auto& [in, out] : scales) EXPECT_EQ(ImageScrollNode::TextureScale(in), out) << in;

    EXPECT_FLOAT_EQ(ImageScrollNodeInstance::Wrap(0.75f), 0.75f);
    EXPECT_FLOAT_EQ(ImageScrollNodeInstance::Wrap(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(ImageScrollNodeInstance::Wrap(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ImageScrollNodeInstance::Wrap(3.25f), 0.25f);
    EXPECT_EQ(ImageScrollNodeInstance::Wrap(std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(ImageScrollNodeInstance::Wrap(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Just below 0, v - floor(v) rounds up to 1: it stays within 0 to 1.
    EXPECT_LE(ImageScrollNodeInstance::Wrap(-1e-9f), 1.0f);
}

// ---- the two-pass blend approximations ----

float Overlay(float s, float d) { return d < 0.5f ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); }
float SoftLight(float s, float d) {
    if (s <= 0.5f) return d - (1 - 2 * s) * d * (1 - d);
    const float g = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
    return d + (2 * s - 1) * (g - d);
}
float HardLight(float s, float d) { return Overlay(d, s); }
float VividLight(float s, float d) {
    if (s <= 0.5f) return s <= 0 ? 0 : std::clamp(1 - (1 - d) / (2 * s), 0.0f, 1.0f);
    return s >= 1 ? 1 : std::clamp(d / (2 * (1 - s)), 0.0f, 1.0f);
}
float SquarePass(float x1, float x2, float d) { return x2 * std::min(1.0f, x1 * d + d * d); }
float VividPasses(float x1, float x2, float d) { return x2 + x1 * d * (1 - x2); }
float HardPasses(float s, float d) {
    const float t = std::max(2 * s - 1, 0.0f);
    const float x2 = s <= 0.5f ? 2 * s : 1 - 0.5f * t * (1 - t);
    return x2 * std::min(1.0f, t + d);
}

template <class Model, class Mode>
double RmsOverBackdrops(Model model, Mode mode) {
    double sum = 0;
    int n = 0;
    for (int k = 0; k <= 64; ++k) {
        const float d = static_cast<float>(k) / 64.0f;
        const double e = model(d) - mode(d);
        sum += e * e;
        ++n;
    }
    return std::sqrt(sum / n);
}

// The best pass colours for one source value, by a search over a grid.
template <class Passes, class Mode>
double BestRms(Passes passes, Mode mode) {
    double best = 1e9;
    for (int i = 0; i <= 50; ++i) {
        for (int j = 0; j <= 50; ++j) {
            const float x1 = static_cast<float>(i) / 50.0f;
            const float x2 = static_cast<float>(j) / 50.0f;
            best = std::min(best, RmsOverBackdrops([&](float d) { return passes(x1, x2, d); }, mode));
        }
    }
    return best;
}

TEST(BlendApproximationTest, ThePassTablesComeAsNearTheirModesAsThePassesAllow) {
    struct Mode {
        const char* name;
        const PassTable* table;
        float (*mode)(float, float);
        double meanRms;  // over the source values
    };
    const Mode modes[] = {{"overlay", &kOverlayPasses, Overlay, 0.066},
                          {"soft light", &kSoftLightPasses, SoftLight, 0.063}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        double sum = 0;
        for (int k = 0; k <= 32; ++k) {  // between the table's steps too
            const float s = static_cast<float>(k) / 32.0f;
            auto mode = [&](float d) { return m.mode(s, d); };
            const PassColours p = InterpolatePasses(*m.table, s);
            EXPECT_GE(p.first, 0.0f);
            EXPECT_LE(p.second, 1.0f);
            const double rms = RmsOverBackdrops([&](float d) { return SquarePass(p.first, p.second, d); }, mode);
            EXPECT_LE(rms, BestRms(SquarePass, mode) + 0.006) << "s = " << s;
            sum += rms;
        }
        EXPECT_LE(sum / 33.0, m.meanRms);
    }
}

TEST(BlendApproximationTest, VividLightFollowsItsBestCurveAndHardLightIsExactWhereItCanBe) {
    for (int k = 0; k <= 16; ++k) {
        const float s = static_cast<float>(k) / 16.0f;
        SCOPED_TRACE(s);
        auto mode = [&](float d) { return VividLight(s, d); };
        const float x1 = s <= 0.5f ? VividLightCurve(2 * s) : 1.0f;
        const float x2 = s <= 0.5f ? 0.0f : 1.0f - VividLightCurve(2 * (1 - s));
        EXPECT_LE(RmsOverBackdrops([&](float d) { return VividPasses(x1, x2, d); }, mode),
                  BestRms(VividPasses, mode) + 0.01);

        auto hard = [&](float d) { return HardLight(s, d); };
        const double rms = RmsOverBackdrops([&](float d) { return HardPasses(s, d); }, hard);
        if (s <= 0.5f || s == 1.0f) {
            EXPECT_LE(rms, 1e-6);
        } else {
            EXPECT_LE(rms, 0.07);
        }
    }
    EXPECT_EQ(VividLightCurve(0), 0.0f);
    EXPECT_EQ(VividLightCurve(1), 1.0f);
}

// ---- stored descriptions ----

TEST(StoredDescriptionsTest, EveryNodeDescriptionReadsBackUnderItsStoredName) {
    RegisterSceneNodeTypes();
    auto image = std::make_shared<ImageNode::Description>();
    image->id = "bg";
    image->path = "pics/bg.png";
    image->layer = "back";
    image->w = 1080;
    image->blendMode = ImageNode::BlendMode::SoftLight;
    image->g = 0.5f;
    auto scroll = std::make_shared<ImageScrollNode::Description>();
    scroll->id = "sea";
    scroll->speedx = 0.25f;
    scroll->scaley = 2.0f;
    scroll->blendMode = static_cast<ImageNode::BlendMode>(14);  // outside the table, kept
    auto text = std::make_shared<TextNode::Description>();
    text->id = "label";
    text->text = "Hello";
    text->alignment = TextNode::TextAlignment::Right;
    text->variable = "name";
    auto breath = std::make_shared<Legacy::BreathNode::Description>();
    breath->id = "breath";
    breath->target = "bg";
    breath->weightAY = 0.5f;
    auto fade = std::make_shared<Legacy::CameraAlphaNode::Description>();
    fade->id = "fade";
    fade->targets = std::vector<std::string>{"bg", "sea"};
    fade->scaleTo = 2.0f;

    Scene2DData data;
    data.descriptions = Scene2D::DescriptionList{image, scroll, text, breath, fade};
    const auto bytes = Common::BinarySerializer::Serialize(data);
    ASSERT_TRUE(bytes);
    const auto read = Common::BinarySerializer::Deserialize<Scene2DData>(*bytes).value();
    ASSERT_TRUE(read && read->descriptions && read->descriptions->size() == 5);
    const auto& list = *read->descriptions;
    const auto* i = dynamic_cast<const ImageNode::Description*>(list[0].get());
    ASSERT_TRUE(i != nullptr && typeid(*i) == typeid(ImageNode::Description));
    EXPECT_EQ(i->path, "pics/bg.png");
    EXPECT_EQ(i->blendMode, ImageNode::BlendMode::SoftLight);
    EXPECT_EQ(i->g, 0.5f);
    EXPECT_EQ(i->r, 1.0f);
    const auto* s = dynamic_cast<const ImageScrollNode::Description*>(list[1].get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->speedx, 0.25f);
    EXPECT_EQ(s->scalex, 1.0f);
    EXPECT_EQ(s->scaley, 2.0f);
    EXPECT_EQ(static_cast<int>(s->blendMode), 14);
    const auto* t = dynamic_cast<const TextNode::Description*>(list[2].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "Hello");
    EXPECT_EQ(t->fontSize, 16);
    EXPECT_EQ(t->alignment, TextNode::TextAlignment::Right);
    EXPECT_EQ(t->variable, "name");
    const auto* b = dynamic_cast<const Legacy::BreathNode::Description*>(list[3].get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->weightAY, 0.5f);
    EXPECT_EQ(b->speedB, 1.0f);
    const auto* f = dynamic_cast<const Legacy::CameraAlphaNode::Description*>(list[4].get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->targets, (std::vector<std::string>{"bg", "sea"}));

    EXPECT_EQ(Common::ClassOf<ImageNode::Description>().Name(), "Taleweave.Player.Scene2DNodes.ImageNode+Description");
    EXPECT_EQ(Common::ClassOf<Legacy::CameraAlphaNode::Description>().Name(),
              "Taleweave.Player.Scene2DNodes.Legacy.CameraAlphaNode+Description");
    for (const char* name : {"Taleweave.Player.ImageNode+Description", "Taleweave.Player.ImageScrollNode+Description",
                             "Taleweave.Player.TextNode+Description", "Taleweave.Player.BreathNode+Description",
                             "Taleweave.Player.CameraAlphaNode+Description"}) {
        EXPECT_NE(Common::FindClass(name), nullptr) << name;
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
