// The video player on clips encoded here with FFmpeg's own encoder (FFV1 in Matroska).
#include "platform/video/video_player.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/sanitizers.h"
#include "platform/core/world.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/video/testing/video_clips.h"

namespace Taleweave::Platform {
namespace {

using Testing::Rgba;

// Frame i: left half red, green or blue in turn, right half a step ahead.
Rgba Opaque(Testing::ClipRgb c) { return {c[0], c[1], c[2], 255}; }
Rgba Left(int frame) { return Opaque(Testing::TopColor(frame)); }
Rgba Right(int frame) { return Opaque(Testing::BottomColor(frame)); }

// Writes a clip of `frames` frames; empty on success, else what failed.
std::string WriteClip(const std::string& path, int width, int height, int frames, int fps) {
    return Testing::WriteClip(path,
                              {.width = width, .height = height, .fps = fps, .frames = frames, .sideBySide = true});
}

class VideoPlayerTest : public Testing::RenderTest {
protected:
    void SetUp() override {
        Testing::RenderTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("tw_video_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        clip_ = (dir_ / "clip.mkv").string();
        ASSERT_EQ(WriteClip(clip_, 33, 17, 6, 10), "");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        Testing::RenderTest::TearDown();
    }

    VideoPlayer& AddPlayer(const std::string& url, bool looping = false) {
        Object& object = world_.CreateObject("VideoPlayer");
        auto& player = object.AddComponent<VideoPlayer>();
        player.SetPlayOnAwake(false);
        player.SetUrl(url);
        player.SetLooping(looping);
        return player;
    }

    // The picture of the player's texture, read back through a blit.
    PixelImage TexturePixels(const VideoPlayer& player) {
        auto target = Target(player.Width(), player.Height());
        EXPECT_TRUE(Device().Blit(player.GetTexture(), target));
        return Device().ReadPixels(target.get());
    }

    ::testing::AssertionResult ShowsFrame(const VideoPlayer& player, int frame) {
        const PixelImage image = TexturePixels(player);
        auto left = Testing::PixelNear(image, 3, 8, Left(frame), 10);
        if (!left) return left << " (left half of frame " << frame << ")";
        auto right = Testing::PixelNear(image, 29, 8, Right(frame), 10);
        if (!right) return right << " (right half of frame " << frame << ")";
        return ::testing::AssertionSuccess();
    }

    std::filesystem::path dir_;
    std::string clip_;
    std::shared_ptr<CaptureSink> worldLog_ = std::make_shared<CaptureSink>();
    World world_{worldLog_};
};

TEST_F(VideoPlayerTest, PreparesInTheNextStepWithTheClipsSizeRateAndFirstFrame) {
    VideoPlayer& player = AddPlayer(clip_);
    int prepared = 0;
    std::vector<int64_t> frames;
    player.prepareCompleted.Subscribe([&](VideoPlayer&) { ++prepared; });
    player.frameReady.Subscribe([&](VideoPlayer&, int64_t f) { frames.push_back(f); });
    player.Prepare();
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_FALSE(player.GetTexture());
    world_.Tick(0.1f);
    ASSERT_TRUE(player.IsPrepared()) << player.LastError();
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player.Width(), 33);
    EXPECT_EQ(player.Height(), 17);
    EXPECT_DOUBLE_EQ(player.FrameRate(), 10.0);
    EXPECT_EQ(player.FrameCount(), 6);
    EXPECT_NEAR(player.Length(), 0.6, 1e-9);
    EXPECT_EQ(player.Frame(), 0);
    ASSERT_TRUE(player.GetTexture());
    EXPECT_EQ(player.GetTexture()->Width(), 33);
    EXPECT_TRUE(ShowsFrame(player, 0));
    EXPECT_EQ(frames, std::vector<int64_t>{0});
    // Not playing: time stands still.
    world_.Tick(0.1f);
    EXPECT_EQ(player.Frame(), 0);
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(VideoPlayerTest, PlaybackAdvancesWithTheSteppedClockAndStopsAtTheEnd) {
    VideoPlayer& player = AddPlayer(clip_);
    int ends = 0;
    player.loopPointReached.Subscribe([&](VideoPlayer&) { ++ends; });
    player.Play();
    player.Step(0.0);  // prepares and starts
    ASSERT_TRUE(player.IsPlaying()) << player.LastError();
    for (int frame = 1; frame < 6; ++frame) {
        player.Step(0.1);
        EXPECT_EQ(player.Frame(), frame);
        EXPECT_TRUE(ShowsFrame(player, frame));
    }
    EXPECT_EQ(ends, 0);
    player.Step(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Frame(), 5);
    EXPECT_NEAR(player.Time(), 0.6, 1e-9);

    // Half a frame's time does not change the picture; the frame loop drives it the same way.
    player.SetTime(0.0);
    player.Play();
    player.Step(0.05);
    EXPECT_EQ(player.Frame(), 0);
    world_.Tick(0.1f);
    EXPECT_EQ(player.Frame(), 1);
    // Pause keeps the place; Stop goes back to the first frame.
    player.Pause();
    player.Step(0.3);
    EXPECT_EQ(player.Frame(), 1);
    player.Stop();
    EXPECT_EQ(player.Frame(), 0);
    EXPECT_TRUE(ShowsFrame(player, 0));
}

TEST_F(VideoPlayerTest, ALoopingClipStartsAgainAndReportsTheLoopPoint) {
    VideoPlayer& player = AddPlayer(clip_, true);
    int loops = 0;
    player.loopPointReached.Subscribe([&](VideoPlayer&) { ++loops; });
    player.Play();
    player.Step(0.0);
    player.Step(0.45);  // frame 4
    EXPECT_EQ(player.Frame(), 4);
    player.Step(0.3);  // 0.75 -> 0.15: frame 1 of the second round
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(player.Frame(), 1);
    EXPECT_NEAR(player.Time(), 0.15, 1e-9);
    EXPECT_TRUE(ShowsFrame(player, 1));
    // A step longer than the clip still loops once and lands where the clock says.
    player.Step(1.3);  // 1.45 -> 0.25
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(player.Frame(), 2);
}

TEST_F(VideoPlayerTest, SeekingByTimeOrFrameShowsThatFrame) {
    VideoPlayer& player = AddPlayer(clip_);
    player.SetTime(0.35);  // remembered until prepared
    player.Prepare();
    player.Step(0.0);
    ASSERT_TRUE(player.IsPrepared());
    EXPECT_EQ(player.Frame(), 3);
    EXPECT_TRUE(ShowsFrame(player, 3));
    player.SetFrame(1);
    EXPECT_EQ(player.Frame(), 1);
    EXPECT_NEAR(player.Time(), 0.1, 1e-9);
    EXPECT_TRUE(ShowsFrame(player, 1));
    player.SetFrame(99);
    EXPECT_EQ(player.Frame(), 5);
    player.SetTime(-4.0);
    EXPECT_EQ(player.Frame(), 0);
}

TEST_F(VideoPlayerTest, MissingDamagedAndRemoteFilesAreRefusedWithAnError) {
    // Random bytes under a video name, and the first third of a real clip.
    const std::string noise = (dir_ / "noise.mkv").string();
    {
        std::ofstream out(noise, std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xFF));
    }
    const std::string cut = (dir_ / "cut.mkv").string();
    {
        std::ifstream in(clip_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(cut, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 3));
    }
    const std::string empty = (dir_ / "empty.mkv").string();
    std::ofstream(empty).close();

