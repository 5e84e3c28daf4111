/*
 * Plays small chapters through the engine with an audio module whose four sources record the calls
 * they get, then compares those records and the log of clip loads with what the commands should
 * cause. The fake loaders find their clips in Bank and write to LoadLog, two statics shared by the
 * whole process, so SetUp refills one and clears the other before each test. Taking a source's
 * calls also empties its record, which is how a test leaves out what happened before the step it
 * checks.
 */
#include "player/engine/modules/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "player/engine/commands/audio.h"
#include "player/engine/commands/flow.h"
#include "player/engine/modules/audio/testing/recording_audio_source.h"
#include "player/engine/modules/extra/extra_command.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

using namespace Commands::Audio;
using Lines = std::vector<std::string>;

// The clips the fake loaders can load, by name, with their lengths in seconds.
std::map<std::string, float>& Bank() {
    // Static because a loader reaches the module as a bare function pointer, PreloadWith of a
    // type, which has no room for a reference to the fixture.
    static std::map<std::string, float> bank;
    return bank;
}
Lines& LoadLog() {
    static Lines log;
    return log;
}

// Kind makes two distinct loader types out of one body, so that the log shows which of the
// module's two request functions was used.
template <const char* Kind>
class FakeClipLoader final : public TypedAssetLoader<Platform::AudioClip> {
public:
    // Needs at least one name and uses only the first. It completes before returning, so a test
    // need not wait for a load.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override {
        const std::string& name = names.front();
        LoadLog().push_back(std::string(Kind) + ":" + name);
        // A name outside the bank leaves the asset null, yet the load still completes; the
        // missing-clip test depends on this with "lost".
        if (auto it = Bank().find(name); it != Bank().end()) asset = MakeClip(name, it->second);
        onComplete();
    }
    void Release() override { asset.reset(); }
};
// Named arrays, since a string literal cannot be a template argument.
constexpr char kStreamed[] = "streamed";
constexpr char kDecoded[] = "decoded";
using StreamedLoader = FakeClipLoader<kStreamed>;
using DecodedLoader = FakeClipLoader<kDecoded>;

template <class T>
std::shared_ptr<T> Sound(std::string id, float time, std::string name, float fade = 0.0f) {
    auto c = Cmd<T>(std::move(id), time);
    // Both fields are set only where the class has them, so a name or fade given for another class
    // is dropped without an error. The stop-all commands do take a name, being PlayCommands.
    if constexpr (std::is_base_of_v<PlayCommand, T>) c->name = std::move(name);
    if constexpr (requires { c->fadeTime; }) c->fadeTime = fade;
    return c;
}
std::shared_ptr<Commands::Expression> Expr(std::string id, float time, std::string expression) {
    auto c = Cmd<Commands::Expression>(std::move(id), time);
    c->expression = std::move(expression);
    return c;
}
// Compares whole strings, not prefixes: "Stop" does not count "Stop(1)", and "decoded:" matches
// only a load with an empty name.
int CountOf(const Lines& calls, const std::string& call) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class AudioTest : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // Lengths matter to the tests of late and overlapping clips. "lost" is left out on
        // purpose: a test uses it as the missing clip.
        Bank() = {{"theme", 60.0f}, {"rain", 60.0f}, {"boom", 2.0f}, {"hello", 1.0f}, {"bye", 1.0f}};
        LoadLog().clear();
        mixer_.ExposeMasterLevel("Master");
        // The setup is positional: four sources, mixer, name of its master level, mixer owner
        // (none), streamed loader, decoded loader, video sink. The fixture keeps its own pointers
        // to the sources so that it can read their records.
        audio_ = &world_->CreateObject("audio").AddComponent<Audio>(
            Audio::Setup{ambient_, bgm_, sfx_, voice_, &mixer_, "Master", nullptr, &PreloadWith<StreamedLoader>,
                         &PreloadWith<DecodedLoader>, [this](float v) { videoVolume_ = v; }});
    }
    void TearDown() override { StoryWorld::TearDown(); }

    std::shared_ptr<RecordingAudioSource> ambient_ = std::make_shared<RecordingAudioSource>();
    std::shared_ptr<RecordingAudioSource> bgm_ = std::make_shared<RecordingAudioSource>();
    std::shared_ptr<RecordingAudioSource> sfx_ = std::make_shared<RecordingAudioSource>();
    std::shared_ptr<RecordingAudioSource> voice_ = std::make_shared<RecordingAudioSource>();
    Platform::AudioMixer mixer_;
    Audio* audio_ = nullptr;
    // No test sets a volume of -1, so this value still standing means that the sink was never
    // called.
    float videoVolume_ = -1.0f;
};

