/*
 * Drives a LoopingChannel over a recording source inside a ticking world and checks its fades,
 * cuts, batch marks and state changes. Ticking the world steps the held fade routine; the
 * channel's own Tick is called by hand, so a batch mark takes effect only where a test asks for
 * it. Expectations compare the channel's state with the calls and raw volume that reached the
 * source. Fade steps are summed floats, so fade lengths are checked as ranges of frames. A table
 * at the end runs state and event pairs through one channel.
 */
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

// Has no behaviour of its own; the channel needs a live, active component to start its fade
// routines on.
class Host final : public Platform::Cloneable<Host> {};

// Seconds per frame. A one-second fade moves the level by 0.1 a frame.
constexpr float kFrame = 0.1f;

class LoopingChannelTest : public ::testing::Test {
protected:
    LoopingChannelTest() {
        world_.Tick(kFrame);  // so that a fade started between frames steps by kFrame
    }

    // Advances the world only, so fades move but a mark left by BeginBatch stays until a test
    // calls channel_.Tick.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) world_.Tick(kFrame);
    }
    // Frames until the running fade ends (at most `limit`).
    int FramesUntilFadeEnds(int limit = 100) {
        int frames = 0;
        // The limit turns a fade that never ends into a failed range check instead of a hang.
        while (channel_.FadeRunning() && frames < limit) {
            Frame();
            ++frames;
            // Checked on each frame because the last step can carry the level slightly past 0 or
            // 1, and the raw volume must still follow it.
            EXPECT_FLOAT_EQ(source_->rawVolume, channel_.Level() * channel_.Level() * channel_.Level());
        }
        return frames;
    }

    // Order matters: the channel is built from the host and source above it and destroyed before
    // them, and its destructor still asks the parent whether it is destroyed.
    Platform::World world_{std::make_shared<Platform::CaptureSink>()};
    Platform::Object& object_ = world_.CreateObject("audio");
    Host& host_ = object_.AddComponent<Host>();
    std::shared_ptr<RecordingAudioSource> source_ = std::make_shared<RecordingAudioSource>();
    LoopingChannel channel_{host_, source_};
    std::shared_ptr<Platform::AudioClip> a_ = MakeClip("a", 10.0f);
    std::shared_ptr<Platform::AudioClip> b_ = MakeClip("b", 10.0f);
};

TEST_F(LoopingChannelTest, SwitchesItsSourceToLooping) { EXPECT_TRUE(source_->Loop()); }

TEST_F(LoopingChannelTest, SilentChannelFadesInOverHalfTheFadeTime) {
    channel_.Play(a_, 2.0f);
    // Level 0 is set before Play so the clip does not sound at the old level. The last entry is
    // the fade's first step: 0.1 / 1.0 gives level 0.1, cubed 0.001.
    EXPECT_EQ(source_->Take(), (std::vector<std::string>{"SetClip(a)", "Volume(0)", "Play", "Volume(0.001)"}));
    EXPECT_FLOAT_EQ(channel_.Level(), 0.1f);  // the first step is taken at once
    EXPECT_TRUE(channel_.Playing());
    const int frames = FramesUntilFadeEnds();
    // Nine more steps take 0.1 to about 1, and one more frame lets the routine see the full level
    // and end: about 10.
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 11);
    EXPECT_EQ(channel_.Level(), 1.0f);
    EXPECT_EQ(source_->rawVolume, 1.0f);
    EXPECT_TRUE(channel_.HoldsFade());  // kept until Play, Stop or BeginBatch
}

TEST_F(LoopingChannelTest, SameClipAtFullLevelChangesNothing) {
    channel_.Play(a_, 0.0f);
    EXPECT_EQ(source_->Take(), (std::vector<std::string>{"Stop", "SetClip(a)", "Play", "Volume(1)"}));
    source_->Advance(500);
    channel_.Play(a_, 2.0f);
    channel_.Play(a_, 0.0f);
    // Both calls return at the full-level check, before the fade time matters and without touching
    // the source.
    EXPECT_TRUE(source_->Take().empty());
    EXPECT_EQ(source_->TimeSamples(), 500u);
    EXPECT_EQ(source_->plays, 1);
}

