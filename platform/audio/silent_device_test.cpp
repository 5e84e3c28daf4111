/*
 * Checks the silent device's clock and limits through the public audio interface. Time passes only
 * through the steps given to Update, so the tests need no waiting and the expected frame positions
 * are exact. One test reaches the silent device by way of a failed open instead of creating it
 * directly.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"

namespace Taleweave::Platform {
namespace {

// At the default rate of 1000 one frame lasts one millisecond, so steps in seconds turn into frame
// counts directly.
std::shared_ptr<AudioClip> Tone(const char* name, std::size_t frames, int rate = 1000) {
    return AudioClip::FromPcm16(name, 1, rate, std::vector<std::int16_t>(frames, 1000));
}

TEST(SilentAudioDeviceTest, SourcesKeepTimeWithoutOutput) {
    auto device = CreateSilentAudioDevice();
    EXPECT_TRUE(device->IsSilent());
    auto source = device->CreateSource();
    source->SetClip(Tone("a", 1000));  // one second
    source->Play();
    device->Update(0.25f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->TimeSamples(), 250u);
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);

    source->Pause();
    device->Update(0.5f);
    EXPECT_TRUE(source->IsPaused());
    EXPECT_EQ(source->TimeSamples(), 250u);
    source->UnPause();
    // 250 + 800 = 1050 frames passes the end at 1000; the 0.5 s spent paused adds nothing.
    device->Update(0.8f);
    EXPECT_FALSE(source->IsPlaying());  // ended, back at the start
    EXPECT_EQ(source->TimeSamples(), 0u);

    source->SetLoop(true);
    source->SetTimeSamples(900);
    source->Play();
    // 900 + 200 = 1100 wraps to 100 in the 1000-frame clip.
    device->Update(0.2f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->TimeSamples(), 100u);
    source->Stop();
    EXPECT_EQ(source->TimeSamples(), 0u);
}

TEST(SilentAudioDeviceTest, OneShotsOverlapAndRunOut) {
    auto device = CreateSilentAudioDevice();
    auto source = device->CreateSource();
    source->PlayOneShot(Tone("short", 100));
    source->PlayOneShot(Tone("long", 500));
    EXPECT_EQ(source->OneShotCount(), 2u);
    // 200 frames finish the 100-frame shot and leave the 500-frame one running.
    device->Update(0.2f);
    EXPECT_EQ(source->OneShotCount(), 1u);
    source->Stop();
    EXPECT_EQ(source->OneShotCount(), 0u);
    for (std::size_t i = 0; i < AudioSource::kMaxOneShots + 3; ++i) {
        source->PlayOneShot(Tone("many", 100));
    }
    EXPECT_EQ(source->OneShotCount(), AudioSource::kMaxOneShots);
}

TEST(SilentAudioDeviceTest, FallbackWhenNoOutputOpens) {
    AudioDeviceOptions options;
    options.deviceName = "no such output device";
    std::string error;
    auto device = OpenAudioDeviceOrSilent(options, error);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_NE(error.find("no such output device"), std::string::npos) << error;
    EXPECT_FALSE(device->Render(std::span<float>()));
}

TEST(SilentAudioDeviceTest, OddValuesAreClamped) {
    auto device = CreateSilentAudioDevice();
    auto source = device->CreateSource();
    source->SetVolume(3.0f);
    EXPECT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_EQ(source->Volume(), 0.0f);
    source->SetPitch(0.0f);
    EXPECT_EQ(source->Pitch(), AudioSource::kMinPitch);
    source->SetTimeSamples(5);  // no clip: stays at 0
    EXPECT_EQ(source->TimeSamples(), 0u);
    source->SetClip(Tone("a", 100));
    source->SetTimeSamples(1'000'000);
    EXPECT_EQ(source->TimeSamples(), 99u);
    // Far more frames than a 64-bit count holds, so the position must end on the last frame, 99.
    source->SetTime(1e30f);
    EXPECT_EQ(source->TimeSamples(), 99u);
    source->Play();  // and nothing breaks on a huge or negative step
    // The negative step counts as 0; the huge one then runs past the end even at the minimum pitch
    // set above.
    device->Update(-5.0f);
    device->Update(1e30f);
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace Taleweave::Platform
