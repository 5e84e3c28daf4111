// Plays through OpenAL Soft's wave-file writer (the "wave" driver, set up by a config file
// named in ALSOFT_CONF) and reads back what was written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_device.h"

namespace Taleweave::Platform {
namespace {

namespace fs = std::filesystem;

// The clip and the output share this rate, so samples can be compared one to one without
// resampling. 4800 frames last 0.1 s.
constexpr int kRate = 48000;
constexpr std::size_t kFrames = 4800;

// Values run from 1/2048 to 1000/2048 and repeat every 1000 frames. They are never 0, so the
// clip's first frame stands out from silence, and the opposite sign on the right channel shows up
// swapped channels.
float Pattern(std::size_t frame, int channel) {
    const float value = static_cast<float>(frame % 1000 + 1) / 2048.0f;
    return channel == 0 ? value : -value;
}

// Samples are interleaved by channel. The format fields stay 0 unless a format chunk comes before
// the data chunk.
struct WaveFile {
    int formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<float> samples;
};

// Copies the bytes because a chunk field may sit at an unaligned address. They are taken in host
// order, which matches RIFF on a little-endian machine.
std::uint32_t Le32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint16_t Le16(const char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Reads a RIFF/WAVE file of 32-bit float samples.
bool ReadWave(const fs::path& path, WaveFile& wave) {
    // A file that cannot be opened yields an empty string, which the size check below turns into
    // false.
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    for (std::size_t at = 12; at + 8 <= data.size();) {
        const std::string id = data.substr(at, 4);
        const std::size_t size = Le32(data.data() + at + 4);
        const char* body = data.data() + at + 8;
        // A chunk that claims more bytes than the file holds means the file was cut short or its
        // sizes are not final.
        if (at + 8 + size > data.size()) {
            return false;
        }
        // The byte rate and block alignment at offsets 8 to 13 are skipped, since no test needs
        // them.
        if (id == "fmt " && size >= 16) {
            wave.formatTag = Le16(body);
            wave.channels = Le16(body + 2);
            wave.rate = static_cast<int>(Le32(body + 4));
            wave.bits = Le16(body + 14);
        } else if (id == "data") {
            wave.samples.resize(size / 4);
            std::memcpy(wave.samples.data(), body, wave.samples.size() * 4);
            return true;
        }
        // Chunks start on even offsets, so an odd body has a pad byte: a size of 5 moves on by 8 +
        // 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

// Points OpenAL Soft at a file in place of a sound card. The folder and output path are shared by
// the whole suite, and each playback writes the same file again, so a result must be read before
// the next device opens.
class WaveOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // OpenAL Soft reads its configuration once, at its first call in the process.
        dir_ = fs::temp_directory_path() / ("tw_audio_wave_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        output_ = dir_ / "out.wav";
        const fs::path config = dir_ / "alsoft.conf";
        // The temporary stream closes at the end of this statement, so the configuration is on
        // disk before a device opens. The float format and the disabled limiter keep the written
        // samples comparable with the computed ones.
        std::ofstream(config) << "[general]\n"
                                 "drivers = wave\n"
                                 "frequency = "
                              << kRate
                              << "\n"
                                 "channels = stereo\n"
                                 "sample-type = float32\n"
                                 "output-limiter = false\n"
                                 "[wave]\n"
                                 "file = "
                              << output_.string() << "\n";
        ::setenv("ALSOFT_CONF", config.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Plays the pattern clip at the given master level and source volume; returns the file.
    static WaveFile PlayAndRead(float masterDb, float volume) {
        std::string error;
        auto device = OpenAudioDevice({}, error);
        // An ASSERT cannot be used in a function that returns a value, so the null case is
        // recorded here and left by hand below.
        EXPECT_NE(device, nullptr) << error;
        if (device == nullptr) {
            return {};
        }
        EXPECT_FALSE(device->IsSilent());
        std::vector<float> samples(kFrames * 2);
        for (std::size_t i = 0; i < kFrames; ++i) {
            samples[i * 2] = Pattern(i, 0);
            samples[i * 2 + 1] = Pattern(i, 1);
        }
        auto clip = AudioClip::FromFloat("tone", 2, kRate, std::move(samples));
        auto source = device->CreateSource();
        // Both levels are set before Play so that the first frame already has the final gain.
        device->Mixer().SetMasterLevelDb(masterDb);
        source->SetVolume(volume);
        source->SetClip(clip);
        source->Play();
        // The clip needs about 0.1 s; the limit keeps a source that never ends from hanging the
        // test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (source->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            device->Update(0.005f);
        }
        EXPECT_FALSE(source->IsPlaying());
        // Let the writer pass the end of the clip, then close the output so the file is whole.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        source.reset();
        clip.reset();
        device.reset();
        WaveFile wave;
        EXPECT_TRUE(ReadWave(output_, wave));
        return wave;
    }

    static inline fs::path dir_;
    static inline fs::path output_;
};

TEST_F(WaveOutputTest, ClipSamplesReachTheFileAtTheMasterLevel) {
    struct Case {
        float masterDb;
        float volume;
        float gain;
    };
    // The gain is 10^(dB/20) times the source volume: −6.0206 dB gives 0.5, and −20 dB gives 0.1,
    // which a volume of 0.5 halves to 0.05.
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f},
        {-6.0206f, 1.0f, 0.5f},
        {-20.0f, 0.5f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.masterDb);
        const WaveFile wave = PlayAndRead(c.masterDb, c.volume);
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.rate, kRate);
        EXPECT_EQ(wave.bits, 32);
        std::size_t first = 0;
        // The output may run for a while before the clip starts, so the leading zeros are skipped
        // rather than counted.
        while (first < wave.samples.size() && wave.samples[first] == 0.0f) {
            ++first;
        }
        ASSERT_EQ(first % 2, 0u) << "the clip should start on a left sample";
        ASSERT_GE(wave.samples.size(), first + kFrames * 2) << "clip missing from the file";
        const std::size_t start = first / 2;
        for (std::size_t i = 0; i < kFrames; ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                const float got = wave.samples[(start + i) * 2 + static_cast<std::size_t>(ch)];
                const float expected = Pattern(i, ch) * c.gain;
                // The relative part allows for rounding in the gain, the fixed part for values
                // near 0. At 0.488 the margin is about 0.00005.
                ASSERT_NEAR(got, expected, 1e-6f + std::fabs(expected) * 1e-4f) << "frame " << i << " channel " << ch;
            }
        }
        for (std::size_t i = (start + kFrames) * 2; i < wave.samples.size(); ++i) {
            ASSERT_EQ(wave.samples[i], 0.0f) << "sound after the clip ended, sample " << i;
        }
    }
}

TEST_F(WaveOutputTest, SilentLevelsWriteSilence) {
    // −897 dB is what a volume setting of 0 becomes; −80 dB is the mixer's floor.
    for (const float db : {-897.17f, -80.0f, -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(db);
        const WaveFile wave = PlayAndRead(db, 1.0f);
        // Without this an empty or short file would pass the loop below.
        ASSERT_GT(wave.samples.size(), kFrames * 2);
        for (const float sample : wave.samples) {
            // Exact zero shows that the floor mutes: a plain −80 dB gain of 0.0001 would leave
            // peaks near 0.00005.
            ASSERT_EQ(sample, 0.0f);
        }
    }
}

}  // namespace
}  // namespace Taleweave::Platform
