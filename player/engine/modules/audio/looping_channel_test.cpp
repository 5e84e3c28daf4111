#include "player/engine/modules/audio/looping_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "player/engine/modules/audio/testing/recording_audio_source.h"

namespace Taleweave::Player {
namespace {

using Testing::MakeClip;
using Testing::RecordingAudioSource;

class Host final : public Platform::Component {
protected:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

constexpr float kFrame = 0.1f;

class LoopingChannelTest : public ::testing::Test {
protected:
    LoopingChannelTest() {
        world.Tick(kFrame);  // so that a fade started between frames steps by kFrame
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) world.Tick(kFrame);
    }
    // Frames until the running fade ends (at most `limit`).
    int FramesUntilFadeEnds(int limit = 100) {
        int frames = 0;
        while (channel.FadeRunning() && frames < limit) {
            Frame();
            ++frames;
            EXPECT_FLOAT_EQ(source->rawVolume, channel.Level() * channel.Level() * channel.Level());
        }
        return frames;
    }

    Platform::World world{std::make_shared<Platform::CaptureSink>()};
    Platform::Object& object = world.CreateObject("audio");
    Host& host = object.AddComponent<Host>();
    std::shared_ptr<RecordingAudioSource> source = std::make_shared<RecordingAudioSource>();
    LoopingChannel channel{host, source};
    std::shared_ptr<Platform::AudioClip> a = MakeClip("a", 10.0f);
    std::shared_ptr<Platform::AudioClip> b = MakeClip("b", 10.0f);
};

TEST_F(LoopingChannelTest, SwitchesItsSourceToLooping) { EXPECT_TRUE(source->Loop()); }

TEST_F(LoopingChannelTest, SilentChannelFadesInOverHalfTheFadeTime) {
    channel.Play(a, 2.0f);
    EXPECT_EQ(source->Take(), (std::vector<std::string>{"SetClip(a)", "Volume(0)", "Play", "Volume(0.001)"}));
    EXPECT_FLOAT_EQ(channel.Level(), 0.1f);  // the first step is taken at once
    EXPECT_TRUE(channel.Playing());
    const int frames = FramesUntilFadeEnds();
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(channel.Level(), 1.0f);
    EXPECT_EQ(source->rawVolume, 1.0f);
    EXPECT_TRUE(channel.HoldsFade());  // kept until Play, Stop or BeginBatch
}

TEST_F(LoopingChannelTest, SameClipAtFullLevelChangesNothing) {
    channel.Play(a, 0.0f);
    EXPECT_EQ(source->Take(), (std::vector<std::string>{"Stop", "SetClip(a)", "Play", "Volume(1)"}));
    source->Advance(500);
    channel.Play(a, 2.0f);
    channel.Play(a, 0.0f);
    EXPECT_TRUE(source->Take().empty());
    EXPECT_EQ(source->TimeSamples(), 500u);
    EXPECT_EQ(source->plays, 1);
}

TEST_F(LoopingChannelTest, SameNameNewObjectGoesOnAtTheSamePosition) {
    channel.Play(a, 0.0f);
    source->Advance(1234);
    source->Take();
    auto again = MakeClip("a", 10.0f);
    channel.Play(again, 2.0f);
    EXPECT_EQ(source->Take(), (std::vector<std::string>{"Stop", "SetClip(a)", "Seek(1234)", "Play"}));
    EXPECT_EQ(source->Clip(), again);
    EXPECT_EQ(source->TimeSamples(), 1234u);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(channel.HoldsFade());
}

TEST_F(LoopingChannelTest, CrossFadeFadesOutThenInOverHalvesWithCubedVolume) {
    channel.Play(a, 0.0f);
    source->Take();
    channel.Play(b, 2.0f);
    EXPECT_FLOAT_EQ(channel.Level(), 0.9f);
    EXPECT_FLOAT_EQ(source->rawVolume, 0.9f * 0.9f * 0.9f);
    int outFrames = 0;
    while (source->Clip() == a && outFrames < 100) {
        EXPECT_FLOAT_EQ(source->rawVolume, channel.Level() * channel.Level() * channel.Level());
        Frame();
        ++outFrames;
    }
    EXPECT_GE(outFrames, 9);
    EXPECT_LE(outFrames, 11);
    // The new clip starts from its beginning at level 0 and is one step in already.
    EXPECT_EQ(source->Clip(), b);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(channel.Level(), 0.2f);
    const int inFrames = FramesUntilFadeEnds();
    EXPECT_GE(inFrames, 9);
    EXPECT_LE(inFrames, 11);
    EXPECT_EQ(channel.Level(), 1.0f);
}

TEST_F(LoopingChannelTest, FadeTimesBelowTheMinimumCut) {
    channel.Play(a, 0.0f);
    channel.Play(b, 0.04f);
    EXPECT_EQ(source->Clip(), b);
    EXPECT_EQ(channel.Level(), 1.0f);
    EXPECT_FALSE(channel.HoldsFade());
    channel.Play(a, LoopingChannel::MinFadeTime);
    EXPECT_TRUE(channel.FadeRunning());
    EXPECT_EQ(source->Clip(), b);  // fading out first
}

TEST_F(LoopingChannelTest, MissingClipStopsWithHalfTheFadeTime) {
    channel.Play(a, 0.0f);
    channel.Play(nullptr, 1.0f);
    EXPECT_TRUE(channel.FadingOut());
    EXPECT_FLOAT_EQ(channel.Level(), 0.8f);
    const int frames = FramesUntilFadeEnds();
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);
    EXPECT_FALSE(channel.Playing());
    EXPECT_EQ(channel.ClipName(), std::nullopt);

