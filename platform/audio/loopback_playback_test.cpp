// Plays through an OpenAL loopback device, which mixes on demand, so what a source plays can be
// compared sample by sample.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/audio/audio_device.h"

namespace Taleweave::Platform {
namespace {

// Clips and device share this rate, so at pitch 1 no resampling changes the samples being
// compared.
constexpr int kRate = 48000;

// Distinct, exactly representable values per frame and channel.
float Pattern(std::uint64_t frame, int channel) {
    // Values run from 1/2048 to 1000/2048. None is 0, so a pattern frame cannot pass for silence,
    // and two overlapping clips still stay below full scale.
    const float value = static_cast<float>(frame % 1000 + 1) / 2048.0f;
    // The right channel is negated, so swapped or merged channels fail the comparison.
    return channel == 0 ? value : -value;
}

std::shared_ptr<AudioClip> PatternClip(const char* name, std::size_t frames) {
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i * 2] = Pattern(i, 0);
        samples[i * 2 + 1] = Pattern(i, 1);
    }
    return AudioClip::FromFloat(name, 2, kRate, std::move(samples));
}

// A stream of the pattern, `frames` long; can be told to fail.
class PatternStream final : public PcmStream {
public:
    explicit PatternStream(std::uint64_t frames, bool throwOnRead = false) : frames_(frames), throws_(throwOnRead) {}
    std::size_t Read(std::span<float> out) override {
        if (throws_) {
            throw std::runtime_error("broken file");
        }
        std::size_t n = 0;
        // Counts frames, not floats, and stops at the end of the data. The last read may therefore
        // be short and later ones return 0.
        for (; n < out.size() / 2 && position_ < frames_; ++n, ++position_) {
            out[n * 2] = Pattern(position_, 0);
            out[n * 2 + 1] = Pattern(position_, 1);
        }
        ++reads;
        return n;
    }
    bool Seek(std::uint64_t frame) override {
        // Seeking to exactly the end is allowed; the next read then gives 0 frames.
        if (frame > frames_) {
            return false;
        }
        position_ = frame;
        return true;
    }
    // Counts the reads that did not throw, so a test can tell chunked reading from one big read.
    int reads = 0;

private:
    std::uint64_t frames_;
    std::uint64_t position_ = 0;
    bool throws_;
};

class LoopbackPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioDeviceOptions options;
        options.loopback = true;
        options.sampleRate = kRate;
        std::string error;
        device_ = OpenAudioDevice(options, error);
        if (device_ == nullptr) {
            // Skipping here keeps the test body from running with a null device where OpenAL has
            // no loopback support.
            GTEST_SKIP() << error;
        }
    }

    // Renders `frames` frames, updating the device every 480 frames (100 updates a second).
    std::vector<float> Render(std::size_t frames) {
        std::vector<float> out(frames * 2);
        // Mixing and updating take turns as in a frame loop: 2400 frames make five rounds of 480.
        // Stream queues are refilled only in Update, so one long mix without it could run them
        // dry.
        for (std::size_t done = 0; done < frames;) {
            const std::size_t step = std::min<std::size_t>(480, frames - done);
            EXPECT_TRUE(device_->Render(std::span<float>(out).subspan(done * 2, step * 2)));
            done += step;
            device_->Update(static_cast<float>(step) / kRate);
        }
        return out;
    }

    // Checks that `out` from frame `at` holds the pattern from clip frame `from`, times `gain`.
    static void ExpectPattern(const std::vector<float>& out, std::size_t at, std::uint64_t from, std::size_t frames,
                              float gain = 1.0f) {
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < 2; ++c) {
                const float expected = Pattern(from + i, c) * gain;
                const float got = out[(at + i) * 2 + static_cast<std::size_t>(c)];
                if (std::fabs(got - expected) > 1e-6f) {
                    // FAIL leaves only this helper, at the first wrong sample, so one bad mix
                    // gives one message and the test goes on.
                    FAIL() << "frame " << at + i << " channel " << c << ": " << got << " != " << expected;
                }
            }
        }
    }

    static bool Silent(const std::vector<float>& out, std::size_t at, std::size_t frames) {
        for (std::size_t i = at * 2; i < (at + frames) * 2; ++i) {
            if (out[i] != 0.0f) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<AudioDevice> device_;
};

TEST_F(LoopbackPlaybackTest, ClipPlaysItsSamplesThenStops) {
    auto source = device_->CreateSource();
    source->SetClip(PatternClip("fx", 4800));
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    auto out = Render(2400);
    ExpectPattern(out, 0, 0, 2400);
    EXPECT_EQ(source->TimeSamples(), 2400u);
    EXPECT_NEAR(source->Time(), 0.05f, 1e-6f);
    // Only 2400 of the 4800 frames are left, so the second half of this mix must be silent and the
    // position back at 0.
    out = Render(4800);
    ExpectPattern(out, 0, 2400, 2400);
    EXPECT_TRUE(Silent(out, 2400, 2400));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->TimeSamples(), 0u);
}