TEST_F(LoopingChannelTest, SameNameNewObjectGoesOnAtTheSamePosition) {
    channel_.Play(a_, 0.0f);
    source_->Advance(1234);
    source_->Take();
    auto again = MakeClip("a", 10.0f);
    channel_.Play(again, 2.0f);
    // The position is read before Stop and SetClip, which both rewind the source, and is put back
    // before Play. At full level no fade follows.
    EXPECT_EQ(source_->Take(), (std::vector<std::string>{"Stop", "SetClip(a)", "Seek(1234)", "Play"}));
    EXPECT_EQ(source_->Clip(), again);
    EXPECT_EQ(source_->TimeSamples(), 1234u);
    EXPECT_TRUE(source_->IsPlaying());
    EXPECT_FALSE(channel_.HoldsFade());
}

TEST_F(LoopingChannelTest, CrossFadeFadesOutThenInOverHalvesWithCubedVolume) {
    channel_.Play(a_, 0.0f);
    source_->Take();
    channel_.Play(b_, 2.0f);
    // The cross-fade gives each half 1 s, so its first step out is 0.1, taken inside Play.
    EXPECT_FLOAT_EQ(channel_.Level(), 0.9f);
    EXPECT_FLOAT_EQ(source_->rawVolume, 0.9f * 0.9f * 0.9f);
    int outFrames = 0;
    // The old clip stays on the source until the fade-out has ended, so the change of clip marks
    // the middle of the cross-fade.
    while (source_->Clip() == a_ && outFrames < 100) {
        EXPECT_FLOAT_EQ(source_->rawVolume, channel_.Level() * channel_.Level() * channel_.Level());
        Frame();
        ++outFrames;
    }
    EXPECT_GE(outFrames, 9);
    EXPECT_LE(outFrames, 11);
    // The new clip starts from its beginning at level 0 and is one step in already.
    EXPECT_EQ(source_->Clip(), b_);
    EXPECT_TRUE(source_->IsPlaying());
    // The swap resets the level to 0 and the fade-in steps in the same frame, which leaves about
    // 0.1.
    EXPECT_LT(channel_.Level(), 0.2f);
    const int inFrames = FramesUntilFadeEnds();
    EXPECT_GE(inFrames, 9);
    EXPECT_LE(inFrames, 11);
    EXPECT_EQ(channel_.Level(), 1.0f);
}

TEST_F(LoopingChannelTest, FadeTimesBelowTheMinimumCut) {
    channel_.Play(a_, 0.0f);
    channel_.Play(b_, 0.04f);
    EXPECT_EQ(source_->Clip(), b_);
    EXPECT_EQ(channel_.Level(), 1.0f);
    EXPECT_FALSE(channel_.HoldsFade());
    // Exactly the minimum still fades, as only shorter times cut. The halves are not checked
    // again: each is 0.025 s, so the first step takes the level from 1 to about -3, and the clip
    // is swapped on the next frame.
    channel_.Play(a_, LoopingChannel::kMinFadeTime);
    EXPECT_TRUE(channel_.FadeRunning());
    EXPECT_EQ(source_->Clip(), b_);  // fading out first
}

TEST_F(LoopingChannelTest, MissingClipStopsWithHalfTheFadeTime) {
    channel_.Play(a_, 0.0f);
    channel_.Play(nullptr, 1.0f);
    EXPECT_TRUE(channel_.FadingOut());
    // Half of 1 s is 0.5 s, so one step is 0.1 / 0.5 = 0.2.
    EXPECT_FLOAT_EQ(channel_.Level(), 0.8f);
    const int frames = FramesUntilFadeEnds();
    // Four more steps reach about 0 and one further frame takes the clip off: about 5.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);
    EXPECT_FALSE(channel_.Playing());
    EXPECT_EQ(channel_.ClipName(), std::nullopt);

    channel_.Play(a_, 0.0f);
    channel_.Play(nullptr, 0.08f);  // half of it is below the minimum
    EXPECT_FALSE(channel_.Playing());
    EXPECT_FALSE(channel_.HoldsFade());
    EXPECT_EQ(channel_.ClipName(), std::nullopt);
}

TEST_F(LoopingChannelTest, SameClipDuringAFadeOutRisesAgainFromItsLevel) {
    channel_.Play(a_, 0.0f);
    channel_.Stop(2.0f);
    Frame(5);
    const float reached = channel_.Level();
    // The step is 0.1 / 2 = 0.05; one is taken inside Stop and five by the frames: 1 - 6 x 0.05 =
    // 0.7.
    EXPECT_NEAR(reached, 0.7f, 1e-5f);
    channel_.Play(a_, 2.0f);
    EXPECT_FALSE(channel_.FadingOut());
    // The same clip rises over the whole fade time, not half of it, so the step is again 0.05.
    EXPECT_NEAR(channel_.Level(), reached + 0.05f, 1e-5f);
    const int frames = FramesUntilFadeEnds();
    // (1 - 0.7) x 2 s = 0.6 s.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    EXPECT_EQ(source_->Clip(), a_);
    EXPECT_EQ(source_->plays, 1);  // never restarted

    channel_.Stop(2.0f);
    Frame(3);
    // A cut on the same clip only sets the level to 1; the source is not stopped or started.
    channel_.Play(a_, 0.01f);
    EXPECT_EQ(channel_.Level(), 1.0f);
    EXPECT_FALSE(channel_.HoldsFade());
}

