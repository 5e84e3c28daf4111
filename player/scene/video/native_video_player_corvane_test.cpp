// The engine back end through the real front, on clips written at test time: size, the two
// halves' colours (flips and swapped channels show), frames on the world's clock, pause,
// stop, loop, a damaged file, the extension and URL rules and the cache copy.
#include "player/scene/video/native_video_player_corvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/digest.h"
#include "platform/audio/audio_device.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/world.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/render/texture.h"
#include "platform/video/testing/video_clips.h"
#include "platform/video/video_player.h"
#include "player/scene/video/native_video_player.h"
#include "player/scene/video/video_cache.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Platform::Testing::BottomColor;
using Platform::Testing::ClipRgb;
using Platform::Testing::TopColor;

::testing::AssertionResult NearRgb(const std::vector<uint8_t>& rgba, int width, int x, int y, ClipRgb expected) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    for (size_t k = 0; k < 3; ++k) {
        if (std::abs(static_cast<int>(rgba[at + k]) - expected[k]) > 4) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << int(rgba[at]) << "," << int(rgba[at + 1]) << ","
                   << int(rgba[at + 2]) << ", expected " << expected[0] << "," << expected[1] << "," << expected[2];
        }
    }
    return ::testing::AssertionSuccess();
}

class CorvaneTest : public Platform::Testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        root_ = std::filesystem::temp_directory_path() / ("tw_corvane_" + std::to_string(Platform::CurrentProcessId()));
        std::filesystem::create_directories(root_);
        Platform::WorldOptions options;
        options.logSink = log_;
        options.paths = Platform::AppPaths::UnderRoot(root_);
        world_ = std::make_unique<Platform::World>(std::move(options));
        clip_ = (root_ / "clip.mp4").string();
        ASSERT_EQ(Platform::Testing::WriteClip(clip_, {}), "");
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(root_);
        RenderTest::TearDown();
    }
    void Tick(float seconds) { world_->Tick(seconds); }
    // Frames until the callback came (at most 5).
    void UntilLoaded(const int& calls) {
        for (int i = 0; i < 5 && calls == 0; ++i) Tick(0.0f);
    }
    static Platform::VideoPlayer& Engine(NativeVideoPlayer& player) {
        return *static_cast<NativeVideoPlayer_Corvane*>(player.Backend())->EnginePlayer();
    }
    void ExpectHalves(NativeVideoPlayer& player, int frame) {
        const std::vector<uint8_t>& rgba = Engine(player).FramePixels();
        ASSERT_EQ(rgba.size(), 72u * 40u * 4u);
        EXPECT_TRUE(NearRgb(rgba, 72, 36, 5, TopColor(frame))) << "frame " << frame;
        EXPECT_TRUE(NearRgb(rgba, 72, 36, 34, BottomColor(frame))) << "frame " << frame;
    }

    // First: what the players read of the story is this test's.
    Platform::Context::Scope story_;
    // The players' kind and volume.
    std::shared_ptr<VideoPlayback> playback_ = std::make_shared<VideoPlayback>();
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::filesystem::path root_;
    std::unique_ptr<Platform::World> world_;
    std::string clip_;
};

TEST_F(CorvaneTest, PlaysOnTheWorldClockWithPauseAndStop) {
    NativeVideoPlayer player(*world_, playback_);
    int calls = 0;
    ASSERT_TRUE(player.Load(clip_, false, [&] { ++calls; }));
    player.Play();
    UntilLoaded(calls);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(player.CurrentTexture());
    EXPECT_EQ(player.Width(), 72);
    EXPECT_EQ(player.Height(), 40);
    ExpectHalves(player, 0);
    Tick(0.1f);
    ExpectHalves(player, 1);
    Tick(0.1f);
    ExpectHalves(player, 2);
    player.Pause();
    Tick(0.2f);
    ExpectHalves(player, 2);
    player.Play();
    Tick(0.1f);
    ExpectHalves(player, 3);
    // Stop goes back to the start; play goes on from there.
    auto* backend = static_cast<NativeVideoPlayer_Corvane*>(player.Backend());
    backend->Stop();
    ExpectHalves(player, 0);
    backend->Play();
    Tick(0.1f);
    ExpectHalves(player, 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(CorvaneTest, LoopingStartsAgain) {
    NativeVideoPlayer player(*world_, playback_);
    int calls = 0;
    ASSERT_TRUE(player.Load(clip_, true, [&] { ++calls; }));
    player.Play();
    UntilLoaded(calls);
    for (int i = 0; i < 7; ++i) Tick(0.1f);  // 0.7 s into a 0.6 s clip
    ExpectHalves(player, 1);
}

TEST_F(CorvaneTest, ADamagedFileCallsBackWithoutATexture) {
    const std::string damaged = (root_ / "damaged.mp4").string();
    std::ofstream(damaged) << "this is no video at all";
    NativeVideoPlayer player(*world_, playback_);
    int calls = 0;
    ASSERT_TRUE(player.Load(damaged, false, [&] { ++calls; }));
    UntilLoaded(calls);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(player.CurrentTexture());
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "WaitForPrepare "), 1u);
    Tick(0.1f);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "WaitForPrepare "), 1u);
}

