// The test server driven the way the app drives it: the project's HTTP client and the records
// library against a server started in this process (and once as the `testserver` program).

#include "tools/testserver/test_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"
#include "records/apis/server_apis.h"
#include "records/apis/server_endpoints.h"
#include "records/formatting/record_codec.h"
#include "records/msgpack/msgpack_json.h"
#include "tools/testserver/content_area.h"
#include "tools/testserver/guarded_server.h"
#include "tools/testserver/test_folders.h"

namespace Taleweave::Tools {
namespace {

using namespace std::chrono_literals;
using Platform::HttpClient;
using Platform::HttpHeaders;
using Platform::HttpRequest;
using Platform::HttpResponse;

// Goes out as a token field, as a header value and inside records. The tests leave
// ServerOptions::packageName empty, so the server compares against its catalogue's package name.
constexpr const char* kPackage = "com.taleweave.demo";

using Testing::FreshDir;

// Creates missing parent folders first and replaces a file that is already there. The stream is a
// temporary, so it is flushed and closed at the end of the statement and a server started
// afterwards reads the whole file. Binary mode keeps the bytes exact, which the MD5 comparisons
// depend on.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A content folder: a manifest template (one stale hash, one missing), a drama file, one
// chapter's files and two resources.
std::filesystem::path MakeContent() {
    auto dir = FreshDir("content");
    // The template gives images/bg.png no hash and chapters/ch1.bin the stale hash 0123. The
    // session test expects the served manifest to carry a real MD5 for both, so changing the
    // assets here changes the counts it checks.
    WriteFile(dir / "manifest.xml",
              "<?xml version=\"1.0\"?>\n<manifest data=\"drama.bin\"><episodes><episode><assets>"
              "<asset path=\"images/bg.png\"/></assets><chapters><chapter path=\"ch1.chapter\" canvas=\"ch1.canvas\">"
              "<assets><asset hash=\"0123\" path=\"chapters/ch1.bin\"/></assets></chapter></chapters></episode>"
              "</episodes></manifest>\n");
    WriteFile(dir / "drama.bin", "drama file bytes");
    // The explicit length counts the 0x89 byte and the 14 characters after it. The customer-key
    // test hashes the same 15 bytes to ask for this file, so both places must change together.
    WriteFile(dir / "images/bg.png", std::string("\x89PNG fake image", 15));
    // 3,000 bytes is more than two and less than three KiB, so the size check of the resource list
    // sees a real rounding: (3000 + 1023) / 1024 = 3.
    WriteFile(dir / "chapters/ch1.bin", std::string(3000, 'c'));
    WriteFile(dir / "ch1.chapter", "chapter");
    WriteFile(dir / "ch1.canvas", "canvas");
    return dir;
}

// Turns the callback interface of the client into a blocking call: the callback fills a local, and
// the loop polls in steps of up to 10 ms until that has happened or 20 seconds have passed.
HttpResponse Exchange(HttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> out;
    client.Send(std::move(request), [&](HttpResponse r) { out = std::move(r); });
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!out && std::chrono::steady_clock::now() < deadline) client.Poll(10ms);
    // After the deadline the caller gets a default-made response instead of a hang, so a test
    // fails at its own check of the answer.
    return out ? std::move(*out) : HttpResponse{};
}

// A plain TCP connection to 127.0.0.1:`port`, for sending bytes as a client of any kind would;
// -1 when it cannot be made.
int ConnectRaw(int port) {
    // The caller owns the descriptor that is returned and has to close it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address are both put in network byte order, as the socket calls demand.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // The socket is closed on this path, so -1 leaves nothing for the caller to clean up.
        return -1;
    }
    return fd;
}

// Everything a raw connection receives until the server closes it, or until `until`.
std::string ReceiveUntilClosed(int fd, std::chrono::steady_clock::time_point until) {
    // Whatever arrived is returned in each outcome: closed by the peer, a receive error or the
    // time running out. A caller that must tell a close from a timeout has to do its own reading,
    // as the slow-client test does.
    std::string received;
    char buffer[4096];
    for (;;) {
        // Worked out anew on each pass, so a peer that keeps sending small pieces cannot stretch
        // the wait beyond `until`. When `until` has already passed, nothing is read and the result
        // is empty.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative value an error; both end the reading.
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
    }
    return received;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// What the app's request layer does: the token, then records posted with their headers.
class AppClient {
public:
    // Sends nothing yet. The user and password are used by RequestToken when it builds its default
    // form.
    AppClient(std::string base, std::string user, std::string password)
        : base_(std::move(base)), user_(std::move(user)), password_(std::move(password)) {}

    // Without arguments it sends the eight fields in the order the server insists on; TokenChecks
    // shows that swapping the first two is refused. A non-empty list is sent exactly as given,
    // which is how a test sends a wrong form.
    HttpResponse RequestToken(std::vector<std::pair<std::string, std::string>> fields = {}) {
        if (fields.empty()) {
            fields = {{"grant_type", "password"}, {"client_id", "2"},      {"client_secret", "dev-secret"},
                      {"username", user_},        {"password", password_}, {"package_name", kPackage},
                      {"app_type_id", "1"},       {"scope", "*"}};
        }
        HttpResponse r =
            Exchange(client_, HttpRequest::PostForm(Records::EndpointUrl(base_, Records::kTokenPath), fields));
        // An answer that is no JSON, such as one a fault may produce, must not end the test here.
        // The token held before stays, and the caller judges the returned response.
        try {
            auto j = nlohmann::json::parse(r.BodyText());
            // A refused password is also answered with status 200 and a JSON body, but without
            // this member, so its presence and not the status decides whether the token changes.
            if (j.contains("access_token")) token_ = j["access_token"].get<std::string>();
        } catch (const std::exception&) {
        }
        return r;
    }

    // Takes raw bytes and a ready header map rather than a record, so that tests can send damaged
    // bodies and altered headers by the same road as good ones. The two headers added here go out
    // with each request, the bearer token even when it is still empty.
    HttpResponse Post(std::vector<uint8_t> body, const Records::HeaderMap& headers) {
        HttpHeaders h;
        for (const auto& [name, value] : headers) h.Add(name, value);
        h.Set("Accept", "application/json");
        h.Set("Authorization", "Bearer " + token_);
        return Exchange(client_, HttpRequest::Post(Records::EndpointUrl(base_, Records::kApiPath), std::move(body),
                                                   "application/x-msgpack", std::move(h)));
    }

    // Picks the headers that the API's own RequiredHeaders list names and fills them from the
    // client version and the given values. The map is returned by itself so that a test can add or
    // erase an entry before handing it to Post.
    template <class Api>
    Records::HeaderMap HeadersOf(const Records::RequestHeaderValues& values = {}) {
        Records::ClientHeaderValues client;
        client.version = "0.1.0";
        return Records::FillHeaders(Api::RequiredHeaders, client, values, nullptr);
    }

    // One exchange; the decoded answer when it succeeded with X-Status 1.
    template <class Api>
    std::optional<typename Api::Response> Call(const typename Api::Request& request,
                                               const Records::RequestHeaderValues& values = {},
                                               HttpResponse* raw = nullptr) {
        // Builds the headers, encodes the record, posts both and decodes the answer as the API's
        // response type. A transport failure, an HTTP error and an X-Status other than 1 all come
        // back as nullopt; a test that must tell them apart passes `raw`.
        auto headers = HeadersOf<Api>(values);
        HttpResponse r = Post(Records::EncodeRecord(request), headers);
        // Copied before the success check, because the callers that pass `raw` mostly want to look
        // at an answer that was refused.
        if (raw) *raw = r;
        if (!r.Succeeded() || r.headers.Get("X-Status") != "1") return std::nullopt;
        return Records::DecodeRecord<typename Api::Response>(r.body).Take();
    }

    // The values that the login's required headers are filled from. They are kept apart from Login
    // so that tests which build or damage the login record themselves can send the same headers.
    Records::RequestHeaderValues LoginValues() const {
        Records::RequestHeaderValues v;
        v.referrer = "";
        v.packageName = kPackage;
        v.deviceName = "desktop";
        v.countryCode = "DE";
        return v;
    }

    // Needs a token from RequestToken first, since Post sends whatever token is held. Passing
    // std::nullopt sends the record without an account id, which the server accepts, while an
    // empty text is refused.
    std::optional<Records::LoginResponse> Login(Records::String accountId = "player-1") {
        Records::LoginRequest request;
        request.SetAccountId(std::move(accountId));
        request.SetPackageName(kPackage);
        request.SetConstantsVersion("0");
        request.SetAppType(Records::AppType::Line1);
        return Call<Records::LoginApi>(request, LoginValues());
    }

    // Sends only the headers it is given, so no bearer token goes along. Manifest and content
    // files are fetched this way.
    HttpResponse Get(const std::string& url, HttpHeaders headers = {}) {
        return Exchange(client_, HttpRequest::Get(url, std::move(headers)));
    }

    const std::string& Token() const { return token_; }
    // Lets a test present a token the server does not know, either an invented one or one from
    // before a restart.
    void SetToken(std::string token) { token_ = std::move(token); }

private:
    HttpClient client_;
    std::string base_;
    std::string user_;
    std::string password_;
    // Empty until a token answer has arrived, then kept through later answers that carry none.
    std::string token_;
};

// Always writes to drama 1, episode 101, slot 1, the place LoadRequest reads. The command id 7 and
// the nickname are fixed because the session test expects to read exactly these back.
Records::SaveProgressRequest SaveRequest(int32_t chapter, std::string data) {
    Records::SaveProgressRequest q;
    q.SetDramaId(1);
    q.SetEpisodeId(101);
    q.SetStoryId(1);
    q.SetChapterId(chapter);
    q.SetCommandId(7);
    q.SetSaveSlot(1);
    q.SetData(std::move(data));
    q.SetNickname("Ren");
    q.SetSystemVolume(1.0f);
    q.SetAppVolume(0.5f);
    return q;
}

// Asks with chapter 1 although the tests save chapters 2 and 3. The answer still holds the saved
// chapter, so these tests also show that the slot is found without its chapter having to match.
Records::ProgressLoadRequest LoadRequest() {
    Records::ProgressLoadRequest q;
    q.SetDramaId(1);
    q.SetEpisodeId(101);
    q.SetChapterId(1);
    q.SetSaveSlot(1);
    return q;
}

// The receipt is a JSON text carried inside a string field, and ordered_json keeps its members in
// the order written here. The product ruby_100 raises the balance by 110 in the session test. Only
// the transaction id varies, because that id decides whether a purchase is new or a repeat.
Records::PurchaseReceiptRequest PurchaseRequest(const std::string& transaction) {
    Records::PurchaseReceiptRequest q;
    nlohmann::ordered_json receipt{{"Store", "local"}, {"TransactionID", transaction}, {"ProductID", "ruby_100"}};
    q.SetReceipt(receipt.dump());
    q.SetCurrencyCode("EUR");
    q.SetLocalizedPrice(Records::Decimal{99, 2});
    return q;
}

// GoogleTest makes a new fixture object for each test, so no server, account or log is shared
// between tests. A test that needs other content or options sets them up first and then calls one
// of the two start helpers.
class TestServerTest : public ::testing::Test {
protected:
    // Can be called a second time in one test to replace a stopped server. The content folder is
    // filled in only when the options name none, so a restart with the same options sees the same
    // files.
    void StartServer(ServerOptions options = {}) {
        if (options.contentDir.empty()) options.contentDir = content_;
        server_ = std::make_unique<TestServer>(std::move(options));
        std::string error;
        // A failed ASSERT leaves this helper only; the test that called it goes on with its next
        // statement.
        ASSERT_TRUE(server_->Start(&error)) << error;
        // Made after Start because the port inside BaseUrl is chosen there. The new client holds
        // no token, so a restart also forgets the old one.
        app_ = std::make_unique<AppClient>(server_->BaseUrl(), "uuid-1", "guid-1");
    }
    // For tests whose subject begins after the login. The login is paid for: it leaves the account
    // at 60 rubies, 50 to start with and 10 as the login bonus, and later balance checks build on
    // that.
    void StartAndLogIn(ServerOptions options = {}) {
        StartServer(std::move(options));
        ASSERT_EQ(app_->RequestToken().status, 200);
        ASSERT_TRUE(app_->Login());
    }

    // Filled when the fixture is constructed, thus before the test body runs. A test may still add
    // files until it starts the server, which loads the folder in Start.
    std::filesystem::path content_ = MakeContent();
    std::unique_ptr<TestServer> server_;
    // Declared after server_ and therefore destroyed before it, so the client and its connections
    // are gone when the server is taken down.
    std::unique_ptr<AppClient> app_;
};

// The login keeps the game-services player id it was sent (or none) and says which in the
// log; an empty id is no id the app sends.
TEST_F(TestServerTest, TheLoginKeepsAndTellsTheAccountIdItReceived) {
    StartServer();
    ASSERT_EQ(app_->RequestToken().status, 200);
    // The rows build on each other and must keep their order. The first login leaves the account
    // without an id, the second stores one, and the third is refused, so the id of the second must
    // still be there.
    struct Case {
        Records::String accountId;
        const char* kept;
        const char* line;  // the login's line ends so; empty: refused as a protocol fault
    } cases[] = {{std::nullopt, "", "no account id"},
                 {"g4815162342", "g4815162342", "account id g4815162342"},
                 {"", "g4815162342", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accountId.value_or("(none)"));
        // The counts below are meant for one row only, so lines of earlier rows are dropped first.
        server_->Log().Clear();
        const bool answered = app_->Login(c.accountId).has_value();
        // A row with an expected log line is a login that succeeds; a row with an empty one is a
        // login that is refused.
        EXPECT_EQ(answered, *c.line != '\0');
        EXPECT_EQ(server_->AccountOf("uuid-1")->account_id, c.kept);
        const auto lines = server_->Log().Lines();
        if (*c.line) {
            EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(lines);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                // Compared from "login: " to the end of the line, so extra text before or after
                // the account id would fail the check.
                return l.ends_with(std::string("login: ") + c.line);
            })) << ::testing::PrintToString(lines);
        } else {
            EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 1u) << ::testing::PrintToString(lines);
        }
    }
}

