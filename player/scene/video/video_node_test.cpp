// The video node in a scene layer, on clips written at test time: the loader a description
// asks for, the quad sized to the video and drawn with the video's picture (top stays on top),
// pausing while hidden, hit tests, a depth given before the picture is ready, separate alpha,
// the line each video it cannot show leaves, and a node released before its video was ready.
#include "player/scene/video/video_node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/common_services.h"
#include "common/file_io.h"
#include "common/resource_source.h"
#include "platform/render/material.h"
#include "platform/video/testing/video_clips.h"
#include "platform/video/video_player.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/video/native_video_player.h"
#include "player/scene/video/native_video_player_corvane.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Testing::Near;
using Testing::PixelFromBottom;
using Testing::Rgba;

Rgba Opaque(Platform::Testing::ClipRgb c) { return {c[0], c[1], c[2], 255}; }

class VideoNodeTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("tw_video_node_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "content");
        ::setenv("TW_HOME", (dir_ / "home").c_str(), 1);
        NodeTest::SetUp();
        Common::CommonServices::Current().resourceSource =
            std::make_shared<Common::FolderResourceSource>(dir_ / "content");
        node_ = &world_->CreateObject("video node type").AddComponent<VideoNode>(playback_);
        ASSERT_EQ(Platform::Testing::WriteClip((dir_ / "content" / "clip.mp4").string(),
                                               {.width = 32, .height = 16, .frames = 4}),
                  "");
        ASSERT_EQ(Platform::Testing::WriteClip((dir_ / "content" / "alpha.mp4").string(),
                                               {.width = 32, .height = 16, .frames = 2, .alphaOnRight = true}),
                  "");
    }
    void TearDown() override {
        cache_.Release();
        Common::CommonServices::Current().resourceSource = nullptr;
        NodeTest::TearDown();
        ::unsetenv("TW_HOME");
        std::filesystem::remove_all(dir_);
    }

    std::shared_ptr<VideoNode::Description> Describe(const std::string& path, float x, float y, float w, float h) {
        auto d = std::make_shared<VideoNode::Description>();
        d->id = "video";
        d->path = path;
        d->layer = "fg";
        d->x = x, d->y = y, d->w = w, d->h = h;
        return d;
    }
    std::shared_ptr<Scene2D::Node> Build(const std::shared_ptr<VideoNode::Description>& d) {
        node_->Preload(cache_, d);
        bool loaded = false;
        cache_.Load([&] { loaded = true; });
        EXPECT_TRUE(loaded);
        return node_->Create(&cache_, d, object_->root);
    }
    void Frames(int n, float seconds = 0.0f) {
        for (int i = 0; i < n; ++i) world_->Tick(seconds);
    }

    std::filesystem::path dir_;
    std::shared_ptr<VideoPlayback> playback_ = std::make_shared<VideoPlayback>();  // the type's
    VideoNode* node_ = nullptr;
    ResourceCache cache_;
};

TEST_F(VideoNodeTest, LoopingVideosLoadTheirBytesOthersALocation) {
    auto once = Describe("clip.mp4", 0, 0, 10, 10);
    auto looping = Describe("alpha.mp4", 0, 0, 10, 10);
    looping->loop = true;
    node_->Preload(cache_, once);
    node_->Preload(cache_, looping);
    node_->Preload(cache_, Describe("", 0, 0, 1, 1));  // nothing for an empty path
    ASSERT_EQ(cache_.Count(), 2u);
    cache_.Load({});
    auto a = cache_.Get<VideoResource>({"clip.mp4"});
    auto b = cache_.Get<VideoResource>({"alpha.mp4"});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->filePath, (dir_ / "content" / "clip.mp4").string());
    EXPECT_FALSE(a->data);
    EXPECT_FALSE(b->HasFilePath());
    ASSERT_TRUE(b->data);
    EXPECT_GT(b->data->size(), 100u);
    // A missing file gives no resource and no node.
    auto missing = Describe("missing.mp4", 0, 0, 10, 10);
    EXPECT_FALSE(Build(missing));
}

