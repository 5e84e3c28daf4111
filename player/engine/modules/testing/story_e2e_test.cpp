// A chapter stored as an object image, read back by the content loader and played through the
// real engine with the story modules: typed text and taps, a choice, music kept and changed
// across states, a timed press game and the chapter's end, seen through a recording view,
// listener and audio sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/binary_serializer.h"
#include "common/content_loader.h"
#include "common/user_data_archive.h"
#include "platform/core/guid.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/audio.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/qte.h"
#include "player/engine/commands/ui.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/audio/testing/recording_audio_source.h"
#include "player/engine/modules/backlog/backlog.h"
#include "player/engine/modules/backlog/backlog_key.h"
#include "player/engine/modules/content/content.h"
#include "player/engine/modules/content/testing_view.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player::Testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Stands in for real asset loading: the clip is made on the spot and completion is reported inside
// Load, so no frames pass waiting for audio. Only the first name is used, and the list must not be
// empty.
class ClipLoader final : public TypedAssetLoader<Platform::AudioClip> {
public:
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override {
        // Set before onComplete runs, so that the callback already finds the clip.
        asset = MakeClip(names.front(), 30.0f);
        onComplete();
    }
    void Release() override { asset.reset(); }
};

std::shared_ptr<Commands::Content> Say(std::string id, float time, std::string speaker, std::string text) {
    auto c = Cmd<Commands::Content>(std::move(id), time);
    c->speaker = std::move(speaker);
    c->text = std::move(text);
    return c;
}
std::shared_ptr<Commands::Audio::PlayBGM> Music(std::string id, float time, std::string name, float fade) {
    auto c = Cmd<Commands::Audio::PlayBGM>(std::move(id), time);
    c->name = std::move(name);
    c->fadeTime = fade;
    return c;
}
std::shared_ptr<Commands::UI::Choice> Pick(std::string id, std::string text, std::string next) {
    auto c = Cmd<Commands::UI::Choice>(std::move(id), 0.0f);
    c->SetText(std::move(text));
    c->nextID = std::move(next);
    return c;
}

// Builds the six-state chapter and returns it serialized. "intro" names no successor and play goes
// on to "ask"; from there nextID and failID choose the path: fight to "duel", then "won" or
// "lost", or run to "flee". The test walks intro, ask, duel, won; the other two states hold
// different texts and end ids, so a wrong turn shows up in the expectations.
std::vector<std::uint8_t> StoredChapter() {
    auto rain = Cmd<Commands::Audio::PlayAmbient>("rain", 0.0f);
    rain->name = "rain";
    // Three taps within one second win; the 0.5 start time is why the test runs 0.6 seconds before
    // it tapping.
    auto game = Cmd<Commands::QTE::Count>("game", 0.5f);
    game->count = 3;
    game->time = 1.0f;
    game->nextID = "won";
    game->failID = "lost";
    auto text = Cmd<Commands::UI::Text>("prompt", 0.0f);
    text->text = "Tap fast!";
    auto cheer = Cmd<Commands::Audio::PlaySFX>("cheer", 0.0f);
    cheer->name = "cheer";
    auto chapter = MakeChapter(
        "tale",
        {State("intro",
               {Music("m1", 0.0f, "theme", 0.0f), rain, Say("l1", 0.0f, "Guide", "Welcome, <variable player/>."),
                Say("l2", 0.5f, "Guide", "A stranger blocks the road.")}),
         State("ask", {Music("m2", 0.0f, "theme", 1.0f), Pick("fight", "Fight", "duel"), Pick("run", "Run", "flee")}),
         State("duel", {Music("m3", 0.0f, "battle", 1.0f), text, game}),
         State("won", {cheer, Say("w1", 0.0f, "", "You won!"), Cmd<Commands::UI::ChapterEnd>("end", 0.0f)}),
         State("lost", {Say("x1", 0.0f, "", "You lost."), Cmd<Commands::UI::ChapterEnd>("end2", 0.0f)}),
         State("flee", {Say("f1", 0.0f, "", "You ran."), Cmd<Commands::UI::EpisodeEnd>("end3", 0.0f)})});
    auto bytes = Common::BinarySerializer::Serialize(chapter, {false, Common::Compression::DeflateCompression});
    // A fatal ASSERT needs a function returning void, so a failed serialization is recorded here
    // and an empty image is handed on.
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// Wires the story modules to recording doubles. The fixture shares ownership of the view, listener
// and sources, so the test can inspect what the modules did to them; the module pointers are plain
// references to components created in the world.
class StoryEndToEnd : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        fs::create_directories(dir_);
        Content::SetView(view_);
        Content::SetListener(listener_);
        content_ = &world_->CreateObject("content").AddComponent<Content>();
        // The lambda reads screen_ at each call, so the game sees the fixture's current value, not
        // a copy taken during set-up.
        qte_ = &world_->CreateObject("qte").AddComponent<QTE>(QTE::Setup{[this] { return screen_; }, nullptr});
        audio_ = &world_->CreateObject("audio").AddComponent<Audio>(Audio::Setup{ambient_,
                                                                                 bgm_,
                                                                                 sfx_,
                                                                                 voice_,
                                                                                 nullptr,
                                                                                 {},
                                                                                 nullptr,
                                                                                 &PreloadWith<ClipLoader>,
                                                                                 &PreloadWith<ClipLoader>,
                                                                                 [](float) {}});
        Engine::RegisterModule<Backlog>(backlog_, true, 0);
        // The test later reads the stored backlog under the literal key "en/backlog", so the key
        // built here has to name the same entry.
        backlog_.Load(*BacklogStorageKey("en", 1));
    }
    void TearDown() override {
        StoryWorld::TearDown();
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Typing advances only through this call, which gives the view the frame's seconds; without it
    // no line would ever finish typing.
    void BeforeFrame(float seconds) override { view_->Type(seconds); }

    // A fresh GUID in the name keeps simultaneous runs out of each other's storage. Must stay
    // declared above backlog_, whose initializer reads it.
    fs::path dir_ =
        fs::temp_directory_path() / ("tw_story_e2e_" + Platform::SystemGuidSource().NewGuid().ToCompactString());
    std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
    std::shared_ptr<RecordingListener> listener_ = std::make_shared<RecordingListener>();
    std::shared_ptr<RecordingAudioSource> ambient_ = std::make_shared<RecordingAudioSource>();
    std::shared_ptr<RecordingAudioSource> bgm_ = std::make_shared<RecordingAudioSource>();
    std::shared_ptr<RecordingAudioSource> sfx_ = std::make_shared<RecordingAudioSource>();
    std::shared_ptr<RecordingAudioSource> voice_ = std::make_shared<RecordingAudioSource>();
    Content* content_ = nullptr;
    QTE* qte_ = nullptr;
    Audio* audio_ = nullptr;
    Backlog backlog_{Common::UserDataArchive(dir_)};
};

