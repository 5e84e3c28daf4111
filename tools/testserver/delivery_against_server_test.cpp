// The content delivery library against the real test server started in this process: the
// resources list fetched with the project's HTTP client and records, a season downloaded with
// its progress calls and found cached on the next run, the server's injected faults ending in
// the right outcome with no copy left behind, and a run cut off by the server going away that a
// fresh server and provider finish.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/delivery/request_runners.h"
#include "assets/delivery/testing/delivery_fixture.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/digest.h"
#include "common/file_io.h"
#include "platform/net/http_client.h"
#include "records/apis/server_apis.h"
#include "records/apis/server_endpoints.h"
#include "records/formatting/record_codec.h"
#include "tools/testserver/test_folders.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

using namespace std::chrono_literals;
using App::ResourceEntry;
using App::WebResourceProvider;
using App::Testing::Progress;
using App::Testing::PumpUntil;
namespace fs = std::filesystem;

constexpr const char* kPackage = "com.taleweave.demo";

std::string Body(char fill, std::size_t size) {
    std::string body(size, fill);
    for (std::size_t i = 0; i < size; i += 89) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

// The bytes of a cache file; "" when it cannot be read.
std::string ReadFile(const fs::path& path) {
    const auto bytes = Common::ReadWholeFile(path, 1u << 24);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

Platform::HttpResponse Exchange(Platform::HttpClient& client, Platform::HttpRequest request) {
    std::optional<Platform::HttpResponse> out;
    client.Send(std::move(request), [&](Platform::HttpResponse r) { out = std::move(r); });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!out && std::chrono::steady_clock::now() < deadline) client.Poll(10ms);
    return out ? std::move(*out) : Platform::HttpResponse{};
}

// The resources list for `hashes` as the app asks for it: a token, then the records exchange.
// The entries come back as the app flow hands them to the provider.
std::vector<ResourceEntry> FetchResourceList(const std::string& base, const std::vector<std::string>& hashes) {
    Platform::HttpClient client;
    const std::vector<std::pair<std::string, std::string>> form = {
        {"grant_type", "password"}, {"client_id", "2"},      {"client_secret", "dev-secret"},
        {"username", "uuid-dl"},    {"password", "guid-dl"}, {"package_name", kPackage},
        {"app_type_id", "1"},       {"scope", "*"}};
    Platform::HttpResponse token =
        Exchange(client, Platform::HttpRequest::PostForm(Records::EndpointUrl(base, Records::kTokenPath), form));
    EXPECT_EQ(token.status, 200) << token.BodyText();
    std::string accessToken;
    try {
        accessToken = nlohmann::json::parse(token.BodyText()).at("access_token").get<std::string>();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "no access token: " << error.what();
        return {};
    }

    Records::ResourceListRequest request;
    request.SetDramaId(1);
    request.SetPackageName(kPackage);
    request.SetHashList(std::vector<Records::String>(hashes.begin(), hashes.end()));
    Records::ClientHeaderValues clientValues;
    clientValues.version = "0.1.0";
    Platform::HttpHeaders headers;
    for (const auto& [name, value] :
         Records::FillHeaders(Records::ResourceListApi::RequiredHeaders, clientValues, {}, nullptr)) {
        headers.Add(name, value);
    }
    headers.Set("Accept", "application/json");
    headers.Set("Authorization", "Bearer " + accessToken);
    Platform::HttpResponse answer =
        Exchange(client, Platform::HttpRequest::Post(Records::EndpointUrl(base, Records::kApiPath),
                                                     Records::EncodeRecord(request), "application/x-msgpack",
                                                     std::move(headers)));
    EXPECT_EQ(answer.headers.Get("X-Status"), "1");
    auto list = Records::DecodeRecord<Records::ResourceListResponse>(answer.body);
    EXPECT_TRUE(list && list->resources);
    std::vector<ResourceEntry> entries;
    if (!list || !list->resources) return entries;
    for (const auto& item : *list->resources) {
        if (!item) continue;
        ResourceEntry entry;
        entry.name = item->path.value_or("");
        entry.hash = item->hash.value_or("");
        entry.url = item->url.value_or("");
        entry.encryptionKey = item->key.value_or("");
        entry.sizeKb = item->size_kb;
        entries.push_back(std::move(entry));
    }
    return entries;
}

class DeliveryAgainstServerTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(content_); }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(content_, error);
    }

    // A file of the content folder; its MD5 goes into the hashes the list is asked for.
    void PutContent(const std::string& path, const std::string& body) {
        fs::create_directories((content_ / path).parent_path());
        std::ofstream(content_ / path, std::ios::binary) << body;
        bodies_[path] = body;
        hashes_.push_back(Common::Md5Hex(body));
    }

    // A server over the content folder, in place of the one before.
    TestServer& StartServer() {
        ServerOptions options;
        options.contentDir = content_;
        server_ = std::make_unique<TestServer>(std::move(options));
        std::string error;
        EXPECT_TRUE(server_->Start(&error)) << error;
        return *server_;
    }

    std::unique_ptr<WebResourceProvider> Provider(std::vector<ResourceEntry> entries) {
        App::WebResourceProviderOptions options;
        options.worker = sharedWorker_;
        options.freeSpaceMb = [](const fs::path&) { return 10'000; };
        return std::make_unique<WebResourceProvider>(std::move(entries), true, cache_, fs::path(), std::move(options));
    }

    // Starts a run; `calls` receives its progress.
    void StartDownload(WebResourceProvider& provider, const std::vector<std::string>& names,
                       std::vector<Progress>& calls) {
        provider.Download(
            names,
            [&calls](std::int32_t size, std::int32_t total, bool oos, bool fin) {
                calls.push_back({size, total, oos, fin});
            },
            0);
    }

    std::vector<Progress> RunDownload(WebResourceProvider& provider, const std::vector<std::string>& names) {
        std::vector<Progress> calls;
        StartDownload(provider, names, calls);
        PumpUntil(worker_, [&] { return !calls.empty() && calls.back().finished; });
        return calls;
    }

    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(cache_, error)) {
            // The provider's index of verified copies lives beside them.
            if (item.path().filename() != App::CacheIndex::kFileName) names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every file in the cache is a whole copy of a content file: its name (without an
    // extension) is the MD5 of its bytes, and those bytes are the content file's.
    void ExpectOnlyWholeCopies() const {
        for (const auto& name : CacheFiles()) {
            SCOPED_TRACE(name);
            const std::string bytes = ReadFile(cache_ / name);
            EXPECT_EQ(Common::Md5Hex(bytes), fs::path(name).stem().string());
            bool known = false;
            for (const auto& [path, body] : bodies_) known = known || body == bytes;
            EXPECT_TRUE(known);
        }
    }

    // The faults in force for the content path `path`, with the hits they have left.
    static std::vector<int> RemainingOn(TestServer& server, const std::string& path) {
        std::vector<int> remaining;
        for (const auto& fault : server.Faults().List()) {
            if (fault.target == std::string(Records::kContentPath) + path) remaining.push_back(fault.remaining);
        }
        return remaining;
    }

    fs::path content_ = Testing::FreshDir("delivery_content");
    App::Testing::TempFolder dir_;
    fs::path cache_ = dir_.Path() / "data" / kPackage;
    // Declared before the worker so that the worker's idle connections are closed first and
    // the server's stop does not wait them out.
    std::unique_ptr<TestServer> server_;
    std::shared_ptr<App::DownloadWorker> sharedWorker_ =
        std::make_shared<App::DownloadWorker>(App::Testing::ShortLimits());
    App::DownloadWorker& worker_ = *sharedWorker_;
    std::map<std::string, std::string> bodies_;
    std::vector<std::string> hashes_;
};

TEST_F(DeliveryAgainstServerTest, ASeasonDownloadsWithItsProgressAndIsFoundCachedNextTime) {
    PutContent("images/bg.png", Body('a', 10 * 1024));
    PutContent("video/op.mp4", Body('b', 5000));
    PutContent("chapters/ch1.bin", Body('c', 3000));
    TestServer* server = &StartServer();
    auto entries = FetchResourceList(server->BaseUrl(), hashes_);
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& entry : entries) {
        ASSERT_TRUE(bodies_.contains(entry.name)) << entry.name;
        EXPECT_EQ(entry.hash, Common::Md5Hex(bodies_[entry.name]));
        EXPECT_EQ(entry.url, server->BaseUrl() + std::string(Records::kContentPath) + entry.name);
    }
    const std::vector<std::string> season = {"images/bg.png", "video/op.mp4", "chapters/ch1.bin"};
    {
        auto provider = Provider(entries);
        EXPECT_EQ(provider->GetDownloadSizeKb(season), 18);
        EXPECT_EQ(RunDownload(*provider, season),
                  (std::vector<Progress>{
                      {0, 18, false, false}, {10, 18, false, false}, {15, 18, false, false}, {18, 18, false, true}}));
        for (const auto& name : season) {
            const fs::path copy = provider->LocalPathOf(*provider->FindEntry(name));
            EXPECT_EQ(ReadFile(copy), bodies_[name]) << name;
        }
    }
    EXPECT_EQ(CacheFiles().size(), 3u);
    ExpectOnlyWholeCopies();

    // The second run fetches nothing: a content fault that any request would use up stays.
    server->Faults().Add(*ParseFault("status=500@/content/*1"));
    auto again = Provider(entries);
    EXPECT_EQ(again->GetDownloadSizeKb(season), 0);
    EXPECT_EQ(RunDownload(*again, season), (std::vector<Progress>{{0, 0, false, true}}));
    EXPECT_EQ(server->Faults().List().size(), 1u);
    EXPECT_EQ(server->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server->Log().LinesOf("PROTOCOL"));
}

