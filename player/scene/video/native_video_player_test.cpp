// The player front on a recording back end: the callback contract, playback wishes before
// the picture, release, the players' volume and the cache file of data in memory.
#include "player/scene/video/native_video_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/digest.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/texture.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

// Records each call; prepared and the texture are set by the test. Takes local files and
// URLs; refuses data in memory unless told.
class FakeBackend final : public IVideoBackend {
public:
    struct Shared {
        std::vector<std::string> calls;
        bool prepared = false;
        std::shared_ptr<Platform::Texture> texture;
        bool takeData = false;
    };
    explicit FakeBackend(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Platform::Texture> GetTexture() override { return Note("GetTexture"), shared_->texture; }
    bool LoadLocal(const std::string& path, bool) override { return Note("LoadLocal " + path), true; }
    bool LoadUrl(const std::string& url, bool) override { return Note("LoadUrl " + url), true; }
    bool LoadData(const std::vector<std::uint8_t>&, bool) override { return Note("LoadData"), shared_->takeData; }
    bool IsPrepared() override { return shared_->prepared; }
    void SetVolume(float v) override { Note("SetVolume " + std::to_string(v)); }
    void Play() override { Note("Play"); }
    void Pause() override { Note("Pause"); }
    void Stop() override { Note("Stop"); }
    void Update() override {}
    void Release() override { Note("Release"); }
    const char* KindName() const override { return "FakeBackend"; }

private:
    void Note(std::string call) { shared_->calls.push_back(std::move(call)); }
    std::shared_ptr<Shared> shared_;
};

// A texture object without a render device: the front only reads its size.
class SizedTexture final : public Platform::Texture {
public:
    SizedTexture(int w, int h) : Platform::Texture(w, h) {}
};

class NativeVideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("tw_nvp_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        Platform::WorldOptions options;
        options.logSink = log_;
        options.paths = Platform::AppPaths::UnderRoot(root_);
        world_ = std::make_unique<Platform::World>(std::move(options));
        playback_->backend = [s = shared_](Platform::World&) { return std::make_unique<FakeBackend>(s); };
        std::ofstream(root_ / "clip.mp4") << "video";
        clip_ = (root_ / "clip.mp4").string();
    }
    void TearDown() override {
        world_.reset();
        std::filesystem::remove_all(root_);
    }
    void Frame() { world_->Tick(1.0f / 60.0f); }
    std::vector<std::string>& Calls() { return shared_->calls; }
    bool Called(const std::string& call) const {
        return std::find(shared_->calls.begin(), shared_->calls.end(), call) != shared_->calls.end();
    }

    std::shared_ptr<VideoPlayback> playback_ = std::make_shared<VideoPlayback>();  // the kind and the volume
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    std::filesystem::path root_;
    std::unique_ptr<Platform::World> world_;
    std::shared_ptr<FakeBackend::Shared> shared_ = std::make_shared<FakeBackend::Shared>();
    std::string clip_;
};