TEST_F(LoopingChannelTest, StopNowTakesTheClipOffButTheBatchMarkKeepsIt) {
    channel_.Play(a_, 0.0f);
    channel_.Stop(0.0f);
    EXPECT_EQ(channel_.ClipName(), std::nullopt);
    EXPECT_FALSE(channel_.Playing());

    channel_.Play(a_, 0.0f);
    channel_.BeginBatch();
    EXPECT_TRUE(channel_.StopPending());
    channel_.Tick(kFrame);
    EXPECT_FALSE(channel_.Playing());
    EXPECT_FALSE(source_->IsPlaying());
    // Tick stops the source but leaves the clip on it, while Stop(0) also removes the clip. The
    // name is therefore still reported here.
    EXPECT_EQ(channel_.ClipName(), std::optional<std::string>("a"));
}

TEST_F(LoopingChannelTest, PlayBeforeTheNextTickKeepsMarkedMusicWithoutAGap) {
    channel_.Play(a_, 0.0f);
    channel_.BeginBatch();
    // With no fade held, a second call just sets the same mark again.
    channel_.BeginBatch();
    source_->Take();
    channel_.Play(a_, 1.0f);  // the new batch plays it again at time 0
    channel_.Tick(kFrame);
    EXPECT_TRUE(channel_.Playing());
    // Play cleared the mark, and the clip was already playing at full level, so neither Play nor
    // Tick called the source.
    EXPECT_TRUE(source_->Take().empty());
}

TEST_F(LoopingChannelTest, FinishedFadeInIsMarkedByAStateStartButNotByAReset) {
    channel_.Play(a_, 2.0f);
    FramesUntilFadeEnds();
    ASSERT_TRUE(channel_.HoldsFade());
    // The fade has ended but is still held, so this call clears it and returns without setting the
    // mark.
    channel_.BeginBatch();  // a reset runs it once: the finished fade is only cleared
    EXPECT_FALSE(channel_.HoldsFade());
    EXPECT_FALSE(channel_.StopPending());
    channel_.Tick(kFrame);
    EXPECT_TRUE(channel_.Playing());

    channel_.Play(b_, 2.0f);
    FramesUntilFadeEnds();
    FramesUntilFadeEnds();
    ASSERT_EQ(source_->Clip(), b_);
    channel_.BeginBatch();  // a state start runs it twice
    // The first call let go of the held fade; this one finds none and marks the playing channel.
    channel_.BeginBatch();
    EXPECT_TRUE(channel_.StopPending());
    channel_.Tick(kFrame);
    EXPECT_FALSE(channel_.Playing());
}

TEST_F(LoopingChannelTest, StateStartDuringACrossFadeStopsItWhereItIs) {
    // Each half lasts about 10 frames. After 3 the old clip is fading out at about 0.6; after 13
    // the new one is fading in at about 0.4.
    for (const int frames : {3, 13}) {
        SCOPED_TRACE(frames);
        // Clears the mark, fade and clip from the previous round, so both rounds start alike.
        channel_.Stop(0.0f);
        channel_.Play(a_, 0.0f);
        channel_.Play(b_, 2.0f);
        Frame(frames);
        const auto clip = source_->Clip();
        const float level = channel_.Level();
        ASSERT_GT(level, 0.0f);
        ASSERT_LT(level, 1.0f);
        channel_.BeginBatch();
        EXPECT_FALSE(channel_.HoldsFade());
        EXPECT_FALSE(channel_.StopPending());
        Frame(3);
        EXPECT_EQ(channel_.Level(), level);  // cancelled, level kept
        EXPECT_EQ(source_->Clip(), clip);
        channel_.BeginBatch();
        // The cancelled cross-fade left the channel playing at a partial level with no fade held,
        // so the second batch start can mark it.
        EXPECT_TRUE(channel_.StopPending());
        channel_.Tick(kFrame);
        EXPECT_FALSE(channel_.Playing());
    }
}