// A source that answers with a location of its own for every name and holds the bytes itself.
struct AddressedSource final : Common::IResourceSource {
    std::string location;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(64, 7);
    int loads = 0;
    void LoadData(std::string_view, BytesCallback onLoaded) override {
        ++loads;
        onLoaded(bytes.data(), static_cast<std::int32_t>(bytes.size()), nullptr);
    }
    bool GetUrl(std::string_view, std::string& url) override {
        url = location;
        return true;
    }
};

// A path on the device and a web address under the address rule reach the player; a web
// address against the rule gives no video and an error line; any other location has the
// source fetch the bytes.
TEST_F(VideoNodeTest, DevicePathsAndAllowedWebAddressesReachThePlayerElseTheSourceFetchesTheBytes) {
    enum Outcome { Location, Bytes, Refused };
    struct Case {
        const char* location;
        Outcome outcome;
    } cases[] = {{"https://cdn.example/v.mp4", Location}, {"http://127.0.0.1:9/content/v.mp4", Location},
                 {"http://localhost/v.mp4", Location},    {"http://[::1]:9/v.mp4", Location},
                 {"/data/cache/v.mp4", Location},         {"cache/a:b.mp4", Location},
                 {"http://cdn.example/v.mp4", Refused},   {"HTTPS://cdn.example/v.mp4", Bytes},
                 {"file:///etc/passwd.mp4", Bytes},       {"file:v.mp4", Bytes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        auto source = std::make_shared<AddressedSource>();
        source->location = c.location;
        Common::CommonServices::Current().resourceSource = source;
        const size_t errors = log_->Count(Platform::LogLevel::Error);
        VideoFileLoader loader;
        bool completed = false;
        loader.Load({"v.mp4"}, [&] { completed = true; });
        EXPECT_TRUE(completed);
        EXPECT_EQ(source->loads, c.outcome == Bytes ? 1 : 0);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Error) - errors, c.outcome == Refused ? 1u : 0u);
        if (c.outcome == Refused) {
            EXPECT_FALSE(loader.asset);
            EXPECT_EQ(log_->Count(Platform::LogLevel::Error, std::string("VideoFileLoader: the video address \"") +
                                                                 c.location + "\" is refused: addresses must be https"),
                      1u);
            continue;
        }
        ASSERT_TRUE(loader.asset);
        EXPECT_EQ(loader.asset->HasFilePath(), c.outcome == Location);
        if (c.outcome == Location) {
            EXPECT_EQ(loader.asset->filePath, c.location);
        } else {
            EXPECT_EQ(loader.asset->data->size(), 64u);
        }
    }
}

TEST_F(VideoNodeTest, DrawsThePictureInItsQuadAndPausesWhileHidden) {
    // The height follows the aspect: 32 x 16 drawn 32 wide and 16 high from (16, 8).
    auto node = Build(Describe("clip.mp4", 16, 24, 32, 0));
    ASSERT_TRUE(node);
    auto* video = std::static_pointer_cast<VideoNodeInstance>(node)->Video();
    Platform::Bounds bounds;
    EXPECT_FALSE(node->GetBounds(bounds));  // not prepared yet
    Frames(3);
    ASSERT_TRUE(video->CurrentTexture());
    ASSERT_TRUE(node->GetBounds(bounds));
    Platform::PixelImage frame = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(frame, 32, 28), Opaque(Platform::Testing::TopColor(0)), 6));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 32, 19), Opaque(Platform::Testing::BottomColor(0)), 6));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 8, 24), {0, 0, 0, 0}, 0));  // outside the quad
    EXPECT_TRUE(node->HitTest(World(32, 24)));
    EXPECT_FALSE(node->HitTest(World(8, 24)));

    Frames(1, 0.1f);
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 32, 28), Opaque(Platform::Testing::TopColor(1)), 6));
    node->SetActive(false);
    Frames(2, 0.1f);
    EXPECT_FALSE(node->HitTest(World(32, 24)));
    node->SetActive(true);
    Frames(1, 0.1f);
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 32, 28), Opaque(Platform::Testing::TopColor(2)), 6));

    node->SetZ(0.5f);
    EXPECT_FLOAT_EQ(std::static_pointer_cast<VideoNodeInstance>(node)->Drawing()->LocalPosition().z, 0.5f);
    node->Destroy();
    node->Destroy();
    EndFrame();
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 32, 28), {0, 0, 0, 0}, 0));
}

