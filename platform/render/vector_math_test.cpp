/*
 * Checks transform order, inversion, projection and box operations against values worked out by
 * hand.
 */
#include "platform/render/vector_math.h"

#include <gtest/gtest.h>

namespace Taleweave::Platform {
namespace {

// The tolerance is absolute and per component, which absorbs the rounding left by the 90 degree
// rotations.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
    const Matrix4x4 m = Matrix4x4::TRS({10, 20, 3}, 90.0f, {2, 3, 1});
    ExpectNear(m.MultiplyPoint3x4({1, 0, 0}), {10, 22, 3});
    // (0, 1, 0) scales to (0, 3, 0), rotates to (-3, 0, 0) and moves to (7, 20, 3).
    ExpectNear(m.MultiplyPoint3x4({0, 1, 0}), {7, 20, 3});
    ExpectNear(m.MultiplyVector({1, 1, 0}), {-3, 2, 0});
    ExpectNear(m.Inverse().MultiplyPoint3x4({7, 20, 3}), {0, 1, 0});
    EXPECT_EQ((Matrix4x4::Scale({0, 1, 1})).Inverse(), Matrix4x4::Identity());  // singular
}

TEST(Matrix4x4, OrthographicMapsTheBoxOntoClipSpace) {
    const Matrix4x4 p = Matrix4x4::Orthographic(-4, 4, -2, 2, 1, 11);
    ExpectNear(p.MultiplyPoint({-4, -2, 1}), {-1, -1, -1});
    ExpectNear(p.MultiplyPoint({4, 2, 11}), {1, 1, 1});
    // The centre depth is (1 + 11) / 2 = 6.
    ExpectNear(p.MultiplyPoint({0, 0, 6}), {0, 0, 0});
}

TEST(Bounds, TransformContainAndEncapsulate) {
    Bounds b = Bounds::FromMinMax({0, 0, 0}, {2, 1, 0});
    const Bounds t = b.Transformed(Matrix4x4::TRS({5, 5, 1}, 90.0f, {1, 1, 1}));
    // The centre (1, 0.5, 0) lands on (4.5, 6, 1) with extents (0.5, 1, 0).
    ExpectNear(t.Min(), {4, 5, 1});
    ExpectNear(t.Max(), {5, 7, 1});
    EXPECT_TRUE(b.Contains({1, 0.5f, 0}));
    EXPECT_FALSE(b.Contains({1, 0.5f, 0.1f}));
    // The two boxes share just the corner (2, 1, 0); the next case opens a gap of 0.1 in x.
    EXPECT_TRUE(b.Intersects(Bounds::FromMinMax({2, 1, 0}, {3, 3, 0})));
    EXPECT_FALSE(b.Intersects(Bounds::FromMinMax({2.1f, 1, 0}, {3, 3, 0})));
    b.Encapsulate(Bounds::FromMinMax({-1, 3, -2}, {0, 4, 0}));
    ExpectNear(b.Min(), {-1, 0, -2});
    ExpectNear(b.Max(), {2, 4, 0});
}

}  // namespace
}  // namespace Taleweave::Platform