TEST_F(DeliveryAgainstServerTest, InjectedFaultsEndInTheRightOutcomeWithNoCopyLeftBehind) {
    struct Case {
        const char* kind;  // the fault, aimed at the case's own file
        int hits;          // how many requests it spoils
        bool delivered;
        int leftOver;  // hits the fault still has after the run; 0: used up
    };
    // One try and four more: a fault on six requests keeps one hit when every try failed.
    const Case cases[] = {
        {"wrong-hash", 6, false, 1}, {"truncate", 6, false, 1},   {"drop-before", 6, false, 1},
        {"status=500", 6, false, 1}, {"drop-before", 2, true, 0}, {"status=500", 4, true, 0},
        {"wrong-hash", 5, false, 0}, {"stall", 6, false, 1},      {"stall", 2, true, 0},
    };
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        paths.push_back("faults/f" + std::to_string(i) + ".bin");
        PutContent(paths.back(), Body(static_cast<char>('k' + i), 4000 + i));
    }
    TestServer* server = &StartServer();
    auto entries = FetchResourceList(server->BaseUrl(), hashes_);
    ASSERT_EQ(entries.size(), std::size(cases));
    auto provider = Provider(entries);
    Platform::HttpClient control;
    const std::string faultsUrl = server->BaseUrl() + std::string(kControlPath) + "faults";

    std::vector<std::string> expectedFiles;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string written =
            std::string(c.kind) + "@" + std::string(Records::kContentPath) + paths[i] + "*" + std::to_string(c.hits);
        SCOPED_TRACE(written);
        const std::string text = written + "\n";
        Platform::HttpResponse added = Exchange(
            control,
            Platform::HttpRequest::Post(faultsUrl, std::vector<std::uint8_t>(text.begin(), text.end()), "text/plain"));
        ASSERT_EQ(added.status, 200) << added.BodyText();

        const std::vector<Progress> calls = RunDownload(*provider, {paths[i]});
        EXPECT_EQ(calls.back(), (Progress{c.delivered ? 4 : 0, 4, false, true}));
        EXPECT_EQ(RemainingOn(*server, paths[i]), c.leftOver ? std::vector<int>{c.leftOver} : std::vector<int>{});

        const fs::path real = provider->LocalPathOf(*provider->FindEntry(paths[i]));
        EXPECT_EQ(fs::exists(real), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(ReadFile(real), bodies_[paths[i]]);
            expectedFiles.push_back(real.filename().string());
        }
        EXPECT_FALSE(fs::exists(real.string() + ".tmp"));
        server->Faults().Clear();
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(CacheFiles(), expectedFiles);
    ExpectOnlyWholeCopies();
    EXPECT_EQ(server->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server->Log().LinesOf("PROTOCOL"));
}

