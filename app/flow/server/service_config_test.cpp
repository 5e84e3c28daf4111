/*
 * Checks how service settings are read from a real file in a temporary folder, then the host rule
 * and the enciphered store on configurations built in memory. Most file tests take one path: Write
 * puts a JSON text and a mode on disk, LoadServiceConfig lays it over the defaults, and the test
 * reads either the fields or the refusal's text. Refusals are tested both for what they must name
 * (the file, the mode, the setting) and for what they must not reveal (a secret or a host).
 * ProtectedConstants is static state, so a test that reads it installs its own configuration
 * first.
 */
#include "app/flow/server/service_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;

// The process id in the folder's name keeps test programs running side by side apart. Tests within
// one process share the path, so each must find it empty and leave it removed.
class ServiceConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tw-services-" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left; the missing-file
        // tests rely on an empty folder.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A second call in the same test overwrites the first file, which is how the loops below load
    // one text after another. The modes used all keep owner read and write, so the rewrite
    // succeeds.
    fs::path Write(const std::string& text, mode_t mode) {
        fs::path file = dir_ / "services.json";
        // The temporary stream is flushed and closed at the end of this statement, so a load that
        // follows sees the whole text. The mode is set afterwards by chmod, because a mode given
        // at creation would be cut down by the umask.
        std::ofstream(file) << text;
        ::chmod(file.c_str(), mode);
        return file;
    }
    fs::path dir_;
};

TEST_F(ServiceConfigTest, NoFileGivesTheLoopbackDefaultsUnlessOneIsRequired) {
    // Nothing has been written yet, so the path is missing and only the `required` argument
    // differs between the two loads.
    auto config = LoadServiceConfig(dir_ / "services.json", false);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->apiHost, "http://127.0.0.1:8080/api");
    EXPECT_EQ(config->oauthHost, "http://127.0.0.1:8080/oauth/token");
    EXPECT_EQ(config->clientSecret, "dev-secret");
    EXPECT_EQ(config->socialAppId, "");
    auto required = LoadServiceConfig(dir_ / "services.json", true);
    EXPECT_FALSE(required);
    EXPECT_NE(required.error().find("services.json"), std::string::npos);
}

TEST_F(ServiceConfigTest, ModesOtherThanOwnerOnlyAreRefusedNamingTheFileButNoValue) {
    const std::string text = R"({"server":"https://api.example","client_secret":"TOPSECRET"})";
    // Each mode adds to 0600 in its own way: reading for both group and others, for the group
    // alone, for others alone, group reading with writing, and writing for others without reading.
    for (mode_t mode : {0644, 0640, 0604, 0660, 0602}) {
        // The trace prints the mode in decimal, so a failure under 0644 shows 420.
        SCOPED_TRACE(mode);
        fs::path file = Write(text, mode);
        // `required` is false on purpose: the leniency covers a missing file, not one that exists
        // and is refused.
        auto refused = LoadServiceConfig(file, false);
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error().find(file.string()), std::string::npos);
        EXPECT_NE(refused.error().find("0600"), std::string::npos);
        EXPECT_EQ(refused.error().find("TOPSECRET"), std::string::npos);
    }
    // The same text under 0600 loads, which shows that the mode alone caused the refusals above.
    fs::path file = Write(text, 0600);
    auto config = LoadServiceConfig(file, false);
    ASSERT_TRUE(config) << config.error();
    // The single "server" base yields both hosts, each with its own path appended.
    EXPECT_EQ(config->apiHost, "https://api.example/api");
    EXPECT_EQ(config->oauthHost, "https://api.example/oauth/token");
    EXPECT_EQ(config->clientSecret, "TOPSECRET");
}

// A FIFO in place of the file is refused in one line naming it, never waited on: a read that
// waited would hang the test until its time limit.
TEST_F(ServiceConfigTest, AFifoInPlaceOfTheFileIsRefusedInOneLine) {
    const fs::path file = dir_ / "services.json";
    // Mode 0600 satisfies the permission rule, so only the file's type can be the reason for
    // refusal. No writer ever opens the FIFO, so a plain blocking open for reading would not
    // return.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    for (const bool required : {false, true}) {
        auto refused = LoadServiceConfig(file, required);
        EXPECT_FALSE(refused);
        // The whole message is compared, so an added line or a different reason fails too.
        EXPECT_EQ(refused.error(), "Service configuration " + file.string() + " is not a regular file");
    }
}