TEST_F(CorvaneTest, TheSoundTrackPlaysAtTheVideoVolume) {
    Platform::AudioDeviceOptions options;
    options.loopback = true;
    options.sampleRate = 44100;
    std::string error;
    std::shared_ptr<Platform::AudioDevice> device = Platform::OpenAudioDevice(options, error);
    if (!device) GTEST_SKIP() << error;
    const std::string tone = (root_ / "tone.mp4").string();
    ASSERT_EQ(Platform::Testing::WriteClip(tone, {.frames = 10, .tone = true}), "");
    const auto playback = std::make_shared<VideoPlayback>(nullptr, device);
    NativeVideoPlayer player(*world_, playback);
    int calls = 0;
    ASSERT_TRUE(player.Load(tone, false, [&] { ++calls; }));
    player.Play();
    UntilLoaded(calls);
    ASSERT_TRUE(Engine(player).Sound());
    // The peak of a fifth of a second of the mix, after one mix (a gain change may glide over it).
    auto peak = [&] {
        std::vector<float> mix(44100 / 5 * 2);
        device->Update(0.01f);
        EXPECT_TRUE(device->Render(std::span<float>(mix).first(882)));
        for (size_t done = 0; done < mix.size(); done += 882) {
            device->Update(0.01f);
            const size_t n = std::min<size_t>(882, mix.size() - done);
            EXPECT_TRUE(device->Render(std::span<float>(mix).subspan(done, n)));
        }
        float p = 0.0f;
        for (float v : mix) p = std::max(p, std::fabs(v));

        return p;
    };
    const float full = peak();
    EXPECT_GT(full, 0.1f);
    playback->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Engine(player).Sound()->Volume(), 0.5f);
    EXPECT_NEAR(peak() / full, 0.5f, 0.03f);
    player.Pause();
    EXPECT_TRUE(Engine(player).Sound()->IsPaused());
    player.Release();
}