TEST_F(AudioTest, RequestsMusicStreamedAndEffectsDecoded) {
    Play(MakeChapter("ch", {State("s1", {Sound<PlayBGM>("m", 0.0f, "theme"), Sound<PlayAmbient>("a", 0.0f, "rain"),
                                         Sound<PlaySFX>("s", 0.0f, "boom"), Sound<PlayVoice>("v", 0.0f, "hello"),
                                         Sound<StopAllSFX>("x", 0.0f, ""), Sound<StopAllVoices>("y", 0.0f, "bye")}),
                            State("s2", {})}));
    // One line a command, in the order of the state. StopAllSFX has no name and adds nothing,
    // while StopAllVoices with "bye" loads it like an effect.
    EXPECT_EQ(LoadLog(), (Lines{"streamed:theme", "streamed:rain", "decoded:boom", "decoded:hello", "decoded:bye"}));
    // The next batch plays nothing, but holds the clips on the looping sources.
    LoadLog().clear();
    Engine::Jump("s2", true, nullptr);
    EXPECT_TRUE(LoadLog().empty());  // taken over, not loaded again
    EXPECT_EQ(bgm_->Clip()->Name(), "theme");
}

TEST_F(AudioTest, EffectsPlayOnceAndNotWhenAlreadyTooLate) {
    auto jumpOn = Cmd<Commands::Jump>("j", 3.0f);
    jumpOn->nextID = "m";
    // Resuming at m, in the section after the break at 3 s, replays the first section late:
    // "boom" (2 s) would have ended, "hello" (1 s) at 2.5 s would still sound.
    Engine::SetChapter(
        MakeChapter("ch", {State("s1", {Sound<PlaySFX>("early", 0.0f, "boom"),
                                        Sound<PlayVoice>("recent", 2.5f, "hello"), jumpOn, Expr("m", 3.0f, "at++")})}),
        nullptr);
    Engine::Load("m", nullptr);
    Frames(2);
    // Shows that the expression at m ran once, so the zero below is not owed to a section that
    // never started.
    EXPECT_EQ(Engine::Variables().at("at"), "1");
    EXPECT_EQ(CountOf(sfx_->calls, "OneShot(boom)"), 0);
    EXPECT_EQ(CountOf(voice_->calls, "OneShot(hello)"), 1);
}

// Counts the passes of the timeline over its time (a command without an id runs every time).
class Probe final : public Command {};

TEST_F(AudioTest, VoicePassedAgainPlaysOncePerPreparation) {
    int passes = 0;
    RegisterExtraCommand<Probe>(nullptr, [&passes](Probe&) { ++passes; });
    auto chapter = MakeChapter("ch", {State("s1", {Sound<PlayVoice>("v", 0.1f, "hello"), Cmd<Probe>("", 0.2f)})});
    Engine::SetChapter(chapter, nullptr);
    Engine::SetSpan(0.0f, 0.5f, true, nullptr);  // the timeline loops: v's event runs every 0.5 s
    RunFor(2.0f);
    // 2 s over a 0.5 s span is about four passes; three are asked for, to leave room for frame
    // steps.
    EXPECT_GE(passes, 3);
    EXPECT_EQ(CountOf(voice_->calls, "OneShot(hello)"), 1);
    // Empties the once-only set while the timeline goes on looping.
    audio_->StopAll();
    // Longer than one 0.5 s pass, so the event at 0.1 s comes round again. Should it come twice,
    // the refilled set still lets only one through, which makes 2 in all.
    RunFor(0.6f);
    EXPECT_EQ(CountOf(voice_->calls, "OneShot(hello)"), 2);
    // The handler refers to the local passes, so it is taken out before that variable goes. The
    // checks above are EXPECTs, which do not leave the test early.
    RegisterExtraCommand<Probe>(nullptr, nullptr);
}