// One account goes through all steps and the log is never cleared, so the two checks at the end
// cover the whole session. Balances and saved progress carry over from step to step; moving a step
// means working out the expected numbers again.
TEST_F(TestServerTest, ScriptedSessionFromTokenToPurchase) {
    StartServer();
    AppClient& app = *app_;

    HttpResponse token = app.RequestToken();
    ASSERT_EQ(token.status, 200) << token.BodyText();
    auto tokenJson = nlohmann::json::parse(token.BodyText());
    EXPECT_EQ(tokenJson["token_type"], "Bearer");
    EXPECT_EQ(tokenJson["expires_in"], 3600);
    // 1 marks an account the server has just created. The restart test gets 0 for the same user
    // once the state file knows it.
    EXPECT_EQ(tokenJson["is_init"], 1);
    EXPECT_FALSE(app.Token().empty());

    // Language list, choice and texts come before the login.
    Records::LanguageListRequest languages;
    languages.SetAppType(Records::AppType::Line1);
    Records::RequestHeaderValues packageOnly;
    packageOnly.packageName = kPackage;
    auto languageList = app.Call<Records::LanguageListApi>(languages, packageOnly);
    ASSERT_TRUE(languageList && languageList->languages && !languageList->languages->empty());
    int32_t languageId = (*languageList->languages)[0]->id;
    Records::SetLanguageRequest choice;
    choice.SetLanguageId(languageId);
    auto chosen = app.Call<Records::SetLanguageApi>(choice);
    ASSERT_TRUE(chosen && chosen->user_status);
    EXPECT_EQ(chosen->user_status->lang, languageId);
    Records::I18nRequest texts;
    texts.SetLanguageId(languageId);
    auto textSet = app.Call<Records::I18nApi>(texts);
    ASSERT_TRUE(textSet && textSet->text_set && textSet->text_set->i18n);
    EXPECT_FALSE(textSet->text_set->i18n->empty());

    // The login, with analytics records along: their ids come back as accepted.
    Records::LoginRequest login;
    // Built by hand instead of through Login, because the analytics text has to be attached before
    // the record is encoded.
    login.SetAccountId("player-1");
    login.SetPackageName(kPackage);
    login.SetConstantsVersion("0");
    login.SetAppType(Records::AppType::Line1);
    login.AttachAnalytics(R"({"list":[{"id":"abcd1234","type":"review","star":5}]})");
    auto headers = app.HeadersOf<Records::LoginApi>(app.LoginValues());
    // Analytics in the body and this header belong together. The malformed-request test shows that
    // the server takes analytics without the header as a breach of the protocol.
    headers.insert_or_assign("X-analytics", "1");
    HttpResponse loginRaw = app.Post(Records::EncodeRecord(login), headers);
    // On failure the last log line is printed, which tells why the server refused.
    ASSERT_EQ(loginRaw.headers.Get("X-Status"), "1") << server_->Log().Lines().back();
    auto loggedIn = Records::DecodeRecord<Records::LoginResponse>(loginRaw.body);
    ASSERT_TRUE(loggedIn && loggedIn->drama && loggedIn->user_status);
    ASSERT_TRUE(loggedIn->acknowledged_ids);
    EXPECT_EQ(*loggedIn->acknowledged_ids, std::vector<Records::String>{"abcd1234"});
    ASSERT_TRUE(loggedIn->login_bonus && loggedIn->login_bonus->bonus);
    // A new account starts with 50 rubies, and the bonus is already included in the balance that
    // comes with the same answer.
    EXPECT_EQ(loggedIn->user_status->ruby, 50 + loggedIn->login_bonus->bonus->ruby);
    ASSERT_TRUE(loggedIn->shop_products && !loggedIn->shop_products->empty());  // the catalogue
    ASSERT_TRUE(loggedIn->constants && loggedIn->constants->contains("constants_version"));
    ASSERT_TRUE(loggedIn->drama->manifest_list && loggedIn->drama->manifest_list->size() == 1);
    const Records::ManifestInfo& manifestInfo = *(*loggedIn->drama->manifest_list)[0];

    // The manifest, with the hash the login named and every asset's real MD5.
    HttpResponse manifest = app.Get(*manifestInfo.url);
    ASSERT_TRUE(manifest.Succeeded());
    // The hash is taken over the bytes received, so the login, the file's header and the body must
    // all speak of the same manifest text.
    EXPECT_EQ(Common::Md5Hex(manifest.BodyText()), *manifestInfo.hash);
    EXPECT_EQ(manifest.headers.Get("x-amz-meta-customhash"), *manifestInfo.hash);
    std::string xml = manifest.BodyText();
    EXPECT_NE(xml.find("data=\"drama.bin\""), std::string::npos);
    EXPECT_EQ(xml.find("0123"), std::string::npos) << "a stale hash stays in the manifest";
    std::vector<Records::String> hashes;
    std::regex assetHash("hash=\"([0-9a-f]{32})\"");
    for (std::sregex_iterator it(xml.begin(), xml.end(), assetHash), end; it != end; ++it)
        hashes.push_back((*it)[1].str());
    // The two assets of the template: the image that had no hash and the chapter file whose hash
    // was stale. The pattern takes 32 hex digits only, so a hash left as it was would be missing
    // here.
    ASSERT_EQ(hashes.size(), 2u);
    // The drama file is named in the manifest's data attribute and is no asset, so the pattern
    // does not find its hash and it is worked out from the file's text.
    hashes.push_back(Common::Md5Hex("drama file bytes"));
    hashes.push_back(std::string(32, '0'));  // a hash the server does not know

    Records::ResourceListRequest resources;
    resources.SetDramaId(1);
    resources.SetPackageName(kPackage);
    resources.SetHashList(hashes);
    auto list = app.Call<Records::ResourceListApi>(resources);
    ASSERT_TRUE(list && list->resources);
    // Four hashes were asked for and three are answered: the unknown one is left out and does not
    // make the request fail.
    ASSERT_EQ(list->resources->size(), 3u);
    for (const auto& entry : *list->resources) {
        HttpResponse file = app.Get(*entry->url);
        ASSERT_TRUE(file.Succeeded()) << *entry->url;
        EXPECT_EQ(Common::Md5Hex(file.BodyText()), *entry->hash) << *entry->url;
        EXPECT_EQ(file.headers.Get("x-amz-meta-customhash"), *entry->hash);
        // The size is given in KiB, rounded up. The 16 bytes of the drama file give (16 + 1023) /
        // 1024 = 1, and the 3,000 bytes of the chapter file give 3.
        EXPECT_EQ(entry->size_kb, static_cast<int32_t>((file.body.size() + 1023) / 1024));
    }

    // Progress: saved, then loaded back with the nickname.
    EXPECT_TRUE(app.Call<Records::SaveProgressApi>(SaveRequest(2, R"({"vars":{"a":1}})")));
    auto loaded = app.Call<Records::ProgressLoadApi>(LoadRequest());
    ASSERT_TRUE(loaded && loaded->save_slots && loaded->save_slots->size() == 1);
    const Records::SaveSlot& slot = *(*loaded->save_slots)[0];
    // The load named chapter 1 and the save chapter 2; the saved position is what counts.
    EXPECT_EQ(slot.chapter_id, 2);
    EXPECT_EQ(slot.point, 1);
    EXPECT_EQ(slot.command_id, 7);
    EXPECT_EQ(*slot.data, R"({"vars":{"a":1}})");
    ASSERT_TRUE(loaded->nicknames && loaded->nicknames->size() == 1);
    EXPECT_EQ(*(*loaded->nicknames)[0]->nickname, "Ren");
    ASSERT_TRUE(loaded->products && loaded->products->size() == 1);

    // A chapter end pays its bonus once.
    Records::ChapterEndRequest end;
    end.SetDramaId(1);
    end.SetEpisodeId(101);
    end.SetStoryId(1);
    end.SetChapterId(2);
    end.SetCommandId(0);
    end.SetSaveSlot(1);
    end.SetData("{}");
    auto ended = app.Call<Records::ChapterEndApi>(end);
    ASSERT_TRUE(ended && ended->bonus && ended->bonus->bonus && ended->user_status);
    EXPECT_EQ(ended->bonus->bonus->ruby, 5);
    // The identical record once more. It is answered as a success with a bonus of 0 rather than
    // refused.
    auto endedAgain = app.Call<Records::ChapterEndApi>(end);
    ASSERT_TRUE(endedAgain && endedAgain->bonus && endedAgain->bonus->bonus);
    EXPECT_EQ(endedAgain->bonus->bonus->ruby, 0);
    // Taken after the second chapter end, so the purchase checks below start from a balance that
    // no bonus changes any more.
    int32_t rubyBefore = endedAgain->user_status->ruby;

    // A purchase: its store transaction id is credited once, a repeat answers the same.
    auto bought = app.Call<Records::PurchaseReceiptApi>(PurchaseRequest("store-tx-1"));
    ASSERT_TRUE(bought && bought->user_status && bought->transaction_ids);
    EXPECT_EQ(*bought->transaction_ids, std::vector<Records::String>{"store-tx-1"});
    EXPECT_EQ(bought->user_status->ruby, rubyBefore + 110);
    auto repeated = app.Call<Records::PurchaseReceiptApi>(PurchaseRequest("store-tx-1"));
    ASSERT_TRUE(repeated && repeated->user_status);
    EXPECT_EQ(*repeated->transaction_ids, std::vector<Records::String>{"store-tx-1"});
    // The balance stays at 110 above the start, not 220. An app that lost the first answer can
    // thus send the receipt again.
    EXPECT_EQ(repeated->user_status->ruby, rubyBefore + 110);
    Records::PurchaseCompleteRequest confirm;
    confirm.SetTransactionIds(std::vector<Records::String>{"store-tx-1"});
    EXPECT_TRUE(app.Call<Records::PurchaseCompleteApi>(confirm));

    // The log lines are printed on failure because the count alone would not tell which step broke
    // the protocol.
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().Lines());
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u);
}

