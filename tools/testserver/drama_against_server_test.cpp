// The server client's drama data and the drama step against the real test server started in
// this process: language, login, the manifest with the hashes the server fills in, the
// resources list and the drama file; then a chapter's file read through the opened provider
// and checked against its MD5, and a second start that opens the drama from "drama.dat".

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/http_exchange.h"
#include "app/flow/server/open_drama_step.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/server_client.h"
#include "assets/delivery/request_runners.h"
#include "assets/delivery/resource_provider.h"
#include "common/binary_serializer.h"
#include "common/common_services.h"
#include "common/digest.h"
#include "common/user_data_archive.h"
#include "platform/core/clock.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "player/engine/story_context.h"
#include "records/apis/server_endpoints.h"
#include "tools/testserver/test_folders.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

namespace fs = std::filesystem;
using Drama = Player::Drama::DramaData;

// Serves as the drama's package, the login's package and the name of the cache folder the test
// looks in, so these have to agree.
constexpr const char* kPackage = "com.taleweave.demo";

// A drama of one chapter whose script and scene lie under other names than the manifest's
// chapter path and canvas, so that both stay assets.
Drama FixtureDrama() {
    Drama drama;
    drama.package = kPackage;
    drama.defaultPlayerName = "Ash";
    Drama::Episode episode;
    episode.id = "e1";
    Drama::Chapter chapter;
    chapter.id = "c1";
    chapter.path = "chapters/c1/chapter.bin";
    chapter.modules.insert_or_assign("Scene2D", "chapters/c1/scene.bin");
    chapter.assets = {"images/bg.png"};
    episode.chapters.push_back(chapter);
    drama.episodes.push_back(episode);
    return drama;
}

// The asset elements carry no hash, so any hash the test finds in the client's record was added by
// the server. The script and canvas are named only as attributes of the chapter, and SetUp writes
// no files for them.
constexpr const char* kManifest = R"(<?xml version="1.0" encoding="utf-8"?>
<manifest data="drama.bin">
  <episodes>
    <episode>
      <assets>
        <asset path="drama.bin"/>
        <asset path="images/bg.png"/>
      </assets>
      <chapters>
        <chapter path="chapters/c1.script" canvas="chapters/c1.canvas">
          <assets>
            <asset path="chapters/c1/chapter.bin"/>
            <asset path="chapters/c1/scene.bin"/>
          </assets>
        </chapter>
      </chapters>
    </episode>
  </episodes>
</manifest>
)";

// Runs a real server and the app's client in one process, with Pump turning the client's side on
// the test's thread. Members are destroyed in reverse order of declaration, so moving one changes
// what is still alive when another closes.
class DramaAgainstServerTest : public ::testing::Test {
protected:
    // A fresh context: what the test wires ends with it.
    Player::StoryContext::Scope context_;
    void SetUp() override {
        // The content folder is filled before the server starts, so the manifest and its files are
        // complete at the first request.
        Put("manifest.xml", kManifest);
        auto image = Common::BinarySerializer::Serialize(FixtureDrama());
        ASSERT_TRUE(image);
        Put("drama.bin", std::string(image->begin(), image->end()));
        Put("images/bg.png", std::string(3000, 'p'));
        // Kept in a member because the test compares the MD5 of the bytes it receives with the MD5
        // of these.
        chapterBody_ = std::string(5000, 'c') + "the chapter's commands";
        Put("chapters/c1/chapter.bin", chapterBody_);
        Put("chapters/c1/scene.bin", "scene");

        ServerOptions options;
        options.contentDir = content_;
        server_ = std::make_unique<TestServer>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        Platform::WorldOptions worldOptions;
        worldOptions.logSink = sink_;
        worldOptions.clock = std::make_shared<Platform::ManualClock>();
        world_ = std::make_unique<Platform::World>(worldOptions);
    }
    void TearDown() override {
        // The client is built on *sender_, so it goes first. The error code overloads below keep a
        // failed removal from throwing out of the teardown.
        client_.reset();
        sender_.reset();
        std::error_code error;
        fs::remove_all(content_, error);
        fs::remove_all(data_, error);
    }

