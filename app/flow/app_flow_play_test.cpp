// The play steps of the app flow over the real story engine in a headless world: seasons,
// downloads, the chapter start at the save, the nickname, uploads, the pause, and the play
// controller's chapter end and premium choices.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/flow/app_flow.h"
#include "app/flow/testing/flow_fixture.h"
#include "app/flow/testing/play_fakes.h"
#include "assets/delivery/resource_provider.h"
#include "assets/delivery/web_resource_provider.h"
#include "player/engine/chapter.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/flow.h"
#include "player/engine/engine.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"

namespace Taleweave::App {
namespace {

using Testing::FakeGameScreen;
using Testing::FakePlayAnalytics;
using Testing::FakeProductServer;
using Testing::FakeProgressServer;
using Testing::Language;
using Testing::MemoryProvider;
using Testing::PositionOf;
using Drama = Player::Drama::DramaData;
using Report = std::tuple<int32_t, int32_t, bool, bool>;

// Every file name is built from the id: "c1" gives chapters/c1.bin, scenes/c1.bin and
// images/c1.png. The fixture stores its chapters and scenes under the same names and the tests
// expect the image name in the download list, so a changed pattern has to change in all three
// places.
Drama::Chapter ChapterOf(const std::string& id) {
    Drama::Chapter chapter;
    chapter.id = id;
    chapter.path = "chapters/" + id + ".bin";
    chapter.modules.insert_or_assign("Scene2D", "scenes/" + id + ".bin");
    chapter.assets = {"images/" + id + ".png"};
    return chapter;
}

// The order of `chapters` is the reading order: the tests take the first entry as the start of the
// episode and the last one as its end. The name may be empty, in which case the season list shows
// a number instead.
Drama::Episode EpisodeOf(const std::string& id, const std::string& name, std::vector<std::string> chapters) {
    Drama::Episode episode;
    episode.id = id;
    episode.name = name;
    for (const auto& c : chapters) episode.chapters.push_back(ChapterOf(c));
    return episode;
}

// Every chapter has the states s1 (commands k1, k2) and s2 (k3).
std::shared_ptr<Player::Chapter> StoryChapter(const std::string& id) {
    // The commands carry an id and no content. The tests move the reader by handing these ids to
    // the story listener, so a position such as "e1/c1/k2" can be checked without playing any
    // effect.
    auto command = [](const std::string& commandId) -> std::shared_ptr<Player::Command> {
        auto c = std::make_shared<Player::Commands::Expression>();
        c->id = commandId;
        return c;
    };
    auto chapter = std::make_shared<Player::Chapter>();
    chapter->id = id;
    Player::Chapter::CommandState s1;
    s1.id = "s1";
    s1.commands = {command("k1"), command("k2")};
    Player::Chapter::CommandState s2;
    s2.id = "s2";
    s2.commands = {command("k3")};
    chapter->states = {s1, s2};
    return chapter;
}

// The defaults describe a reader who can play at once, at the start of a chapter. Without a
// command, `PositionOf` shows "-", as in "e1/c2/-". Passing no nickname makes the flow stop and
// ask for a name before the story plays.
Data::SaveData Save(std::string episode, std::string chapter, std::optional<std::string> command = std::nullopt,
                    std::optional<std::string> nick = "Ann", VariableMap variables = {}) {
    Data::SaveData save;
    save.nickName = std::move(nick);
    save.episodeId = std::move(episode);
    save.chapterId = std::move(chapter);
    save.commandId = std::move(command);
    save.variables = std::move(variables);
    return save;
}

// Runs the real flow and engine over fakes that answer synchronously, so the outcome can be
// checked right after the call. The services read most members at the time they are called, but
// `configure_` and `providerDownloads_` are read while the flow is built: after changing one of
// them a test has to call `Remake()`.
class PlayFlowTest : public Testing::FlowFixture {
protected:
    PlayFlowTest() {
        Player::RegisterCommandTypes();
        Player::RegisterScene2DTypes();
        // The tests reach the engine through static calls such as `Player::Engine::IsPlaying()`,
        // so no handle to the component is kept. It outlives each flow that `Remake()` replaces.
        world_->CreateObject("engine").AddComponent<Player::Engine>();
        languages_ = {Language(1, "English")};
        dramaData_.defaultPlayerName = "Reader";
        // The shape matters to the tests: c1 has a successor in its own episode, c2 ends an
        // episode that is not the last, and c3 sits in an unnamed one. Many tests cut the list to
        // one episode, which makes `Start()` go into the story without a season choice.
        dramaData_.episodes = {EpisodeOf("e1", "First", {"c1", "c2"}), EpisodeOf("e2", "", {"c3"}),
                               EpisodeOf("e3", "Third", {"c4"})};
        dramaData_.episodes[0].thumbnail = "thumbs/e1.png";
        for (const char* id : {"c1", "c2", "c3", "c4"}) {
            // The canvas size is read back after a start to show that the scene was applied, not
            // just the chapter.
            Player::Scene2DData scene;
            scene.width = 720;
            scene.height = 1280;
            provider_->Put(std::string("scenes/") + id + ".bin", scene);
            provider_->Put(std::string("chapters/") + id + ".bin", *StoryChapter(id));
        }
        // Gives each test a flow with the default services, ready for `Start()`.
        Remake();
    }
    // The flow goes before the fakes it plays through.
    ~PlayFlowTest() override { flow_.reset(); }