TEST_F(TestServerTest, EveryApiOfTheRecordsAnswersItsOwnRequest) {
    StartAndLogIn();
    AppClient& app = *app_;
    // Requests as the setters build them; each must pass the checks and decode as its answer.
    Records::ExchangeRequest exchange;
    // The numbers travel as decimal texts in this record. The refusal test sends the same exchange
    // repeatedly and shows that one costs 10 rubies, which the 60 from the login cover.
    exchange.params->asset_id = "1";
    exchange.params->asset_num = "1";
    exchange.params->exchange_asset_group_id = "2";
    exchange.params->exchange_asset_num = "10";
    Records::LocalPurchaseRequest local;
    local.purchase->product_key = "premium_choice_1";
    local.purchase->drama_id = "1";
    local.purchase->episode_id = "101";
    local.purchase->chapter_id = "1";
    local.purchase->product_num = "1";
    local.product_list->drama_id = "1";
    local.product_list->episode_id = "101";
    Records::ChapterJumpRequest jump;
    jump.SetDramaId(1);
    jump.SetEpisodeId(101);
    jump.SetChapterId(2);
    jump.SetSaveSlot(1);
    Records::RestartChapterRequest restart;
    restart.SetDramaId(1);
    restart.SetEpisodeId(101);
    restart.SetChapterId(2);
    restart.SetSaveSlot(1);
    Records::ResetGameProgressRequest reset;
    reset.SetDramaId(1);
    reset.SetEpisodeId(101);
    reset.SetSaveSlot(1);
    Records::DramaDataRequest drama;
    drama.SetDramaId(1);
    Records::ManifestListRequest manifests;
    manifests.SetDramaId(1);
    manifests.SetSerial(1);
    // Wraps the encoded bytes of a save request, which is not sent by itself here, together with
    // the failure text. The server keeps the report, and ErrorReports is checked for it further
    // down.
    Records::RequestErrorReportRequest report =
        Records::MakeRequestErrorReport(Records::EncodeRecord(SaveRequest(2, "{}")), "X_RESPONSE_STATUS: Error");

    EXPECT_TRUE(app.Call<Records::UserStatusApi>(Records::UserStatusRequest{}));
    EXPECT_TRUE(app.Call<Records::TicketRefillApi>(Records::TicketRefillRequest{}));
    EXPECT_TRUE(app.Call<Records::ShopCatalogApi>(Records::ShopCatalogRequest{}));
    auto exchanged = app.Call<Records::ExchangeApi>(exchange);
    ASSERT_TRUE(exchanged && exchanged->user_status);
    auto purchased = app.Call<Records::LocalPurchaseApi>(local);
    ASSERT_TRUE(purchased && purchased->products && purchased->products->size() == 1);
    EXPECT_EQ((*purchased->products)[0]->purchased_num, 1);
    auto video = app.Call<Records::VideoBonusApi>(Records::VideoBonusRequest{});
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->granted);
    // Asked again at once, the bonus is still answered as a success but not granted, because its
    // waiting time of 600 seconds has only begun. This test runs on the system clock.
    auto videoAgain = app.Call<Records::VideoBonusApi>(Records::VideoBonusRequest{});
    ASSERT_TRUE(videoAgain);
    EXPECT_FALSE(videoAgain->granted);
    auto spin = app.Call<Records::MinigameStartApi>(Records::MinigameStartRequest{});
    ASSERT_TRUE(spin && spin->result);
    EXPECT_EQ(spin->result->point, 10);
    // Has to follow the spin, whose offer it redeems: 10 points times an extra multiplier of 2
    // gives the 20 expected below.
    auto adBonus = app.Call<Records::MinigameAdBonusApi>(Records::MinigameAdBonusRequest{});
    ASSERT_TRUE(adBonus && adBonus->bonus);
    EXPECT_EQ(adBonus->bonus->point, 20);
    EXPECT_TRUE(app.Call<Records::ChapterJumpApi>(jump));
    EXPECT_TRUE(app.Call<Records::RestartChapterApi>(restart));
    EXPECT_TRUE(app.Call<Records::ResetGameProgressApi>(reset));
    EXPECT_TRUE(app.Call<Records::DramaDataApi>(drama));
    EXPECT_TRUE(app.Call<Records::ManifestListApi>(manifests));
    EXPECT_TRUE(app.Call<Records::RequestErrorReportApi>(report));
    EXPECT_TRUE(app.Call<Records::LogReportApi>(Records::LogReportRequest{}));
    Records::EventReportRequest event;
    event.SetDramaId(1);
    event.SetEpisodeId(101);
    event.SetChapterId(1);
    // An empty description is accepted, while a report in which it was never set is refused, as
    // the malformed-request test shows. The setter must therefore be called even when there is no
    // text.
    event.SetDesc("");
    EXPECT_TRUE(app.Call<Records::EventReportApi>(event));
    Records::PackageUrlRequest packageUrl;
    packageUrl.SetPackageName(kPackage);
    EXPECT_TRUE(app.Call<Records::PackageUrlApi>(packageUrl));
    Records::DramaSearchRequest search;
    search.SetKeyword("demo");
    EXPECT_TRUE(app.Call<Records::DramaSearchApi>(search));
    EXPECT_TRUE(app.Call<Records::StatusActionApi>(Records::StatusActionRequest{}));
    EXPECT_TRUE(app.Call<Records::StringListApi>(Records::StringListRequest{}));
    EXPECT_TRUE(app.Call<Records::BareActionApi>(Records::BareActionRequest{}));

    ASSERT_EQ(server_->ErrorReports().size(), 1u);
    EXPECT_EQ(server_->ErrorReports()[0].second, "X_RESPONSE_STATUS: Error");
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().LinesOf("PROTOCOL"));

    // A hand-written user status request (not made by our encoder) is accepted as well.
    std::vector<uint8_t> handWritten = {0x92, 0x82, 0xa2, 'i', 'd', 0xa6, '0', '5', '0',  '0', '0',
                                        '1',  0xa6, '0',  '1', '1', '0',  '0', '2', 0xc0, 0xc0};
    // Posted as raw bytes, so the server's checks are tested against something other than the
    // output of the encoder that the rest of the tests use.
    HttpResponse raw = app.Post(handWritten, app.HeadersOf<Records::UserStatusApi>());
    EXPECT_EQ(raw.headers.Get("X-Status"), "1");
}