TEST_F(LoopbackPlaybackTest, PositionSetWhileStoppedIsWherePlayStarts) {
    auto source = device_->CreateSource();
    source->SetClip(PatternClip("bgm", 4800));
    source->SetTimeSamples(3000);
    EXPECT_EQ(source->TimeSamples(), 3000u);
    source->Play();
    auto out = Render(1800);
    // Starting inside a clip, OpenAL fades the first mix in against a click.
    EXPECT_GT(out[480 * 2 - 2], 0.0f);
    // The exact check skips that first mix: it starts at clip frame 3000 + 480 and covers the
    // other 1800 − 480 = 1320 frames.
    ExpectPattern(out, 480, 3480, 1320);

    // While playing it jumps at once.
    source->SetClip(PatternClip("bgm", 4800));
    source->Play();
    Render(480);
    source->SetTimeSamples(100);
    out = Render(480);
    ExpectPattern(out, 0, 100, 480);
}

TEST_F(LoopbackPlaybackTest, LoopingWrapsAndPauseHolds) {
    auto source = device_->CreateSource();
    source->SetClip(PatternClip("amb", 1000));
    source->SetLoop(true);
    source->Play();
    auto out = Render(2880);
    ExpectPattern(out, 0, 0, 2880);  // the pattern repeats every 1000 frames too
    EXPECT_TRUE(source->IsPlaying());
    // 2880 frames are two full rounds of 1000 plus 880.
    EXPECT_EQ(source->TimeSamples(), 880u);

    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    out = Render(960);
    EXPECT_TRUE(Silent(out, 0, 960));
    EXPECT_EQ(source->TimeSamples(), 880u);
    source->UnPause();
    out = Render(480);
    ExpectPattern(out, 0, 880, 480);
}

TEST_F(LoopbackPlaybackTest, OneShotsSoundTogetherAndStopWithTheSource) {
    auto source = device_->CreateSource();
    auto clip = PatternClip("sfx", 960);
    source->PlayOneShot(clip);
    source->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(source->OneShotCount(), 2u);
    EXPECT_FALSE(source->IsPlaying());
    auto out = Render(480);
    // Both one-shots start on the same frame, so their samples add up to 1 + 0.5 = 1.5 times the
    // pattern.
    ExpectPattern(out, 0, 0, 480, 1.5f);
    source->Stop();
    EXPECT_EQ(source->OneShotCount(), 0u);
    out = Render(480);
    EXPECT_TRUE(Silent(out, 0, 480));

    source->PlayOneShot(clip);
    Render(1920);
    EXPECT_EQ(source->OneShotCount(), 0u);  // ran out and was retired
}

TEST_F(LoopbackPlaybackTest, MasterLevelAndVolumeScaleTheMix) {
    auto source = device_->CreateSource();
    source->SetClip(PatternClip("v", 4800));
    // 10^(−6.0206/20) is 0.5, the gain expected below.
    device_->Mixer().SetMasterLevelDb(-6.0206f);
    source->Play();
    auto out = Render(960);
    ExpectPattern(out, 0, 0, 960, 0.5f);

    // Far below the −80 dB floor, so the gain is exactly 0 and the mix can be compared with 0.0f.
    device_->Mixer().SetMasterLevelDb(-897.17f);
    Render(480);  // the gain change may glide over one mix
    out = Render(960);
    EXPECT_TRUE(Silent(out, 0, 960));

    device_->Mixer().SetMasterLevelDb(0.0f);
    source->SetVolume(0.25f);
    Render(480);
    out = Render(480);
    // The clip went on playing while silent. TimeSamples now stands after the block just mixed, so
    // the block began 480 frames earlier.
    ExpectPattern(out, 0, source->TimeSamples() - 480, 480, 0.25f);
}

