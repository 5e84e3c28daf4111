// The audio module on OpenAL Soft's wave-file writer (the "wave" driver, set up by a config file
// named in ALSOFT_CONF): a chapter's sound effect reaches the file at the master level that the
// reader's volume setting gives, and a volume of 0 writes silence.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_device.h"
#include "platform/core/guid.h"
#include "platform/core/world.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/audio.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

namespace fs = std::filesystem;

// The same rate goes into the device's configuration, so the clip needs no resampling and can be
// compared sample by sample.
constexpr int kRate = 48000;
// 0.1 s at 48000 frames a second.
constexpr std::size_t kFrames = 4800;

// Runs from 1/2048 to 1000/2048 (about 0.488) and is never 0, so the first non-zero sample in the
// file marks the start of the effect. The right channel is the negative of the left, which makes
// swapped channels show.
float Pattern(std::size_t frame, int channel) {
    const float value = static_cast<float>(frame % 1000 + 1) / 2048.0f;
    return channel == 0 ? value : -value;
}

std::shared_ptr<Platform::AudioClip> PatternClip(const std::string& name) {
    std::vector<float> samples(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i) {
        samples[i * 2] = Pattern(i, 0);
        samples[i * 2 + 1] = Pattern(i, 1);
    }
    return Platform::AudioClip::FromFloat(name, 2, kRate, std::move(samples));
}

// Gives the pattern for whatever name is asked, and completes at once.
class PatternLoader final : public TypedAssetLoader<Platform::AudioClip> {
public:
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override {
        asset = PatternClip(names.front());
        onComplete();
    }
    void Release() override { asset.reset(); }
};

// Walks the chunks of a RIFF file up to "data" and returns its samples, or nothing when the file
// is missing, cut short or of another kind. The format chunk is passed over: the samples are taken
// as 32-bit floats because the configuration asks for them.
std::vector<float> ReadFloatWave(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) return {};
    for (std::size_t at = 12; at + 8 <= data.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, data.data() + at + 4, 4);
        // A chunk that claims to reach past the end of the file is refused, which keeps the copy
        // below within the data.
        if (at + 8 + size > data.size()) return {};
        if (data.compare(at, 4, "data") == 0) {
            std::vector<float> samples(size / 4);
            std::memcpy(samples.data(), data.data() + at + 8, samples.size() * 4);
            return samples;
        }
        // Chunks start on even offsets: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

class AudioWaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // OpenAL reads its configuration once a process: every run of the suite in this process
        // (a repeated test run) writes to the same folder.
        static const fs::path kFolder =
            fs::temp_directory_path() /
            ("tw_story_audio_wave_" + Platform::SystemGuidSource().NewGuid().ToCompactString());
        dir_ = kFolder;
        fs::create_directories(dir_);
        output_ = dir_ / "out.wav";
        const fs::path config = dir_ / "alsoft.conf";
        // The temporary stream closes at the end of this statement, so the configuration is
        // complete on disk before a device is opened.
        std::ofstream(config) << "[general]\ndrivers = wave\nfrequency = " << kRate
                              << "\nchannels = stereo\nsample-type = float32\noutput-limiter = false\n[wave]\nfile = "
                              << output_.string() << "\n";
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        RegisterCommandTypes();
    }
    static void TearDownTestSuite() {
        // With an error code, a folder that cannot be removed does not throw.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Plays a chapter with one sound effect at the given volume setting; returns the file.
    static std::vector<float> PlayEffect(float volume) {
        std::string error;
        auto device = Platform::OpenAudioDevice({}, error);
        // EXPECT with a return of its own, as ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(device, nullptr) << error;
        if (device == nullptr) return {};
        device->Mixer().ExposeMasterLevel("Master");
        std::vector<float> samples;
        {
            StoryContext::Scope story;  // each play is a story of its own
            Platform::World world(std::make_shared<Platform::CaptureSink>());
            world.CreateObject("engine").AddComponent<Engine>();
            Audio::Setup setup{device->CreateSource(),
                               device->CreateSource(),
                               device->CreateSource(),
                               device->CreateSource(),
                               &device->Mixer(),
                               "Master",
                               nullptr,
                               &PreloadWith<PatternLoader>,
                               &PreloadWith<PatternLoader>,
                               [](float) {}};
            // Taken before setup is moved into the component.
            auto sfx = setup.sfx;
            world.CreateObject("audio").AddComponent<Audio>(std::move(setup));
            EngineSettings settings;
            settings.mainVolume = volume;
            // Applied after the component exists, so that the module is there to receive it.
            Engine::ApplySettings(&settings);

            auto chapter = std::make_shared<Chapter>();
            Chapter::CommandState state;
            auto effect = std::make_shared<Commands::Audio::PlaySFX>();
            effect->name = "tone";
            state.commands.push_back(effect);
            chapter->states.push_back(state);
            Engine::SetChapter(chapter, nullptr);
            Engine::Load(std::nullopt, nullptr);
            EXPECT_EQ(sfx->OneShotCount(), 1u);

            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The loop sleeps as long as it ticks, since the device plays in real time: 0.1 s is
            // about 20 rounds. The deadline keeps an effect that never ends from hanging the test.
            while (sfx->OneShotCount() > 0 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                world.Tick(0.005f);
                device->Update(0.005f);
            }
            EXPECT_EQ(sfx->OneShotCount(), 0u);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Engine::Reset();
        }
        // The world and its sources went with the block above; the device closes before the file
        // is read, so the writer is done with it.
        device.reset();
        return ReadFloatWave(output_);
    }

    static inline fs::path dir_;
    static inline fs::path output_;
};

TEST_F(AudioWaveTest, EffectReachesTheFileAtTheVolumeSettingsMasterLevel) {
    const std::vector<float> samples = PlayEffect(0.5f);
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    // An even index is a left sample. Neither channel of the pattern holds a 0, so an odd one
    // would mean that the first left sample was lost.
    ASSERT_EQ(first % 2, 0u);
    ASSERT_GE(samples.size(), first + kFrames * 2) << "effect missing from the file";
    const std::size_t start = first / 2;
    for (std::size_t i = 0; i < kFrames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            const float got = samples[(start + i) * 2 + static_cast<std::size_t>(ch)];
            // A setting of 0.5 becomes about -6.02 dB on the mixer, which is a gain of 0.5 again.
            const float expected = Pattern(i, ch) * 0.5f;
            // At frame 999 the expected 0.244 allows an error of about 0.00025; the fixed part
            // covers the smallest values.
            ASSERT_NEAR(got, expected, 1e-5f + std::fabs(expected) * 1e-3f) << "frame " << i << " channel " << ch;
        }
    }
}

TEST_F(AudioWaveTest, VolumeZeroWritesSilence) {
    const std::vector<float> samples = PlayEffect(0.0f);
    // Without this, an empty or unreadable file would pass as silence.
    ASSERT_GT(samples.size(), kFrames * 2);
    for (const float sample : samples) ASSERT_EQ(sample, 0.0f);
}

}  // namespace
}  // namespace Taleweave::Player