// A spin offers its prize times an extra multiplier for an ad; the ad bonus grants that many
// times the prize, once: a 10-point prize offered "x3" ends at 30 points.
TEST_F(TestServerTest, TheAdBonusGrantsTheMultiplierTheSpinOffered) {
    StartAndLogIn();
    AppClient& app = *app_;
    // Read from the server's own account, so the checks do not depend on what the login gave.
    const int32_t before = server_->AccountOf("uuid-1")->point;
    auto spin = app.Call<Records::MinigameStartApi>(Records::MinigameStartRequest{});
    ASSERT_TRUE(spin && spin->result && spin->user_status);
    const int32_t prize = spin->result->point;
    const int32_t extra = spin->result->ad;
    EXPECT_EQ(prize, 10);
    // The field holds the extra share only. An offer shown as x3 is the prize itself plus 2 times
    // more, so the field is 2.
    EXPECT_EQ(extra + 1, 3);
    EXPECT_EQ(spin->user_status->point, before + prize);
    auto bonus = app.Call<Records::MinigameAdBonusApi>(Records::MinigameAdBonusRequest{});
    ASSERT_TRUE(bonus && bonus->bonus && bonus->user_status);
    // 10 * 2 = 20 points, on top of the 10 that the spin has already credited, which makes the 30
    // checked next.
    EXPECT_EQ(bonus->bonus->point, prize * extra);
    EXPECT_EQ(bonus->user_status->point, before + 30);
    // The answer and the stored account are compared separately, so a balance that was only
    // reported and not kept would fail.
    EXPECT_EQ(server_->AccountOf("uuid-1")->point, before + 30);
    // Claimed once only.
    auto again = app.Call<Records::MinigameAdBonusApi>(Records::MinigameAdBonusRequest{});
    // The call succeeds and grants 0 points; a used-up offer is no error.
    ASSERT_TRUE(again && again->bonus && again->user_status);
    EXPECT_EQ(again->bonus->point, 0);
    EXPECT_EQ(again->user_status->point, before + 30);
}

TEST_F(TestServerTest, RefusalsAnswerErrorWithoutProtocolLines) {
    StartAndLogIn();
    Records::ExchangeRequest tooExpensive;
    tooExpensive.params->asset_id = "1";
    tooExpensive.params->asset_num = "1";
    tooExpensive.params->exchange_asset_group_id = "2";
    tooExpensive.params->exchange_asset_num = "10";
    // Six exchanges at 10 rubies each use up the 60 exactly, so the seventh one below is the first
    // the account cannot pay. The results are not looked at here.
    for (int i = 0; i < 6; ++i) app_->Call<Records::ExchangeApi>(tooExpensive);  // 60 rubies to spend
    HttpResponse raw;
    EXPECT_FALSE(app_->Call<Records::ExchangeApi>(tooExpensive, {}, &raw));
    // Status 2 is given both for a request that cannot be fulfilled and for one that breaks the
    // protocol. Only the count of PROTOCOL lines, checked further down, tells these apart.
    EXPECT_EQ(raw.headers.Get("X-Status"), "2");
    Records::ShopProductRequest noSuchProduct;
    noSuchProduct.SetShopProductId(12);
    EXPECT_FALSE(app_->Call<Records::ShopProductApi>(noSuchProduct, {}, &raw));
    EXPECT_EQ(raw.headers.Get("X-Status"), "2");
    auto unknownProduct = PurchaseRequest("tx-9");
    // Replaces the receipt text that the helper made, so that everything except the product stays
    // valid and the product must be the reason for the refusal.
    unknownProduct.params->receipt = R"({"Store":"local","TransactionID":"tx-9","ProductID":"nothing"})";
    EXPECT_FALSE(app_->Call<Records::PurchaseReceiptApi>(unknownProduct, {}, &raw));
    EXPECT_EQ(raw.headers.Get("X-Status"), "2");
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);

    // Another account cannot claim a transaction credited to the first one.
    ASSERT_TRUE(app_->Call<Records::PurchaseReceiptApi>(PurchaseRequest("tx-shared")));
    // A second user on the same server with a client and a token of its own.
    AppClient other(server_->BaseUrl(), "uuid-2", "guid-2");
    ASSERT_EQ(other.RequestToken().status, 200);
    EXPECT_FALSE(other.Call<Records::PurchaseReceiptApi>(PurchaseRequest("tx-shared"), {}, &raw));
    EXPECT_EQ(raw.headers.Get("X-Status"), "2");
    // Still the starting balance. This user never logged in, so no login bonus is part of the
    // number.
    EXPECT_EQ(server_->AccountOf("uuid-2")->ruby, 50);
}

TEST_F(TestServerTest, TokenChecks) {
    StartServer();
    // A known user with another password gets an OAuth error, not a token.
    ASSERT_EQ(app_->RequestToken().status, 200);
    // The same user name as app_, which the server knows by now, with a different password.
    AppClient impostor(server_->BaseUrl(), "uuid-1", "other-guid");
    HttpResponse refused = impostor.RequestToken();
    // The refusal is carried in the JSON body, not in the HTTP status, so a client that looked
    // only at the status would take it for a success.
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(nlohmann::json::parse(refused.BodyText())["error"], "invalid_grant");
    // A wrong password in a well-formed request is an ordinary refusal and leaves no PROTOCOL
    // line.
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);

    // Fields out of order break the protocol.
    HttpResponse bad = app_->RequestToken({{"client_id", "2"},
                                           {"grant_type", "password"},
                                           {"client_secret", "s"},
                                           {"username", "u"},
                                           {"password", "p"},
                                           {"package_name", kPackage},
                                           {"app_type_id", "1"},
                                           {"scope", "*"}});
    // All eight names are there and only the first two have changed places, so the order alone
    // brings the 400.
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 1u);

    // An unknown token is answered with status 4; the password is never in the state.
    app_->SetToken("0000");
    HttpResponse unauthorized;
    EXPECT_FALSE(app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}, {}, &unauthorized));
    EXPECT_EQ(unauthorized.headers.Get("X-Status"), "4");
    // Only shows that the password is not stored as plain text inside the field.
    EXPECT_EQ(server_->AccountOf("uuid-1")->password_sha256.find("guid-1"), std::string::npos);
}