TEST_F(ServiceConfigTest, BadContentIsRefusedWithoutItsValues) {
    // In turn: JSON that is no object, a value that is no text, text that is no JSON, and a
    // well-formed object whose API host is plain http outside the loopback.
    for (const char* text : {"[1,2]", "{\"client_secret\": 5}", "not json",
                             R"({"api_host":"http://api.example/api","client_secret":"TOPSECRET"})"}) {
        SCOPED_TRACE(text);
        auto refused = LoadServiceConfig(Write(text, 0600), false);
        EXPECT_FALSE(refused);
        // Only the last text contains the two strings searched for, so it is the case that gives
        // these checks their weight.
        EXPECT_EQ(refused.error().find("TOPSECRET"), std::string::npos);
        EXPECT_EQ(refused.error().find("api.example"), std::string::npos);
    }
}

TEST_F(ServiceConfigTest, TheSocialPagesComeFromTheFileAndThePlaceholdersAreOnByDefault) {
    const ServiceConfig defaults = ServiceConfig::Defaults();
    EXPECT_EQ(defaults.videoNetworkGameId, "desktop");
    EXPECT_EQ(defaults.offerNetworkKey, "desktop");
    EXPECT_EQ(SocialPagesOf(defaults).storeSite, "https://play.google.com");
    EXPECT_EQ(SocialPagesOf(defaults).otherGender.facebookUrl, "");
    // The line breaks inside the raw string are whitespace between JSON members and do not affect
    // the values.
    auto config = LoadServiceConfig(Write(R"({"male_facebook_url":"https://social.example/lantern",
        "male_twitter_app_url":"twitter://user?screen_name=lantern","female_instagram_url":"https://pics.example/l",
        "vk_community_url":"https://vk.example/l","video_network_game_id":""})",
                                          0600),
                                    false);
    ASSERT_TRUE(config) << config.error();
    const ServerClient::SocialPages pages = SocialPagesOf(*config);
    // Keys starting with "male_" land in heroGender2 and those starting with "female_" in
    // otherGender.
    EXPECT_EQ(pages.heroGender2.facebookUrl, "https://social.example/lantern");
    EXPECT_EQ(pages.heroGender2.twitterAppUrl, "twitter://user?screen_name=lantern");
    EXPECT_EQ(pages.otherGender.instagramUrl, "https://pics.example/l");
    EXPECT_EQ(pages.otherGender.facebookUrl, "");
    EXPECT_EQ(pages.vkCommunityUrl, "https://vk.example/l");
    // The file does not name the store site, so the default stays while the pages around it are
    // replaced.
    EXPECT_EQ(pages.storeSite, "https://play.google.com");
    // An empty text in the file overrides the default "desktop", unlike a key left out, which
    // keeps it.
    EXPECT_EQ(config->videoNetworkGameId, "");  // switched off
    auto refused = LoadServiceConfig(Write(R"({"store_site": 7})", 0600), false);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("\"store_site\" is not a text"), std::string::npos);
}

// Every advertising value reaches the ads service as the file has it, an empty one as empty
// (which switches that network or unit off); by default the desktop's placeholders are on,
// but for the segmented interstitial.
TEST_F(ServiceConfigTest, EveryAdIdReachesTheAdsServiceAndAnEmptyOneSwitchesItOff) {
    // Puts the five values in a fixed order, so one comparison covers them all and a failure
    // prints the whole list.
    const auto ids = [](const Platform::AdsConfig& a) {
        return std::vector<std::string>{a.videoNetworkGameId, a.offerNetworkKey, a.interstitialNetworkId,
                                        a.interstitialUnitId, a.segmentedInterstitialUnitId};
    };
    ProtectedConstants::Install(ServiceConfig::Defaults());
    EXPECT_EQ(ids(ProtectedConstants::AdIds()),
              (std::vector<std::string>{"desktop", "desktop", "desktop", "desktop-interstitial", ""}));
    // The three filled values differ from one another, so one that landed in another's place would
    // show. The two empty ones replace defaults that were not empty.
    auto config = LoadServiceConfig(Write(R"({"video_network_game_id":"","offer_network_key":"key-3",
        "interstitial_network_id":"app-9","interstitial_unit_id":"","segmented_interstitial_unit_id":"seg-2"})",
                                          0600),
                                    false);
    ASSERT_TRUE(config) << config.error();
    // Replaces the defaults installed above; without this call AdIds would still return them.
    ProtectedConstants::Install(*config);
    EXPECT_EQ(ids(ProtectedConstants::AdIds()), (std::vector<std::string>{"", "key-3", "app-9", "", "seg-2"}));
}

