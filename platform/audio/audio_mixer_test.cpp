/*
 * Exercises the mixer without a device: a lambda records every gain the hook receives, and the
 * level is set directly or by exposed name. Gains computed from audible levels are compared within
 * a small tolerance.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Taleweave::Platform {
namespace {

TEST(AudioMixerTest, MasterLevelReachesTheDeviceAsGain) {
    std::vector<float> applied;
    AudioMixer mixer([&](float gain) { applied.push_back(gain); });
    EXPECT_EQ(mixer.MasterLevelDb(), 0.0f);
    EXPECT_EQ(mixer.MasterGain(), 1.0f);

    mixer.SetMasterLevelDb(-6.0206f);
    mixer.SetMasterLevelDb(-6.0206f);  // unchanged gain: not applied again
    mixer.SetMasterLevelDb(-897.17f);
    mixer.SetMasterLevelDb(std::numeric_limits<float>::quiet_NaN());  // ignored
    // Four calls but two gains: the repeat changes nothing and NaN returns early.
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_NEAR(applied[0], 0.5f, 1e-5f);
    EXPECT_EQ(applied[1], 0.0f);
    EXPECT_FLOAT_EQ(mixer.MasterLevelDb(), -897.17f);
    EXPECT_EQ(mixer.MasterGain(), 0.0f);
}

TEST(AudioMixerTest, ExposedNameAddressesTheMasterLevel) {
    AudioMixer mixer;
    float value = 1.0f;
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", -10.0f));
    EXPECT_FALSE(mixer.GetFloat("MasterVolume", value));
    // A failed read must leave the caller's variable untouched.
    EXPECT_EQ(value, 1.0f);

    mixer.ExposeMasterLevel("MasterVolume");
    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -20.0f));
    EXPECT_TRUE(mixer.GetFloat("MasterVolume", value));
    EXPECT_EQ(value, -20.0f);
    // -20 dB is 10 to the power of -20/20, which is 0.1.
    EXPECT_NEAR(mixer.MasterGain(), 0.1f, 1e-6f);
    EXPECT_FALSE(mixer.SetFloat("mastervolume", 0.0f));  // names are exact
}

}  // namespace
}  // namespace Taleweave::Platform