    // Acts as a restart of the app: the flow is new, while the servers, the files, the settings
    // and the local save stay as the previous one left them. Tests that loop over cases rely on
    // this, and reset by hand what must not carry over.
    void Remake() {
        // The old flow goes first, so that two flows are not hooked into the same world and fakes
        // at once.
        flow_.reset();
        MakeFlow([this](AppFlowServices& s) {
            s.openDrama = [this](const LoginResult&, std::function<void(OpenedDrama)> onOpened,
                                 std::function<void(std::string)> onFailure) {
                ++opens_;
                // Counts down, so a value of 1 fails the first opening and lets the retry through.
                // `opens_` has already counted the failed attempt.
                if (dramaFaults_ > 0) {
                    --dramaFaults_;
                    onFailure("CDN_ERROR");
                    return;
                }
                // The flow gets a copy of `dramaData_`. Episodes added or removed by a test take
                // effect at the next opening and leave the drama that is already open unchanged.
                onOpened({std::make_shared<const Drama>(dramaData_), opened_ ? opened_ : provider_});
            };
            s.setupShop = [this](std::function<void()> finished) {
                ui_.calls.push_back("shop");
                finished();
            };
            s.progress = &progress_;
            s.products = &products_;
            s.gameScreen = &screen_;
            s.analytics = &analytics_;
            // When this is skipped, the download service stays as `MakeFlow` prepared it and the
            // files are fetched through the opened provider.
            if (!providerDownloads_)
                s.download = [this](ResourceProvider&, const std::vector<std::string>& names,
                                    DownloadProgress progress) {
                    downloads_.push_back(names);
                    // Each download uses up one entry of `runs_`. With none left it sends a single
                    // report of 0 of 0 marked as the last, which the flow takes as a finished run
                    // with nothing to fetch.
                    std::vector<Report> reports =
                        runs_.empty() ? std::vector<Report>{{0, 0, false, true}} : runs_.front();
                    if (!runs_.empty()) runs_.erase(runs_.begin());
                    for (const auto& [size, total, outOfSpace, last] : reports) {
                        // Time passes before each report, so the length of a run follows from its
                        // reports: four of them take 4 x 0.5 s = 2 s, the 2000 in the recorded
                        // "download:4:2000".
                        clock_->Advance(0.5);
                        progress(size, total, outOfSpace, last);
                    }
                };
            s.loadThumbnail = [this](ResourceProvider&, const std::string& name,
                                     std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded) {
                thumbnails_.push_back(name);
                // No texture is needed: the tests check which thumbnails were asked for, and the
                // null answer lets the flow carry on.
                onLoaded(nullptr);
            };
            s.interstitialReady = [this] { return interstitialReady_; };
            s.showInterstitial = [this](std::function<void()> closed) {
                // Recorded before `closed()` runs, so the call list shows the interstitial ahead
                // of whatever the flow does next.
                ui_.calls.push_back("interstitial");
                closed();
            };
            // Runs last, so a test can replace any of the services set above as well as add new
            // ones.
            if (configure_) configure_(s);
        });
    }

    // `StartSequence()` leaves server requests open; `Serve()` answers them, and with that the
    // start runs on to the story, a modal or a choice.
    void Start() {
        flow_->StartSequence();
        Serve();
    }
    // Starts and, when the season list is shown, enters the episode at `index`.
    void StartOn(size_t index) {
        Start();
        // When the stored episode count lets the flow go straight to the saved episode, there is
        // no list and `index` has no effect.
        if (ui_.Contains("seasonSelection")) (*ui_.seasons)[index].onSelect();
    }

