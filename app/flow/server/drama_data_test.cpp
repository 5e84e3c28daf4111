// The drama data of a login and the drama step, with the files served by a loopback content
// server and the API answered by a scripted exchange: "drama.dat" reuse, the failures of a
// broken manifest or drama file, the default player name and the chapters' metrics, the remap
// files through the resources list, and the step's provider over a checked package folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/open_drama_step.h"
#include "app/flow/server/server_client.h"
#include "app/flow/server/testing/drama_fixture.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"
#include "assets/delivery/resource_provider.h"
#include "assets/delivery/testing/delivery_fixture.h"
#include "common/binary_serializer.h"
#include "common/digest.h"
#include "common/user_data_archive.h"

namespace Taleweave::App {

// A class the drama file may name but the registry never knows.
struct UnknownRoot {
    std::string package;
};
// Gives the serializer a name and one field, enough for Image to write a well-formed file. The
// "unregistered class" case below serves that file and expects the loading side to refuse it.
void Describe(Common::ClassBuilder<UnknownRoot>& b) {
    b.Name("Taleweave.Player.Drama.Unknown").Field("package", &UnknownRoot::package);
}

namespace {

namespace fs = std::filesystem;
using Testing::FakeExchange;
using Drama = Player::Drama::DramaData;

// Both packages begin with com.example, the prefix that one case of the player name test sets.
constexpr const char* kAppPackage = "com.example.app";
constexpr const char* kDramaPackage = "com.example.drama";

// The serialized bytes as a string, the form in which Serve takes a body. A value that cannot be
// serialized gives an empty string and no failure here; the test would notice it when the file is
// loaded.
template <class T>
std::string Image(const T& value) {
    auto bytes = Common::BinarySerializer::Serialize(value);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// An empty default name leaves the choice to the client, which then takes one from the login's
// texts; a name given here wins over them.
Drama FixtureDrama(std::string package = kDramaPackage, std::string defaultName = "") {
    Drama drama = Testing::TwoEpisodeDrama();
    drama.package = std::move(package);
    drama.defaultPlayerName = std::move(defaultName);
    return drama;
}

// One asset element of the manifest. The path is what the manifest's data attribute refers to, and
// the hash is what the client sends to ask for the file's address.
struct Asset {
    std::string path;
    std::string hash;
};

// A manifest of the fixture drama's shape (e1: three chapters, e2: one) naming `data` and
// `assets`; the chapters' own script and canvas paths are never assets. `extra` is put after
// the two episodes.
std::string ManifestXml(const std::string& data, const std::vector<Asset>& assets, const std::string& extra = "") {
    std::string xml = "<?xml version=\"1.0\"?>\n<manifest data=\"" + data + "\"><episodes><episode><assets>";
    // Paths and hashes go into the XML unescaped, so callers must pass text without quotes,
    // ampersands or angle brackets.
    for (const auto& asset : assets) xml += "<asset hash=\"" + asset.hash + "\" path=\"" + asset.path + "\"/>";
    // The assets belong to the first episode; the other asset lists are empty. Its first chapter
    // gives the key a twice, as 1 and then as 2, and the metrics test expects the later value. The
    // second and third chapters have no metrics element at all.
    xml +=
        "</assets><chapters>"
        "<chapter path=\"s/c1\" canvas=\"s/c1.canvas\"><assets/><metrics><m k=\"a\" v=\"1\"/><m k=\"a\" v=\"2\"/>"
        "<m k=\"b\" v=\"x\"/></metrics></chapter>"
        "<chapter path=\"s/c2\" canvas=\"s/c2.canvas\"><assets/></chapter>"
        "<chapter path=\"s/c3\" canvas=\"s/c3.canvas\"><assets/></chapter>"
        "</chapters></episode>"
        "<episode><assets/><chapters><chapter path=\"s/c4\" canvas=\"s/c4.canvas\"><assets/>"
        "<metrics><m k=\"c\" v=\"3\"/></metrics></chapter></chapters></episode>" +
        extra + "</episodes></manifest>";
    return xml;
}

// Compares raw bytes, so a body with zero bytes in it is searched to its end.
bool Holds(const std::vector<uint8_t>& body, std::string_view text) {
    return std::search(body.begin(), body.end(), text.begin(), text.end()) != body.end();
}

class DramaDataTest : public ::testing::Test {
protected:
    DramaDataTest() {
        RequestSender::Settings settings;
        // Requests to these addresses are answered in memory by the exchange. Pump knows a token
        // request by the ending of the second one.
        settings.transport = {
            kAppPackage, "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        sender_ = std::make_unique<RequestSender>(settings, exchange_, nullptr, world_->Log());
        NewClient();
    }
    // Ends the client while the sender, the archive, the worker and the served files it works with
    // are all still there.
    ~DramaDataTest() override { client_.reset(); }

    // A client as a new run of the app makes it.
    void NewClient() {
        // The archive and the sender are kept while the client is replaced, so drama data that the
        // new client opens without a download must come from the archive. The download options
        // belong to the client and have to be set again each time.
        client_ = std::make_unique<ServerClient>(kAppPackage, *sender_, DeviceValues{}, test_.archive, world_->Log());
        client_->SetDownloadOptions(ProviderOptions());
    }
    WebResourceProviderOptions ProviderOptions() {
        WebResourceProviderOptions options;
        // The same worker that Pump updates. A provider with a worker of its own would not be
        // moved by the tests' loop.
        options.worker = sharedWorker_;
        // A fixed amount of free space keeps the results independent of the disk the tests run on.
        options.freeSpaceMb = [](const fs::path&) { return 10'000; };
        options.log = &world_->Log();
        return options;
    }

    // Serves `body` as the content file `path`; the resources list knows it by its MD5.
    std::string Serve(const std::string& path, const std::string& body) {
        const std::string id = "f" + std::to_string(files_.size());
        content_.Put(id, body);
        const std::string hash = Common::Md5Hex(body);
        Records::ResourceEntry entry;
        entry.url = content_.Url(id);
        entry.path = path;
        entry.hash = hash;
        entry.key = "";
        // Rounded up to whole kilobytes: 1 byte and 1024 bytes both give 1, 1025 bytes give 2, and
        // an empty body gives 0.
        entry.size_kb = static_cast<int32_t>((body.size() + 1023) / 1024);
        // Keyed by the hash because list requests name hashes. The same body served under a second
        // path replaces the entry, so the list then answers with the later path.
        files_[hash] = entry;
        ids_[path] = id;
        return hash;
    }
    Records::ManifestInfo ServeManifest(const std::string& xml) {
        // The counter makes each id new, so a manifest served later does not replace one whose
        // address a test still holds. After the first fixture with its three files the id is
        // manifest3-1.
        const std::string id = "manifest" + std::to_string(files_.size()) + "-" + std::to_string(++manifests_);
        content_.Put(id, xml);
        Records::ManifestInfo info;
        info.url = content_.Url(id);
        info.hash = Common::Md5Hex(xml);
        ids_["manifest"] = id;
        return info;
    }
    // The fixture drama with an image file and a remap file.
    Records::ManifestInfo ServeFixture(const Drama& drama = FixtureDrama(), const std::string& extra = "") {
        const std::string dramaHash = Serve("drama.bin", Image(drama));
        // Kept so that a test can name the served drama file in a manifest of its own.
        dramaHash_ = dramaHash;
        const std::string imageHash = Serve("images/a.png", "png bytes");
        Common::OrderedMap<int32_t, std::string> remap{{3, "cmd-a"}, {9, "cmd-b"}, {12, "cmd-c"}};
        const std::string remapHash = Serve("chapters/c1.remap", Image(remap));
        return ServeManifest(ManifestXml(
            "drama.bin", {{"drama.bin", dramaHash}, {"images/a.png", imageHash}, {"chapters/c1.remap", remapHash}},
            extra));
    }

    int FileRequests(const std::string& path) const {
        auto it = ids_.find(path);
        return it == ids_.end() ? 0 : content_.Requests(it->second);
    }
    // Counts requests to the content server, manifests included. Requests for the resources list
    // go through the exchange and are counted in listRequests_.
    int Downloads() const { return content_.TotalRequests(); }

    // Answers the scripted exchange (tokens, resources lists, then `scripted_` in order), moves
    // the downloads and the frames until `done` holds.
    bool Pump(const std::function<bool()>& done) {
        // Ten seconds bound the wait, so a callback that does not come makes Pump return false,
        // which the callers check, instead of hanging the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The exchange is emptied before the downloads move, since an answer can set off
            // another request or a download in the same round.
            while (!exchange_.pending.empty()) {
                // The reference points into the front of the queue, so everything needed from the
                // request is read before Answer is called.
                const Platform::HttpRequest& request = exchange_.pending.front().request;
                // The order of these branches matters. Token and list requests are answered
                // whenever they come and use up nothing of scripted_, so a test scripts just its
                // other requests, in the order in which they are sent.
                if (request.url.ends_with("/oauth/token")) {
                    exchange_.Answer(FakeExchange::Token());
                } else if (auto list = Records::DecodeRecord<Records::ResourceListRequest>(request.body);
                           list && list->params && Holds(request.body, "020002")) {
                    ++listRequests_;
                    Records::ResourceListResponse answer;
                    answer.resources.emplace();
                    // A missing hash list or a null hash counts as empty, and a hash that no test
                    // served is left out of the answer without an error.
                    for (const auto& hash : list->params->hash_list.value_or(std::vector<Records::String>{})) {
                        if (auto it = files_.find(hash.value_or("")); it != files_.end())
                            answer.resources->push_back(it->second);
                    }
                    exchange_.Answer(FakeExchange::Record(answer));
                } else if (!scripted_.empty()) {
                    // Taken off the script before it is given, so the script already stands at its
                    // next entry if the answer leads to another request.
                    Platform::HttpResponse response = std::move(scripted_.front());
                    scripted_.pop_front();
                    exchange_.Answer(std::move(response));
                } else {
                    // A request that the test did not script is answered as a server error rather
                    // than left pending, which would keep this inner loop from ending.
                    exchange_.Answer(FakeExchange::Status(500));
                }
            }
            worker_.Update(std::chrono::milliseconds(2));
            test_.Frames(0.05, 0.05);
        }
        return true;
    }

    // A load that ended has filled one of the two. Both are empty when Pump gave up, and Load has
    // then already recorded a test failure.
    struct Outcome {
        std::shared_ptr<const DramaData> drama;
        std::optional<std::string> failure;
    };
    Outcome Load(const Records::ManifestInfo& manifest) {
        Outcome out;
        bool done = false;
        client_->LoadDramaData(
            manifest,
            [&](std::shared_ptr<const DramaData> drama) {
                out.drama = std::move(drama);
                done = true;
            },
            [&](std::string message) {
                out.failure = std::move(message);
                done = true;
            });
        EXPECT_TRUE(Pump([&] { return done; }));
        return out;
    }

    // The language, its texts and a login whose drama is of `sex` and has `manifest`.
    LoginResult LogIn(Records::DramaSex sex, const Records::ManifestInfo& manifest,
                      const std::vector<std::pair<std::string, std::string>>& texts) {
        Records::LanguageListResponse languages;
        Records::LanguageInfo language;
        // The id 3 and the version 1 come back in the texts answer below, which has to be for this
        // same language.
        language.id = 3;
        language.title = "English";
        language.version = "1";
        languages.languages = std::vector<Records::Nullable<Records::LanguageInfo>>{language};
        Records::LoginResponse login;
        Records::DramaInfo drama;
        drama.drama_id = 7;
        drama.sex = sex;
        drama.manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{manifest};
        login.drama = drama;
        // Replaces whatever was left of the script. The four answers stand in the order of the
        // four calls below, and each call waits for the one before it, so that each gets its own
        // answer.
        scripted_ = {FakeExchange::Record(languages), FakeExchange::Record(Records::SetLanguageResponse{}),
                     FakeExchange::Record(Testing::TextsAnswer(3, "1", texts)), FakeExchange::Record(login)};
        bool step = false;
        // Also sets the flag, so that a failed call ends its wait at once and does not run into
        // Pump's deadline.
        auto failed = [&](std::string message) {
            ADD_FAILURE() << message;
            step = true;
        };
        client_->DownloadLanguageList([&](std::vector<std::string>) { step = true; }, failed);
        EXPECT_TRUE(Pump([&] { return step; }));
        step = false;
        client_->SetLanguage(
            "English", [&] { step = true; }, failed);
        EXPECT_TRUE(Pump([&] { return step; }));
        step = false;
        client_->DownloadI18N([&](const TextMap&) { step = true; }, failed);
        EXPECT_TRUE(Pump([&] { return step; }));
        // A successful login sets the result and a failed one sets the flag, so the wait looks at
        // both. The flag must be cleared first, or the success of the call before would end the
        // wait too early.
        std::optional<LoginResult> result;
        step = false;
        client_->Login(
            std::nullopt, kAppPackage, std::nullopt, [&](const LoginResult& r) { result = r; }, failed);
        EXPECT_TRUE(Pump([&] { return result.has_value() || step; }));
        // After a failure, which is recorded by then, the caller goes on with an empty result and
        // does not read an unset optional.
        return result.value_or(LoginResult{});
    }

    Testing::TestWorld test_{"drama"};
    // Refers to a member of test_ and so has to be declared after it. Both stand before the
    // client, which uses the world's log and the archive, and are destroyed after it.
    std::unique_ptr<Platform::World>& world_ = test_.world;
    Testing::LoopbackContentServer content_;
    std::shared_ptr<DownloadWorker> sharedWorker_ = std::make_shared<DownloadWorker>(Testing::ShortLimits());
    // Another name for the shared worker, bound when the fixture is made; it must stay below
    // sharedWorker_.
    DownloadWorker& worker_ = *sharedWorker_;
    FakeExchange exchange_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
    std::map<std::string, Records::ResourceEntry> files_;  // by hash
    std::map<std::string, std::string> ids_;               // content path to served id
    std::deque<Platform::HttpResponse> scripted_;
    int listRequests_ = 0;
    int manifests_ = 0;
    std::string dramaHash_;  // of the last fixture's drama file
};

TEST_F(DramaDataTest, StoredDramaDataIsReusedWhileTheManifestHashStaysTheSame) {
    const Records::ManifestInfo manifest = ServeFixture();
    Outcome first = Load(manifest);
    ASSERT_TRUE(first.drama) << first.failure.value_or("");
    EXPECT_EQ(first.drama->package, kDramaPackage);
    EXPECT_EQ(Downloads(), 2);  // the manifest and the drama file, nothing else
    EXPECT_EQ(listRequests_, 1);
    EXPECT_EQ(client_->GetDramaData(), first.drama);
    ASSERT_TRUE(client_->DramaRecord() && client_->DramaRecord()->assets);
    EXPECT_EQ(client_->DramaRecord()->hash, manifest.hash.value_or(""));
    // The drama file, the image and the remap file; the paths in the chapter elements are not
    // counted.
    EXPECT_EQ(client_->DramaRecord()->assets->size(), 3u);
    ASSERT_TRUE(test_.archive.LoadBytes(ServerClient::kDramaFile));

    struct Case {
        const char* name;
        std::function<Records::ManifestInfo()> prepare;
        bool downloads;
    };
    // The cases run in this order over one archive, each starting from what the one before it
    // stored. The last one opens without a download because the case with the damaged file has
    // written a good entry again.
    const std::vector<Case> cases = {
        {"same hash", [&] { return manifest; }, false},
        {"new hash",
         [&] {
             // The same drama file in a manifest with one asset instead of three. The manifest's
             // text and so its hash differ, which is enough to require a new download although the
             // drama has not changed.
             return ServeManifest(ManifestXml("drama.bin", {{"drama.bin", dramaHash_}}));
         },
         true},
        {"damaged file",
         [&] {
             const auto path = *test_.archive.EntryPath(ServerClient::kDramaFile);
             std::ofstream(path, std::ios::binary | std::ios::trunc) << "not an entry";
             // The backup beside the entry goes too, so that the archive has no good copy to fall
             // back on.
             fs::remove(path.string() + std::string(Common::UserDataArchive::kBackupSuffix));
             return manifest;
         },
         true},
        {"same hash again", [&] { return manifest; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewClient();  // a new run: nothing in memory
        const Records::ManifestInfo info = c.prepare();
        // Both counters are read after the case is prepared and just before the load, so the
        // differences belong to this load alone.
        const int downloads = Downloads();
        const int lists = listRequests_;
        Outcome out = Load(info);
        ASSERT_TRUE(out.drama) << out.failure.value_or("");
        EXPECT_EQ(out.drama->id, first.drama->id);  // the same drama file's description
        EXPECT_EQ(out.drama->episodes.size(), 2u);
        // A reuse may ask neither the content server nor the resources list; a fresh load has to
        // ask both.
        EXPECT_EQ(Downloads() > downloads, c.downloads);
        EXPECT_EQ(listRequests_ > lists, c.downloads);
        EXPECT_EQ(client_->DramaRecord()->hash, info.hash.value_or(""));
    }
}

TEST_F(DramaDataTest, ABrokenManifestOrDramaFileFailsWithItsTextAndStoresNothing) {
    const std::string goodDrama = Image(FixtureDrama());
    struct Case {
        const char* name;
        std::function<Records::ManifestInfo()> prepare;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"manifest missing",
         [&] {
             Records::ManifestInfo info;
             // The address is on the running server, but nothing was put under this name, so the
             // fetch itself fails.
             info.url = content_.Url("nothing-here");
             info.hash = Common::Md5Hex("x");
             return info;
         },
         "CDN_ERROR"},
        {"manifest not its hash",
         [&] {
             auto info = ServeManifest(ManifestXml("drama.bin", {}));
             // The body arrives whole but is not what the hash promises, and the failure is the
             // same as for a manifest that is missing.
             info.hash = Common::Md5Hex("other");
             return info;
         },
         "CDN_ERROR"},
        {"manifest not XML", [&] { return ServeManifest("<manifest data=\"d\"><episodes>"); },
         "Unable to parse manifest"},
        {"no drama file named",
         [&] {
             // The empty name has a message of its own, although a good drama file is among the
             // assets.
             return ServeManifest(ManifestXml("", {{"drama.bin", Serve("drama.bin", goodDrama)}}));
         },
         "Drama data must be converted first."},
        {"drama file not in the list",
         [&] {
             return ServeManifest(ManifestXml("other.bin", {{"drama.bin", Serve("drama.bin", goodDrama)}}));
         },
         "Unable to find drama data asset."},
        {"drama file is a chapter path",
         [&] {
             // The bytes are a good drama and the asset is listed, but its path is also the first
             // chapter's script path, and that rules it out.
             return ServeManifest(ManifestXml("s/c1", {{"s/c1", Serve("s/c1", goodDrama)}}));
         },
         "Unable to find drama data asset."},
        {"damaged drama file",
         [&] {
             // The cut file is served under the hash of its own bytes, so the download succeeds
             // and it is the decoding that has to fail.
             std::string damaged = goodDrama.substr(0, goodDrama.size() / 2);
             return ServeManifest(ManifestXml("drama.bin", {{"drama.bin", Serve("drama.bin", damaged)}}));
         },
         "Unable to parse drama data"},
        {"drama file of another type",
         [&] {
             // A well-formed file whose content is a text map: it can be decoded, but not into a
             // drama.
             return ServeManifest(
                 ManifestXml("drama.bin", {{"drama.bin", Serve("drama.bin", Image(TextMap{{"a", "b"}}))}}));
         },
         "Unable to parse drama data"},
        {"drama file of an unregistered class",
         [&] {
             return ServeManifest(
                 ManifestXml("drama.bin", {{"drama.bin", Serve("drama.bin", Image(UnknownRoot{kDramaPackage}))}}));
         },
         "Unable to parse drama data"},
        {"drama file not plain bytes",
         [&] {
             return ServeManifest(ManifestXml("drama.bin", {{"drama.bin", Serve("drama.bin", "\x01\x02 no image")}}));
         },
         "Unable to parse drama data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewClient();
        Outcome out = Load(c.prepare());
        EXPECT_FALSE(out.drama);
        EXPECT_EQ(out.failure.value_or("(success)"), c.failure);
        EXPECT_FALSE(client_->GetDramaData());
        // All cases share one archive, so a file stored by a failing case would show here or in a
        // later case.
        EXPECT_FALSE(test_.archive.LoadBytes(ServerClient::kDramaFile));
    }
    // A later good manifest still opens the drama.
    NewClient();
    Outcome out = Load(ServeFixture());
    EXPECT_TRUE(out.drama) << out.failure.value_or("");
}

// The manifest's address and the list's content and video addresses go by the address rule:
// https anywhere and plain http on this machine are taken; plain http to another host is
// refused before anything is fetched from it, with a failure naming the address and the rule.
TEST_F(DramaDataTest, ContentAndVideoAddressesFollowTheAddressRule) {
    // Starts with the quotation mark that closes the address. The expected failures below are put
    // together from the kind of address, the address itself and this text.
    const std::string rule =
        "\" is refused: addresses must be https, or plain http on this machine (127.0.0.1, localhost or [::1])";
    auto onLocalhost = [](std::string url) { return url.replace(url.find("127.0.0.1"), 9, "localhost"); };
    const std::string videoHash = Common::Md5Hex("mp4 bytes");
    // The fixture and a video, served afresh.
    auto manifest = [&] {
        // Called for the files it serves and for dramaHash_. Its own manifest is dropped, and the
        // one below names the video in place of the remap file.
        ServeFixture();
        Serve("videos/v.mp4", "mp4 bytes");
        const std::string xml = ManifestXml(
            "drama.bin",
            {{"drama.bin", dramaHash_}, {"images/a.png", Common::Md5Hex("png bytes")}, {"videos/v.mp4", videoHash}});
        return ServeManifest(xml);
    };

    // The manifest's own address.
    struct ManifestCase {
        // Makes the address under test from the one the manifest is really served at.
        std::function<std::string(const std::string& served)> url;
        std::string failure;  // empty: the drama opens
    } manifests[] = {
        {[](const std::string& served) { return served; }, ""},
        {onLocalhost, ""},
        // Taken, and fetched: the server speaks no TLS.
        {[](std::string served) { return served.replace(0, 4, "https"); }, "CDN_ERROR"},
        {[](const std::string&) { return std::string("http://cdn.example/manifest.xml"); },
         "the content address of the manifest \"http://cdn.example/manifest.xml" + rule},
    };
    for (const ManifestCase& c : manifests) {
        // Without this a case could open the drama that an earlier one stored and would not try
        // its address at all.
        fs::remove_all(test_.archive.DirectoryPath());
        NewClient();
        Records::ManifestInfo info = manifest();
        info.url = c.url(info.url.value_or(""));
        SCOPED_TRACE(*info.url);
        const int downloads = Downloads();
        Outcome out = Load(info);
        EXPECT_EQ(out.failure.value_or(""), c.failure);
        EXPECT_EQ(static_cast<bool>(out.drama), c.failure.empty());
        // A refusal must cost no request. The https case is not held to this, as its address is
        // taken and then tried.
        if (c.failure.find("is refused") != std::string::npos) {
            EXPECT_EQ(Downloads(), downloads);
        }
    }

    // The addresses of the list's files, a content file and a video.
    struct ListCase {
        const char* path;
        std::string url;
        std::string failure;  // empty: the drama opens and the list keeps the address
    } lists[] = {
        {"videos/v.mp4", "https://cdn.example/v.mp4", ""},
        {"videos/v.mp4", onLocalhost(content_.Url("v")), ""},
        {"videos/v.mp4", "http://[::1]:9/v.mp4", ""},
        {"videos/v.mp4", "http://cdn.example/v.mp4",
         "the video address of videos/v.mp4 \"http://cdn.example/v.mp4" + rule},
        {"images/a.png", "https://cdn.example/a.png", ""},
        {"images/a.png", "http://127.0.0.1.cdn.example/a.png",
         "the content address of images/a.png \"http://127.0.0.1.cdn.example/a.png" + rule},
    };
    // Opening the drama fetches neither the image nor the video, so an address where nothing
    // answers can still be accepted here. The host 127.0.0.1.cdn.example merely begins like the
    // loopback address; the expected refusal shows that the whole host is compared.
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.url);
        fs::remove_all(test_.archive.DirectoryPath());
        NewClient();
        const Records::ManifestInfo info = manifest();
        // The files have to be served first, since serving writes the entry whose address is
        // replaced here.
        files_[c.path == std::string("videos/v.mp4") ? videoHash : Common::Md5Hex("png bytes")].url = c.url;
        Outcome out = Load(info);
        EXPECT_EQ(out.failure.value_or(""), c.failure);
        if (!c.failure.empty()) {
            EXPECT_FALSE(out.drama);
            continue;
        }
        ASSERT_TRUE(out.drama);
        std::vector<ResourceInfo> list;
        // No failure callback is passed, so a failed list shows as one that is still empty when
        // Pump gives up.
        client_->DownloadResourcesList([&](const std::vector<ResourceInfo>& l) { list = l; }, nullptr);
        ASSERT_TRUE(Pump([&] { return !list.empty(); }));
        const auto entry =
            std::find_if(list.begin(), list.end(), [&](const ResourceInfo& i) { return i.name == c.path; });
        ASSERT_NE(entry, list.end());
        EXPECT_EQ(entry->url, c.url);
    }
}

TEST_F(DramaDataTest, TheDefaultPlayerNameFollowsTheHeroAndTheTexts) {
    struct Case {
        const char* name;
        Records::DramaSex sex;
        std::string dramaName;
        std::vector<std::pair<std::string, std::string>> texts;
        std::string prefix;
        std::string expected;
    };
    // The prefix kestrel fits neither package, so there the hero decides: Male gives Ren and Sex1
    // gives Mia. The prefix com.example gives Ren although the hero is Sex3. A name in the drama
    // itself wins over the texts, and a text that is missing leaves the name empty instead of
    // taking the other hero's.
    const std::vector<Case> cases = {
        {"male hero",
         Records::DramaSex::Male,
         "",
         {{"DEFAULT_MALE_NAME", "Ren"}, {"DEFAULT_FEMALE_NAME", "Mia"}},
         "kestrel",
         "Ren"},
        {"other hero",
         Records::DramaSex::Sex1,
         "",
         {{"DEFAULT_MALE_NAME", "Ren"}, {"DEFAULT_FEMALE_NAME", "Mia"}},
         "kestrel",
         "Mia"},
        {"package prefix",
         Records::DramaSex::Sex3,
         "",
         {{"DEFAULT_MALE_NAME", "Ren"}, {"DEFAULT_FEMALE_NAME", "Mia"}},
         "com.example",
         "Ren"},
        {"the drama's own name", Records::DramaSex::Male, "Kai", {{"DEFAULT_MALE_NAME", "Ren"}}, "kestrel", "Kai"},
        {"texts without the key", Records::DramaSex::Sex1, "", {{"DEFAULT_MALE_NAME", "Ren"}}, "kestrel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh load, because a stored drama could bring along the name chosen
        // for the case before.
        fs::remove_all(test_.archive.DirectoryPath());
        NewClient();
        DramaDataSettings settings;
        settings.maleNamePackagePrefix = c.prefix;
        client_->SetDramaDataSettings(settings);
        const Records::ManifestInfo manifest = ServeFixture(FixtureDrama(kDramaPackage, c.dramaName));
        // The login has to come before the load, as it brings the hero's sex and the texts from
        // which the name is chosen.
        const LoginResult login = LogIn(c.sex, manifest, c.texts);
        EXPECT_EQ(login.manifest.hash, manifest.hash);
        Outcome out = Load(login.manifest);
        ASSERT_TRUE(out.drama) << out.failure.value_or("");
        EXPECT_EQ(out.drama->defaultPlayerName, c.expected);
    }
}

TEST_F(DramaDataTest, ChoiceMetricsFollowTheDramaChaptersUnlessThePackageKeepsNone) {
    const std::string extra =
        "<episode><assets/><chapters><chapter path=\"s/c9\" canvas=\"s/c9.canvas\"><assets/>"
        "<metrics><m k=\"z\" v=\"9\"/></metrics></chapter></chapters></episode>";
    DramaDataSettings settings;
    // A list set here takes the place of the default one, on which the fixture's app package
    // stands, so the metrics are kept in this first half.
    settings.choiceMetricsExceptions = std::vector<std::string>{"com.other.one"};
    client_->SetDramaDataSettings(settings);
    Outcome out = Load(ServeFixture(FixtureDrama(), extra));
    ASSERT_TRUE(out.drama) << out.failure.value_or("");
    // The chapters c2 and c3 have no metrics in the manifest and must be missing from the map, not
    // present with empty values.
    const auto& metrics = client_->DramaRecord()->choiceMetrics;
    ASSERT_TRUE(metrics);
    // The third manifest episode has no drama episode: its metrics are not kept.
    EXPECT_EQ(*metrics,
              (Common::OrderedMap<std::string, MetricMap>{{"c1", {{"a", "2"}, {"b", "x"}}}, {"c4", {{"c", "3"}}}}));

    // The app's own package is on the default exception list.
    fs::remove_all(test_.archive.DirectoryPath());
    NewClient();
    out = Load(ServeFixture());
    ASSERT_TRUE(out.drama) << out.failure.value_or("");
    // For an excepted package the map as a whole is absent, which differs from a map without
    // entries.
    EXPECT_FALSE(client_->DramaRecord()->choiceMetrics);
}

TEST_F(DramaDataTest, RemapFilesComeThroughTheResourcesListAskedForOnce) {
    client_->SetRemapLoader(nullptr);
    std::vector<std::string> failures;
    // Before a drama is loaded the failure comes within the call itself, so it can be checked
    // without running Pump.
    client_->DownloadResourcesList(nullptr, [&](std::string m) { failures.push_back(std::move(m)); });
    EXPECT_EQ(failures, std::vector<std::string>{"Unable to download resources list: drama data is not loaded"});

    ASSERT_TRUE(Load(ServeFixture()).drama);
    EXPECT_EQ(listRequests_, 1);
    RemapLoader loader = client_->ResourcesRemapLoader();
    auto fetch = [&](const std::string& path) {
        // The outer optional tells whether an answer has come, the inner one whether it had bytes.
        // The second callback's emplace gives an answer without bytes, which ends the wait like
        // any other.
        std::optional<std::optional<std::vector<uint8_t>>> got;
        loader(
            path, [&](std::optional<std::vector<uint8_t>> bytes) { got = std::move(bytes); }, [&] { got.emplace(); });
        EXPECT_TRUE(Pump([&] { return got.has_value(); }));
        return got.value_or(std::nullopt);
    };
    auto bytes = fetch("chapters/c1.remap");
    ASSERT_TRUE(bytes);
    auto remap = DecodeRemap(*bytes);
    ASSERT_TRUE(remap);
    // 7 is not a key of the map with 3, 9 and 12; the command is that of the next higher key, 9.
    EXPECT_EQ(RemappedCommandId(*remap, 7), "cmd-b");
    // A path that no manifest names is answered as not found from the list already at hand.
    EXPECT_FALSE(fetch("chapters/c2.remap"));
    EXPECT_EQ(listRequests_, 1);  // the list is kept for the login

    // A new login forgets it.
    LogIn(Records::DramaSex::Male, ServeFixture(), {});
    // No new load follows the login: the drama loaded before is enough for the loader, which asks
    // for the list a second time.
    EXPECT_TRUE(fetch("chapters/c1.remap"));
    EXPECT_EQ(listRequests_, 2);
}

// Runs the whole drama step with the fixture's client and server. Its cache folders lie under one
// root inside the test's own directory, so a test can look at everything the step makes, moves or
// deletes.
class OpenDramaStepTest : public DramaDataTest {
protected:
    fs::path Root() const { return test_.dir / "step"; }
    OpenDramaOptions Options() {
        OpenDramaOptions options;
        options.cacheRoot = Root() / "data";
        options.legacyCacheRoot = Root() / "tmp" / "app" / "assets";
        options.provider = ProviderOptions();
        return options;
    }
    struct Opened {
        std::optional<OpenedDrama> drama;
        std::optional<std::string> failure;
    };
    Opened Open(const Records::ManifestInfo& manifest) {
        // The step is made for the client of the moment, so a test that wants a new client has to
        // call NewClient before Open. It stays alive until the wait below is over.
        OpenDramaStep step = MakeOpenDramaStep(*client_, Options());
        LoginResult login;
        login.manifest = manifest;
        Opened out;
        step(
            login, [&](OpenedDrama drama) { out.drama = std::move(drama); },
            [&](std::string message) { out.failure = std::move(message); });
        EXPECT_TRUE(Pump([&] { return out.drama || out.failure; }));
        return out;
    }
    // Makes the folders on the way and overwrites a file that is already there.
    static void Put(const fs::path& path, const std::string& body) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << body;
    }
};

TEST_F(OpenDramaStepTest, HostilePackageNamesAreRefusedBeforeAnyFolderIsTouched) {
    // These are the places that "../evil" would reach: from the data folder it leads to evil
    // beside it, and from tmp/app/assets to tmp/app/evil. Both files must survive all cases.
    Put(Root() / "evil" / "keep", "k");
    Put(Root() / "tmp" / "app" / "evil" / "keep", "k");
    // Each failure names the package as the log may show it, and the rule it breaks.
    const std::string rule =
        ": the cache folder takes only ASCII letters, digits and '_' in parts joined by single dots, at most 255 bytes";
    // The second text is the package as the failure shows it. A backslash, a newline and bytes
    // outside ASCII are written as \x and two hexadecimal digits, so ü, two bytes in UTF-8,
    // becomes \xc3\xbc. Of the 300 letters 64 are shown, with dots after the closing quotation
    // mark.
    const std::pair<std::string, std::string> cases[] = {
        {"../evil", "\"../evil\""},
        {"..", "\"..\""},
        {".", "\".\""},
        {"", "\"\""},
        {"a/b", "\"a/b\""},
        {"a\\b", "\"a\\x5cb\""},
        {"com..x", "\"com..x\""},
        {"/abs", "\"/abs\""},
        {"com.x/..", "\"com.x/..\""},
        {"com.x ", "\"com.x \""},
        {"ü.x", "\"\\xc3\\xbc.x\""},
        {"a\nb", "\"a\\x0ab\""},
        {std::string(300, 'a'), "\"" + std::string(64, 'a') + "\"..."},
    };
    for (const auto& [package, shown] : cases) {
        SCOPED_TRACE(package);
        NewClient();
        Opened out = Open(ServeFixture(FixtureDrama(package)));
        EXPECT_FALSE(out.drama);
        EXPECT_EQ(out.failure.value_or(""), std::string(kInvalidPackageMessage) + " " + shown + rule);
        // Not even the root above the package folders may have been made when the name is refused.
        EXPECT_FALSE(fs::exists(Root() / "data"));
        EXPECT_FALSE(fs::exists(Root() / "tmp" / "app" / "assets"));
        EXPECT_TRUE(fs::exists(Root() / "evil" / "keep"));
        EXPECT_TRUE(fs::exists(Root() / "tmp" / "app" / "evil" / "keep"));
        // A refused drama must not leave a default provider behind.
        EXPECT_FALSE(Resources::Provider());
    }
}

TEST_F(OpenDramaStepTest, TheProviderHoldsTheListOverThePackageFolderAndBecomesTheDefault) {
    ServeFixture();  // the files
    // An asset whose hash could name a path: a hostile list entry that must never become a file.
    Records::ResourceEntry hostile;
    // The address of the first file served, the drama file. It is a valid one, so that the entry
    // can be turned down for its hash and not for its address.
    hostile.url = content_.Url("f0");
    hostile.path = "images/bad.png";
    hostile.hash = "../../../outside";
    files_[*hostile.hash] = hostile;
    const std::string pngHash = Common::Md5Hex("png bytes");
    const fs::path cache = Root() / "data" / kDramaPackage;
    const fs::path legacy = Root() / "tmp" / "app" / "assets" / kDramaPackage;
    // Cached files are named by their hash, so this one counts as downloaded once it is in the new
    // folder.
    Put(legacy / pngHash, "png bytes");  // moved, then read without a download
    Put(legacy / "old.bin", "old");      // moved, then stale
    Put(cache / "stale", "s");
    // The manifest with the hostile asset added.
    std::string xml = ManifestXml(
        "drama.bin", {{"drama.bin", dramaHash_}, {"images/a.png", pngHash}, {"images/bad.png", "../../../outside"}});
    Opened out = Open(ServeManifest(xml));
    ASSERT_TRUE(out.drama) << out.failure.value_or("");
    ASSERT_TRUE(out.drama->drama && out.drama->provider);
    EXPECT_EQ(out.drama->drama, client_->GetDramaData());
    EXPECT_EQ(Resources::Provider(), out.drama->provider);
    // The step hands out the provider by its general interface; the cast reaches the cache path
    // and the list entries.
    auto* provider = dynamic_cast<WebResourceProvider*>(out.drama->provider.get());
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->LocalCachePath(), cache);
    EXPECT_TRUE(provider->FindEntry("images/a.png"));
    EXPECT_TRUE(provider->FindEntry("drama.bin"));
    // The bad entry is left out of the list while the drama still opens with the others.
    EXPECT_FALSE(provider->FindEntry("images/bad.png"));
    // The old folder is gone as a whole, and files that the list does not name are gone from the
    // new one, whether they were moved there or lay there before.
    EXPECT_FALSE(fs::exists(legacy));
    EXPECT_FALSE(fs::exists(cache / "stale"));
    EXPECT_FALSE(fs::exists(cache / "old.bin"));

    // Read after the opening, which has fetched the manifest and the drama file, so that the last
    // check covers the image alone.
    const int downloads = Downloads();
    std::optional<std::optional<Bytes>> image;
    Resources::LoadData("images/a.png", OwnedBytesCallback([&](std::optional<Bytes> b) { image = std::move(b); }));
    ASSERT_TRUE(Pump([&] { return image.has_value(); }));
    ASSERT_TRUE(*image);
    EXPECT_EQ(std::string((*image)->begin(), (*image)->end()), "png bytes");
    EXPECT_EQ(Downloads(), downloads);
}

}  // namespace
}  // namespace Taleweave::App