TEST_F(AudioTest, VoicesOverlapUntilStopAllVoices) {
    Play(MakeChapter("ch",
                     {State("s1", {Sound<PlayVoice>("v1", 0.0f, "hello"), Sound<PlayVoice>("v2", 0.0f, "bye"),
                                   Sound<StopAllVoices>("stop", 0.5f, ""), Sound<StopAllSFX>("stopFx", 0.5f, "")})}));
    EXPECT_EQ(voice_->OneShotCount(), 2u);
    // Starting a chapter already stops this source, so the record is emptied to count only the
    // stop from the timeline.
    sfx_->Take();
    RunFor(0.6f);
    // Both clips last 1 s and would still sound at about 0.6 s, so it is the command at 0.5 s that
    // ended them.
    EXPECT_EQ(voice_->OneShotCount(), 0u);
    EXPECT_EQ(CountOf(sfx_->calls, "Stop"), 1);  // a stop-all without a name still stops
    // An empty name that got as far as the loader would have been logged as exactly this string.
    EXPECT_EQ(CountOf(LoadLog(), "decoded:"), 0);
}

TEST_F(AudioTest, MusicGoesOnOnlyWhenTheNextBatchPlaysItAgain) {
    Play(MakeChapter("ch", {State("s1", {Sound<PlayBGM>("m1", 0.0f, "theme")}),
                            State("s2", {Sound<PlayBGM>("m2", 0.0f, "theme", 1.0f)}), State("s3", {})}));
    EXPECT_TRUE(bgm_->IsPlaying());
    Frames(2);
    bgm_->Take();
    Engine::Jump("s2", true, nullptr);
    Frames(3);
    // An empty record also means that the 1 s fade of m2 changed no volume: the same clip was
    // simply kept.
    EXPECT_TRUE(bgm_->Take().empty());  // no gap, no restart
    EXPECT_TRUE(bgm_->IsPlaying());

    Engine::Jump("s3", true, nullptr);
    EXPECT_TRUE(bgm_->IsPlaying());  // until the first update after time 0
    Frame();
    EXPECT_FALSE(bgm_->IsPlaying());
    // Going quiet this way leaves the clip on the channel, unlike StopAll, which takes it off.
    EXPECT_EQ(audio_->Bgm().ClipName(), std::optional<std::string>("theme"));
}

TEST_F(AudioTest, MissingClipFadesTheMusicOutOverHalfTheFadeTime) {
    Play(MakeChapter("ch",
                     {State("s1", {Sound<PlayBGM>("m1", 0.0f, "theme"), Sound<PlayBGM>("m2", 0.5f, "lost", 2.0f)})}));
    RunUntil([&] { return audio_->Bgm().FadingOut(); });
    // Ends the test here if no fade began, as the time measured below would then mean nothing.
    ASSERT_TRUE(audio_->Bgm().FadingOut());
    const float start = elapsed_;
    RunUntil([&] { return !audio_->Bgm().Playing(); });
    // Half of the 2 s fade of m2. Both ends are noticed only on a frame, hence the tolerance of
    // three frames.
    EXPECT_NEAR(elapsed_ - start, 1.0f, 3 * kFrame);
    EXPECT_EQ(audio_->Bgm().ClipName(), std::nullopt);
}