    // The tests play the part of the engine through this listener. It is looked up on each call,
    // because `Remake()` puts another flow behind it.
    Player::Content::IStoryListener& Story() { return *Player::Content::Listener(); }
    // Needs a local save, so it is called after an episode was entered. It dereferences the result
    // without a check.
    const Data::SaveData& Stored() { return *flow_->SaveStore()->GetSave(); }
    Platform::PersistentSettings& Prefs() { return world_->Settings(); }
    // Matches at the start of the entry: "save:" counts "save:e1/c1/k2" but not "end:e1/c1/k3".
    // This lets a test count one kind of call whatever its position.
    int Count(const std::vector<std::string>& calls, const std::string& prefix) {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    Drama dramaData_;
    std::shared_ptr<MemoryProvider> provider_ = std::make_shared<MemoryProvider>();
    FakeProgressServer progress_;
    FakeProductServer products_;
    FakeGameScreen screen_;
    FakePlayAnalytics analytics_;
    // One inner list per download run, taken from the front. A test that expects a retry queues
    // two.
    std::vector<std::vector<Report>> runs_;
    std::vector<std::vector<std::string>> downloads_;
    std::vector<std::string> thumbnails_;
    bool interstitialReady_ = false;
    // The drama opens with this provider (none: `provider_`), and downloads go through it.
    std::shared_ptr<ResourceProvider> opened_;
    // Read while the flow is built, so setting it takes a `Remake()` to have an effect.
    bool providerDownloads_ = false;
    std::function<void(AppFlowServices&)> configure_;  // more services of the flow
    // How many of the next openings of the drama are to fail.
    int dramaFaults_ = 0;
    int opens_ = 0;
};

TEST_F(PlayFlowTest, TheSeasonSelectionShowsUntilAnEpisodeWasEnteredWithTheSameEpisodeCount) {
    // The save sits in the second episode, so the position checked below can come from the chosen
    // episode alone and not from a default to the first.
    progress_.saves["e2"] = Save("e2", "c3", "k2");
    Start();
    // First start: "ep_count" is -1, so the reader chooses; the unnamed second episode gets
    // its number.
    EXPECT_TRUE(ui_.Contains("seasons:|e1=First|e2=Season 2|e3=Third"));
    EXPECT_TRUE(ui_.Contains("seasonSelection"));
    // Just the first episode has a thumbnail; for an empty name nothing is requested.
    EXPECT_EQ(thumbnails_, (std::vector<std::string>{"thumbs/e1.png"}));
    ASSERT_TRUE(ui_.seasons);
    (*ui_.seasons)[1].onSelect();
    // Nothing was uploaded before any chapter was prepared.
    EXPECT_EQ(progress_.calls, (std::vector<std::string>{"load:e2"}));
    // The count is stored on entering an episode. The next start compares it with the drama's
    // count to decide whether the list is shown.
    EXPECT_EQ(Prefs().GetInt("ep_count", -1), 3);
    EXPECT_EQ(PositionOf(Stored()), "e2/c3/k2");
    EXPECT_TRUE(Player::Engine::IsPlaying());

    struct Case {
        int epCount;
        bool fourthEpisode;
        bool selection;
    } cases[] = {
        {-1, false, true},  // a local save alone does not skip the choice
        {3, false, false},  // entered with this many episodes: straight to the saved one
        {3, true, true},    // the server added an episode
    };
    // The order of the cases matters: the last one adds a fourth episode to `dramaData_` for good,
    // so the drama then has 4 against the stored 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.epCount);
        Prefs().SetInt("ep_count", c.epCount);
        if (c.fourthEpisode) dramaData_.episodes.push_back(EpisodeOf("e4", "Fourth", {"c1"}));
        ui_ = Testing::RecordingUI{};
        progress_.calls.clear();
        Remake();
        Start();
        EXPECT_EQ(ui_.Contains("seasonSelection"), c.selection);
        // While the list waits for the reader no save has been requested. Without the list the
        // start has already loaded one, so the two expectations are the same condition seen from
        // both ends.
        EXPECT_EQ(progress_.calls.empty(), c.selection);
    }
}

TEST_F(PlayFlowTest, TheDownloadReportsShowTheSizeAndARunWithFilesIsRecorded) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1");
    // A run with a total of 0 leaves neither a size on the screen nor a line in the analytics; a
    // run with files leaves both.
    struct Case {
        std::vector<Report> reports;
        std::vector<std::string> analytics;
        std::vector<std::string> sizes;
    } cases[] = {
        {{{0, 0, false, true}}, {}, {}},
        {{{0, 300, false, false}, {100, 300, false, false}, {200, 300, false, false}, {300, 300, false, true}},
         {"download:4:2000"},
         {"size:0/300", "size:100/300", "size:200/300", "size:300/300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reports.size());
        ui_ = Testing::RecordingUI{};
        analytics_.lines.clear();
        // Set again for each case, since a download removes its run from the list.
        runs_ = {c.reports};
        Remake();
        Start();
        std::vector<std::string> sizes;
        for (const auto& call : ui_.calls) {
            if (call.rfind("size:", 0) == 0) sizes.push_back(call);
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(analytics_.lines, c.analytics);
        EXPECT_TRUE(Player::Engine::IsPlaying());
    }
    EXPECT_EQ(downloads_.back(), (std::vector<std::string>{"images/c1.png"}));
    EXPECT_FLOAT_EQ(ui_.progress, 1.0f);
}

TEST_F(PlayFlowTest, AFailedDownloadShowsItsModalAndOkDownloadsAgain) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1");
    struct Case {
        bool outOfSpace;
        std::string text;
    } cases[] = {{true, "NOT_ENOUGH_AVAILABLE_SPACE"}, {false, "Netzwerkfehler"}};
    for (const auto& c : cases) {
        ui_ = Testing::RecordingUI{};
        // The first run ends at 100 of 300 with the last report set, which makes it a failure; the
        // second reaches 300 of 300. The two failures differ in the out-of-space flag alone, and
        // that flag picks the text.
        runs_ = {{{0, 300, false, false}, {100, 300, c.outOfSpace, true}}, {{300, 300, false, true}}};
        downloads_.clear();
        Remake();
        Start();
        ASSERT_EQ(ui_.modals.size(), 1u);
        EXPECT_EQ(ui_.modals.front().text, c.text);
        EXPECT_EQ(downloads_.size(), 1u);
        ui_.PressOk();
        // OK starts a second download within the same flow: the drama is not set up again by the
        // test, and the second run in the queue answers it.
        EXPECT_EQ(downloads_.size(), 2u);
        EXPECT_TRUE(ui_.modals.empty());
    }
    // Counted over both cases, as the sink is not cleared between them: the network failure logs
    // this error, the lack of space does not.
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "resource download error"), 1u);
}

// A file of no size whose download fails leaves the sizes whole; the run is still a failure.
TEST_F(PlayFlowTest, AFailedFileOfNoSizeFailsTheDownload) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1");
    ResourceEntry entry;
    entry.name = "images/c1.png";
    entry.hash = "0123456789abcdef0123456789abcdef";
    // A customer key is never sent in the clear to another host: the fetch fails at once.
    entry.url = "http://content.example/c1.png";
    entry.encryptionKey = std::string(32, 'k');
    // With a size of 0 the sum of the finished sizes equals the total even though the file failed,
    // so comparing the sizes cannot tell this run from a good one. The failure has to reach the
    // flow by another way.
    entry.sizeKb = 0;
    WebResourceProviderOptions options;
    options.worker = std::make_shared<DownloadWorker>();  // never reached: the fetch fails first
    opened_ = std::make_shared<WebResourceProvider>(std::vector<ResourceEntry>{entry}, true, dir_ / "cache",
                                                    std::filesystem::path(), options);
    providerDownloads_ = true;
    // Needed for `providerDownloads_`; the flow built in the constructor still has the fake
    // download.
    Remake();
    Start();
    ASSERT_EQ(ui_.modals.size(), 1u);
    EXPECT_EQ(ui_.modals.front().text, "Netzwerkfehler");
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "resource download error"), 1u);
    EXPECT_FALSE(Player::Engine::IsPlaying());
}