    struct Case {
        std::string url;
        std::string error;  // a part of the message
    };
    const Case cases[] = {
        {(dir_ / "missing.mkv").string(), "cannot open the video"},
        {noise, "noise.mkv"},
        {empty, "empty.mkv"},
        {"http://127.0.0.1:9/clip.mp4", "only local video files can be played"},
        {"", "the url is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        VideoPlayer& player = AddPlayer(c.url);
        std::string reported;
        player.errorReceived.Subscribe([&](VideoPlayer&, const std::string& message) { reported = message; });
        player.Play();
        player.Step(0.1);
        player.Step(0.1);
        EXPECT_FALSE(player.IsPrepared());
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_FALSE(player.GetTexture());
        EXPECT_NE(reported.find(c.error), std::string::npos) << reported;
        EXPECT_EQ(player.LastError(), reported);
    }
    // A cut file either plays the frames it has or is refused; it never crashes.
    VideoPlayer& player = AddPlayer(cut);
    player.Play();
    for (int i = 0; i < 10; ++i) player.Step(0.1);
    EXPECT_FALSE(player.IsPlaying());
    if (player.IsPrepared()) {
        EXPECT_LE(player.FrameCount(), 6);
    }
    EXPECT_GE(worldLog_->Count(LogLevel::Warning, "video player: "), 5u);
}

TEST_F(VideoPlayerTest, PlaysOnAwakeFromAFileUrlAndCopiesOnlyItsSettings) {
    Object& object = world_.CreateObject("Video");
    object.SetActive(false);
    auto& player = object.AddComponent<VideoPlayer>();
    player.SetUrl("file://" + clip_);
    player.SetLooping(true);
    player.SetDirectAudioVolume(0, 0.5f);
    object.SetActive(true);  // enabled: plays on awake
    world_.Tick(0.1f);
    world_.Tick(0.1f);
    ASSERT_TRUE(player.IsPlaying()) << player.LastError();
    EXPECT_EQ(player.Frame(), 1);

    Object* copy = world_.Instantiate(object);
    ASSERT_NE(copy, nullptr);
    auto* twin = copy->GetComponent<VideoPlayer>();
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->Url(), player.Url());
    EXPECT_TRUE(twin->IsLooping());
    EXPECT_FLOAT_EQ(twin->GetDirectAudioVolume(0), 0.5f);
    EXPECT_FALSE(twin->IsPrepared());

    // Disabling pauses; a new url releases what was prepared.
    object.SetActive(false);
    EXPECT_FALSE(player.IsPlaying());
    player.SetUrl(clip_ + ".other");
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_FALSE(player.GetTexture());
}

// A sanitized run of this test ends with the leak checker's scan. That scan must survive the
// dynamic TLS block a loaded module (the GL driver's, here a probe's) gets in the main thread,
// wherever malloc placed it: the probe places it at the one offset the checker misreads.
TEST(VideoTestExit, TheLeakCheckSurvivesADynamicTlsBlockAtAnyPlace) {
#if !TW_ADDRESS_SANITIZER
    GTEST_SKIP() << "only a sanitized build checks for leaks at exit";
#endif
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string command = std::string("'") + TW_TLS_PROBE + "' '" + TW_TLS_PROBE_MODULE + "' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (out.rfind("placed", 0) != 0) continue;  // the heap went elsewhere: try a new process
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_EQ(out.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << out;
        return;
    }
    FAIL() << "the probe never placed its block";
}

}  // namespace
}  // namespace Taleweave::Platform