TEST_F(TestServerTest, FilesUnderACustomerKeyNeedTheKeyHeaders) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    // Written before the start because the server reads the catalogue only then. The raw string is
    // interrupted to put the key in the middle.
    WriteFile(content_ / "catalog.json", R"({"content_keys": {"images/bg.png": ")" + key + R"("}})");
    StartAndLogIn();
    Records::ResourceListRequest resources;
    resources.SetDramaId(1);
    resources.SetPackageName(kPackage);
    // The request names the file by the MD5 of its plain bytes, the same 15 that MakeContent
    // wrote; the key plays no part in the hash.
    resources.SetHashList(std::vector<Records::String>{Common::Md5Hex(std::string("\x89PNG fake image", 15))});
    auto list = app_->Call<Records::ResourceListApi>(resources);
    ASSERT_TRUE(list && list->resources && list->resources->size() == 1);
    const Records::ResourceEntry& entry = *(*list->resources)[0];
    // The entry hands the key to the app, which then has to present it when it fetches the file.
    EXPECT_EQ(entry.key, key);
    // The three headers of a customer-provided key: the algorithm, the key in Base64, and the MD5
    // of the key in Base64. The last one encodes the 16 raw digest bytes, not their hexadecimal
    // text, hence Md5 and not Md5Hex.
    HttpHeaders sse{{"x-amz-server-side-encryption-customer-algorithm", "AES256"},
                    {"x-amz-server-side-encryption-customer-key", Common::Base64(key)},
                    {"x-amz-server-side-encryption-customer-key-MD5",
                     Common::Base64(std::span<const std::uint8_t>(Common::Md5(key)))}};
    HttpResponse file = app_->Get(*entry.url, sse);
    ASSERT_TRUE(file.Succeeded());
    EXPECT_EQ(Common::Md5Hex(file.BodyText()), *entry.hash);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);
    // The same file without the headers is refused and counts as a breach of the protocol.
    EXPECT_EQ(app_->Get(*entry.url).status, 400);
    // Only the key is exchanged while the MD5 header still belongs to the right one. This makes
    // the second of the two breaches counted below.
    sse.Set("x-amz-server-side-encryption-customer-key", Common::Base64(std::string(32, 'x')));
    EXPECT_EQ(app_->Get(*entry.url, sse).status, 400);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 2u);
    for (const auto& line : server_->Log().Lines()) EXPECT_EQ(line.find(key), std::string::npos) << "a key in the log";
}

TEST_F(TestServerTest, ControlClockMovesTheTimers) {
    ServerOptions options;
    // A clock that stands still, so time passes for the server only when the control endpoint
    // moves it and the expected numbers are exact.
    options.clock = [] { return int64_t{1000000}; };
    StartAndLogIn(options);
    auto first = app_->Call<Records::VideoBonusApi>(Records::VideoBonusRequest{});
    ASSERT_TRUE(first && first->user_status);
    EXPECT_TRUE(first->granted);
    // The bonus comes back 600 seconds after it was granted: 1000000 + 600.
    EXPECT_EQ(first->user_status->video_bonus_time_stamp, 1000600);
    EXPECT_EQ(first->user_status->point, 1) << "the points the login's ad bonus announced";
    HttpClient client;
    std::string clock = server_->BaseUrl() + std::string(kControlPath) + "clock";
    // A leading plus moves the clock from where it stands, and the answer gives the new time.
    // 1000599 is one second short of the bonus, so the next request is not granted.
    EXPECT_EQ(Exchange(client, HttpRequest::Post(clock, Bytes("+599"), "text/plain")).BodyText(), "1000599\n");
    EXPECT_FALSE(app_->Call<Records::VideoBonusApi>(Records::VideoBonusRequest{})->granted);
    // Without a plus the number is the new time itself. It equals the time stamp, and the bonus is
    // granted, so the limit itself counts as reached.
    EXPECT_EQ(Exchange(client, HttpRequest::Post(clock, Bytes("1000600"), "text/plain")).BodyText(), "1000600\n");
    EXPECT_TRUE(app_->Call<Records::VideoBonusApi>(Records::VideoBonusRequest{})->granted);
    EXPECT_EQ(Exchange(client, HttpRequest::Post(clock, Bytes("soon"), "text/plain")).status, 400);
    // The refused text has left the clock where it was.
    EXPECT_EQ(Exchange(client, HttpRequest::Get(clock)).BodyText(), "1000600\n");
}

TEST_F(TestServerTest, AnalyticsOffIsSaidOnEveryAnswer) {
    ServerOptions options;
    options.analyticsOff = true;
    StartAndLogIn(options);
    HttpResponse raw;
    ASSERT_TRUE(app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}, {}, &raw));
    EXPECT_EQ(raw.headers.Get("X-analytics"), "0");
}

// Pairs a fault, written as on the command line or at the control endpoint, with the check of the
// answer the client sees while it is active.
struct FaultCase {
    const char* written;
    std::function<void(const HttpResponse&, TestServer&)> check;
};

TEST_F(TestServerTest, EachFaultKindGivesTheAnswerTheAppSees) {
    // Tells whether the body is a complete user status record, whatever the headers say.
    auto decodes = [](const HttpResponse& r) {
        return Records::DecodeRecord<Records::UserStatusResponse>(r.body).ok();
    };
    // The written form is a kind, an optional value after "=", and after "@" the requests it
    // applies to: an API by name or number, a path, or * for any request. Every row is tried on a
    // user status request, so its target must cover that one.
    const FaultCase cases[] = {
        {"status=503@user-status",
         [](const HttpResponse& r, TestServer&) {
             EXPECT_EQ(r.status, 503);
             EXPECT_FALSE(r.Succeeded());
         }},
        {"xstatus=2@050001", [](const HttpResponse& r, TestServer&) { EXPECT_EQ(r.headers.Get("X-Status"), "2"); }},
        {"xstatus=abc@*", [](const HttpResponse& r, TestServer&) { EXPECT_EQ(r.headers.Get("X-Status"), "abc"); }},
        {"delay=300@user-status", [&](const HttpResponse& r, TestServer&) { EXPECT_TRUE(decodes(r)); }},
        {"drop-before@user-status",
         [](const HttpResponse& r, TestServer&) {
             EXPECT_FALSE(r.Completed()) << r.status;
             EXPECT_EQ(r.error, Platform::HttpError::Network);
         }},
        {"hang-up@user-status",
         [](const HttpResponse& r, TestServer&) {
             EXPECT_FALSE(r.Completed()) << r.status;
             EXPECT_EQ(r.error, Platform::HttpError::Network);
             EXPECT_TRUE(r.headers.Empty());
         }},
        {"truncate@user-status",
         [&](const HttpResponse& r, TestServer&) {
             // The headers still report success, so a client that trusted X-Status without
             // decoding the body would miss this fault.
             EXPECT_EQ(r.headers.Get("X-Status"), "1");
             EXPECT_FALSE(decodes(r));
         }},
        {"garbage@user-status",
         [&](const HttpResponse& r, TestServer&) {
             EXPECT_EQ(r.headers.Get("X-Status"), "1");
             EXPECT_FALSE(decodes(r));
         }},
        {"maintenance=1767225600@*",
         [](const HttpResponse& r, TestServer&) {
             EXPECT_EQ(r.headers.Get("X-Status"), "100");
             EXPECT_EQ(r.headers.Get("X-MaintenanceTill"), "1767225600");
             EXPECT_FALSE(r.headers.Get("X-MaintenanceFb").empty());
             EXPECT_TRUE(r.headers.Contains("X-MaintenanceVk"));
         }},
        {"force-update@*", [](const HttpResponse& r, TestServer&) { EXPECT_EQ(r.headers.Get("X-Status"), "3"); }},
    };
    // Token and login come before any fault is added; the rows that apply to * would otherwise hit
    // them.
    StartAndLogIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        auto fault = ParseFault(c.written);
        ASSERT_TRUE(fault) << fault.error();
        // Limits the fault to a single request, as "*1" at the end of the written form does. The
        // next row thus starts with no fault left over.
        fault->remaining = 1;
        server_->Faults().Add(*fault);
        auto started = std::chrono::steady_clock::now();
        HttpResponse raw;
        app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}, {}, &raw);
        // rfind with position 0 tests for the beginning of the text. Only a lower bound is
        // checked, since a busy machine may take longer than the 300 ms.
        if (std::string(c.written).rfind("delay", 0) == 0) {
            EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
        }
        c.check(raw, *server_);
        // Used up: the next request is answered as usual.
        HttpResponse next;
        EXPECT_TRUE(app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}, {}, &next));
    }

    // Dropped after handling: the change is kept although no answer arrived.
    int32_t points = server_->AccountOf("uuid-1")->point;
    // Unlike drop-before, this fault lets the server handle the request first, so the bonus point
    // is credited although the client sees no answer.
    server_->Faults().Add(*ParseFault("drop-after@video-bonus*1"));
    HttpResponse dropped;
    EXPECT_FALSE(app_->Call<Records::VideoBonusApi>(Records::VideoBonusRequest{}, {}, &dropped));
    EXPECT_FALSE(dropped.Completed());
    EXPECT_EQ(server_->AccountOf("uuid-1")->point, points + 1);

    // Content: a wrong hash header, and the token endpoint's own faults.
    server_->Faults().Add(*ParseFault("wrong-hash@/content/*1"));
    HttpResponse file = app_->Get(server_->BaseUrl() + "/content/drama.bin");
    ASSERT_TRUE(file.Succeeded());
    // The file arrives undamaged and only its hash header is false, which is the case an app finds
    // only by comparing the two.
    EXPECT_NE(file.headers.Get("x-amz-meta-customhash"), Common::Md5Hex(file.BodyText()));
    server_->Faults().Add(*ParseFault("status=500@/oauth/token*1"));
    // Once only: the second request is answered normally. RequestToken keeps the token it holds
    // when the answer brings no new one.
    EXPECT_EQ(app_->RequestToken().status, 500);
    EXPECT_EQ(app_->RequestToken().status, 200);
    // Injected faults are the server's doing and must not be logged as mistakes of the client.
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().LinesOf("PROTOCOL"));
}