TEST_F(AudioTest, StopAllCutsMusicAndAmbienceAtOnce) {
    Play(MakeChapter(
        "ch", {State("s1", {Sound<PlayBGM>("m", 0.0f, "theme", 2.0f), Sound<PlayAmbient>("a", 0.0f, "rain", 2.0f),
                            Sound<PlaySFX>("s", 0.0f, "boom")})}));
    Frames(5);
    audio_->StopAll();
    EXPECT_FALSE(bgm_->IsPlaying());
    EXPECT_EQ(bgm_->Clip(), nullptr);
    EXPECT_EQ(ambient_->Clip(), nullptr);
    EXPECT_EQ(sfx_->OneShotCount(), 0u);
    EXPECT_FALSE(audio_->Bgm().HoldsFade());
}

TEST_F(AudioTest, VolumeSettingSetsTheMasterLevelAndTheVideoVolume) {
    EngineSettings settings;
    settings.mainVolume = 0.0f;
    Engine::ApplySettings(&settings);
    float level = 0.0f;
    ASSERT_TRUE(mixer_.GetFloat("Master", level));
    // The smallest float is about 1.4e-45, its log10 about -44.85, and 20 times that about -897.
    EXPECT_NEAR(level, 20.0f * std::log10(std::numeric_limits<float>::denorm_min()), 0.01f);
    EXPECT_NEAR(level, -897.0f, 0.5f);
    EXPECT_EQ(videoVolume_, 0.0f);

    settings.mainVolume = 0.5f;
    Engine::ApplySettings(&settings);
    ASSERT_TRUE(mixer_.GetFloat("Master", level));
    EXPECT_NEAR(level, -6.0206f, 1e-3f);

    settings.mainVolume = 1.0f;
    Engine::ApplySettings(&settings);
    ASSERT_TRUE(mixer_.GetFloat("Master", level));
    // Compared exactly, since log10 of 1 is exactly 0.
    EXPECT_EQ(level, 0.0f);
    EXPECT_EQ(videoVolume_, 1.0f);
}

// Made without its loaders and its video volume sink, the module requests nothing and plays
// no clip, and says what it lacks once each, when a command or the settings first need it.
TEST_F(AudioTest, WhatTheModuleWasMadeWithoutIsSaidOnceWhenFirstNeeded) {
    // Has the fixture's sources and mixer but neither loader nor sink. It is called directly
    // below, not through the engine, so the fixture's module stays out of it.
    Audio& bare = world_->CreateObject("bare").AddComponent<Audio>(
        Audio::Setup{ambient_, bgm_, sfx_, voice_, &mixer_, "Master", nullptr, nullptr, nullptr, nullptr});
    const Engine::CommandList commands = {Sound<PlayBGM>("m", 0.0f, "theme"), Sound<PlaySFX>("s", 0.0f, "boom"),
                                          Sound<PlayVoice>("v", 0.0f, "hello")};
    EXPECT_EQ(log_->Count("without a"), 0u);
    for (int batch = 0; batch < 2; ++batch) {
        // A fresh cache each round, so its count covers that round alone.
        ResourceCache cache;
        bare.PrepareResources(commands, cache);
        EXPECT_EQ(cache.Count(), 0u);
        EngineSettings settings;
        bare.ApplySettings(settings);
    }
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "Audio: the module was made without a loader of music and ambient sound, so they are not "
                          "loaded and play nothing (first: \"theme\")"),
              1u);
    // Names "boom" because the effect comes first. The voice shares the same flag, so "hello" gets
    // no line of its own.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "Audio: the module was made without a loader of sound effects and voices, so they are not "
                          "loaded and play nothing (first: \"boom\")"),
              1u);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "Audio: the module was made without a video volume sink, so the videos keep their volume "
                          "when the reader changes it"),
              1u);
    // One for each missing piece, over two rounds of preparing and applying settings.
    EXPECT_EQ(log_->Count("without a"), 3u);
    EXPECT_EQ(videoVolume_, -1.0f);  // the fixture's module was not asked
}