TEST_F(LoopbackPlaybackTest, PitchSpeedsPlaybackUp) {
    auto source = device_->CreateSource();
    source->SetClip(PatternClip("p", 48000));
    source->SetPitch(2.0f);
    source->Play();
    Render(4800);
    // 4800 output frames at double speed use up 9600 clip frames; the tolerance leaves room for
    // rounding in the resampler.
    EXPECT_NEAR(static_cast<double>(source->TimeSamples()), 9600.0, 2.0);
}

TEST_F(LoopbackPlaybackTest, StreamedClipPlaysThroughItsQueue) {
    auto stream = std::make_unique<PatternStream>(30000);
    // Taken before the move below, because the unique_ptr is empty afterwards.
    auto* reader = stream.get();
    auto clip = AudioClip::Streamed("bgm/long", 2, kRate, 30000, std::move(stream));
    ASSERT_NE(clip, nullptr);
    auto source = device_->CreateSource();
    source->SetClip(clip);
    source->Play();
    auto out = Render(24000);
    ExpectPattern(out, 0, 0, 24000);
    EXPECT_EQ(source->TimeSamples(), 24000u);
    // A buffer holds a quarter second, 12000 frames here, so 30000 frames take three reads: 12000,
    // 12000 and 6000.
    EXPECT_GT(reader->reads, 2);  // fed in chunks, not read whole
    out = Render(12000);
    ExpectPattern(out, 0, 24000, 6000);
    EXPECT_TRUE(Silent(out, 6000, 6000));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(LoopbackPlaybackTest, StreamedClipLoopsAndSeeks) {
    auto clip = AudioClip::Streamed("bgm/loop", 2, kRate, 7000, std::make_unique<PatternStream>(7000));
    auto source = device_->CreateSource();
    source->SetClip(clip);
    source->SetLoop(true);
    source->SetTimeSamples(5000);
    source->Play();
    auto out = Render(4800);
    // From 5000 there are 2000 frames to the end, then the loop supplies the other 2800 from frame
    // 0.
    ExpectPattern(out, 0, 5000, 2000);
    ExpectPattern(out, 2000, 0, 2800);
    EXPECT_EQ(source->TimeSamples(), 2800u);

    source->SetTimeSamples(6500);
    out = Render(960);
    ExpectPattern(out, 0, 6500, 500);
    ExpectPattern(out, 500, 0, 460);

    // The loop survives a long stall of the frame loop: the queue runs dry, then restarts.
    std::vector<float> stall(kRate * 4);
    ASSERT_TRUE(device_->Render(stall));
    device_->Update(2.0f);
    EXPECT_TRUE(source->IsPlaying());
    out = Render(960);
    EXPECT_FALSE(Silent(out, 0, 960));
}

TEST_F(LoopbackPlaybackTest, BrokenStreamStopsQuietly) {
    auto clip = AudioClip::Streamed("bgm/broken", 2, kRate, 48000, std::make_unique<PatternStream>(48000, true));
    auto source = device_->CreateSource();
    source->SetClip(clip);
    // Looping is the harder case: the voice seeks back to 0 once, gets nothing again and must give
    // up instead of trying forever.
    source->SetLoop(true);
    source->Play();
    auto out = Render(960);
    EXPECT_TRUE(Silent(out, 0, 960));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(LoopbackPlaybackTest, MonoAnd16BitClipsPlayOnBothSides) {
    auto clip = AudioClip::FromPcm16("mono", 1, kRate, std::vector<std::int16_t>(4800, 16384));
    auto source = device_->CreateSource();
    source->SetClip(clip);
    source->Play();
    auto out = Render(480);
    // 16384 is half of full scale. The bound is loose because the mixer decides how much of a mono
    // clip reaches each side; the next check needs only equal sides.
    EXPECT_GT(out[200], 0.2f);
    EXPECT_FLOAT_EQ(out[200], out[201]);
}

TEST_F(LoopbackPlaybackTest, SourcesAndClipsMayOutliveTheDevice) {
    auto source = device_->CreateSource();
    auto clip = PatternClip("late", 480);
    source->SetClip(clip);
    source->Play();
    // The source and the clip's buffer share the OpenAL context, so it stays open for the calls
    // below and closes when the last holder goes.
    device_.reset();
    source->Stop();
    source.reset();
    clip.reset();
}

}  // namespace
}  // namespace Taleweave::Platform
