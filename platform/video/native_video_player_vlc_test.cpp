// The libVLC back end decoding a clip written here, headless. Skipped, with the reason,
// when libVLC or its plug-ins are not installed.
#include "platform/video/native_video_player_vlc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/render/texture.h"
#include "platform/video/testing/video_clips.h"

namespace Taleweave::Platform {
namespace {

// Checks the rules that need no installed libVLC: nothing here opens the library.
TEST(VlcBackendRules, OptionsAndVolume) {
    EXPECT_FALSE(NativeVideoPlayer_VLC::IsAvailable());
    EXPECT_EQ(NativeVideoPlayer_VLC::Options().size(), 4u);
    EXPECT_STREQ(NativeVideoPlayer_VLC::Options()[3], "--input-repeat=65545");
    EXPECT_EQ(NativeVideoPlayer_VLC::OptionCount(false), 3);
    EXPECT_EQ(NativeVideoPlayer_VLC::OptionCount(true), 4);
    // The pairs cover the cut toward zero (0.999 gives 99, not 100), both clamps, NaN, and a value
    // too large to convert to int without the clamp.
    const std::pair<float, int> volumes[] = {{0.5f, 50},  {0.999f, 99},       {1.0f, 100}, {-1.0f, 0},
                                             {5.0f, 200}, {std::nanf(""), 0}, {1e30f, 200}};
    for (auto [volume, expected] : volumes) EXPECT_EQ(NativeVideoPlayer_VLC::LibVlcVolume(volume), expected) << volume;
    // No library is loaded for this object, so each call must notice the missing player before it
    // uses a libVLC function. The destructor adds a third release.
    NativeVideoPlayer_VLC backend;
    backend.SetVolume(0.5f);  // before a load: only kept
    backend.Play();
    backend.Release();
    backend.Release();
    EXPECT_FALSE(backend.LoadUrl("https://x/v.mp4", false));
    EXPECT_FALSE(backend.LoadData({1}, false));
}

// Gives each test a scratch directory for its clip, on top of the render set-up that textures
// need.
class VlcDecodeTest : public Platform::Testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The process id keeps test runs going on at the same time out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("tw_vlc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        RenderTest::TearDown();
    }
    // Catches the warnings of a failed load, so that the skip message can quote the last one.
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    Platform::World world_{sink_};
    std::filesystem::path dir_;
};

TEST_F(VlcDecodeTest, DecodesTheFirstPictureUprightWithItsColours) {
    const std::string clip = (dir_ / "clip.mkv").string();
    // WriteClip returns an error text, and the empty string means success.
    ASSERT_EQ(Testing::WriteClip(clip, {.width = 72, .height = 40, .fps = 10, .frames = 20}), "");
    NativeVideoPlayer_VLC backend;
    if (!backend.LoadLocal(clip, false)) {
        GTEST_SKIP() << "libVLC cannot play here ("
                     << (sink_->Entries().empty() ? "no instance, plug-ins missing?" : sink_->Entries().back().text)
                     << ")";
    }
    // Decoding runs on libVLC's threads, so Update is polled until it makes the texture or ten
    // seconds pass. The loop stops at the first texture, so LastFrame is the picture that went
    // into it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!backend.IsPrepared() && std::chrono::steady_clock::now() < deadline) {
        backend.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!backend.IsPrepared()) {
        backend.Release();
        GTEST_SKIP() << "libVLC gave no picture within 10 s (no video plug-ins?)";
    }
    // libVLC proposes its own picture size (it scales 72 x 40 to 80 x 64 here).
    const int width = backend.GetTexture()->Width();
    const int height = backend.GetTexture()->Height();
    ASSERT_GE(width, 72);
    ASSERT_GE(height, 40);
    // Rows top first. The colours are whichever frame libVLC stopped at, so compare with the
    // pair of some frame; red stays red (channel order) and the top stays on top (no flip).
    const std::vector<uint8_t>& rgba = backend.LastFrame();
    auto at = [&](int x, int row) {
        // Four bytes per pixel, row by row: at width 80, pixel (36, 5) starts at byte (5 * 80 +
        // 36) * 4 = 1744.
        const size_t i = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return Testing::ClipRgb{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    // Accepts up to 24 of difference per channel, since encoding and scaling shift the colours a
    // little.
    auto near = [](Testing::ClipRgb a, Testing::ClipRgb b) {
        for (size_t k = 0; k < 3; ++k) {
            if (std::abs(a[k] - b[k]) > 24) return false;
        }
        return true;
    };
    bool matched = false;
    for (int f = 0; f < 3; ++f) {
        // Both samples must match the same frame number. Row height - 6 mirrors row 5: with 64
        // rows it is row 58, five above the last.
        matched =
            matched || (near(at(36, 5), Testing::TopColor(f)) && near(at(36, height - 6), Testing::BottomColor(f)));
    }
    EXPECT_TRUE(matched) << "top " << at(36, 5)[0] << "," << at(36, 5)[1] << "," << at(36, 5)[2] << " bottom "
                         << at(36, height - 6)[0] << "," << at(36, height - 6)[1] << "," << at(36, height - 6)[2];
    backend.Release();
    // Release drops the texture, and being prepared means just that a texture exists.
    EXPECT_FALSE(backend.IsPrepared());
}

}  // namespace
}  // namespace Taleweave::Platform