// The depth the scene orders a node by before its picture is ready holds once it is: a video
// ordered in front of the picture under it stays in front.
TEST_F(VideoNodeTest, ADepthGivenBeforeThePictureIsReadyHolds) {
    auto under =
        types_.image->Create(&resources_, Testing::ImageDescription("under", "fg", "", 0, 0, 64, 64), object_->root);
    ASSERT_TRUE(under);
    auto node = Build(Describe("clip.mp4", 16, 24, 32, 0));
    ASSERT_TRUE(node);
    under->SetZ(-0.5f);
    node->SetZ(-1.0f);
    Frames(3);
    ASSERT_TRUE(std::static_pointer_cast<VideoNodeInstance>(node)->Video()->CurrentTexture());
    EXPECT_FLOAT_EQ(std::static_pointer_cast<VideoNodeInstance>(node)->Drawing()->LocalPosition().z, -1.0f);
    const Platform::PixelImage frame = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(frame, 32, 28), Opaque(Platform::Testing::TopColor(0)), 6));
    EXPECT_TRUE(Near(PixelFromBottom(frame, 8, 24), {255, 255, 255, 255}, 0));  // the picture under it
}

// Each video the node cannot show leaves one line of its own saying why; lines of the player
// and its back end may come beside it.
TEST_F(VideoNodeTest, EachVideoItCannotShowLeavesOneLineSayingWhy) {
    ASSERT_TRUE(Common::WriteWholeFileDurable(dir_ / "content" / "damaged.mp4", std::vector<std::uint8_t>(200, 9)));
    struct Case {
        const char* path;
        const char* layer;
        const char* location;  // the source's own location for every name; none: the folder's files
        std::string line;
    } cases[] = {
        {"missing.mp4", "fg", nullptr, "VideoNode: the video \"missing.mp4\" is not shown: nothing was loaded for it"},
        {"clip.mp4", "nowhere", nullptr,
         "VideoNode: the video \"clip.mp4\" is not shown: there is no layer \"nowhere\""},
        {"gone.mp4", "fg", "/no/such/folder/gone.mp4",
         "VideoNode: the video \"gone.mp4\" is not shown: there is no file at /no/such/folder/gone.mp4"},
        {"damaged.mp4", "fg", nullptr, "VideoNode: the video \"damaged.mp4\" is not shown: the player gave no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log_->Clear();
        if (c.location != nullptr) {
            auto source = std::make_shared<AddressedSource>();
            source->location = c.location;
            Common::CommonServices::Current().resourceSource = source;
        }
        auto d = Describe(c.path, 0, 0, 0, 16);
        d->layer = c.layer;
        ResourceCache cache;
        node_->Preload(cache, d);
        cache.Load({});
        auto node = node_->Create(&cache, d, object_->root);
        Frames(3);
        EXPECT_EQ(log_->Count("VideoNode: "), 1u);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, c.line), 1u);
        if (node) node->Destroy();
        cache.Release();
        Common::CommonServices::Current().resourceSource =
            std::make_shared<Common::FolderResourceSource>(dir_ / "content");
    }
}