TEST_F(PlayFlowTest, ASaveOfAnUnknownPositionFallsBackAndAMissingCommandStartsTheChapter) {
    dramaData_.episodes.resize(1);
    struct Case {
        Data::SaveData save;
        std::string position;
        size_t warnings;
    } cases[] = {
        {Save("e1", "c2", "k3"), "e1/c2/k3", 0},   // a known command: resumed there
        {Save("e1", "c9", "k3"), "e1/c1/-", 1},    // unknown chapter: its episode's first
        {Save("zz", "c9", "k3"), "e1/c1/-", 1},    // unknown episode: the drama's first
        {Save("e1", "c2", "nope"), "e1/c2/-", 0},  // unknown command: the chapter's start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Warnings are counted per case, so those of the case before have to go.
        sink_->Clear();
        progress_.saves["e1"] = c.save;
        Remake();
        Start();
        // The local save of an earlier case stands on another chapter: the server's is taken.
        EXPECT_EQ(PositionOf(Stored()), c.position);
        EXPECT_EQ(sink_->Count(Platform::LogLevel::Warning, "which the drama lacks"), c.warnings);
        EXPECT_TRUE(Player::Engine::IsPlaying());
        EXPECT_EQ(Player::Scene2D::CanvasWidth(), 720);
        // A start at the beginning of a chapter has no text behind it, so its backlog must be
        // empty, also when an earlier case left one.
        if (c.position.ends_with("/-")) {
            EXPECT_EQ(flow_->CurrentBacklog()->GetText(), "");
        }
    }
}

TEST_F(PlayFlowTest, AMissingSceneOrChapterFileShowsTheErrorAndOkLoadsAgain) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1");
    for (const char* file : {"scenes/c1.bin", "chapters/c1.bin"}) {
        SCOPED_TRACE(file);
        ui_ = Testing::RecordingUI{};
        // The file is put back before OK is pressed, so the retry meets a complete drama. If it
        // stayed away, the same modal would come up again.
        auto kept = provider_->files[file];
        provider_->files.erase(file);
        // The engine outlives the flow and would still be playing from the previous case, which
        // would spoil the check that this start did not reach the story.
        Player::Engine::Reset();
        Remake();
        Start();
        ASSERT_EQ(ui_.modals.size(), 1u);
        EXPECT_FALSE(Player::Engine::IsPlaying());
        provider_->files[file] = kept;
        ui_.PressOk();
        EXPECT_TRUE(Player::Engine::IsPlaying());
    }
    // One count for each file: the scene and the chapter report their failures under separate
    // messages.
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "scene data load error"), 1u);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "chapter data load error"), 1u);
}

TEST_F(PlayFlowTest, AFailedDramaStepRetriesThatStepAfterTheShop) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1");
    // The first opening fails and the second succeeds, so two openings in all show that OK
    // repeated this step once.
    dramaFaults_ = 1;
    Start();
    EXPECT_TRUE(ui_.Contains("shop"));
    ASSERT_EQ(ui_.modals.size(), 1u);
    ui_.PressOk();
    EXPECT_EQ(opens_, 2);
    EXPECT_TRUE(Player::Engine::IsPlaying());
    // The opened provider has become the one that the rest of the app loads from.
    EXPECT_EQ(Resources::Provider(), provider_);
}

TEST_F(PlayFlowTest, AnEmptyNicknameAsksForANameAndUploadsWaitForIt) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k2", std::nullopt, {{"a", "1"}});
    Start();
    EXPECT_TRUE(ui_.Contains("playerName:Reader"));
    EXPECT_TRUE(ui_.Contains("nameInput"));
    EXPECT_FALSE(Player::Engine::IsPlaying());
    flow_->UploadSave(nullptr, true);
    EXPECT_EQ(Count(progress_.calls, "save:"), 0);  // no nickname yet

    // An empty entry stands for the suggested name: "Reader" comes from the drama's default player
    // name. The same name goes into the save and into the story's "player" variable.
    ui_.callbacks.onNameEntered(std::string());
    EXPECT_EQ(Stored().nickName, "Reader");
    EXPECT_EQ(Player::Engine::Variables()["player"], "Reader");
    EXPECT_TRUE(ui_.Contains("ad:launch"));
    EXPECT_TRUE(Player::Engine::IsPlaying());
    // The variables of the server's save survive the wait for the name and are there once the
    // story plays.
    EXPECT_EQ(Player::Engine::Variables()["a"], "1");

    flow_->UploadSave(nullptr, true);
    flow_->UploadSave(nullptr, true);  // the same position: sent once
    EXPECT_EQ(progress_.calls.back(), "save:e1/c1/k2");
    EXPECT_EQ(Count(progress_.calls, "save:"), 1);
    // A later rename goes through the same handler; the pre-play step does not run again.
    ui_.callbacks.onNameEntered(std::string("Bo"));
    EXPECT_EQ(Stored().nickName, "Bo");
    EXPECT_EQ(Count(ui_.calls, "ad:"), 1);
    flow_->UploadSave(nullptr, true);
    // The nickname counts as a change too: no command was tapped since the last upload, yet the
    // count goes from 1 to 2.
    EXPECT_EQ(Count(progress_.calls, "save:"), 2);
}

TEST_F(PlayFlowTest, TapsAreFlushedAndUploadedSilentlyWhenTheAppPauses) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    // Makes the next upload fail, so that the pause is tested with a server error.
    progress_.faults["save"] = 1;
    Start();
    Story().OnInput("k2");
    // A tap changes the save in memory at once and leaves the write to the archive for later. The
    // pause must not wait for that delay, as the app may not come back.
    EXPECT_TRUE(flow_->SaveStore()->WritePending());
    world_->SetApplicationPaused(true);
    EXPECT_FALSE(flow_->SaveStore()->WritePending());
    EXPECT_EQ(progress_.calls.back(), "save:e1/c1/k2");
    EXPECT_TRUE(ui_.modals.empty());  // the failed upload shows nothing
    world_->SetApplicationPaused(false);
    // A tap is written after two seconds of frames.
    Story().OnInput("k3");
    // One second of frames is short of the two-second delay, so the write is still due.
    test_.Frames(1.0);
    EXPECT_TRUE(flow_->SaveStore()->WritePending());
    test_.Frames(2.0);  // the frame step counts 0.2 s at most
    EXPECT_FALSE(flow_->SaveStore()->WritePending());
}