TEST_F(CorvaneTest, ExtensionAndUrlRules) {
    EXPECT_EQ(NativeVideoPlayer_Corvane::Extension("a/b.c/d.mp4"), ".mp4");
    EXPECT_EQ(NativeVideoPlayer_Corvane::Extension("a/b.c/d"), "");
    EXPECT_EQ(NativeVideoPlayer_Corvane::Extension("https://x/v.mp4?t=1"), ".mp4?t=1");

    NativeVideoPlayer_Corvane unfetched(*world_);
    EXPECT_FALSE(unfetched.LoadData({1, 2}, false));
    EXPECT_FALSE(unfetched.LoadUrl("https://host/v.mp4", false));  // nothing to fetch it with
    std::vector<std::string> fetched;
    std::string file;
    std::function<void(bool, const std::string&)> answer;
    NativeVideoPlayer_Corvane backend(
        *world_, [&](const std::string& url, const std::string& into, std::uint64_t, auto onFetched) {
            fetched.push_back(url);
            file = into;
            answer = std::move(onFetched);
        });
    // The address rule: https anywhere and plain http on this machine are fetched; plain http
    // to another host is refused, with an error line naming the address and the rule.
    const struct {
        const char* url;
        bool fetched;
    } addresses[] = {{"https://cdn.example/v.mp4", true}, {"http://127.0.0.1:8080/content/v.mp4", true},
                     {"http://localhost/v.mp4", true},    {"http://[::1]:9/v.mp4", true},
                     {"http://cdn.example/v.mp4", false}, {"http://127.0.0.1.cdn.example/v.mp4", false}};
    for (const auto& a : addresses) {
        SCOPED_TRACE(a.url);
        fetched.clear();
        EXPECT_EQ(backend.LoadUrl(a.url, false), a.fetched);
        EXPECT_EQ(fetched, a.fetched ? std::vector<std::string>{a.url} : std::vector<std::string>{});
        EXPECT_EQ(
            log_->Count(Platform::LogLevel::Error, std::string("NativeVideoPlayer_Corvane: the video address \"") +
                                                       a.url + "\" is refused: addresses must be https"),
            a.fetched ? 0u : 1u);
        backend.Release();
    }
    fetched.clear();
    EXPECT_FALSE(backend.LoadUrl("https://host/v.mov", false));  // .mp4 only
    EXPECT_TRUE(backend.LoadUrl("https://host/v.mp4", false));
    EXPECT_EQ(fetched, std::vector<std::string>{"https://host/v.mp4"});
    EXPECT_FALSE(backend.IsPrepared());
    // The engine player gets the fetched file from the cache, never the URL.
    std::filesystem::copy_file(clip_, file);
    answer(true, "");
    ASSERT_TRUE(backend.EnginePlayer());
    EXPECT_EQ(backend.EnginePlayer()->Url().rfind((world_->Paths().cache / "videos").string(), 0), 0u);
    for (int i = 0; i < 5 && !backend.IsPrepared(); ++i) Tick(0.0f);
    EXPECT_TRUE(backend.IsPrepared());
    EXPECT_TRUE(backend.GetTexture());
    backend.Release();
    // A failed fetch: prepared without a picture, with an error line.
    EXPECT_TRUE(backend.LoadUrl("https://host/gone.mp4", false));
    answer(false, "HTTP 404 Not Found");
    EXPECT_TRUE(backend.IsPrepared());
    EXPECT_FALSE(backend.GetTexture());
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "NativeVideoPlayer_Corvane unable to download video"), 1u);
    backend.Release();
    backend.Release();
    backend.Play();  // nothing loaded: nothing happens

    // Another extension plays from a cache copy named by the content's digest, written once.
    const std::filesystem::path upper = root_ / "clip.MP4";
    std::filesystem::copy_file(clip_, upper);
    ASSERT_TRUE(backend.LoadLocal(upper.string(), false));
    std::ifstream in(upper, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::filesystem::path cache = world_->Paths().cache / "videos" / (Common::Md5Hex(bytes) + ".mp4");
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(backend.EnginePlayer()->Url(), cache.string());
    const auto written = std::filesystem::last_write_time(cache);
    backend.Release();
    ASSERT_TRUE(backend.LoadLocal(upper.string(), false));
    EXPECT_EQ(std::filesystem::last_write_time(cache), written);
    backend.Release();
    // ".mp4" plays in place; a missing file with another extension is refused.
    ASSERT_TRUE(backend.LoadLocal(clip_, false));
    EXPECT_EQ(backend.EnginePlayer()->Url(), clip_);
    backend.Release();
    EXPECT_FALSE(backend.LoadLocal((root_ / "missing.mov").string(), false));
}

