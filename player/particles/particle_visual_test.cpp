/*
 * Checks the geometry and atlas coordinates of single frames, and how an animation picks its frame
 * by age. Small hand-made frames keep the expected numbers easy to work out, and the animated
 * visual is also compared with the sprite it should equal when it has one frame.
 */
#include "player/particles/particle_visual.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Taleweave::Player::Particles {
namespace {

using Platform::Vector2;
using Platform::Vector4;

// Position and size all differ (10, 20, 64, 32), so a mixed-up x, y, width or height shows in the
// results.
AtlasData::Frame Frame64x32(bool rotated = false, AtlasData::Pos pivot = {0.5f, 0.5f}) {
    AtlasData::Frame f;
    f.frame = {10, 20, 64, 32};
    f.spriteSourceSize = {0, 0, 64, 32};
    f.rotated = rotated;
    f.pivot = pivot;
    return f;
}

using Corners = std::array<Vector2, 4>;

TEST(SpriteVisual, GeometryFollowsBothPivots) {
    struct Case {
        AtlasData::Pos framePivot;
        Vector2 pivot;
        Corners corners;
        Vector4 quad;
    };
    // In the last case the pivots combine to 0.5 + (0.25 - 0.5) = 0.25, so the anchor lies 64 *
    // 0.25 = 16 from the left edge. The corners run from -16 to 48 and the centre sits at 32 - 16
    // = 16.
    const std::vector<Case> cases{
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {{{-32, 16}, {32, 16}, {32, -16}, {-32, -16}}}, {32, 16, 0, 0}},
        {{0.5f, 0.5f}, {0.0f, 0.0f}, {{{0, 32}, {64, 32}, {64, 0}, {0, 0}}}, {32, 16, 32, 16}},
        {{0.25f, 0.5f}, {0.5f, 0.5f}, {{{-16, 16}, {48, 16}, {48, -16}, {-16, -16}}}, {32, 16, 16, 0}},
    };
    for (const Case& c : cases) {
        const SpriteVisual visual(Frame64x32(false, c.framePivot), c.pivot);
        EXPECT_EQ(visual.GetCorners(), c.corners);
        EXPECT_EQ(visual.GetQuad(), c.quad);
        // Starts as the opposite of the expected value, so the check fails if GetFrame does not
        // write it.
        bool rotated = true;
        EXPECT_EQ(visual.GetFrame(3.0f, rotated), (Vector4{64, 32, 10, 20}));
        EXPECT_FALSE(rotated);
        EXPECT_EQ(visual.GetUVs(0.0f), (Corners{{{10, 52}, {74, 52}, {74, 20}, {10, 20}}}));
        EXPECT_EQ(visual.GetUVs(100.0f), visual.GetUVs(0.0f));
    }
}

TEST(SpriteVisual, ARotatedFrameTakesItsCornersAQuarterTurnFurther) {
    const SpriteVisual visual(Frame64x32(true), {0.5f, 0.5f});
    EXPECT_EQ(visual.GetUVs(0.0f), (Corners{{{74, 52}, {74, 20}, {10, 20}, {10, 52}}}));
    bool rotated = false;
    visual.GetFrame(0.0f, rotated);
    EXPECT_TRUE(rotated);
}

std::vector<AtlasData::Frame> FiveFrames() {
    std::vector<AtlasData::Frame> frames(5, Frame64x32());
    // The x of each frame is its index, so a returned rectangle or coordinate tells which frame
    // was chosen.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].frame.x = static_cast<float>(i);
    return frames;
}

// The pointers stay valid only while the vector is neither resized nor destroyed.
std::vector<const AtlasData::Frame*> Pointers(const std::vector<AtlasData::Frame>& frames) {
    std::vector<const AtlasData::Frame*> out;
    for (const auto& f : frames) out.push_back(&f);
    return out;
}

TEST(AnimatedVisual, FrameIndexTruncatesThenHoldsOrLoops) {
    const std::vector<AtlasData::Frame> frames = FiveFrames();
    const AnimatedVisual held(Pointers(frames), {0.5f, 0.5f}, 0.1f, false);
    const AnimatedVisual looped(Pointers(frames), {0.5f, 0.5f}, 0.1f, true);
    struct Case {
        float age;
        std::size_t held;
        std::size_t looped;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // At 10 frames a second, age 0.5 gives 5, the first index past the end: held stays at 4,
    // looped returns to 0. The last ages cover products too large for a 32-bit index, negative,
    // infinite and undefined.
    const std::vector<Case> cases{{0.0f, 0, 0}, {0.09f, 0, 0},  {0.25f, 2, 2}, {0.5f, 4, 0}, {0.73f, 4, 2},
                                  {7.0f, 4, 0}, {1.0e9f, 4, 0}, {-3.0f, 0, 0}, {inf, 4, 0},  {NAN, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(held.FrameIndex(c.age), c.held) << c.age;
        EXPECT_EQ(looped.FrameIndex(c.age), c.looped) << c.age;
    }
    bool rotated = true;
    EXPECT_EQ(held.GetFrame(0.25f, rotated).z, 2.0f);
    EXPECT_EQ(held.GetUVs(0.25f)[3].x, 2.0f);
    // Geometry always from the first frame.
    EXPECT_EQ(held.GetQuad(), (Vector4{32, 16, 0, 0}));
}

TEST(AnimatedVisual, ANonPositiveSpeedHoldsTheFirstFrame) {
    const std::vector<AtlasData::Frame> frames = FiveFrames();
    for (float speed : {0.0f, -1.0f}) {
        // Looping is on, yet the index stays 0 because a frame rate of 0 makes the product 0 at
        // this age.
        const AnimatedVisual visual(Pointers(frames), {0.5f, 0.5f}, speed, true);
        EXPECT_EQ(visual.FrameRate(), 0.0f);
        EXPECT_EQ(visual.FrameIndex(100.0f), 0u);
    }
}

TEST(AnimatedVisual, OneFrameBehavesLikeASprite) {
    const AtlasData::Frame f = Frame64x32(true);
    // A rotated frame and uneven anchor are used, so a lost flag or swapped axis would show.
    const AnimatedVisual animated({&f}, {0.2f, 0.7f}, 0.1f, false);
    const SpriteVisual sprite(f, {0.2f, 0.7f});
    bool a = false;
    bool b = false;
    for (float age : {0.0f, 0.5f, 9.0f}) {
        EXPECT_EQ(animated.GetCorners(), sprite.GetCorners());
        EXPECT_EQ(animated.GetUVs(age), sprite.GetUVs(age));
        EXPECT_EQ(animated.GetFrame(age, a), sprite.GetFrame(age, b));
        EXPECT_EQ(a, b);
    }
}

}  // namespace
}  // namespace Taleweave::Player::Particles