TEST_F(PlayFlowTest, PausesNoteTheirStateAndUploadAfterFiveMinutesAndAResumeOffersTheBackAd) {
    std::vector<std::string> notes;
    // Takes effect at the `Remake()` below; the flow from the constructor has no such note.
    configure_ = [&](AppFlowServices& s) {
        s.crashNote = [&](std::string_view key, std::string_view value) {
            notes.push_back(std::string(key) + "=" + std::string(value));
        };
    };
    Remake();
    // Before the local save is open only the note changes.
    world_->SetApplicationPaused(true);
    world_->SetApplicationPaused(false);
    EXPECT_EQ(notes, (std::vector<std::string>{"suspend=pn", "suspend="}));
    notes.clear();
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    Start();
    ASSERT_TRUE(flow_->GameStarted());
    Story().OnInput("k2");
    ui_.calls.clear();
    notes.clear();
    world_->SetApplicationPaused(true);
    // With the local save open a pause leaves two notes, one as its work begins and one when it is
    // done. A crash in between would thus be found with the first.
    EXPECT_EQ(notes, (std::vector<std::string>{"suspend=ps", "suspend=pe"}));
    EXPECT_EQ(Count(progress_.calls, "save:"), 1);
    EXPECT_EQ(ui_.calls, (std::vector<std::string>{"appPaused"}));
    notes.clear();
    world_->SetApplicationPaused(false);
    Serve(1);
    EXPECT_EQ(notes, (std::vector<std::string>{"suspend=us", "suspend="}));
    EXPECT_EQ(std::count(requests_.begin(), requests_.end(), "050001"), 1);  // a fresh status
    // The whole list is compared to fix the order as well: the ad comes before the report that the
    // app has resumed.
    EXPECT_EQ(ui_.calls, (std::vector<std::string>{"appPaused", "ad:back", "appResumed"}));
    EXPECT_TRUE(Player::Engine::IsPlaying());
    // Within five minutes of the last upload a pause sends nothing; later it does.
    Story().OnInput("k3");
    // The clock stands at 299 s after the last upload for the first pause, just inside the limit
    // of 300 s, and at 299 + 2 = 301 s for the second. The tap on k3 is kept meanwhile, so the
    // later pause sends it without a new tap.
    clock_->Advance(299);
    world_->SetApplicationPaused(true);
    world_->SetApplicationPaused(false);
    EXPECT_EQ(Count(progress_.calls, "save:"), 1);
    clock_->Advance(2);
    world_->SetApplicationPaused(true);
    EXPECT_EQ(Count(progress_.calls, "save:"), 2);
    EXPECT_EQ(progress_.calls.back(), "save:e1/c1/k3");
}

// The hooks call into the flow that set them: a copy of their object (Instantiate) calls
// nobody, so a pause reaches the flow once.
TEST_F(PlayFlowTest, ACopyOfTheFlowsHookObjectCallsNobody) {
    std::vector<std::string> notes;
    configure_ = [&](AppFlowServices& s) {
        s.crashNote = [&](std::string_view key, std::string_view value) {
            notes.push_back(std::string(key) + "=" + std::string(value));
        };
    };
    // Taken before the flow is rebuilt, so that the root the new flow adds can be told from those
    // that were there.
    const std::vector<Platform::Object*> before = world_->Roots();
    Remake();
    std::vector<Platform::Object*> made;  // the flow's one object: its hooks
    for (Platform::Object* root : world_->Roots()) {
        if (std::find(before.begin(), before.end(), root) == before.end()) made.push_back(root);
    }
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(world_->Instantiate(*made[0]), nullptr);
    world_->SetApplicationPaused(true);
    world_->SetApplicationPaused(false);
    // One pair of notes for one pause and resume. A copy that kept its hooks would add a second
    // pair.
    EXPECT_EQ(notes, (std::vector<std::string>{"suspend=pn", "suspend="}));
}

TEST_F(PlayFlowTest, TheMenuPausesTheStoryAndTheReadersCloseShowsTheMenuAdFirst) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    Start();
    ASSERT_TRUE(Player::Engine::IsPlaying());
    ui_.calls.clear();
    ui_.callbacks.onMenuOpened();
    EXPECT_TRUE(Player::Engine::Paused());
    ui_.callbacks.onMenuClosed(false);  // closed by the app: no ad
    EXPECT_FALSE(Player::Engine::Paused());
    ui_.callbacks.onMenuOpened();
    // The argument tells who closed the menu: true stands for the reader. Both closings resume the
    // story, but the final list holds a single ad, the one from this call.
    ui_.callbacks.onMenuClosed(true);
    EXPECT_FALSE(Player::Engine::Paused());
    EXPECT_EQ(ui_.calls, (std::vector<std::string>{"ad:menu"}));
}

TEST_F(PlayFlowTest, AnUploadAnswerDoesNotMoveTheSaveBackFromALaterTap) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    Start();
    // The server keeps its answers back until `Release()`, which leaves time for a tap between the
    // upload and its answer.
    progress_.hold = true;
    // A choice uploads the save at k2 at once. The tap that follows moves the local save to k3 and
    // sends nothing, so the answer for k2 arrives when the reader is already further on.
    ASSERT_TRUE(Story().OnChoice("k1", "k2", ""));
    Story().OnInput("k3");
    progress_.Release();
    EXPECT_EQ(PositionOf(Stored()), "e1/c1/k3");
    // The answer still updates the record of what the server has: k2, one step behind the local
    // save.
    EXPECT_EQ(PositionOf(*flow_->LastUploadedSave()), "e1/c1/k2");
}

