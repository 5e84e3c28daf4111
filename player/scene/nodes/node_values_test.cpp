// The nodes' arithmetic without a renderer: the scroll taper, scale and offset, and the blend
// approximations of the two-pass modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/scene/nodes/blend_approximation.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/nodes/image_scroll_node.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

// Covers the scroll node's pure functions, including inputs at zero, around the sign change and
// beyond the finite range.
TEST(ImageScrollValuesTest, TaperScaleAndWrap) {
    using P = Platform::Vector4;
    // One component at most drops to 1 - |value|, and the sign picks which: positive x lowers the
    // fourth, negative x the second, positive y the third and negative y the first.
    EXPECT_EQ(ImageScrollNode::Perspective(0.25f, 0), (P{1, 1, 1, 0.75f}));
    EXPECT_EQ(ImageScrollNode::Perspective(-0.25f, 0), (P{1, 0.75f, 1, 1}));
    EXPECT_EQ(ImageScrollNode::Perspective(0, 0.1f), (P{1, 1, 0.9f, 1}));
    EXPECT_EQ(ImageScrollNode::Perspective(0, -0.5f), (P{0.5f, 1, 1, 1}));
    EXPECT_EQ(ImageScrollNode::Perspective(0, 0), (P{1, 1, 1, 1}));

    // The scale keeps its sign but never gets closer to zero than 0.001, so -0.0004 becomes
    // -0.001. Both zeros become positive.
    const std::pair<float, float> scales[] = {{0.0f, 0.001f}, {-0.0f, 0.001f},  {-0.0004f, -0.001f}, {0.0004f, 0.001f},
                                              {0.5f, 0.5f},   {0.001f, 0.001f}, {-0.001f, -0.001f},  {-3.0f, -3.0f}};
    for (const auto& [in, out] : scales) EXPECT_EQ(ImageScrollNode::TextureScale(in), out) << in;

    EXPECT_FLOAT_EQ(ImageScrollNodeInstance::Wrap(0.75f), 0.75f);
    // Wrapping subtracts the floor, so -0.25 - (-1) = 0.75. Infinity and NaN have no fractional
    // part to keep and give 0.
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
// In these functions s is the source and d the backdrop. Both branches return d at s = 0.5, and
// the two forms of g meet at d = 0.25, where each gives 0.5.
float SoftLight(float s, float d) {
    if (s <= 0.5f) return d - (1 - 2 * s) * d * (1 - d);
    const float g = d <= 0.25f ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
    return d + (2 * s - 1) * (g - d);
}
// Hard light is overlay with source and backdrop exchanged, so here the source picks the branch.
float HardLight(float s, float d) { return Overlay(d, s); }
// The tests for s at 0 and 1 keep the divisors from being zero. For s = 0.25 and d = 0.75 the
// result is 1 - 0.25 / 0.5 = 0.5.
float VividLight(float s, float d) {
    if (s <= 0.5f) return s <= 0 ? 0 : std::clamp(1 - (1 - d) / (2 * s), 0.0f, 1.0f);
    return s >= 1 ? 1 : std::clamp(d / (2 * (1 - s)), 0.0f, 1.0f);
}
// The first sum is limited to 1 before x2 scales it, which matters for bright backdrops.
float SquarePass(float x1, float x2, float d) { return x2 * std::min(1.0f, x1 * d + d * d); }
float VividPasses(float x1, float x2, float d) { return x2 + x1 * d * (1 - x2); }
// Up to s = 0.5, t is 0 and this reduces to 2 * s * d, the exact mode. At s = 1 it gives 1 for
// every backdrop, again exact. In between it only comes near.
float HardPasses(float s, float d) {
    const float t = std::max(2 * s - 1, 0.0f);
    const float x2 = s <= 0.5f ? 2 * s : 1 - 0.5f * t * (1 - t);
    return x2 * std::min(1.0f, t + d);
}

template <class Model, class Mode>
double RmsOverBackdrops(Model model, Mode mode) {
    double sum = 0;
    int n = 0;
    // Takes 65 backdrops with both ends included, so errors at black and white count too.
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
    // Tries 51 by 51 colour pairs in steps of 0.02. The true best may lie between grid points, so
    // the result is a close reference and not a strict lower bound.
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
    // The last column limits the error averaged over all sources, on top of the limit for each
    // single source.
    const Mode modes[] = {{"overlay", &kOverlayPasses, Overlay, 0.066},
                          {"soft light", &kSoftLightPasses, SoftLight, 0.063}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        double sum = 0;
        // Gives 33 source values, hence the division by 33 after the loop.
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
        // The two halves mirror each other. Up to 0.5 the passes give x1 * d, a line from 0; above
        // it they give a line that ends at 1. Sources 0.25 and 0.75 both read the curve at 0.5.
        const float x1 = s <= 0.5f ? VividLightCurve(2 * s) : 1.0f;
        const float x2 = s <= 0.5f ? 0.0f : 1.0f - VividLightCurve(2 * (1 - s));
        EXPECT_LE(RmsOverBackdrops([&](float d) { return VividPasses(x1, x2, d); }, mode),
                  BestRms(VividPasses, mode) + 0.01);

        auto hard = [&](float d) { return HardLight(s, d); };
        const double rms = RmsOverBackdrops([&](float d) { return HardPasses(s, d); }, hard);
        // At these sources the passes can reproduce hard light, so just rounding error is allowed.
        // Elsewhere the limit is that of an approximation.
        if (s <= 0.5f || s == 1.0f) {
            EXPECT_LE(rms, 1e-6);
        } else {
            EXPECT_LE(rms, 0.07);
        }
    }
    // The end values tie the halves together: 0 makes source 0 black and source 1 white, and 1
    // leaves the backdrop unchanged at source 0.5.
    EXPECT_EQ(VividLightCurve(0), 0.0f);
    EXPECT_EQ(VividLightCurve(1), 1.0f);
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