TEST_F(VideoNodeTest, SeparateAlphaTakesTheAlphaFromTheRightHalf) {
    auto d = Describe("alpha.mp4", 0, 0, 48, 32);
    d->separateAlpha = SeparateAlpha::AlphaOnRight;
    auto node = Build(d);
    ASSERT_TRUE(node);
    const auto& material = std::static_pointer_cast<VideoNodeInstance>(node)->Material();
    EXPECT_TRUE(material->IsKeywordEnabled("SEPARATE_ALPHA"));
    EXPECT_EQ(material->GetInt("_SrcBlend"), 5);
    Frames(3);
    const Platform::PixelImage frame = Draw();
    // Alpha rises from left to right across the quad, over a clear background.
    const Rgba left = PixelFromBottom(frame, 4, 24);
    const Rgba right = PixelFromBottom(frame, 44, 24);
    EXPECT_LT(left[3], 40);
    EXPECT_GT(right[3], 180);
    EXPECT_GT(right[0], 150);  // the colour half's top is red
    EXPECT_LT(right[1], 40);
}

TEST_F(VideoNodeTest, ReleasedBeforeTheVideoIsReady) {
    auto node = Build(Describe("clip.mp4", 0, 0, 0, 16));
    ASSERT_TRUE(node);
    node->Destroy();  // the player's callback runs now and finds nothing to draw on
    Frames(3);
    EndFrame();
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 8, 8), {0, 0, 0, 0}, 0));
    EXPECT_EQ(log_->Count("VideoNode: "), 0u);  // a node that went first is no failure
}

// The players' volume and back end kind are the registered video node type's: what the story's
// audio settings set reaches every player the type made, loaded or loaded later; another type's
// players keep theirs, and with no type registered the volume is not kept, which is said, and
// there is no kind to make.
TEST_F(VideoNodeTest, TheVideoVolumeAndKindAreTheRegisteredTypesAndItsPlayersFollowThem) {
    EXPECT_EQ(NativeVideoPlayer::GlobalVolume(), 1.0f);
    EXPECT_TRUE(NativeVideoPlayer::StaticInit());
    EXPECT_STREQ(NativeVideoPlayer::Create(*world_)->KindName(), "NativeVideoPlayer_Corvane");
    auto shown = Build(Describe("clip.mp4", 0, 0, 0, 16));
    ASSERT_TRUE(shown);
    auto other = std::make_shared<VideoPlayback>();
    auto& second = world_->CreateObject("second video node type").AddComponent<VideoNode>(other);
    EXPECT_EQ(Scene2D::RegisteredNodeType<VideoNode>(), node_);  // the first registered stays

    NativeVideoPlayer::SetGlobalVolume(0.25f);
    EXPECT_EQ(NativeVideoPlayer::GlobalVolume(), 0.25f);
    EXPECT_EQ(playback_->Volume(), 0.25f);
    EXPECT_EQ(other->Volume(), 1.0f);
    const auto* video = dynamic_cast<VideoNodeInstance*>(shown.get());
    ASSERT_TRUE(video != nullptr && video->Video() != nullptr);
    auto* engine = static_cast<NativeVideoPlayer_Corvane*>(video->Video()->Backend())->EnginePlayer();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetDirectAudioVolume(0), 0.25f);
    shown->Destroy();

    world_->Destroy(&node_->GetObject());
    world_->Destroy(&second.GetObject());
    EndFrame();
    EXPECT_EQ(Scene2D::RegisteredNodeType<VideoNode>(), nullptr);
    EXPECT_EQ(NativeVideoPlayer::GlobalVolume(), 1.0f);
    EXPECT_FALSE(NativeVideoPlayer::StaticInit());
    EXPECT_EQ(NativeVideoPlayer::Create(*world_), nullptr);
    NativeVideoPlayer::SetGlobalVolume(0.5f);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "NativeVideoPlayer: no video node type is registered in the scene; the video volume 0.500000 "
                          "is not kept"),
              1u);
}

// A video node type is made with the record its players share, or not at all.
TEST_F(VideoNodeTest, ATypeWithoutItsPlaybackIsRefused) {
    Platform::Object& types = world_->CreateObject("more node types");
    try {
        types.AddComponent<VideoNode>(nullptr);
        ADD_FAILURE() << "made without its video playback";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "VideoNode: made without its video playback");
    }
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