// For every command class: whether the module takes it and what it puts on the timeline,
// then the clips loaded and what each source is told while a state holding it plays (of
// the volumes, the last).
TEST_F(AudioTest, EachCommandClassReachesItsHandler) {
    // The flow commands go to s2, so that none starts the chapter again at once.
    const Common::JsonImage fields = {
        {"id", "c"}, {"name", "boom"}, {"fadeTime", 0.5}, {"nextID", "s2"}, {"elseID", "s2"}};
    const std::vector<std::pair<std::string, RecordingAudioSource*>> sources = {
        {"ambient", ambient_.get()}, {"bgm", bgm_.get()}, {"sfx", sfx_.get()}, {"voice", voice_.get()}};
    auto run = [&](const std::shared_ptr<Command>& command) {
        std::string digest = TakenBy(*audio_, command, "c");
        Chapter::CommandState first = State("s1", {});
        if (command) first.commands.push_back(command);
        LoadLog().clear();
        // Drops what the previous run left in the records.
        for (const auto& [name, source] : sources) source->Take();
        Play(MakeChapter("ch", {first, State("s2", {})}));
        RunFor(0.3f);
        for (const auto& load : LoadLog()) digest += " " + load;
        for (const auto& [name, source] : sources) {
            digest += " | " + name;
            std::string volume;  // the last one only: a fade sets one a frame
            for (const auto& call : source->Take()) {
                // Tests for the prefix. The volume is held back and added after the other calls,
                // so its place in the digest says nothing about when it was set.
                if (call.rfind("Volume(", 0) == 0) {
                    volume = call;
                } else {
                    digest += " " + call;
                }
            }
            if (!volume.empty()) digest += " " + volume;
        }
        // Puts the sources back into the same state for the next class; otherwise its digest would
        // depend on the one before.
        audio_->StopAll();
        Play(MakeChapter("ch", {State("s1", {})}));
        return digest;
    };
    // Every entry holds the same base from starting a chapter: two Stop SetClip(none) pairs on
    // each looping source and two Stops on each one-shot source. What comes on top is the
    // command's own doing, such as the third Stop of StopAllSFX. For the two fading stops, 0.0493
    // is the level about 0.3 s into a 0.5 s fade, far below the 0.4 or so of a straight line.
    const std::map<std::string, std::string> expected = {
        {"PlayAmbient",
         "taken E streamed:boom | ambient Stop SetClip(none) Stop SetClip(none) SetClip(boom) Play Volume(1) | bgm "
         "Stop SetClip(none) Stop SetClip(none) | sfx Stop Stop | voice Stop Stop"},
        {"PlayBGM",
         "taken E streamed:boom | ambient Stop SetClip(none) Stop SetClip(none) | bgm Stop SetClip(none) Stop "
         "SetClip(none) SetClip(boom) Play Volume(1) | sfx Stop Stop | voice Stop Stop"},
        {"PlaySFX",
         "taken E decoded:boom | ambient Stop SetClip(none) Stop SetClip(none) | bgm Stop SetClip(none) Stop "
         "SetClip(none) | sfx Stop Stop OneShot(boom) | voice Stop Stop"},
        {"PlayVoice",
         "taken E decoded:boom | ambient Stop SetClip(none) Stop SetClip(none) | bgm Stop SetClip(none) Stop "
         "SetClip(none) | sfx Stop Stop | voice Stop Stop OneShot(boom)"},
        {"StopAllSFX",
         "taken E decoded:boom | ambient Stop SetClip(none) Stop SetClip(none) | bgm Stop SetClip(none) Stop "
         "SetClip(none) | sfx Stop Stop Stop | voice Stop Stop"},
        {"StopAllVoices",
         "taken E decoded:boom | ambient Stop SetClip(none) Stop SetClip(none) | bgm Stop SetClip(none) Stop "
         "SetClip(none) | sfx Stop Stop | voice Stop Stop Stop"},
        {"StopAmbient",
         "taken E | ambient Stop SetClip(none) Stop SetClip(none) Volume(0.0492961) | bgm Stop SetClip(none) Stop "
         "SetClip(none) | sfx Stop Stop | voice Stop Stop"},
        {"StopBGM",
         "taken E | ambient Stop SetClip(none) Stop SetClip(none) | bgm Stop SetClip(none) Stop SetClip(none) "
         "Volume(0.0492961) | sfx Stop Stop | voice Stop Stop"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