    channel.Play(a, 0.0f);
    channel.Play(nullptr, 0.08f);  // half of it is below the minimum
    EXPECT_FALSE(channel.Playing());
    EXPECT_FALSE(channel.HoldsFade());
    EXPECT_EQ(channel.ClipName(), std::nullopt);
}

TEST_F(LoopingChannelTest, SameClipDuringAFadeOutRisesAgainFromItsLevel) {
    channel.Play(a, 0.0f);
    channel.Stop(2.0f);
    Frame(5);
    const float reached = channel.Level();
    EXPECT_NEAR(reached, 0.7f, 1e-5f);
    channel.Play(a, 2.0f);
    EXPECT_FALSE(channel.FadingOut());
    EXPECT_NEAR(channel.Level(), reached + 0.05f, 1e-5f);
    const int frames = FramesUntilFadeEnds();
    // (1 - 0.7) x 2 s = 0.6 s.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    EXPECT_EQ(source->Clip(), a);
    EXPECT_EQ(source->plays, 1);  // never restarted

    channel.Stop(2.0f);
    Frame(3);
    channel.Play(a, 0.01f);
    EXPECT_EQ(channel.Level(), 1.0f);
    EXPECT_FALSE(channel.HoldsFade());
}

TEST_F(LoopingChannelTest, StopNowTakesTheClipOffButTheBatchMarkKeepsIt) {
    channel.Play(a, 0.0f);
    channel.Stop(0.0f);
    EXPECT_EQ(channel.ClipName(), std::nullopt);
    EXPECT_FALSE(channel.Playing());

    channel.Play(a, 0.0f);
    channel.BeginBatch();
    EXPECT_TRUE(channel.StopPending());
    channel.Tick(kFrame);
    EXPECT_FALSE(channel.Playing());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(channel.ClipName(), std::optional<std::string>("a"));
}

TEST_F(LoopingChannelTest, PlayBeforeTheNextTickKeepsMarkedMusicWithoutAGap) {
    channel.Play(a, 0.0f);
    channel.BeginBatch();
    channel.BeginBatch();
    source->Take();
    channel.Play(a, 1.0f);  // the new batch plays it again at time 0
    channel.Tick(kFrame);
    EXPECT_TRUE(channel.Playing());
    EXPECT_TRUE(source->Take().empty());
}

TEST_F(LoopingChannelTest, FinishedFadeInIsMarkedByAStateStartButNotByAReset) {
    channel.Play(a, 2.0f);
    FramesUntilFadeEnds();
    ASSERT_TRUE(channel.HoldsFade());
    channel.BeginBatch();  // a reset runs it once: the finished fade is only cleared
    EXPECT_FALSE(channel.HoldsFade());
    EXPECT_FALSE(channel.StopPending());
    channel.Tick(kFrame);
    EXPECT_TRUE(channel.Playing());

    channel.Play(b, 2.0f);
    FramesUntilFadeEnds();
    FramesUntilFadeEnds();
    ASSERT_EQ(source->Clip(), b);
    channel.BeginBatch();  // a state start runs it twice
    channel.BeginBatch();
    EXPECT_TRUE(channel.StopPending());
    channel.Tick(kFrame);
    EXPECT_FALSE(channel.Playing());
}

TEST_F(LoopingChannelTest, StateStartDuringACrossFadeStopsItWhereItIs) {
    for (const int frames : {3, 13}) {
        SCOPED_TRACE(frames);
        channel.Stop(0.0f);
        channel.Play(a, 0.0f);
        channel.Play(b, 2.0f);
        Frame(frames);
        const auto clip = source->Clip();
        const float level = channel.Level();
        ASSERT_GT(level, 0.0f);
        ASSERT_LT(level, 1.0f);
        channel.BeginBatch();
        EXPECT_FALSE(channel.HoldsFade());
        EXPECT_FALSE(channel.StopPending());
        Frame(3);
        EXPECT_EQ(channel.Level(), level);  // cancelled, level kept
        EXPECT_EQ(source->Clip(), clip);
        channel.BeginBatch();
        EXPECT_TRUE(channel.StopPending());
        channel.Tick(kFrame);
        EXPECT_FALSE(channel.Playing());
    }
}

TEST_F(LoopingChannelTest, FadeOutRunsOnThroughABatchStart) {
    channel.Play(a, 0.0f);
    channel.Stop(1.0f);
    channel.BeginBatch();
    channel.BeginBatch();
    EXPECT_TRUE(channel.FadeRunning());
    EXPECT_FALSE(channel.StopPending());
    FramesUntilFadeEnds();
    EXPECT_FALSE(channel.Playing());
    EXPECT_EQ(channel.ClipName(), std::nullopt);
}

// The state table: each state, left by each operation.
enum class State { Silent, Playing, Fading, FadingOut, Marked };

State Observe(const LoopingChannel& c) {
    if (!c.Playing()) return State::Silent;
    if (c.StopPending()) return State::Marked;
    if (c.FadeRunning()) return c.FadingOut() ? State::FadingOut : State::Fading;
    return State::Playing;
}

TEST_F(LoopingChannelTest, StateTable) {
    auto enter = [this](State state) {
        channel.Stop(0.0f);
        switch (state) {
            case State::Silent: break;
            case State::Playing: channel.Play(a, 0.0f); break;
            case State::Fading: channel.Play(a, 2.0f); break;
            case State::FadingOut:
                channel.Play(a, 0.0f);
                channel.Stop(2.0f);
                break;
            case State::Marked:
                channel.Play(a, 0.0f);
                channel.BeginBatch();
                break;
        }
    };
    struct Row {
        const char* name;
        State from;
        std::function<void()> event;
        State to;
    };
    const std::vector<Row> rows = {
        {"silent, play with a fade", State::Silent, [this] { channel.Play(a, 1.0f); }, State::Fading},
        {"silent, play at once", State::Silent, [this] { channel.Play(a, 0.0f); }, State::Playing},
        {"silent, batch start", State::Silent, [this] { channel.BeginBatch(); }, State::Silent},
        {"playing, other clip with a fade", State::Playing, [this] { channel.Play(b, 1.0f); }, State::Fading},
        {"playing, other clip at once", State::Playing, [this] { channel.Play(b, 0.0f); }, State::Playing},
        {"playing, stop with a fade", State::Playing, [this] { channel.Stop(1.0f); }, State::FadingOut},
        {"playing, stop at once", State::Playing, [this] { channel.Stop(0.0f); }, State::Silent},
        {"playing, batch start", State::Playing, [this] { channel.BeginBatch(); }, State::Marked},
        {"fading in, batch start", State::Fading, [this] { channel.BeginBatch(); }, State::Playing},
        {"fading in, stop with a fade", State::Fading, [this] { channel.Stop(1.0f); }, State::FadingOut},
        {"fading in, its end", State::Fading, [this] { Frame(30); }, State::Playing},
        {"fading out, batch start", State::FadingOut, [this] { channel.BeginBatch(); }, State::FadingOut},
        {"fading out, same clip", State::FadingOut, [this] { channel.Play(a, 1.0f); }, State::Fading},
        {"fading out, its end", State::FadingOut, [this] { Frame(30); }, State::Silent},
        {"marked, tick", State::Marked, [this] { channel.Tick(kFrame); }, State::Silent},
        {"marked, play", State::Marked, [this] { channel.Play(a, 1.0f); }, State::Playing},
        {"marked, stop with a fade", State::Marked, [this] { channel.Stop(1.0f); }, State::FadingOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        enter(row.from);
        ASSERT_EQ(Observe(channel), row.from);
        row.event();
        EXPECT_EQ(Observe(channel), row.to);
    }
}

}  // namespace
}  // namespace Taleweave::Player