TEST_F(NativeVideoPlayerTest, RefusedSourcesAndTheirCallbacks) {
    NativeVideoPlayer player(*world_, playback_);
    int calls = 0;
    EXPECT_FALSE(player.Load(std::string(), false, [&] { ++calls; }));
    EXPECT_EQ(calls, 0);  // an empty path never calls back
    // A capitalised scheme is a local path, and there is no such file.
    EXPECT_FALSE(player.Load(std::string("HTTPS://x/y.mp4"), false, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(player.Load((root_ / "missing.mp4").string(), false, [&] { ++calls; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(player.Backend(), nullptr);
}

TEST_F(NativeVideoPlayerTest, PlaybackWaitsForThePictureAndTheCallbackComesOnce) {
    NativeVideoPlayer player(*world_, playback_);
    int calls = 0;
    ASSERT_TRUE(player.Load(clip_, false, [&] { ++calls; }));
    EXPECT_TRUE(Called("SetVolume 1.000000"));
    player.Play();
    EXPECT_FALSE(Called("Play"));  // not before the texture is taken
    EXPECT_EQ(player.Width(), 0);
    Frame();
    EXPECT_EQ(calls, 0);
    shared_->prepared = true;
    Frame();
    // Prepared without a texture: the callback fires, playback still waits.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Called("Play"));
    shared_->texture = std::make_shared<SizedTexture>(72, 40);
    Frame();
    EXPECT_TRUE(Called("Play"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(player.Width(), 72);
    EXPECT_EQ(player.Height(), 40);
    player.Release();
    player.Release();  // a second release does nothing
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Release"), 1);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Stop"), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(NativeVideoPlayerTest, PauseBeforeThePictureAndReleaseWhileLoading) {
    NativeVideoPlayer player(*world_, playback_);
    int calls = 0;
    ASSERT_TRUE(player.Load(clip_, false, [&] { ++calls; }));
    player.Play();
    player.Pause();
    shared_->prepared = true;
    shared_->texture = std::make_shared<SizedTexture>(16, 16);
    Frame();
    EXPECT_FALSE(Called("Play"));
    EXPECT_EQ(calls, 1);

    Calls().clear();
    shared_->prepared = false;
    ASSERT_TRUE(player.Load(clip_, true, [&] { ++calls; }));
    player.Play();
    player.Release();  // while loading: Stop first, then the callback
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Release", "LoadLocal " + clip_, "SetVolume 1.000000", "Stop", "Release"}));
    EXPECT_EQ(calls, 2);
}

TEST_F(NativeVideoPlayerTest, TheVolumeReachesEveryLoadedPlayer) {
    NativeVideoPlayer a(*world_, playback_);
    NativeVideoPlayer b(*world_, playback_);
    ASSERT_TRUE(a.Load(clip_, false, {}));
    ASSERT_TRUE(b.Load(clip_, false, {}));
    Calls().clear();
    playback_->SetVolume(0.5f);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "SetVolume 0.500000"), 2);
    NativeVideoPlayer c(*world_, playback_);
    ASSERT_TRUE(c.Load(clip_, false, {}));
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "SetVolume 0.500000"), 3);
    a.Release();
    Calls().clear();
    playback_->SetVolume(1.0f);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "SetVolume 1.000000"), 2);
}

TEST_F(NativeVideoPlayerTest, DataInMemoryGoesThroughOneCacheFile) {
    const std::vector<std::uint8_t> bytes{'m', 'o', 'v', 'i', 'e'};
    NativeVideoPlayer player(*world_, playback_);
    ASSERT_TRUE(player.Load(bytes, false, {}));
    EXPECT_EQ(log_->Count("NativeVideoPlayer: LoadData is not implemented by FakeBackend, using fallback"), 1u);
    const std::filesystem::path cache = world_->Paths().cache / "videos" / (Common::Md5Hex(bytes) + ".mp4");
    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_TRUE(Called("LoadLocal " + cache.string()));
    const auto written = std::filesystem::last_write_time(cache);
    // Loading the same bytes again reads the file and does not write it.
    NativeVideoPlayer again(*world_, playback_);
    ASSERT_TRUE(again.Load(bytes, false, {}));
    EXPECT_EQ(std::filesystem::last_write_time(cache), written);
    // A copy whose content no longer matches its name is written again.
    std::ofstream(cache, std::ios::trunc) << "damaged";
    ASSERT_TRUE(again.Load(bytes, false, {}));
    std::ifstream in(cache);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "movie");
    // A link planted at the copy's name is no copy, even to the right bytes: a copy of the
    // cache's own is written in its place, and what the link names is left alone.
    std::ofstream(root_ / "outside.mp4") << "movie";
    std::filesystem::remove(cache);
    std::filesystem::create_symlink(root_ / "outside.mp4", cache);
    ASSERT_TRUE(again.Load(bytes, false, {}));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(cache)));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "video cache: " + cache.string() + " is refused (a link, not followed); it is written again"),
              1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(root_ / "outside.mp4")));
    // A kind that takes data plays it from memory.
    shared_->takeData = true;
    Calls().clear();
    ASSERT_TRUE(again.Load(bytes, false, {}));
    EXPECT_TRUE(Called("LoadData"));
    EXPECT_FALSE(Called("LoadLocal " + cache.string()));
}

TEST(NativeVideoPlayerKinds, TheEnginePlayerIsChosenHereAndMd5NamesCacheFiles) {
    auto log = std::make_shared<Platform::CaptureSink>();
    Platform::World world(log);
    VideoPlayback playback;  // no kind chosen yet
    EXPECT_TRUE(playback.ChooseBackend());
    EXPECT_EQ(log->Count("NativeVideoPlayer: using Corvane implementation"), 1u);
    EXPECT_STREQ(playback.CreateBackend(world)->KindName(), "NativeVideoPlayer_Corvane");
    EXPECT_TRUE(playback.ChooseBackend());
    EXPECT_EQ(log->Count("NativeVideoPlayer: using"), 1u);  // chosen once
    EXPECT_EQ(NativeVideoPlayer::GetMd5Hex({'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
}

// A player is made with the record its players share, or not at all.
TEST(NativeVideoPlayerKinds, APlayerWithoutItsPlaybackIsRefused) {
    Platform::World world(std::make_shared<Platform::CaptureSink>());
    try {
        NativeVideoPlayer player(world, nullptr);
        ADD_FAILURE() << "made without its video playback";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "NativeVideoPlayer: made without its video playback");
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