// Every position change keeps the variables of the save it was given, never the engine's.
TEST_F(PlayFlowTest, AChapterChangeStoresTheGivenSavesOwnVariables) {
    struct Case {
        std::string name;
        std::function<void()> act;
        std::string position;
        VariableMap variables;
    };
    // Has no "a", unlike the save that each case starts from, so an "a" in the result could only
    // come from the old save or from the engine.
    const VariableMap serverVars{{"start", "1"}};
    std::vector<Case> cases = {
        {"next chapter",
         [&] {
             Story().OnChapterEnd("k3");
             screen_.proceed();
         },
         "e1/c2/-", serverVars},
        {"restart",
         [&] {
             Story().OnChapterEnd("k3");
             screen_.restart();
             // A failed fatal assertion in a lambda leaves the lambda and not the test, so it
             // keeps the empty list from being read and the checks after `act()` report the rest.
             ASSERT_FALSE(ui_.confirms.empty());
             ui_.confirms.back()(true);
         },
         "e1/c2/-", serverVars},
        {"jump", [&] { Story().OnJumpToChapter("k2", "c2"); }, "e1/c2/-", serverVars},
        {"season", [&] { (*ui_.seasons)[1].onSelect(); }, "e2/c3/-", VariableMap{{"other", "2"}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The season case stands last because it leaves the local save in e2. With a matching
        // count a further case would continue there instead of in e1.
        Prefs().SetInt("ep_count", 3);
        progress_.saves["e1"] = Save("e1", "c1", "k1", "Ann", {{"a", "1"}});
        progress_.saves["e2"] = Save("e2", "c3", std::nullopt, "Ann", {{"other", "2"}});
        progress_.next = Save("e1", "c2", std::nullopt, "Ann", serverVars);
        ui_ = Testing::RecordingUI{};
        Remake();
        StartOn(0);
        ASSERT_EQ(PositionOf(Stored()), "e1/c1/k1");
        // Makes the engine differ from every save in play, so that a position change that stored
        // the engine's variables would show up.
        Player::Engine::Variables()["a"] = "99";  // the story moved on
        c.act();
        EXPECT_EQ(PositionOf(Stored()), c.position);
        EXPECT_EQ(Stored().variables, c.variables);
        // The next upload sends them.
        ASSERT_TRUE(Story().OnChoice("k1", "k2", ""));
        ASSERT_FALSE(progress_.uploaded.empty());
        // A copy that may be changed, since `operator[]` inserts a missing key. A missing variable
        // then compares as empty and fails the check. The upload may hold further variables, so
        // just the expected ones and the absence of "a" are checked.
        VariableMap sent = *progress_.uploaded.back().variables;
        for (const auto& [k, v] : c.variables) EXPECT_EQ(sent[k], v);
        EXPECT_FALSE(sent.contains("a"));
    }
}

TEST_F(PlayFlowTest, ChapterEndGivesTheBonusThenTheEndScreenAndContinuePlaysTheNextChapter) {
    dramaData_.episodes.resize(2);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    Prefs().SetInt("ep_count", 2);
    // Two tickets and five rubies appear as "episodeBonus:2/5", tickets first.
    progress_.bonus.loginBonusTickets = 2;
    progress_.bonus.loginBonusRubies = 5;
    progress_.next = Save("e1", "c2");
    StartOn(0);
    ASSERT_TRUE(Player::Engine::IsPlaying());
    screen_.calls.clear();  // the season chosen at the start closed the (empty) in-game modals
    Story().OnChapterEnd("k3");
    EXPECT_EQ(progress_.calls.back(), "end:e1/c1/k3");
    EXPECT_TRUE(ui_.Contains("episodeBonus:2/5"));
    EXPECT_TRUE(ui_.rubyCounter);
    EXPECT_TRUE(ui_.ticketCounter);
    EXPECT_TRUE(ui_.menuButtons);  // the chapter end keeps the menu buttons up
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"chapterEnd:free"}));  // c1 opens e1
    EXPECT_EQ(analytics_.lines, (std::vector<std::string>{"chapterCompleted:1"}));
    ui_.calls.clear();
    screen_.proceed();
    // Going on to the next chapter costs one ticket: the check lists rubies first and tickets
    // second, as the ruby and ticket purchases of the premium choices show.
    EXPECT_TRUE(ui_.Contains("check:0/1/0"));
    EXPECT_EQ(progress_.calls.back(), "next:e1/c1/k3");
    EXPECT_EQ(screen_.calls.back(), "closeModal");
    EXPECT_EQ(PositionOf(Stored()), "e1/c2/-");
    EXPECT_EQ(downloads_.back(), (std::vector<std::string>{"images/c2.png"}));
    EXPECT_TRUE(ui_.Contains("ad:start"));  // the second start with no interstitial ready
    EXPECT_FALSE(ui_.menuButtons);          // a new episode context
    // c2 is the last chapter of e1 but e1 is not the last episode: the episode-end screen.
    screen_.calls.clear();
    analytics_.lines.clear();
    Story().OnChapterEnd("k3");
    EXPECT_TRUE(ui_.Contains("review"));
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"gameEnd:seasons"}));
    EXPECT_EQ(analytics_.lines, (std::vector<std::string>{"episodeCompleted:1"}));
    screen_.dramaList();
    EXPECT_EQ(analytics_.lines.back(), "metric:click|dr_end_url");
    EXPECT_TRUE(ui_.Contains("dramaList"));
    // A failed report offers the retry.
    interstitialReady_ = true;
    progress_.faults["end"] = 1;
    // The server's answer decides where the reader lands, so this restart of the episode leads
    // into e2. That brings the test to the last episode without playing through the list.
    progress_.next = Save("e2", "c3");
    screen_.restartEpisode();
    ui_.confirms.back()(true);
    EXPECT_TRUE(ui_.Contains("interstitial"));
    Story().OnChapterEnd("k3");
    ASSERT_EQ(ui_.modals.size(), 1u);
    ui_.PressOk();
    // The first report failed and OK sent the same position again, hence two entries. The end
    // screen comes after the successful one.
    EXPECT_EQ(Count(progress_.calls, "end:e2/c3/k3"), 2);
    EXPECT_EQ(screen_.calls.back(), "gameEnd:noSeasons");  // the last episode's end
    // The main menu's restart takes no ticket.
    progress_.next = Save("e1", "c1");
    ui_.calls.clear();
    ui_.callbacks.onRestartGame();
    // Compare the "check:" entry recorded when the next chapter was started: this way of
    // restarting asks for no ticket.
    EXPECT_EQ(Count(ui_.calls, "check:"), 0);
    EXPECT_EQ(progress_.calls.back(), "reset:e2/c3/k3");
    EXPECT_EQ(PositionOf(Stored()), "e1/c1/-");
}