TEST_F(DeliveryAgainstServerTest, ARunCutOffByTheServerStoppingIsFinishedByAFreshServer) {
    PutContent("images/one.png", Body('1', 6 * 1024));
    PutContent("chapters/two.bin", Body('2', 20 * 1024));
    PutContent("chapters/three.bin", Body('3', 2 * 1024));
    const std::vector<std::string> season = {"images/one.png", "chapters/two.bin", "chapters/three.bin"};
    std::vector<Progress> calls;
    {
        TestServer* server = &StartServer();
        auto entries = FetchResourceList(server->BaseUrl(), hashes_);
        ASSERT_EQ(entries.size(), 3u);
        // The second file's answer is held back long past the client's limit; the server
        // stops while that request is in flight, and the tries after it find no server.
        server->Faults().Add(*ParseFault("delay=1000@/content/chapters/two.bin*1"));
        auto provider = Provider(entries);
        StartDownload(*provider, season, calls);
        PumpUntil(worker_, [&] { return server->Log().CountOf("FAULT") == 1; });
        std::thread stopper([&] { server->Stop(); });
        PumpUntil(worker_, [&] { return !calls.empty() && calls.back().finished; });
        stopper.join();
    }
    EXPECT_EQ(calls, (std::vector<Progress>{{0, 28, false, false}, {6, 28, false, false}, {6, 28, false, true}}));
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{Common::Md5Hex(bodies_["images/one.png"])}));
    ExpectOnlyWholeCopies();

    // A fresh server on another port: a new list, a new provider over the same cache. The
    // file already there is not asked for again.
    TestServer* server = &StartServer();
    auto entries = FetchResourceList(server->BaseUrl(), hashes_);
    ASSERT_EQ(entries.size(), 3u);
    server->Faults().Add(*ParseFault("status=500@/content/images/one.png*1"));
    auto provider = Provider(entries);
    provider->RemoveStaleFiles();
    EXPECT_EQ(RunDownload(*provider, season),
              (std::vector<Progress>{{0, 22, false, false}, {20, 22, false, false}, {22, 22, false, true}}));
    EXPECT_EQ(RemainingOn(*server, "images/one.png"), std::vector<int>{1});
    EXPECT_EQ(CacheFiles().size(), 3u);
    ExpectOnlyWholeCopies();
    for (const auto& name : season)
        EXPECT_EQ(ReadFile(provider->LocalPathOf(*provider->FindEntry(name))), bodies_[name]) << name;
}

}  // namespace
}  // namespace Taleweave::Tools