// Slow clients, each sending one header line every two seconds, hold neither the server nor an
// honest request made meanwhile; each of them is closed once its read deadline has passed.
TEST_F(TestServerTest, SlowClientsHoldNoHonestRequest) {
    StartServer();
    constexpr int kSlow = 150;
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) {
        const int fd = ConnectRaw(server_->Port());
        ASSERT_GE(fd, 0);
        // The empty line that ends a request head is missing, so the server cannot regard any of
        // these requests as complete.
        const std::string start = "GET /content/drama.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    std::atomic<bool> stop{false};
    // Keeps the connections active, so that waiting for silence alone would not end them. The
    // pause of 40 * 50 ms = 2 s is cut into short steps so that a stop is noticed soon.
    std::thread trickle([&] {
        while (!stop) {
            for (int step = 0; step < 40 && !stop; ++step) std::this_thread::sleep_for(50ms);
            // The server closes these sockets while this loop still writes to them. MSG_NOSIGNAL
            // turns that into an error return; without it SIGPIPE would end the whole test
            // program. 11 is the length of the line with its CR and LF.
            for (int fd : slow) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        }
    });
    std::this_thread::sleep_for(500ms);  // all of them have begun their requests

    // Honest requests, the way the app makes them, are answered (well within the generous
    // limit of Exchange) while the slow ones go on.
    EXPECT_EQ(app_->RequestToken().status, 200);
    EXPECT_TRUE(app_->Login());
    HttpResponse file = app_->Get(server_->BaseUrl() + "/content/drama.bin");
    EXPECT_TRUE(file.Succeeded()) << file.ErrorMessage();
    EXPECT_EQ(file.BodyText(), "drama file bytes");

    // Each slow connection is closed by the server.
    int closed = 0;
    // One limit for all 150 sockets together, not one for each.
    const auto until = std::chrono::steady_clock::now() + 30s;
    for (int fd : slow) {
        char byte = 0;
        // The server may send something before it closes, so bytes are read and thrown away until
        // the end is seen. Running out of time leaves the loop without counting.
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            const ssize_t n = ::recv(fd, &byte, 1, 0);
            // A reset connection counts as closed too, which can happen because the client was
            // still sending.
            if (n <= 0) {
                ++closed;
                break;
            }
        }
    }
    // The thread has to be finished before the sockets are closed. Otherwise it could write to a
    // descriptor number that has been given to something else by then.
    stop = true;
    trickle.join();
    for (int fd : slow) ::close(fd);
    EXPECT_EQ(closed, kSlow);
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u);
}

// What one connection sends, in pieces, and how the server answers: pipelined requests each
// get their answer, a body that comes in pieces in time is read whole, a head beyond any
// limit is refused by closing.
TEST_F(TestServerTest, RequestsArriveWholeInPiecesOrTogether) {
    StartServer();
    const std::string clock = std::string(kControlPath) + "clock";
    // HTTP/1.1 keeps the connection open after this request, so another may follow on it. `last`
    // and `post` ask for the close that ends the reading below.
    const std::string get = "GET " + clock + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string last = "GET " + clock + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // The body "+60" is exactly the three bytes that Content-Length announces.
    const std::string post =
        "POST " + clock + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 3\r\n\r\n+60";
    // Each row runs on a connection of its own, and the number of answers is counted only after
    // that connection has ended.
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // sent 100 ms apart
        int answers;                      // "HTTP/1.1 200" lines before the server closes
    };
    // The second row cuts its request after 20 bytes and again before the last 2, so the first cut
    // falls inside the head and the second inside the body, after the plus. The third row gets its
    // one answer at once and is closed when the unfinished rest runs into the read deadline.
    const Case cases[] = {
        {"two requests in one write", {get + last}, 2},
        {"a head and its body in pieces",
         {post.substr(0, 20), post.substr(20, post.size() - 22), post.substr(post.size() - 2)},
         1},
        {"a request, then half of the next", {get + get.substr(0, 10)}, 1},
        {"a head beyond the limit",
         {"GET " + clock + " HTTP/1.1\r\nX-Long: " + std::string(70 * 1024, 'a') + "\r\n\r\n"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = ConnectRaw(server_->Port());
        ASSERT_GE(fd, 0);
        for (const std::string& piece : c.pieces) {
            ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            // Gives the server time to receive a piece by itself, so that pieces are not simply
            // joined on their way.
            std::this_thread::sleep_for(100ms);
        }
        // Everything until the server closes (a half request at its read deadline).
        const std::string received = ReceiveUntilClosed(fd, std::chrono::steady_clock::now() + 20s);
        ::close(fd);
        int answers = 0;
        // Counts the status lines in everything received. The search goes on one character after
        // the last hit, and a refused request adds nothing because its status is not 200.
        for (size_t at = received.find("HTTP/1.1 200"); at != std::string::npos;
             at = received.find("HTTP/1.1 200", at + 1)) {
            ++answers;
        }
        EXPECT_EQ(answers, c.answers) << received;
    }
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u);
}

// A GuardedServer of its own on a free loopback port, whose read deadlines lie far beyond
// the test's waits, answering POST /upload with the length of the body it took (1,024 bytes
// at most).
class GateServer {
public:
    // When the constructor returns, the server is normally accepting on port_; the tests check
    // Port() before using it. The body limit is set before listening starts, so it holds from the
    // first connection on.
    GateServer() : server_(Limits()) {
        server_.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("took " + std::to_string(req.body.size()), "text/plain");
        });
        server_.set_payload_max_length(1024);
        // Binds first and listens later, so the port number is known before the thread exists.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The gate is started before the accept loop that feeds it and stopped after that loop has
        // ended.
        server_.StartGate();
        // listen_after_bind does not return until the server is stopped, hence a thread of its
        // own.
        listening_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the loop runs, but no longer than 10 seconds. A destructor that follows at
        // once then finds a server that its stop() can end.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!server_.is_running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    }
    ~GateServer() {
        // The order matters: stop() makes listen_after_bind return, join waits for that, and only
        // then is the gate closed. The thread uses server_ through `this`, so it must be over
        // before the members are destroyed.
        server_.stop();
        listening_.join();
        server_.StopGate();
    }
    // The running thread and the handler belong to this very object, so a copy would make no
    // sense.
    GateServer(const GateServer&) = delete;
    GateServer& operator=(const GateServer&) = delete;

    int Port() const { return port_; }

private:
    // Ten minutes is far more than the 30 seconds the tests wait. An answer or a close seen in a
    // test therefore cannot come from a deadline running out. The other limits keep their default
    // values.
    static GateLimits Limits() {
        GateLimits limits;
        limits.requestDeadline = 10min;
        limits.keepAlive = 10min;
        return limits;
    }

    GuardedServer server_;
    // Stays -1 until the bind has been made; the tests require a value above 0.
    int port_ = -1;
    std::thread listening_;
};