// The end modals wait for their caller to close them: a season chosen from the episode's end,
// and a language changed over it, take them down with the menu's, before the next episode.
TEST_F(PlayFlowTest, ASeasonOrLanguageChosenOverTheEpisodeEndClosesTheEndModal) {
    struct Case {
        std::string name;
        std::function<void()> choose;
    };
    const std::vector<Case> cases = {
        {"season",
         [&] {
             screen_.selectSeason();
             EXPECT_EQ(ui_.calls.back(), "seasonSelection");
             (*ui_.seasons)[1].onSelect();
         }},
        {"language", [&] { ui_.callbacks.onLanguageChanged("Deutsch"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        languages_ = {Language(1, "English"), Language(2, "Deutsch")};
        // Read, changed and written back, so the other local settings keep their values.
        LocalUserSettings settings = LocalUserSettings::Read(test_.archive);
        settings.language = "English";  // no language list at the start
        settings.Write(test_.archive);
        // Forces the season list in each case, so that `StartOn(0)` enters e1 even though the case
        // before stored a count and a save elsewhere.
        Prefs().SetInt("ep_count", -1);  // the season list at the start: the first episode
        progress_.saves["e1"] = Save("e1", "c2", "k1");
        progress_.saves["e2"] = Save("e2", "c3");
        ui_ = Testing::RecordingUI{};
        // The screen is replaced by value and keeps its address; `Remake()` has to follow so that
        // a new flow attaches itself to the emptied fake.
        screen_ = FakeGameScreen{};
        Remake();
        StartOn(0);
        ASSERT_TRUE(Player::Engine::IsPlaying());
        Story().OnChapterEnd("k3");  // c2 ends e1
        ASSERT_EQ(screen_.calls.back(), "gameEnd:seasons");
        screen_.calls.clear();
        ui_.calls.clear();
        c.choose();
        // The language change starts the sequence over and waits for server answers.
        Serve();
        // The exact list shows that the end modal was closed once and that no new screen came up
        // over the next episode.
        EXPECT_EQ(screen_.calls, (std::vector<std::string>{"closeModal"}));
        EXPECT_TRUE(ui_.Contains("closeAll"));
    }
}

TEST_F(PlayFlowTest, PremiumChoicesAreRefusedWhileTheProductsAreUnknown) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    Start();
    auto& screen = *screen_.listener;
    EXPECT_EQ(products_.listRequests, 1);
    // Zero here means "no price known" and not "free": the choice itself is refused below until
    // the product list has arrived.
    EXPECT_EQ(screen.GetChoiceCost("p1"), 0);
    EXPECT_FALSE(Story().OnChoice("k1", "k2", "p1"));
    EXPECT_EQ(products_.listRequests, 2);  // asked again
    // A refused choice must leave the position alone, otherwise the reader would pass the premium
    // command unpaid.
    EXPECT_EQ(PositionOf(Stored()), "e1/c1/k1");

    // The numbers are the price in rubies, the price in tickets and the amount already bought. So
    // p1 costs 3 rubies, t1 costs 2 tickets, and "own" costs nothing more although its price is 3.
    products_.products = IProductServer::Products{{"p1", 3, 0, 0}, {"t1", 0, 2, 0}, {"own", 3, 0, 1}};
    EXPECT_FALSE(Story().OnChoice("k1", "k2", "p1"));  // this tap fetched the list
    EXPECT_TRUE(flow_->Controller().ProductsKnown());
    EXPECT_FALSE(Story().OnChoice("k1", "k2", "p1"));  // priced and not bought
    EXPECT_FALSE(Story().OnChoice("k1", "k2", "t1"));  // priced in tickets

    // Set by hand to a state that the next two calls could disturb: asking for a choice without a
    // cost must leave both counters as they are.
    ui_.ticketCounter = true;
    EXPECT_EQ(screen.GetChoiceCost(""), 0);
    EXPECT_EQ(screen.GetChoiceCost("own"), 0);
    EXPECT_FALSE(ui_.rubyCounter);
    EXPECT_TRUE(ui_.ticketCounter);  // neither counter changed
    // Asking for a price also sets the counters: a ruby price shows the rubies and hides the
    // tickets, and a ticket price shows the tickets.
    EXPECT_EQ(screen.GetChoiceCost("p1"), 3);
    EXPECT_TRUE(ui_.rubyCounter);
    EXPECT_FALSE(ui_.ticketCounter);
    EXPECT_EQ(screen.GetChoiceCost("t1"), 2);
    EXPECT_TRUE(ui_.ticketCounter);

    std::vector<bool> answers;
    // The reader cannot pay, so the first answer is false and nothing reaches the product server:
    // the purchases below list p1 once, from the second attempt.
    ui_.assetsSuffice = false;
    screen.BuyChoice("p1", [&](bool bought) { answers.push_back(bought); });
    ui_.assetsSuffice = true;
    screen.BuyChoice("p1", [&](bool bought) { answers.push_back(bought); });
    screen.BuyChoice("t1", [&](bool bought) { answers.push_back(bought); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(ui_.Contains("check:3/0/0"));
    EXPECT_TRUE(ui_.Contains("check:0/2/0"));
    EXPECT_EQ(products_.purchases, (std::vector<std::string>{"p1x1", "t1x1"}));
    // The purchase is counted at once, without fetching the list again, so the price falls from 3
    // to 0 and the choice that was refused before goes through.
    EXPECT_EQ(screen.GetChoiceCost("p1"), 0);
    EXPECT_TRUE(Story().OnChoice("k1", "k2", "p1"));
    EXPECT_FALSE(ui_.rubyCounter);
    EXPECT_EQ(analytics_.lines.back(), "metric:choice|k1");
    EXPECT_EQ(progress_.calls.back(), "save:e1/c1/k2");
}

TEST_F(PlayFlowTest, TheMenuButtonsShowWithAPanelAndHideWhileTheBacklogIsOpen) {
    dramaData_.episodes.resize(1);
    progress_.saves["e1"] = Save("e1", "c1", "k1");
    Start();
    auto& screen = *screen_.listener;
    EXPECT_FALSE(ui_.menuButtons);
    // The buttons follow two conditions: the text box or the choices are visible, and the backlog
    // is closed. The steps below change one of them at a time.
    screen.OnTextBoxVisible(true);
    EXPECT_TRUE(ui_.menuButtons);
    screen.OnBacklogVisible(true);
    EXPECT_FALSE(ui_.menuButtons);
    EXPECT_FALSE(Player::Engine::IsPlaying());  // the story stands still meanwhile
    // The text box was visible all along, so closing the backlog brings the buttons back without a
    // new report from the text box.
    screen.OnBacklogVisible(false);
    EXPECT_TRUE(ui_.menuButtons);
    screen.OnTextBoxVisible(false);
    screen.OnChoicesVisible(true);
    EXPECT_TRUE(ui_.menuButtons);
    Story().OnPause(true);
    EXPECT_EQ(ui_.calls.back(), "menuLayer:off");
    EXPECT_EQ(screen.GetBacklogText(), "");
    // The Japanese layout follows the language's name, and the next backlog wraps for it.
    flow_->Controller().SetLanguage("日本語");
    EXPECT_TRUE(screen_.japanese);
    // The backlog in use was made under the old language and keeps its wrapping. The jump below
    // makes a new one, which takes the new setting.
    EXPECT_FALSE(flow_->CurrentBacklog()->japaneseWrap);
    Story().OnJumpToChapter("k1", "c1");
    EXPECT_TRUE(flow_->CurrentBacklog()->japaneseWrap);
    flow_->Controller().SetLanguage("English");
    EXPECT_FALSE(flow_->Controller().IsJapaneseText());
}

TEST(AppFlowPlay, BacklogKeysAndChapterLookups) {
    Drama drama;
    drama.episodes = {EpisodeOf("e1", "", {"c1", "c2"}), EpisodeOf("e2", "", {"c3"}), EpisodeOf("e3", "", {"c4"})};
    // The key ends in the episode's place counted from 1, but the first episode has no number: e1
    // gives "backlog" and e3 gives "backlog3". An unknown episode gives 0, which no real one uses.
    EXPECT_EQ(AppFlow::BacklogKey("English", drama, "e1"), "English/backlog");
    EXPECT_EQ(AppFlow::BacklogKey("English", drama, "e3"), "English/backlog3");
    EXPECT_EQ(AppFlow::BacklogKey("English", drama, "zz"), "English/backlog0");
    EXPECT_EQ(AppFlow::BacklogKey("日本語", drama, "e2"), "日本語/backlog2");
    // The slash in a language name is escaped, so the name stays a single part of the key and
    // cannot add a level to it.
    EXPECT_EQ(AppFlow::BacklogKey("a/..", drama, "e1"), "a%2F../backlog");

    // Without an episode the search covers the whole drama, and without a chapter the first one
    // found is taken. When both are given they must belong together: c4 exists, but not in e1, so
    // the result is null.
    EXPECT_EQ(AppFlow::FindChapter(&drama, std::nullopt, std::nullopt)->id, "c1");
    EXPECT_EQ(AppFlow::FindChapter(&drama, "e2", std::nullopt)->id, "c3");
    EXPECT_EQ(AppFlow::FindChapter(&drama, std::nullopt, "c4")->id, "c4");
    EXPECT_EQ(AppFlow::FindChapter(&drama, "e1", "c4"), nullptr);
    EXPECT_EQ(AppFlow::FindChapter(nullptr, "e1", "c1"), nullptr);

    // These ids are numbers counted from 1: c3 belongs to the second episode and gives 2. An
    // unknown chapter gives 0, which keeps it apart from the first episode.
    EXPECT_EQ(PlayController::LegacyEpisodeId(drama, "c3"), 2);
    EXPECT_EQ(PlayController::LegacyChapterId(drama, "c2"), 2);
    EXPECT_EQ(PlayController::LegacyEpisodeId(drama, "zz"), 0);
}

}  // namespace
}  // namespace Taleweave::App
