// The app session against the loopback server started in-process on a free port, with frames
// stepped by the test: the start chain to the main menu, and one table of server faults with
// the screen each shows and what its OK does.

#include "apps/taleweave/app_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/testing/recording_ui.h"
#include "apps/taleweave/composition.h"
#include "apps/taleweave/desktop_parts.h"
#include "apps/taleweave/story_loaders.h"
#include "apps/taleweave/story_services.h"
#include "assets/audio_clip_loader.h"
#include "assets/delivery/plain_web_provider.h"
#include "assets/delivery/request_runner_host.h"
#include "assets/delivery/testing/loopback_content_server.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/common_services.h"
#include "common/user_data_archive.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/clock.h"
#include "platform/core/context.h"
#include "platform/host/host.h"
#include "platform/net/http_download.h"
#include "platform/render/render_device.h"
#include "platform/services/build_info.h"
#include "player/engine/story_context.h"
#include "player/scene/video/native_video_player_corvane.h"
#include "player/ui/crash_report_metadata.h"
#include "player/ui/interface_services.h"
#include "tools/testing/scratch_dir.h"
#include "tools/testserver/fault_plan.h"
#include "tools/testserver/server_options.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;
using Testing::RecordingUI;

// How many of `lines` end with `end`.
size_t CountIf(const std::vector<std::string>& lines, const std::string& end) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(end); }));
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The data folder is made by the session, as on a new device.
        fs::remove_all(dir_);
        ::unsetenv("TW_SERVICE_CONFIG");
        Tools::ServerOptions options;
        options.clientSecret = "dev-secret";
        server_ = std::make_unique<Tools::TestServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    void TearDown() override {
        session_.reset();
        if (server_) server_->Stop();
    }

    void Open(std::string serverUrl = {}) {
        AppSessionOptions options;
        options.serverUrl = serverUrl.empty() ? server_->BaseUrl() : serverUrl;
        options.dataDir = dir_;
        options.packageName = "com.taleweave.demo";
        options.clock = clock_;
        options.logSink = sink_;
        options.loading = &ui_;
        options.menu = &ui_;
        options.urls = &ui_;
        options.afterWorld = afterWorld_;
        std::string error;
        session_ = AppSession::Create(options, &error);
        ASSERT_TRUE(session_) << error;
    }

    // The server again, with the drama the build makes.
    void ServeTheDemoDrama() {
        server_->Stop();
        Tools::ServerOptions options;
        options.clientSecret = "dev-secret";
        options.contentDir = Tools::DefaultContentDir();
        server_ = std::make_unique<Tools::TestServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    void Fault(const std::string& written) {
        auto fault = Tools::ParseFault(written);
        ASSERT_TRUE(fault) << fault.error();
        server_->Faults().Add(*fault);
    }

    // Frames of 0.25 s until `done` holds or `seconds` of frame time have passed.
    template <class F>
    bool RunUntil(F done, double seconds = 10) {
        for (double t = 0; t < seconds; t += 0.25) {
            if (done()) return true;
            session_->Frame(0.25f, std::chrono::milliseconds(20));
            clock_->Advance(0.25);
        }
        return done();
    }
    bool AtMainMenu(int count = 1) {
        return RunUntil([&] { return ui_.mainMenus >= count; });
    }
    bool ModalShown() {
        return RunUntil([&] { return !ui_.modals.empty(); }, 60);
    }

    Tools::Testing::ScratchDir scratch_ = Tools::Testing::ScratchDir::ForThisTest("tw-session-");
    fs::path dir_ = scratch_.Path();
    std::shared_ptr<Platform::ManualClock> clock_ = std::make_shared<Platform::ManualClock>();
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Tools::TestServer> server_;
    std::unique_ptr<AppSession> session_;
    std::function<void(AppSession&)> afterWorld_;
    RecordingUI ui_;
};

