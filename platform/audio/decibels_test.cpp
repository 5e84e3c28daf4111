/*
 * Checks both decibel conversions against tables of levels and gains, then chains them as a volume
 * setting would. The tables cover the edges as well as ordinary values: NaN, infinities, the
 * silent floor and the ceiling.
 */
#include "platform/audio/decibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Taleweave::Platform {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(DecibelsTest, LinearVolumesGiveTheirLevels) {
    struct Case {
        float linear;
        float decibels;
        float tolerance;
    };
    // A tolerance of 0 demands the exact result, which full volume must give: log10(1) is 0.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f},
        {0.5f, -6.0206f, 1e-4f},
        {0.1f, -20.0f, 1e-4f},
        {0.001f, -60.0f, 1e-3f},
        {2.0f, 6.0206f, 1e-4f},
        // Zero and everything below the smallest positive float count as that float.
        {std::numeric_limits<float>::denorm_min(), -897.0f, 0.5f},
        {0.0f, -897.0f, 0.5f},
        {-1.0f, -897.0f, 0.5f},
        {kNaN, -897.0f, 0.5f},
    };
    for (const Case& c : cases) {
        const float db = LinearToDecibels(c.linear);
        EXPECT_TRUE(std::isfinite(db)) << c.linear;
        EXPECT_NEAR(db, c.decibels, c.tolerance) << c.linear;
    }
}

TEST(DecibelsTest, LevelsGiveGainsWithASilentFloor) {
    struct Case {
        float decibels;
        float gain;
        float tolerance;
    };
    // The floor itself is silent, while −79.9 dB just above it still gives a small gain. At the
    // other end, +40 dB gives 10 and not 100.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},     {-6.0206f, 0.5f, 1e-5f}, {-20.0f, 0.1f, 1e-6f}, {-79.9f, 1.0116e-4f, 1e-7f},
        {-80.0f, 0.0f, 0.0f},   {-897.0f, 0.0f, 0.0f},   {-kInf, 0.0f, 0.0f},   {kNaN, 0.0f, 0.0f},
        {6.0206f, 2.0f, 1e-4f}, {40.0f, 10.0f, 1e-4f},  // above the ceiling of +20 dB
        {kInf, 10.0f, 1e-4f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DecibelsToGain(c.decibels), c.gain, c.tolerance) << c.decibels;
    }
}

TEST(DecibelsTest, SettingsVolumeZeroRoundTripsToSilence) {
    const float db = LinearToDecibels(0.0f);
    // The smallest positive float is 2^-149, so the level is 20 × −44.85, about −897.07 dB.
    EXPECT_LT(db, -896.0f);
    EXPECT_EQ(DecibelsToGain(db), 0.0f);
    EXPECT_NEAR(DecibelsToGain(LinearToDecibels(0.25f)), 0.25f, 1e-6f);
}

}  // namespace
}  // namespace Taleweave::Platform