TEST_F(ServiceConfigTest, TheDesktopGameServicesPlayerComesFromTheFile) {
    EXPECT_EQ(ServiceConfig::Defaults().gameServicesAppId, "");  // no sign-in by default
    EXPECT_EQ(ServiceConfig::Defaults().gameServicesPlayerId, "");
    auto config = LoadServiceConfig(
        Write(R"({"game_services_app_id":"desktop","game_services_player_id":"g4815162342"})", 0600), false);
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->gameServicesAppId, "desktop");
    EXPECT_EQ(config->gameServicesPlayerId, "g4815162342");
    // The id sits inside an array, so the type is wrong although the value is present. The refusal
    // must name the key and still not quote the id.
    auto refused = LoadServiceConfig(Write(R"({"game_services_player_id": ["g4815162342"]})", 0600), false);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("\"game_services_player_id\" is not a text"), std::string::npos);
    EXPECT_EQ(refused.error().find("g4815162342"), std::string::npos);
}

// A key the app does not know (a misspelt one) is kept aside for a warning that names it, never
// its value; the known keys take effect all the same. Whether the file named the server is told
// apart from the loopback default.
TEST_F(ServiceConfigTest, UnknownKeysAreNamedAndWhetherTheServerIsNamedIsKnown) {
    // "sever" stands for a misspelt "server": it must not set the host, so the loopback address
    // remains below.
    auto config = LoadServiceConfig(
        Write(R"({"sever":"https://api.example","client_secret":"s3","store_site":"https://store.example",
        "game_services_player_id":"g1","extra":"TOPSECRET"})",
              0600),
        false);
    ASSERT_TRUE(config) << config.error();
    // The names come back sorted, not in the file's order, where "sever" stands before "extra".
    EXPECT_EQ(config->unknownKeys, (std::vector<std::string>{"extra", "sever"}));
    EXPECT_FALSE(config->serverNamed);
    EXPECT_EQ(config->apiHost, "http://127.0.0.1:8080/api");
    EXPECT_EQ(config->clientSecret, "s3");
    // Either key alone counts as naming the server, and neither is reported as unknown.
    for (const char* text : {R"({"server":"https://api.example"})", R"({"api_host":"https://api.example/api"})"}) {
        auto named = LoadServiceConfig(Write(text, 0600), false);
        ASSERT_TRUE(named) << named.error();
        EXPECT_TRUE(named->serverNamed) << text;
        EXPECT_TRUE(named->unknownKeys.empty()) << text;
    }
    // A missing file loads without error but names no server, the same answer as a file that
    // leaves it out.
    auto none = LoadServiceConfig(dir_ / "missing.json", false);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->serverNamed);
}

TEST(HostRule, ACheckedConfigurationNamesTheHostThatBreaksIt) {
    ServiceConfig config = ServiceConfig::Defaults();
    EXPECT_TRUE(CheckServiceHosts(config));
    config.UseServer("https://api.example");
    EXPECT_TRUE(CheckServiceHosts(config));
    // Each copy starts from an allowed configuration and breaks one host, so the refusal can only
    // be about that one.
    ServiceConfig api = config;
    api.apiHost = "http://api.example/api";
    auto refused = CheckServiceHosts(api);
    EXPECT_FALSE(refused);
    // Position 0 means the message begins with the setting's name, not merely that it contains it.
    EXPECT_EQ(refused.error().find("the API host"), 0u) << refused.error();
    EXPECT_EQ(refused.error().find("api.example"), std::string::npos);
    ServiceConfig token = config;
    token.oauthHost = "http://api.example/oauth/token";
    refused = CheckServiceHosts(token);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error().find("the token host"), 0u) << refused.error();
}

TEST(ProtectedConstantsTest, ValuesAreDecipheredOnEachCallAndTheKeyWraps) {
    const uint8_t key[] = {1, 2, 3};
    auto enciphered = ProtectedConstants::Encipher("abcdefg", key);
    // Index 3 wraps to the first of the three key bytes: 'd' is 100, and 100 XOR 1 is 101.
    EXPECT_EQ(enciphered[3], static_cast<uint8_t>('d' ^ 1));
    EXPECT_EQ(ProtectedConstants::Decode(enciphered, key), "abcdefg");
    EXPECT_EQ(ProtectedConstants::Decode({}, key), "");

    ServiceConfig config = ServiceConfig::Defaults();
    config.UseServer("http://127.0.0.1:4321");
    config.videoNetworkGameId = "game-7";
    ProtectedConstants::Install(config);
    EXPECT_EQ(ProtectedConstants::ApiHost(), "http://127.0.0.1:4321/api");
    EXPECT_EQ(ProtectedConstants::OAuthHost(), "http://127.0.0.1:4321/oauth/token");
    EXPECT_EQ(ProtectedConstants::VideoNetworkGameId(), "game-7");
    // Read a second time because deciphering must leave the held bytes unchanged; undoing the XOR
    // in place would make this call return garbage.
    EXPECT_EQ(ProtectedConstants::VideoNetworkGameId(), "game-7");
    EXPECT_EQ(ProtectedConstants::SegmentedInterstitialUnitId(), "");
}

}  // namespace
}  // namespace Taleweave::App