TEST_F(LoopingChannelTest, FadeOutRunsOnThroughABatchStart) {
    channel_.Play(a_, 0.0f);
    channel_.Stop(1.0f);
    channel_.BeginBatch();
    channel_.BeginBatch();
    // A held fade-out makes BeginBatch return at once however often it is called, so the channel
    // is neither cancelled nor marked.
    EXPECT_TRUE(channel_.FadeRunning());
    EXPECT_FALSE(channel_.StopPending());
    FramesUntilFadeEnds();
    EXPECT_FALSE(channel_.Playing());
    EXPECT_EQ(channel_.ClipName(), std::nullopt);
}

// The state table: each state, left by each operation.
enum class State { Silent, Playing, Fading, FadingOut, Marked };

// Tests in order of precedence. Not playing comes first because the fading-out flag stays set
// after a fade-out has ended. A fade that is held but finished counts as Playing, and so does a
// channel left at a partial level.
State Observe(const LoopingChannel& c) {
    if (!c.Playing()) return State::Silent;
    if (c.StopPending()) return State::Marked;
    if (c.FadeRunning()) return c.FadingOut() ? State::FadingOut : State::Fading;
    return State::Playing;
}

TEST_F(LoopingChannelTest, StateTable) {
    auto enter = [this](State state) {
        // An immediate stop drops any fade, mark and clip, so a row does not depend on the one
        // before it.
        channel_.Stop(0.0f);
        switch (state) {
            case State::Silent: break;
            case State::Playing: channel_.Play(a_, 0.0f); break;
            case State::Fading: channel_.Play(a_, 2.0f); break;
            case State::FadingOut:
                channel_.Play(a_, 0.0f);
                channel_.Stop(2.0f);
                break;
            case State::Marked:
                channel_.Play(a_, 0.0f);
                channel_.BeginBatch();
                break;
        }
    };
    struct Row {
        const char* name;
        State from;
        std::function<void()> event;
        State to;
    };
    // Two results are easy to misread. A batch start during a fade-in gives Playing, as the fade
    // is cancelled but the clip goes on. A marked channel told to play its own clip also gives
    // Playing, as it is at full level and needs no fade. Frame(30) covers 3 s, longer than the 2 s
    // fades it has to outlast.
    const std::vector<Row> rows = {
        {"silent, play with a fade", State::Silent, [this] { channel_.Play(a_, 1.0f); }, State::Fading},
        {"silent, play at once", State::Silent, [this] { channel_.Play(a_, 0.0f); }, State::Playing},
        {"silent, batch start", State::Silent, [this] { channel_.BeginBatch(); }, State::Silent},
        {"playing, other clip with a fade", State::Playing, [this] { channel_.Play(b_, 1.0f); }, State::Fading},
        {"playing, other clip at once", State::Playing, [this] { channel_.Play(b_, 0.0f); }, State::Playing},
        {"playing, stop with a fade", State::Playing, [this] { channel_.Stop(1.0f); }, State::FadingOut},
        {"playing, stop at once", State::Playing, [this] { channel_.Stop(0.0f); }, State::Silent},
        {"playing, batch start", State::Playing, [this] { channel_.BeginBatch(); }, State::Marked},
        {"fading in, batch start", State::Fading, [this] { channel_.BeginBatch(); }, State::Playing},
        {"fading in, stop with a fade", State::Fading, [this] { channel_.Stop(1.0f); }, State::FadingOut},
        {"fading in, its end", State::Fading, [this] { Frame(30); }, State::Playing},
        {"fading out, batch start", State::FadingOut, [this] { channel_.BeginBatch(); }, State::FadingOut},
        {"fading out, same clip", State::FadingOut, [this] { channel_.Play(a_, 1.0f); }, State::Fading},
        {"fading out, its end", State::FadingOut, [this] { Frame(30); }, State::Silent},
        {"marked, tick", State::Marked, [this] { channel_.Tick(kFrame); }, State::Silent},
        {"marked, play", State::Marked, [this] { channel_.Play(a_, 1.0f); }, State::Playing},
        {"marked, stop with a fade", State::Marked, [this] { channel_.Stop(1.0f); }, State::FadingOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        enter(row.from);
        // Confirms the starting state first, so a wrong setup is not taken for a wrong transition.
        ASSERT_EQ(Observe(channel_), row.from);
        row.event();
        EXPECT_EQ(Observe(channel_), row.to);
    }
}

}  // namespace
}  // namespace Taleweave::Player