// Builds the head only. The caller sends as much of the announced body as it wants, possibly none,
// which lets a test leave a request unfinished on purpose.
std::string Upload(size_t length, bool close = true) {
    return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(close ? "Connection: close\r\n" : "") +
           "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// More connections at once than the gate waits on: those past its number wait their turn
// instead of being closed, and every one is answered.
TEST(GuardedServerTest, ConnectionsPastTheGatesNumberWaitTheirTurn) {
    // Derived from the gate's own default, so the test still goes past the limit when that number
    // is changed.
    constexpr size_t kConnections = GateLimits{}.maxWaiting + 76;
    // Each connection takes a descriptor here and one in the server.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    // Client and server live in the same process, so each connection counts twice. The 256 are
    // room for whatever else the process has open.
    const rlim_t needed = 2 * kConnections + 256;
    // A process may raise its soft limit up to the hard one without privileges. The raised limit
    // stays in force for the rest of the test program.
    if (files.rlim_cur < needed && files.rlim_max >= needed) {
        files.rlim_cur = needed;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    }
    // Without enough descriptors the connections would fail for a reason that has nothing to do
    // with the gate, so the test is skipped and not failed.
    if (files.rlim_cur < needed) GTEST_SKIP() << "the process may open only " << files.rlim_cur << " files";
    GateServer server;
    ASSERT_GT(server.Port(), 0);
    // Each sends the head of its request at once, and its body once all of them are open and
    // the server has had a moment to take them all: until then none of them is whole.
    const std::string head = Upload(4);
    std::vector<int> fds;
    for (size_t i = 0; i < kConnections; ++i) {
        const int fd = ConnectRaw(server.Port());
        ASSERT_GE(fd, 0) << i;
        // Kept open until all answers are read; closing one early would free a place at the gate
        // and weaken the test.
        fds.push_back(fd);
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    }
    std::this_thread::sleep_for(1s);
    // These four bytes complete each request, since the head announced a length of 4.
    for (int fd : fds) ::send(fd, "body", 4, MSG_NOSIGNAL);
    size_t answered = 0;
    const auto until = std::chrono::steady_clock::now() + 30s;
    for (int fd : fds) {
        // Counts a connection only when the first thing received is a 200 status line. The
        // requests ask for a close, so reading ends with the answer and not at the time limit.
        answered += ReceiveUntilClosed(fd, until).rfind("HTTP/1.1 200", 0) == 0 ? 1 : 0;
        ::close(fd);
    }
    EXPECT_EQ(answered, kConnections);
}

// A request whose Content-Length is more than the server takes is answered 413 as soon as its
// head has come, not once a body that never comes has run into the read deadline.
TEST(GuardedServerTest, ABodyLongerThanTheServerTakesIsRefusedAtOnce) {
    GateServer server;
    ASSERT_GT(server.Port(), 0);
    // The limit of the server is 1,024 bytes. One byte more is refused with and without a request
    // to close, a length too large for a 64-bit number is treated as too long as well, and exactly
    // 1,024 bytes are taken. The refused rows send no body at all.
    const struct Case {
        std::string request;
        const char* answer;
    } cases[] = {
        {Upload(1025), "HTTP/1.1 413 "},
        {Upload(1025, false), "HTTP/1.1 413 "},
        {"POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999999999999999999999\r\n\r\n",
         "HTTP/1.1 413 "},
        {Upload(1024) + std::string(1024, 'x'), "HTTP/1.1 200 "},
    };
    // Shared by all rows. A connection that was held open until this point would leave no time for
    // the rows after it, and they would receive nothing and fail.
    const auto until = std::chrono::steady_clock::now() + 30s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const int fd = ConnectRaw(server.Port());
        ASSERT_GE(fd, 0);
        ::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        const std::string received = ReceiveUntilClosed(fd, until);
        ::close(fd);
        // The answer has to begin with the expected status line, so nothing may be sent before it.
        EXPECT_EQ(received.rfind(c.answer, 0), 0u) << received;
    }
}

TEST_F(TestServerTest, ControlEndpointSetsListsAndClearsFaults) {
    StartAndLogIn();
    HttpClient client;
    std::string control = server_->BaseUrl() + std::string(kControlPath) + "faults";
    // Several faults can be sent at once, one on each line. The first has no count and stays until
    // it is cleared; the second is meant for one login, which never comes in this test.
    HttpResponse added = Exchange(
        client, HttpRequest::Post(control, Bytes("xstatus=2@user-status\nforce-update@login*1\n"), "text/plain"));
    ASSERT_EQ(added.status, 200) << added.BodyText();
    HttpResponse bad = Exchange(client, HttpRequest::Post(control, Bytes("explode@*"), "text/plain"));
    EXPECT_EQ(bad.status, 400);
    // The list gives the faults in the form they were written, and the refused line has changed
    // nothing.
    EXPECT_EQ(Exchange(client, HttpRequest::Get(control)).BodyText(), "xstatus=2@user-status\nforce-update@login*1\n");
    HttpResponse raw;
    app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}, {}, &raw);
    EXPECT_EQ(raw.headers.Get("X-Status"), "2");
    // Clearing is a DELETE request, which is sent here with httplib's own client.
    httplib::Client direct("127.0.0.1", server_->Port());
    auto cleared = direct.Delete((std::string(kControlPath) + "faults").c_str());
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_TRUE(server_->Faults().List().empty());
    // With the list empty, the request that was refused a moment ago succeeds again.
    EXPECT_TRUE(app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}));
    auto log = direct.Get((std::string(kControlPath) + "log").c_str());
    ASSERT_TRUE(log);
    // The log names the request and the fault that was applied. Clearing the faults leaves the log
    // as it is.
    EXPECT_NE(log->body.find("FAULT POST /api user-status: xstatus=2@user-status"), std::string::npos) << log->body;
}

// Each malformed request is answered with X-Status 2 and exactly one PROTOCOL line.
TEST_F(TestServerTest, MalformedRequestsGiveOneProtocolLineEach) {
    StartAndLogIn();
    AppClient& app = *app_;
    // A good record and its good headers are the starting point of most cases. Each case spoils
    // one thing, so the PROTOCOL line can be tied to that one breach.
    auto status = Records::EncodeRecord(Records::UserStatusRequest{});
    auto statusHeaders = app.HeadersOf<Records::UserStatusApi>();
    Records::ResourceListRequest resources;
    resources.SetDramaId(1);
    resources.SetPackageName(kPackage);
    resources.SetHashList(std::vector<Records::String>{});
    auto resourceBytes = Records::EncodeRecord(resources);
    auto resourceHeaders = app.HeadersOf<Records::ResourceListApi>();

    // `logged` is a part of the expected PROTOCOL line. It ensures that the request was refused
    // for the intended reason and not for some other one.
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        Records::HeaderMap headers;
        const char* logged;
    };
    std::vector<Case> cases;
    {
        // drama_id 1 written as int 16 (d1 00 01) instead of a positive fixint.
        auto longForm = resourceBytes;
        auto at = std::search(longForm.begin(), longForm.end(), std::begin("drama_id"), std::end("drama_id") - 1);
        // The key text is 8 bytes long, so this is the position of the value that follows it.
        size_t value = static_cast<size_t>(at - longForm.begin()) + 8;
        // One byte goes and three come in its place. The value is still 1; only the way it is
        // written is no longer the shortest.
        longForm.erase(longForm.begin() + value);
        longForm.insert(longForm.begin() + value, {0xd1, 0x00, 0x01});
        cases.push_back({"a number in a longer form", longForm, resourceHeaders, "shortest form"});
    }
    {
        Records::SaveProgressRequest save = SaveRequest(2, "{}");
        save.progress->drama_id = "01";
        cases.push_back({"a decimal text with a leading zero", Records::EncodeRecord(save),
                         app.HeadersOf<Records::SaveProgressApi>(), "drama_id is no decimal number"});
    }
    {
        auto reordered = status;  // the status entry's two keys swapped
        // The record begins with 2 bytes of array and map headers, then come 10 bytes for the
        // first key with its value and 8 for the second. Both pairs are moved as a whole, so the
        // record stays valid MessagePack and only the order is wrong. A change to the record's
        // encoding changes these offsets.
        std::vector<uint8_t> id(reordered.begin() + 2, reordered.begin() + 12);
        std::vector<uint8_t> analytics(reordered.begin() + 12, reordered.begin() + 20);
        std::vector<uint8_t> swapped = {reordered[0], reordered[1]};
        swapped.insert(swapped.end(), analytics.begin(), analytics.end());
        swapped.insert(swapped.end(), id.begin(), id.end());
        swapped.insert(swapped.end(), reordered.begin() + 20, reordered.end());
        cases.push_back({"keys out of order", swapped, statusHeaders, "keys"});
    }
    {
        auto shorter = status;
        // The array header is lowered to one element and the last byte, the second element, is
        // removed. Changing only one of the two would give broken MessagePack instead of a record
        // that is too short.
        shorter[0] = 0x91;
        shorter.pop_back();
        cases.push_back({"an element missing", shorter, statusHeaders, "elements"});
    }
    {
        auto trailing = status;
        // A complete extra nil value after the end, so the record itself can still be read without
        // error.
        trailing.push_back(0xc0);
        cases.push_back({"bytes after the record", trailing, statusHeaders, "bytes after"});
    }
    cases.push_back({"a nil body", {0xc0}, statusHeaders, "not an array"});
    {
        auto headers = app.HeadersOf<Records::ProgressLoadApi>();
        headers.erase("X-appVersion");
        cases.push_back({"a required header missing", Records::EncodeRecord(LoadRequest()), headers, "X-appVersion"});
    }
    {
        auto headers = statusHeaders;
        // Headers are checked in both directions: a missing one is a breach, and so is one the app
        // does not use.
        headers.insert_or_assign("X-adid", "x");
        cases.push_back({"a header the app never sends", status, headers, "X-adid"});
    }
    {
        Records::UserStatusRequest withAnalytics;
        // The counterpart of the login in the session test, which attaches analytics and sets the
        // header as well.
        withAnalytics.AttachAnalytics(R"({"list":[]})");
        cases.push_back(
            {"analytics without their header", Records::EncodeRecord(withAnalytics), statusHeaders, "X-analytics"});
    }
    cases.push_back({"an event report without its position", Records::EncodeRecord(Records::EventReportRequest{}),
                     app.HeadersOf<Records::EventReportApi>(), "011003 the position or desc is missing"});
    {
        Records::EventReportRequest event;
        event.SetDramaId(1);
        event.SetEpisodeId(101);
        event.SetChapterId(1);
        event.SetDesc("x");
        // Everything else in the report is complete, so the counter must be what the server
        // objects to.
        event.params->insert_or_assign("hits", Records::String("many"));
        cases.push_back({"an event counter that is no number", Records::EncodeRecord(event),
                         app.HeadersOf<Records::EventReportApi>(), "011003 hits is no decimal number"});
    }
    cases.push_back({"a drama search without keyword", Records::EncodeRecord(Records::DramaSearchRequest{}),
                     app.HeadersOf<Records::DramaSearchApi>(), "020005 keyword is nil"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count grows over the whole test, so each case is compared with the number just
        // before it. Exactly one more also means that a request is not reported twice.
        size_t before = server_->Log().CountOf("PROTOCOL");
        HttpResponse raw = app.Post(c.body, c.headers);
        // The refusal of an API request is told by X-Status while the HTTP status stays 200.
        EXPECT_EQ(raw.status, 200);
        EXPECT_EQ(raw.headers.Get("X-Status"), "2");
        auto lines = server_->Log().LinesOf("PROTOCOL");
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back();
    }
    // A request without a bearer token is one breach too, answered with status 4.
    HttpClient bare;
    // Sent with a bare client because AppClient::Post adds an Authorization header to each
    // request.
    HttpHeaders headers{{"Accept", "application/json"}};
    size_t before = server_->Log().CountOf("PROTOCOL");
    HttpResponse noToken =
        Exchange(bare, HttpRequest::Post(server_->BaseUrl() + "/api", status, "application/x-msgpack", headers));
    EXPECT_EQ(noToken.headers.Get("X-Status"), "4");
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), before + 1);
    // So is an address the app never uses, and key headers for a file stored without a key.
    EXPECT_EQ(app.Get(server_->BaseUrl() + "/api/v2").status, 404);
    EXPECT_EQ(app.Get(server_->BaseUrl() + "/content/drama.bin",
                      HttpHeaders{{"x-amz-server-side-encryption-customer-algorithm", "AES256"}})
                  .status,
              400);
    // Three more than before: the request without a token, the unknown address and the key headers
    // for a plain file.
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), before + 3);
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u);
}