// How large a film fetched by address may grow: a limit of its own, within the room the
// cache's storage has beyond what downloads leave free; none without room.
TEST(VideoDownloadLimit, IsItsOwnLimitWithinTheRoomLeft) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    EXPECT_EQ(VideoDownloadLimit(-1), kMaxVideoDownloadBytes);  // the storage cannot tell
    EXPECT_EQ(VideoDownloadLimit(100'000), 512 * kMiB);
    EXPECT_EQ(VideoDownloadLimit(577), 512 * kMiB);
    EXPECT_EQ(VideoDownloadLimit(300), 236 * kMiB);
    EXPECT_EQ(VideoDownloadLimit(65), kMiB);
    EXPECT_EQ(VideoDownloadLimit(64), 0u);
    EXPECT_EQ(VideoDownloadLimit(0), 0u);
}

// A video by web address is downloaded into a file of its own in the cache folder, stopped at
// the download limit, and renamed to its cache copy's name once whole: the copy is the only
// file left. Nothing of a download that failed, or that ends after its player is gone, is taken for
// the film or stays; downloads left by a process that ended are cleared.
TEST_F(CorvaneTest, AFetchedVideoBecomesItsCacheCopyAndAFailedOneLeavesNothing) {
    const std::filesystem::path folder = world_->Paths().cache / "videos";
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    struct Fetch {
        std::string file;
        std::uint64_t maxBytes = 0;
        std::function<void(bool, const std::string&)> answer;
    };
    std::vector<Fetch> fetches;
    const NativeVideoPlayer_Corvane::UrlFetcher fetcher = [&](const std::string&, const std::string& file,
                                                              std::uint64_t maxBytes, auto onFetched) {
        fetches.push_back({file, maxBytes, std::move(onFetched)});
    };
    // The fetcher writes what arrives into the file it is given.
    const auto arrive = [&](const Fetch& fetch, std::uintmax_t bytes) {
        std::ifstream in(clip_, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), {});
        body.resize(std::min<std::uintmax_t>(bytes, body.size()));
        std::ofstream(fetch.file, std::ios::binary) << body;
    };
    const std::uintmax_t clipSize = std::filesystem::file_size(clip_);
    const std::string copy = Common::Md5HexOfFile(clip_).value() + ".mp4";

    // Downloads of processes that ended are removed; those of a live one stay.
    std::filesystem::create_directories(folder);
    // No process has an id above the kernel's largest (2^22); the first process lives as long
    // as the system.
    const long ended = 1L << 30;
    const std::string live = "1-1.download";
    std::ofstream(folder / (std::to_string(ended) + "-1.download")) << "half a film";
    std::ofstream(folder / live) << "half a film";

    NativeVideoPlayer_Corvane backend(*world_, fetcher);
    ASSERT_TRUE(backend.LoadUrl("https://host/film.mp4", false));
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_GT(fetches[0].maxBytes, 0u);
    EXPECT_LE(fetches[0].maxBytes, kMaxVideoDownloadBytes);
    EXPECT_EQ(std::filesystem::path(fetches[0].file).parent_path(), folder);
    EXPECT_EQ(files(), std::vector<std::string>{live});
    std::filesystem::remove(folder / live);
    arrive(fetches[0], clipSize);
    fetches[0].answer(true, "");
    ASSERT_TRUE(backend.EnginePlayer());
    EXPECT_EQ(backend.EnginePlayer()->Url(), (folder / copy).string());
    EXPECT_EQ(files(), std::vector<std::string>{copy});
    for (int i = 0; i < 5 && !backend.IsPrepared(); ++i) Tick(0.0f);
    EXPECT_TRUE(backend.GetTexture());
    backend.Release();

    // Fetched again, the same film replaces its copy and leaves no second one.
    ASSERT_TRUE(backend.LoadUrl("https://host/film.mp4", false));
    arrive(fetches.back(), clipSize);
    fetches.back().answer(true, "");
    EXPECT_EQ(backend.EnginePlayer()->Url(), (folder / copy).string());
    EXPECT_EQ(files(), std::vector<std::string>{copy});
    backend.Release();

    // A download stopped at the limit (its file partly written), one answered whole but empty,
    // and one whose player is gone by its end: no film, nothing of them left.
    const struct {
        const char* name;
        std::uintmax_t bytes;
        bool fetched;
        const char* failure;
        const char* logged;
    } cases[] = {
        {"stopped", clipSize / 2, false, "The response body is larger than the limit of 536870912 bytes",
         "video https://host/film.mp4: The response body is larger than the limit of 536870912 bytes"},
        {"empty", 0, true, "", ".download is empty"},
        {"player gone", clipSize, true, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_->Clear();
        auto player = std::make_unique<NativeVideoPlayer_Corvane>(*world_, fetcher);
        ASSERT_TRUE(player->LoadUrl("https://reader:secret@host/film.mp4", false));
        const Fetch fetch = fetches.back();
        arrive(fetch, c.bytes);
        if (c.logged == nullptr) player.reset();
        fetch.answer(c.fetched, c.failure);
        EXPECT_EQ(files(), std::vector<std::string>{copy});
        if (c.logged == nullptr) continue;
        EXPECT_TRUE(player->IsPrepared());
        EXPECT_FALSE(player->EnginePlayer());
        EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "NativeVideoPlayer_Corvane unable to download video"), 1u);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Error, c.logged), 1u);
        EXPECT_EQ(log_->Count("secret"), 0u);
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