TEST_F(SessionTest, TheChainReachesTheMainMenuWithoutProtocolFaultsAndASecondStartKeepsTheAccount) {
    Open();
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    EXPECT_TRUE(ui_.Contains("settings:English|English"));
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u) << ::testing::PrintToString(server_->Log().Lines());
    auto user = session_->Client().UserId();
    ASSERT_TRUE(user);

    session_.reset();
    ui_ = RecordingUI{};
    Open();
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    EXPECT_EQ(session_->Client().UserId(), user);  // the same device account
    // The account pair is backed up in the sealed "ug" entry, the password never in clear.
    auto ug = Common::UserDataArchive(session_->Paths().persistentData).LoadBytes("ug");
    ASSERT_TRUE(ug);
    const std::string& guid = session_->Identity().Guid();
    EXPECT_EQ(std::search(ug->begin(), ug->end(), guid.begin(), guid.end()), ug->end());
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);
}

// The login's account id is the player the desktop's game services signed in, as the service
// configuration names it, and the crash notes hold the sign-in's state; without a player, or
// without the build's game-services key, the login carries none. The crash notes, heard from
// the start, name the build too.
TEST_F(SessionTest, TheLoginCarriesThePlayerTheGameServicesSignedIn) {
    struct Case {
        const char* config;
        const char* accountId;  // empty: none
        const char* gpg;        // null: no state recorded
    } cases[] = {
        {R"({"game_services_app_id":"desktop","game_services_player_id":"abcdefgh"})", "abcdefgh", "abcd"},
        {R"({"game_services_app_id":"desktop","game_services_player_id":"abc"})", "abc", "abc"},
        {R"({"game_services_app_id":"desktop"})", "", "an"},
        {R"({"game_services_player_id":"abcdefgh"})", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        session_.reset();
        ui_ = RecordingUI{};
        server_->Log().Clear();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        { std::ofstream(dir_ / "config" / "services.json") << c.config; }
        fs::permissions(dir_ / "config" / "services.json", fs::perms::owner_read | fs::perms::owner_write);
        const auto notes = std::make_shared<Player::UI::MemoryCrashReporter>();
        afterWorld_ = [notes](AppSession& session) { session.Story()->crashReporter = notes; };
        Open();
        EXPECT_EQ(notes->values["buildID"], Platform::BuildInfo::Current().buildID);
        EXPECT_EQ(notes->values["gitCommit"], Platform::BuildInfo::Current().gitCommit);
        session_->Start();
        ASSERT_TRUE(AtMainMenu());
        const auto account = server_->AccountOf(session_->Identity().Uuid());
        ASSERT_TRUE(account);
        EXPECT_EQ(account->account_id, c.accountId);
        const std::string told = *c.accountId ? std::string("account id ") + c.accountId : "no account id";
        EXPECT_EQ(CountIf(server_->Log().Lines(), "login: " + told), 1u)
            << ::testing::PrintToString(server_->Log().Lines());
        if (c.gpg) {
            EXPECT_EQ(notes->values["gpg"], c.gpg);
        } else {
            EXPECT_FALSE(notes->values.contains("gpg"));
        }
        EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
    }
}

TEST_F(SessionTest, ServerFaultsShowTheirScreensAndOkRetries) {
    struct Case {
        const char* fault;
        const char* screen;  // the modal's text starts so; empty: no modal, the menu shows
        bool blocking;
    };
    const Case cases[] = {
        {"xstatus=2@010001*1", "Something went wrong", false},
        {"status=500@010001*6", "Something went wrong", false},
        {"xstatus=4@010001*1", "", false},
        {"force-update@010001", "Seems like you are using an older app version", true},
        {"maintenance=1700003600@070001", "We\u2019re currently performing maintenance", true},
        {"drop-before@070001*6", "Something went wrong", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        server_->Faults().Clear();
        Fault(c.fault);
        session_.reset();
        ui_ = RecordingUI{};
        fs::remove_all(dir_);
        Open();
        session_->Start();
        if (!*c.screen) {
            ASSERT_TRUE(AtMainMenu());
            EXPECT_TRUE(ui_.modals.empty());
            continue;
        }
        ASSERT_TRUE(ModalShown());
        EXPECT_EQ(ui_.modals.front().text.rfind(c.screen, 0), 0u) << ui_.modals.front().text;
        if (c.blocking) {
            ui_.PressOk();
            RunUntil([] { return false; }, 1);
            EXPECT_EQ(ui_.modals.size(), 1u);  // back again
            EXPECT_EQ(ui_.mainMenus, 0);
            continue;
        }
        server_->Faults().Clear();
        ui_.PressOk();
        EXPECT_TRUE(AtMainMenu());
    }
    // The rejected login was reported once; its log line carries no values.
    ASSERT_EQ(server_->ErrorReports().size(), 1u);
    EXPECT_EQ(server_->ErrorReports()[0].second, "X_RESPONSE_STATUS: Error");
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Request error: X_RESPONSE_STATUS: Error\nwith request:\n"), 1u);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
}

TEST_F(SessionTest, AClosedPortIsTriedSixTimesWithDoublingWaits) {
    int port = server_->Port();
    server_->Stop();
    Open("http://127.0.0.1:" + std::to_string(port));
    session_->Start();
    double started = clock_->MonotonicSeconds();
    ASSERT_TRUE(ModalShown());
    double waited = clock_->MonotonicSeconds() - started;
    EXPECT_GE(waited, 31.0);  // 1 + 2 + 4 + 8 + 16 seconds of frames
    EXPECT_LT(waited, 33.0);
    EXPECT_EQ(ui_.modals.front().text, "Something went wrong. Please try again later.");
}

TEST_F(SessionTest, ADroppedConnectionOnASpendingRequestIsNotSentAgain) {
    Open();
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    Fault("drop-after@060004*2");  // a re-send would use the second hit
    std::vector<std::string> failures;
    Records::ExchangeRequest exchange;
    session_->Sender().Send<Records::ExchangeApi>(exchange, nullptr, [&](std::string m) { failures.push_back(m); });
    ASSERT_TRUE(RunUntil([&] { return !failures.empty(); }, 40));
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(server_->Log().CountOf("FAULT"), 1u) << ::testing::PrintToString(server_->Log().Lines());
    ASSERT_EQ(server_->Faults().List().size(), 1u);
    EXPECT_EQ(server_->Faults().List()[0].remaining, 1);
}

// Sounds and videos named by web address are fetched through the client the composition gives
// (the video players' through the fetcher the stage hands their node type).
TEST_F(SessionTest, TheCompositionFetchesSoundsAndVideosByAddress) {
    ServeTheDemoDrama();
    Open();
    std::shared_ptr<Platform::AudioClip> clip;
    bool answered = false;
    const std::string voice = server_->BaseUrl() + "/content/voice.ogg";
    StorySoundLoader().LoadFromUrl(voice, [&](std::shared_ptr<Platform::AudioClip> c) {
        answered = true;
        clip = std::move(c);
    });
    EXPECT_TRUE(answered);  // without a web request: nothing, at once
    EXPECT_FALSE(clip);
    Player::Scene2DNodes::NativeVideoPlayer_Corvane refused(session_->World(), VideoUrlFetcher(nullptr));
    EXPECT_FALSE(refused.LoadUrl("https://127.0.0.1:1/screen.mp4", false));

    CompositionParts parts;
    parts.http = session_->SharedHttp();
    Compose(parts);
    answered = false;
    StoryStreamedSoundLoader().LoadFromUrl(voice, [&](std::shared_ptr<Platform::AudioClip> c) {
        answered = true;
        clip = std::move(c);
    });
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->Samples(), 0u);
    // An https video is fetched first (here it cannot be: no server there).
    Player::Scene2DNodes::NativeVideoPlayer_Corvane video(session_->World(), VideoUrlFetcher(session_->SharedHttp()));
    EXPECT_TRUE(video.LoadUrl("https://127.0.0.1:1/screen.mp4", false));
    EXPECT_TRUE(RunUntil([&] { return video.IsPrepared(); }));
    EXPECT_FALSE(video.GetTexture());
    Compose({});
}

// A video by web address goes into the player's file as it arrives (in whole pieces), stopped
// at the limit the player gives or, for a film the drama's resources list names, at the size
// listed for it: while the answer is half sent its file holds the whole pieces of that half, an
// answer cut off or a body that never ends (refused at the limit) leaves no file behind.
TEST_F(SessionTest, TheCompositionDownloadsAVideoIntoItsFileStoppedAtTheLimit) {
    Open();
    Testing::LoopbackContentServer content;
    const std::string film(1'200'000, 'f');
    content.Put("film", film, false);
    content.SetFault("film", Testing::Fault::Hold, 1);
    content.Put("endless", std::string(16384, 'e'), false);
    content.SetFault("endless", Testing::Fault::Endless);
    const auto fetch = VideoUrlFetcher(session_->SharedHttp());
    ASSERT_TRUE(fetch);
    const fs::path folder = dir_ / "videos";
    fs::create_directories(folder);
    const auto size = [](const fs::path& file) {
        std::error_code error;
        const std::uintmax_t bytes = fs::file_size(file, error);
        return error ? std::uintmax_t{0} : bytes;
    };
    constexpr std::uint64_t kLimit = 2 * 1024 * 1024;
    constexpr std::uintmax_t kPiece = Platform::HttpBodyFile::kPieceBytes;

    std::optional<std::pair<bool, std::string>> answer;
    const auto onFetched = [&](bool fetched, const std::string& failure) { answer.emplace(fetched, failure); };
    // Held half sent, then cut off: the half's whole pieces are in the file meanwhile, and gone
    // at the end.
    fetch(content.Url("film"), (folder / "film").string(), kLimit, onFetched);
    ASSERT_TRUE(
        RunUntil([&] { return content.Holding() && size(folder / "film") == film.size() / 2 / kPiece * kPiece; }, 60));
    EXPECT_FALSE(answer);
    content.Release();
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 60));
    EXPECT_FALSE(answer->first);
    EXPECT_NE(answer->second, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "film")));
    // Whole: the file holds the body.
    answer.reset();
    fetch(content.Url("film"), (folder / "film").string(), kLimit, onFetched);
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 60));
    EXPECT_EQ(*answer, std::make_pair(true, std::string()));
    EXPECT_TRUE(Tools::Testing::ReadText(folder / "film") == film);

    answer.reset();
    fetch(content.Url("endless"), (folder / "endless").string(), kLimit, onFetched);
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 60));
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(answer->second, "The response body is larger than the limit of 2097152 bytes");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "endless")));
    EXPECT_EQ(content.Requests("endless"), 1);

    // The drama's list gives the film 3 KB: the endless body goes no further than that.
    ResourceEntry listed;
    listed.name = "dawn.mp4";
    listed.hash = std::string(32, 'd');
    listed.url = content.Url("endless");
    listed.sizeKb = 3;
    WebResourceProviderOptions options;
    options.world = &session_->World();
    Common::CommonServices& story = Common::CommonServices::Current();
    const std::shared_ptr<Common::IResourceSource> before = story.resourceSource;
    story.resourceSource = std::make_shared<WebResourceProvider>(std::vector<ResourceEntry>{listed}, true, fs::path(),
                                                                 fs::path(), options);
    answer.reset();
    fetch(content.Url("endless"), (folder / "endless").string(), kLimit, onFetched);
    ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }, 60));
    story.resourceSource = before;
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(answer->second, "The response body is larger than the limit of 4096 bytes");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "endless")));
}

