/*
 * Checks that clips report the shape they were made with, that bad shapes return null with a
 * telling message, and that float samples which are not finite become zero. Streaming is tested
 * without audio output: a stub supplies the stream while claim tokens pass from one voice to the
 * next.
 */
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Taleweave::Platform {
namespace {

// Yields no samples and accepts any seek; the tests need a non-null stream but never read it.
class NoStream final : public PcmStream {
public:
    std::size_t Read(std::span<float> /*out*/) override { return 0; }
    bool Seek(std::uint64_t /*frame*/) override { return true; }
};

TEST(AudioClipTest, DecodedClipKnowsItsShape) {
    // 44100 interleaved samples over 2 channels make 22050 frames, which last one second at 22050
    // Hz.
    auto clip = AudioClip::FromPcm16("voice/a01", 2, 22050, std::vector<std::int16_t>(44100));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "voice/a01");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Samples(), 22050u);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_FALSE(clip->IsStreamed());
    EXPECT_EQ(clip->Format(), SampleFormat::Int16);
    clip->SetName("renamed");
    EXPECT_EQ(clip->Name(), "renamed");
}

TEST(AudioClipTest, FloatSamplesThatAreNotNumbersPlayAsSilence) {
    auto clip = AudioClip::FromFloat(
        "f", 1, 8000, {0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.25f});
    ASSERT_NE(clip, nullptr);
    const auto samples = clip->FloatSamples();
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_EQ(samples[1], 0.0f);
    EXPECT_EQ(samples[2], 0.0f);
    EXPECT_EQ(samples[3], -0.25f);
}

TEST(AudioClipTest, BadShapesAreRefusedWithAReason) {
    struct Case {
        int channels;
        int rate;
        std::size_t samples;
        const char* reason;
    };
    // Each row breaks one rule, and its reason is a fragment of the message that rule must give.
    // The 3 stereo samples hold one full frame, so they get past the empty check and fail on the
    // remainder.
    const Case cases[] = {
        {0, 44100, 10, "channels"},      {3, 44100, 12, "channels"},         {-1, 44100, 10, "channels"},
        {1, 0, 10, "sample rate"},       {1, 10'000'000, 10, "sample rate"}, {1, 44100, 0, "no samples"},
        {2, 44100, 3, "inside a frame"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::FromPcm16("x", c.channels, c.rate, std::vector<std::int16_t>(c.samples), &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(AudioClip::Streamed("s", 2, 44100, 100, nullptr, &error), nullptr);
    EXPECT_NE(error.find("no stream"), std::string::npos);
    // Having a stream does not excuse a length of zero frames.
    EXPECT_EQ(AudioClip::Streamed("s", 2, 44100, 0, std::make_unique<NoStream>(), &error), nullptr);
}

TEST(AudioClipTest, StreamedClipHandsItsStreamToOneVoiceAtATime) {
    auto clip = AudioClip::Streamed("bgm/title", 2, 48000, 96000, std::make_unique<NoStream>());
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsStreamed());
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    EXPECT_TRUE(clip->Int16Samples().empty());
    const auto first = clip->ClaimStream();
    EXPECT_TRUE(clip->HoldsStream(first));
    // Each claim raises the counter, so the first token goes stale here.
    const auto second = clip->ClaimStream();
    EXPECT_FALSE(clip->HoldsStream(first));
    EXPECT_TRUE(clip->HoldsStream(second));
}

}  // namespace
}  // namespace Taleweave::Platform
