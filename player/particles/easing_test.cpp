/*
 * Calls the curves through Easing::GetFunction, as a user of the class would, and compares them
 * with known values. It covers the fallback for unknown names, values along the curves, exact
 * start and end points, falling values and unusable durations. Most checks go through Ease, whose
 * defaults make t the fraction of the duration and the result the fraction of the change.
 */
#include "player/particles/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Taleweave::Player::Particles {
namespace {

float Ease(const char* name, float t, float b = 0.0f, float c = 1.0f, float d = 1.0f) {
    return Easing::GetFunction(std::string_view(name))(t, b, c, d);
}

// The name in the wrong case also shows that case matters: easeInQuad would give 0.25 * 10 + 2 =
// 4.5 here, not the linear 7.
TEST(Easing, NamesThatAreNoKeyGiveTheLinearCurve) {
    for (const std::optional<std::string_view> name :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
          std::optional<std::string_view>{"linear"}, std::optional<std::string_view>{"EaseInQuad"},
          std::optional<std::string_view>{"bounce"}}) {
        EXPECT_EQ(Easing::GetFunction(name)(5, 2, 10, 10), 7.0f) << (name ? std::string(*name) : "(none)");
    }
}

TEST(Easing, ReferenceValues) {
    struct Case {
        const char* name;
        float t;
        float expected;
        float tolerance;
    };
    // A tolerance of 0 demands the exact float. It is used where the inputs and the result are
    // sums of a few powers of 2, such as 0.96875 = 1 - 2^-5; curves with roots, sines or decimal
    // constants get 1e-6.
    const std::vector<Case> cases{
        {"easeInOutQuad", 0.75f, 0.875f, 0},
        {"easeInOutQuad", 0.5f, 0.5f, 0},
        {"easeOutBounce", 0.5f, 0.765625f, 1e-6f},
        {"easeOutBounce", 0.2f, 0.3025f, 1e-6f},
        {"easeOutBounce", 1.0f, 1.0f, 1e-6f},
        {"easeInBack", 0.5f, -0.0876975f, 1e-6f},
        {"easeOutBack", 0.5f, 1.0876975f, 1e-6f},
        {"easeOutElastic", 0.1f, 1.25f, 1e-6f},
        {"easeOutElastic", 0.5f, 1.015625f, 1e-6f},
        {"easeInOutElastic", 0.5f, 0.5f, 1e-6f},
        {"easeOutExpo", 0.5f, 0.96875f, 0},
        {"easeInQuad", 0.5f, 0.25f, 0},
        {"easeOutQuad", 0.5f, 0.75f, 0},
        {"easeInCubic", 0.5f, 0.125f, 0},
        {"easeOutCubic", 0.5f, 0.875f, 0},
        {"easeInOutCubic", 0.25f, 0.0625f, 0},
        {"easeInQuart", 0.5f, 0.0625f, 0},
        {"easeOutQuart", 0.5f, 0.9375f, 0},
        {"easeInOutQuart", 0.75f, 0.96875f, 0},
        {"easeInQuint", 0.5f, 0.03125f, 0},
        {"easeOutQuint", 0.5f, 0.96875f, 0},
        {"easeInOutQuint", 0.25f, 0.015625f, 0},
        {"easeInSine", 0.5f, 0.29289323f, 1e-6f},
        {"easeOutSine", 0.5f, 0.70710677f, 1e-6f},
        {"easeInOutSine", 0.5f, 0.5f, 1e-6f},
        {"easeInExpo", 0.5f, 0.03125f, 0},
        {"easeInOutExpo", 0.25f, 0.015625f, 0},
        {"easeInCirc", 0.5f, 0.13397461f, 1e-6f},
        {"easeOutCirc", 0.5f, 0.8660254f, 1e-6f},
        {"easeInOutCirc", 0.75f, 0.9330127f, 1e-6f},
        {"easeInBounce", 0.5f, 0.234375f, 1e-6f},
        {"easeInOutBounce", 0.5f, 0.5f, 1e-6f},
        {"easeInOutBack", 0.5f, 0.5f, 1e-6f},
        {"easeInElastic", 0.9f, -0.25f, 1e-6f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Ease(c.name, c.t), c.expected, c.tolerance) << c.name << " at " << c.t;
    }
}

TEST(Easing, ExpoAndElasticCurvesHitTheirEndsExactly) {
    for (const char* name :
         {"easeInExpo", "easeOutExpo", "easeInOutExpo", "easeInElastic", "easeOutElastic", "easeInOutElastic"}) {
        EXPECT_EQ(Ease(name, 0.0f, 2.0f, 3.0f, 1.5f), 2.0f) << name;
        EXPECT_EQ(Ease(name, 1.5f, 2.0f, 3.0f, 1.5f), 5.0f) << name;
    }
    // With no change to make, the swing must vanish too, so the value stays at 4 throughout.
    for (float t : {0.1f, 0.33f, 0.5f, 0.9f}) {
        for (const char* name : {"easeInElastic", "easeOutElastic", "easeInOutElastic"}) {
            EXPECT_EQ(Ease(name, t, 4.0f, 0.0f), 4.0f) << name << " at " << t;
        }
    }
}

// Falls from 1 towards 0: at half the duration a quarter of the change is done, 1 - 0.25.
TEST(Easing, ANegativeChangeMirrorsTheCurve) { EXPECT_EQ(Ease("easeInQuad", 1.0f, 1.0f, -1.0f, 2.0f), 0.75f); }

TEST(Easing, BounceThresholdsTakeTheNextPiece) {
    // At exactly 1 / 2.75 the second piece gives 7.5625 * (u - 1.5 / 2.75)^2 + 0.75.
    const float u = 0.36363637f;
    // Both pieces come to about 1 at the threshold, so only an exact comparison, computed in the
    // same single precision, can show which one was used.
    const float w = u - 0.54545456f;
    EXPECT_EQ(Ease("easeOutBounce", u), 7.5625f * w * w + 0.75f);
}

// Time 0 with duration 0 is the 0 / 0 case, and a NaN result would fail the comparison. With d =
// -1 an unguarded linear curve would give the start value 2 instead of 5.
TEST(Easing, ANonPositiveDurationGivesTheEndValue) {
    for (const char* name : {"linear", "easeInQuad", "easeInOutElastic", "easeInBounce", "easeInCirc", "easeInSine"}) {
        for (float d : {0.0f, -1.0f, NAN}) {
            const float value = Ease(name, 0.0f, 2.0f, 3.0f, d);
            EXPECT_EQ(value, 5.0f) << name << " with d " << d;
        }
    }
}

}  // namespace
}  // namespace Taleweave::Player::Particles