    void Put(const std::string& path, const std::string& body) {
        fs::create_directories((content_ / path).parent_path());
        // Binary mode keeps the bytes on disk equal to those in `body`, on which the MD5
        // comparison rests. The temporary stream closes at the end of the statement, so the file
        // is complete on return.
        std::ofstream(content_ / path, std::ios::binary) << body;
    }

    // A client as one start of the app makes it, on the same device.
    void NewClient() {
        // On a second start the old client must go before the sender it was built on is replaced.
        client_.reset();
        sender_.reset();
        App::RequestSender::Settings settings;
        settings.transport.package = kPackage;
        settings.transport.host = Records::EndpointUrl(server_->BaseUrl(), Records::kApiPath);
        settings.transport.oauthHost = Records::EndpointUrl(server_->BaseUrl(), Records::kTokenPath);
        settings.transport.clientId = std::string(Records::kOAuthClientId);
        settings.transport.clientSecret = "dev-secret";
        // The same ids at each start, together with the same data_ folder, make a second client
        // look like the same device.
        settings.transport.uuid = "uuid-drama";
        settings.transport.guid = "guid-drama";
        settings.version = "0.1.0";
        sender_ = std::make_unique<App::RequestSender>(std::move(settings), exchange_, nullptr, world_->Log());
        client_ = std::make_unique<App::ServerClient>(kPackage, *sender_, App::DeviceValues{},
                                                      Common::UserDataArchive(data_), world_->Log());
        client_->SetDownloadOptions(ProviderOptions());
    }
    App::WebResourceProviderOptions ProviderOptions() {
        App::WebResourceProviderOptions options;
        options.worker = sharedWorker_;
        // A fixed figure keeps the result independent of the free space on the machine that runs
        // the test.
        options.freeSpaceMb = [](const fs::path&) { return 10'000; };
        // A plain pointer into world_, so SetUp must have made the world before this is called.
        options.log = &world_->Log();
        return options;
    }

    // Returns true once `done` holds and false after 20 seconds of real time; the steady clock is
    // used because the world runs on a manual one. `done` is tested first, so a condition already
    // met costs no turn. A step that can fail should include its failure in `done`, or the wait
    // lasts until the deadline.
    bool Pump(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Requests, downloads and the world each need their own turn: leaving one out would
            // stall the steps that wait on it until the deadline.
            http_.Poll(std::chrono::milliseconds(2));
            worker_.Update(std::chrono::milliseconds(2));
            world_->Tick(0.05f);
        }
        return true;
    }

    // Language, login and the drama step; the opened drama, or a test failure.
    std::optional<App::OpenedDrama> Start() {
        NewClient();
        std::optional<std::string> failure;
        // One failure slot serves the whole sequence, and the first step that fails ends it. The
        // callbacks write to locals of this method, so each step is pumped to its answer before
        // the next begins.
        auto failed = [&](std::string message) { failure = std::move(message); };
        std::vector<std::string> languages;
        bool done = false;
        client_->DownloadLanguageList(
            [&](std::vector<std::string> list) {
                languages = std::move(list);
                done = true;
            },
            failed);
        // An empty list also stops here, since front() below needs an element; with no failure
        // text the message then reads "language list: none".
        if (!Pump([&] { return done || failure; }) || failure || languages.empty()) {
            ADD_FAILURE() << "language list: " << failure.value_or("none");
            return std::nullopt;
        }
        // The flag is still true from the language list; without the reset the next Pump would
        // return before the language was set.
        done = false;
        client_->SetLanguage(
            languages.front(), [&] { done = true; }, failed);
        if (!Pump([&] { return done || failure; }) || failure) {
            ADD_FAILURE() << "language: " << failure.value_or("no answer");
            return std::nullopt;
        }
        std::optional<App::LoginResult> login;
        client_->Login(
            std::nullopt, kPackage, std::nullopt, [&](const App::LoginResult& r) { login = r; }, failed);
        // A failure ends the wait but leaves `login` empty, so testing `login` covers both a
        // failure and a timeout.
        if (!Pump([&] { return login || failure; }) || !login) {
            ADD_FAILURE() << "login: " << failure.value_or("no answer");
            return std::nullopt;
        }
        App::OpenDramaOptions options;
        // Lies in the device folder, which is kept between two starts within a test, so the second
        // finds what the first stored.
        options.cacheRoot = data_ / "data";
        // Carries the same shared worker that Pump updates; with another one the step's downloads
        // would not be driven.
        options.provider = ProviderOptions();
        App::OpenDramaStep step = App::MakeOpenDramaStep(*client_, options);
        std::optional<App::OpenedDrama> opened;
        step(
            *login, [&](App::OpenedDrama drama) { opened = std::move(drama); }, failed);
        if (!Pump([&] { return opened || failure; }) || !opened) {
            ADD_FAILURE() << "drama: " << failure.value_or("no answer");
            return std::nullopt;
        }
        return opened;
    }

