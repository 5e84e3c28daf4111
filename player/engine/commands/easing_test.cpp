/*
 * Pins the easing curves by value: both ends of every curve, chosen midpoints, the joins of split
 * curves, the branches of the shared bounce, and the linear treatment of unknown numbers. Expected
 * values are written out as numbers, so a changed constant or formula shows up here.
 */
#include "player/engine/commands/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Taleweave::Player {
namespace {

TEST(Easing, EndValuesOfEveryCurve) {
    // Curves that do not start at 0 or end at 1 exactly, with their values.
    struct Ends {
        Easing easing;
        float at0;
        float at1;
        float tolerance;
    };
    // The expo values are sums of powers of two that float holds exactly, hence tolerance 0. For
    // example, EaseOutExpo ends at 1 - 1/1024 = 0.9990234375.
    const std::vector<Ends> special = {
        {Easing::EaseInExpo, 0.0009765625f, 1.0f, 0.0f},
        {Easing::EaseOutExpo, 0.0f, 0.9990234375f, 0.0f},
        {Easing::EaseInOutExpo, 0.00048828125f, 0.99951171875f, 0.0f},
        {Easing::EaseInElastic, -0.00048828f, 1.0f, 1e-6f},
        {Easing::EaseOutElastic, 0.0f, 1.00048828f, 1e-6f},
        {Easing::EaseInOutElastic, -0.00024414f, 1.00024414f, 1e-6f},
    };
    for (int value = 0; value <= 22; ++value) {
        const auto easing = static_cast<Easing>(value);
        // Curves missing from the table must run from 0 to 1 within this tolerance.
        float at0 = 0.0f, at1 = 1.0f, tolerance = 1e-6f;
        for (const Ends& s : special) {
            if (s.easing == easing) {
                at0 = s.at0;
                at1 = s.at1;
                tolerance = s.tolerance;
            }
        }
        // Zero tolerance selects exact comparison.
        if (tolerance == 0.0f) {
            EXPECT_EQ(Ease(easing, 0.0f), at0) << value;
            EXPECT_EQ(Ease(easing, 1.0f), at1) << value;
        } else {
            EXPECT_NEAR(Ease(easing, 0.0f), at0, tolerance) << value;
            EXPECT_NEAR(Ease(easing, 1.0f), at1, tolerance) << value;
        }
    }
}

TEST(Easing, ValuesAtHalf) {
    // Back curves overshoot: the in curve dips below 0, and the out curve rises above 1 by the
    // same amount.
    EXPECT_NEAR(Ease(Easing::EaseInBack, 0.5f), -0.0877f, 1e-4f);
    EXPECT_NEAR(Ease(Easing::EaseOutBack, 0.5f), 1.0877f, 1e-4f);
    EXPECT_NEAR(Ease(Easing::Spring, 0.5f), 1.0510f, 1e-4f);
    EXPECT_EQ(Ease(Easing::EaseInBounce, 0.5f), 0.234375f);
    EXPECT_EQ(Ease(Easing::EaseOutBounce, 0.5f), 0.765625f);
    EXPECT_EQ(Ease(Easing::EaseInOutBounce, 0.5f), 0.5f);
    EXPECT_EQ(Ease(Easing::EaseInOutExpo, 0.5f), 0.5f);
    EXPECT_EQ(Ease(Easing::EaseInOutQuad, 0.5f), 0.5f);
    EXPECT_EQ(Ease(Easing::EaseInOutCubic, 0.5f), 0.5f);
    EXPECT_EQ(Ease(Easing::EaseInOutBack, 0.5f), 0.5f);
}

TEST(Easing, InOutCurvesAreContinuousAtHalf) {
    // The largest float below 0.5, so it takes the first half of each formula while 0.5 itself
    // takes the second.
    const float below = std::nextafter(0.5f, 0.0f);
    for (Easing e : {Easing::EaseInOutBounce, Easing::EaseInOutExpo, Easing::EaseInOutQuad, Easing::EaseInOutCubic}) {
        EXPECT_NEAR(Ease(e, below), Ease(e, 0.5f), 1e-5f) << static_cast<int>(e);
    }
}

TEST(Easing, BounceBranches) {
    // One point in each branch of the shared bounce.
    EXPECT_EQ(EaseOutBounce(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(EaseOutBounce(0.2f), 7.5625f * 0.2f * 0.2f);
    // The third and fourth branches are parabolas with shifted centres, 1.5/2.75 and 2.25/2.75.
    // For 0.6 the result is about 0.0225 + 0.75 = 0.7725.
    const float y1 = 0.6f - 0.54545456f;
    EXPECT_FLOAT_EQ(EaseOutBounce(0.6f), 7.5625f * y1 * y1 + 0.75f);
    const float y2 = 0.8f - 0.8181818f;
    EXPECT_FLOAT_EQ(EaseOutBounce(0.8f), 7.5625f * y2 * y2 + 0.9375f);
    EXPECT_FLOAT_EQ(EaseOutBounce(1.0f), 1.0f);
}

TEST(Easing, UnknownValuesAreLinearAndUnwrapped) {
    // Covers Linear itself, the first number past Spring, a negative one and a large one.
    for (int value : {0, 23, -1, 1000}) {
        const auto easing = static_cast<Easing>(value);
        EXPECT_FALSE(IsEased(easing) && value != 0) << value;
        EXPECT_EQ(Ease(easing, 0.37f), 0.37f) << value;
        // -1 is no expected result, so a callback that never ran would fail the check.
        float got = -1.0f;
        auto wrapped = WrapEasing(easing, [&](float t) { got = t; });
        wrapped(0.25f);
        EXPECT_EQ(got, 0.25f) << value;
    }
    float got = -1.0f;
    // Shows that a real curve is applied: 0.5 * 0.5 = 0.25.
    auto quad = WrapEasing(Easing::EaseInQuad, [&](float t) { got = t; });
    quad(0.5f);
    EXPECT_EQ(got, 0.25f);
}

}  // namespace
}  // namespace Taleweave::Player