// Damaged requests are answered, never crash the server and never count as its own fault.
TEST_F(TestServerTest, DamagedRequestsAreAnsweredWithoutServerErrors) {
    StartAndLogIn();
    Records::LoginRequest login;
    login.SetAccountId("player-1");
    login.SetPackageName(kPackage);
    login.SetConstantsVersion("0");
    login.SetAppType(Records::AppType::Line1);
    const std::vector<uint8_t> good = Records::EncodeRecord(login);
    auto headers = app_->HeadersOf<Records::LoginApi>(app_->LoginValues());
    // The fixed seed together with a generator whose sequence the C++ standard prescribes gives
    // the same damaged requests in each run, so a failure can be repeated by its number i.
    std::mt19937 random(15);
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> body = good;
        // One to four changes, each made to the result of the one before.
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % body.size();
            switch (random() % 3) {
                case 0: body[at] = static_cast<uint8_t>(random()); break;
                case 1: body.erase(body.begin() + static_cast<std::ptrdiff_t>(at)); break;
                // Cuts the body at a random place, which may be 0 and leave nothing.
                default: body.resize(at); break;
            }
            // Keeps the body non-empty, because the next change takes a remainder by its size and
            // that must not be 0. 0xc1 is the one byte that MessagePack never uses.
            if (body.empty()) body.push_back(0xc1);
        }
        HttpResponse r = app_->Post(body, headers);
        ASSERT_EQ(r.status, 200) << i;
        std::string xStatus = r.headers.Get("X-Status");
        // Some changes still leave a valid login, for example another letter inside a text, so
        // both statuses are allowed; any other would be wrong.
        EXPECT_TRUE(xStatus == "1" || xStatus == "2") << i << " " << xStatus;
    }
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u) << ::testing::PrintToString(server_->Log().LinesOf("ERROR"));
    // Guards the test itself: if most of the 400 requests were still accepted, the damage would
    // not be testing the checks.
    EXPECT_GT(server_->Log().CountOf("PROTOCOL"), 250u);
}

TEST_F(TestServerTest, StateSurvivesARestartWithAStateFile) {
    auto state = FreshDir("state") / "state.json";
    ServerOptions options;
    options.stateFile = state;
    StartAndLogIn(options);
    // A save larger than one request buffer (the client asks to continue before the body).
    const std::string data = R"({"k":")" + std::string(200000, 'v') + R"("})";
    // The text of more than 200,000 bytes is compared in full after the restart, so a body cut
    // short anywhere on the way would show.
    ASSERT_TRUE(app_->Call<Records::SaveProgressApi>(SaveRequest(3, data)));
    auto bought = app_->Call<Records::PurchaseReceiptApi>(PurchaseRequest("tx-restart"));
    ASSERT_TRUE(bought && bought->user_status);
    int32_t ruby = bought->user_status->ruby;
    std::string oldToken = app_->Token();
    // The client goes first, so that it holds no idle connection while the server stops.
    app_.reset();
    server_->Stop();
    // The finished file is there and no temporary file beside it is left over.
    EXPECT_TRUE(std::filesystem::exists(state));
    EXPECT_FALSE(std::filesystem::exists(state.string() + ".tmp"));

    // The options still name the state file, so the new server loads what the old one wrote. This
    // also makes a new client, which is why the old token was saved above.
    StartServer(options);
    // The old token is gone with the old process; the same user gets a new one.
    app_->SetToken(oldToken);
    HttpResponse stale;
    EXPECT_FALSE(app_->Call<Records::UserStatusApi>(Records::UserStatusRequest{}, {}, &stale));
    EXPECT_EQ(stale.headers.Get("X-Status"), "4");
    auto token = app_->RequestToken();
    // The user is known from the file, so this is no first token although the server process state
    // is new.
    ASSERT_EQ(nlohmann::json::parse(token.BodyText())["is_init"], 0);
    auto loaded = app_->Call<Records::ProgressLoadApi>(LoadRequest());
    ASSERT_TRUE(loaded && loaded->save_slots && loaded->save_slots->size() == 1);
    EXPECT_EQ((*loaded->save_slots)[0]->chapter_id, 3);
    EXPECT_EQ(*(*loaded->save_slots)[0]->data, data);
    auto repeated = app_->Call<Records::PurchaseReceiptApi>(PurchaseRequest("tx-restart"));
    ASSERT_TRUE(repeated && repeated->user_status);
    // The transaction ids are kept in the state as well; a repeat after the restart credits
    // nothing.
    EXPECT_EQ(repeated->user_status->ruby, ruby);
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u);
}

// The program: the chosen port on its first line, a clean stop on SIGTERM.
TEST(TestServerProgram, PrintsItsPortFirstAndStopsOnSigterm) {
    // The path of the program comes from the environment. Without it the test is skipped, since
    // there is nothing to start.
    const char* program = std::getenv("TESTSERVER");
    if (!program) GTEST_SKIP() << "TESTSERVER is not set";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The pipe becomes the standard output of the program. Both original descriptors are
        // closed afterwards, so the program holds the write end only as its output.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(program, program, "--port", "0", nullptr);
        // Reached only when execl failed. _exit leaves the child at once, without running the exit
        // handlers or flushing the buffers it inherited from the test program.
        _exit(127);
    }
    // The parent has to give up its copy of the write end. Otherwise fgets would wait forever for
    // a program that ended without printing a line.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
    // The matches point into `line` and do not copy it, so that buffer must stay unchanged while m
    // is used. The second line is read into a buffer of its own for this reason.
    std::cmatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("^testserver listening on (http://127\\.0\\.0\\.1:([0-9]+))\n$")))
        << line;
    // Port 0 was asked for, so the line has to name the port that was really chosen.
    EXPECT_NE(m[2].str(), "0");
    {
        AppClient app(m[1].str(), "uuid-p", "guid-p");  // gone before the stop: no idle connection
        EXPECT_EQ(app.RequestToken().status, 200);
    }
    char next[256] = {};
    // The next line is the log entry of the token request, which shows that the program copies its
    // log to its output while it runs.
    ASSERT_NE(fgets(next, sizeof next, stream), nullptr);
    EXPECT_EQ(std::string(next), "INFO POST /oauth/token: new user\n");
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Both parts are needed: the program must have ended by itself, not been killed by the signal,
    // and its exit code must be 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Closes the read end of the pipe too, since the stream was opened on that descriptor.
    fclose(stream);
}

}  // namespace
}  // namespace Taleweave::Tools