    // Two separate folders: what the server serves, and what the app keeps on its device. The test
    // can thus remove a served file without touching the app's copy.
    fs::path content_ = Testing::FreshDir("drama_content");
    fs::path data_ = Testing::FreshDir("drama_device");
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    std::unique_ptr<Platform::World> world_;
    std::unique_ptr<TestServer> server_;
    // After the server, so that their idle connections close before the server stops.
    Platform::HttpClient http_;
    App::HttpClientExchange exchange_{http_};
    std::shared_ptr<App::DownloadWorker> sharedWorker_ = std::make_shared<App::DownloadWorker>();
    // A reference into the shared pointer above, so it must be declared after it.
    App::DownloadWorker& worker_ = *sharedWorker_;
    std::unique_ptr<App::RequestSender> sender_;
    std::unique_ptr<App::ServerClient> client_;
    std::string chapterBody_;
};

TEST_F(DramaAgainstServerTest, TheDramaOpensAndItsChapterFileComesThroughTheProvider) {
    auto opened = Start();
    ASSERT_TRUE(opened && opened->drama && opened->provider);
    EXPECT_EQ(opened->drama->package, kPackage);
    EXPECT_EQ(opened->drama->defaultPlayerName, "Ash");
    ASSERT_EQ(opened->drama->episodes.size(), 1u);
    EXPECT_EQ(opened->drama->episodes[0].chapters[0].id, "c1");
    // The step has also made its provider the current one, which the LoadData call below goes
    // through.
    EXPECT_EQ(App::Resources::Provider(), opened->provider);
    // The manifest's own chapter path and canvas are no assets; the drama's files are.
    ASSERT_TRUE(client_->DramaRecord() && client_->DramaRecord()->assets);
    // Refers into the record of the present client. The second Start replaces that client, so this
    // must not be used after it.
    const auto& assets = *client_->DramaRecord()->assets;
    EXPECT_FALSE(assets.contains("chapters/c1.script"));
    // The four are drama.bin, images/bg.png, chapters/c1/chapter.bin and chapters/c1/scene.bin.
    EXPECT_EQ(assets.size(), 4u);

    const std::string path = opened->drama->episodes[0].chapters[0].path;
    // The outer optional tells whether the callback has run, the inner one whether it brought
    // bytes. An answer without bytes therefore ends the Pump and fails at the next assertion
    // instead of waiting for the deadline.
    std::optional<std::optional<App::Bytes>> bytes;
    App::Resources::LoadData(path, App::OwnedBytesCallback([&](std::optional<App::Bytes> b) { bytes = std::move(b); }));
    ASSERT_TRUE(Pump([&] { return bytes.has_value(); }));
    ASSERT_TRUE(*bytes);
    const std::string md5 = Common::Md5Hex(**bytes);
    // Received bytes, written bytes and the manifest's hash must all agree, so a fault in delivery
    // and a fault in the server's hashing show up as different failed lines.
    EXPECT_EQ(md5, Common::Md5Hex(chapterBody_));
    EXPECT_EQ(md5, assets.at(path));                           // the hash the server put into the manifest
    EXPECT_TRUE(fs::exists(data_ / "data" / kPackage / md5));  // kept in the drama's cache folder
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());

    // The next start takes the drama from "drama.dat": the drama file is no longer needed.
    Common::CommonServices::Current().resourceSource = nullptr;
    fs::remove(content_ / "drama.bin");
    // Makes a new client over the same device folder and repeats language and login before the
    // drama step. `opened` stays alive so that the two dramas can be compared.
    auto again = Start();
    ASSERT_TRUE(again && again->drama);
    EXPECT_EQ(again->drama->id, opened->drama->id);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
}

}  // namespace
}  // namespace Taleweave::Tools