// The house banners' pictures: fetched once into the cache folder, then read from it.
TEST_F(SessionTest, BannerPicturesAreFetchedOnceIntoTheirFolder) {
    // Pictures become textures: a headless GL context.
    Platform::Host::Created host = Platform::Host::Create({16, 16, true});
    ASSERT_TRUE(host.host) << host.error;
    Platform::RenderDevice::Created render = Platform::RenderDevice::Create({});
    ASSERT_TRUE(render.device) << render.error;
    Open();
    const fs::path folder = dir_ / "adbanners";
    const std::string url = server_->BaseUrl() + "/banners/moonlit.png";
    const Player::UI::PictureLoader load = BannerPictureCache(folder, session_->World());
    std::shared_ptr<Platform::Texture> got;
    bool answered = false;
    const auto onLoaded = [&](std::shared_ptr<Platform::Texture> t) {
        answered = true;
        got = std::move(t);
    };
    // The world's downloader's frames, with up to half a second of wall time a frame for the
    // loopback server (a loaded machine or a sanitized build answers slowly).
    const std::shared_ptr<WebDownloader> downloader = RequestRunnerHost::Ensure(session_->World()).Downloader();
    const auto fetched = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!answered && std::chrono::steady_clock::now() < until) downloader->Update(std::chrono::milliseconds(10));
        return answered;
    };
    load(url, onLoaded);
    ASSERT_TRUE(RunUntil(fetched));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Width(), 480);
    EXPECT_EQ(got->Height(), 240);
    EXPECT_TRUE(fs::is_regular_file(folder / CachedUrlResProvider::CacheFileName(url)));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no copy left half-made
    // The second load is answered from the folder at once, while the server is down.
    server_->Stop();
    answered = false;
    got.reset();
    load(url, onLoaded);
    EXPECT_TRUE(answered);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Width(), 480);
    answered = false;
    load(server_->BaseUrl() + "/banners/missing.png", onLoaded);
    ASSERT_TRUE(RunUntil(fetched, 60));
    EXPECT_FALSE(got);
}