TEST_F(StoryEndToEnd, ChapterWithTextChoicesMusicAndAMiniGame) {
    const auto image = StoredChapter();
    const Common::ContentLoader loader(ChapterContentTypes());
    auto chapter = loader.LoadChapter<Chapter>(&image).value();
    ASSERT_TRUE(chapter);
    ASSERT_EQ(chapter->states.size(), 6u);

    Engine::SetChapter(chapter, nullptr);
    // Has to be set before Load, since the first line, with its variable filled in, is expected
    // right after Load and before any frame.
    Engine::Variables().insert_or_assign("player", "Ann");
    Engine::Load(std::nullopt, nullptr);

    // The first line types out, with the music and the rain playing.
    EXPECT_EQ(view_->Calls("text"), (Lines{"text(Guide|Welcome, Ann.)"}));
    EXPECT_TRUE(bgm_->IsPlaying());
    EXPECT_TRUE(ambient_->IsPlaying());
    RunFor(0.3f);
    EXPECT_EQ(view_->typed.back(), "Welcome, Ann.");
    EXPECT_TRUE(view_->readyShown);

    // Tap: on to the second line, which types; tap completes it; tap goes on to the choice.
    Tap();
    EXPECT_EQ(view_->Calls("text").back(), "text(Guide|A stranger blocks the road.)");
    // Two frames start the line but do not finish it, so the next tap meets a line still being
    // typed.
    Frames(2);
    EXPECT_TRUE(view_->typing);
    Tap();
    EXPECT_FALSE(view_->typing);
    Tap();
    // Three taps but two entries: the tap that only completed the typing is not reported as moving
    // on.
    EXPECT_EQ(listener_->calls, (Lines{"input(l2)", "input(ask)"}));
    Frames(2);
    // Fatal, because the elements are indexed below.
    ASSERT_EQ(view_->questions.size(), 2u);
    EXPECT_EQ(view_->questions[0].text, "Fight");
    // The music goes on without a restart; the rain, not played again, has stopped.
    EXPECT_EQ(bgm_->plays, 1);
    EXPECT_TRUE(bgm_->IsPlaying());
    EXPECT_FALSE(ambient_->IsPlaying());

    // Fight: the music changes with a cross-fade and the press game starts.
    view_->questions[0].onChoice();
    EXPECT_EQ(listener_->calls.back(), "choice(fight,duel,choice_tale_0_0)");
    // Choosing one answer removes both, the unpicked "Run" included.
    EXPECT_TRUE(view_->questions.empty());
    // Passes the game's start at 0.5 seconds and leaves about 0.9 of its one second for the taps.
    RunFor(0.6f);
    ASSERT_NE(dynamic_cast<QTE::CountGame*>(qte_->Game()), nullptr);
    Tap();
    Tap();
    Tap();
    // A lost game leads to "You lost." instead, so this line never appears and the expectation
    // below fails.
    RunUntil([&] { return !view_->Calls("text(|You won!)").empty(); }, 200);
    EXPECT_EQ(view_->Calls("text").back(), "text(|You won!)");
    EXPECT_EQ(log_->Count("finished! True"), 1u);
    // "won" has no music command, so the source still holds the duel's clip; whether it is still
    // playing is not checked.
    EXPECT_EQ(bgm_->Clip()->Name(), "battle");
    EXPECT_EQ(sfx_->OneShotCount(), 1u);  // the cheer
    // The last line waits for a tap; then the chapter's end reaches the app flow.
    Frames(20);
    Tap();
    // The id tells the endings apart: "end" belongs to "won", "end2" to "lost".
    EXPECT_EQ(listener_->calls.back(), "chapterEnd(end)");

    // The backlog holds every line shown so far, and the finished batches are stored.
    EXPECT_EQ(backlog_.GetText(), "Guide: Welcome, Ann.\nGuide: A stranger blocks the road.\nTap fast!\nYou won!\n");
    backlog_.Save();
    // A second Backlog on the same directory, so the text must come from storage and not from
    // backlog_'s memory.
    Backlog reader{Common::UserDataArchive(dir_)};
    reader.Load("en/backlog");
    // "You won!" is absent because its batch is not finished when Save runs.
    EXPECT_EQ(reader.GetText(), "Guide: Welcome, Ann.\nGuide: A stranger blocks the road.\nTap fast!\n");
}

}  // namespace
}  // namespace Taleweave::Player::Testing