TEST_F(SessionTest, TheInterfaceIsMadeInTheSessionsStoryContextWhichEndsWithIt) {
    const Player::UI::InterfaceServices::Scope outer;  // the story around the session, current again after it
    const std::shared_ptr<Platform::Context> outside = Platform::Context::CurrentShared();
    const auto notes = std::make_shared<Player::UI::MemoryCrashReporter>();
    std::weak_ptr<Player::StoryContext> during;
    AppSessionOptions options;
    options.serverUrl = server_->BaseUrl();
    options.dataDir = dir_;
    options.clock = clock_;
    options.logSink = sink_;
    options.loading = &ui_;
    options.menu = &ui_;
    options.urls = &ui_;
    options.beforeFlow = [&](AppSession& session, AppSessionOptions&) {
        during = Player::StoryContext::CurrentShared();
        EXPECT_EQ(during.lock(), session.Story());
        session.Story()->crashReporter = notes;
    };
    std::string error;
    session_ = AppSession::Create(options, &error);
    ASSERT_TRUE(session_) << error;
    EXPECT_NE(during.lock(), outside);
    EXPECT_EQ(Player::StoryContext::CurrentShared(), session_->Story());
    session_->Start();
    ASSERT_TRUE(AtMainMenu());
    // What the interface set before the flow is still there once the flow runs.
    Player::UI::CrashReportMetadata::SetUI("mm");
    EXPECT_EQ(notes->values.at("ui"), "mm");

    session_.reset();
    EXPECT_TRUE(during.expired());
    EXPECT_EQ(Platform::Context::CurrentShared(), outside);
    EXPECT_NE(Player::UI::CrashReportMetadata::Reporter(), notes);
}

TEST_F(SessionTest, PlainHttpToAnotherHostIsRefused) {
    AppSessionOptions options;
    options.serverUrl = "http://api.example";
    options.dataDir = dir_;
    options.loading = &ui_;
    options.menu = &ui_;
    options.urls = &ui_;
    options.logSink = sink_;
    std::string error;
    EXPECT_FALSE(AppSession::Create(options, &error));
    EXPECT_NE(error.find("https"), std::string::npos);
}

}  // namespace
}  // namespace Taleweave::App
