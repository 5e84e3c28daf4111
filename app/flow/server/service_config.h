#pragma once
// The app's service configuration: the server's hosts, the OAuth client secret and the ids and
// keys of the outside services, and the product's social pages. Values come from the file named
// by TW_SERVICE_CONFIG, else <config dir>/"services.json"; without a file the development
// defaults hold (the loopback server, the development secret, the desktop's placeholder video,
// offer wall and standard interstitial on, the segmented interstitial and every other outside
// service off, no social page). The file is read only when it
// belongs to the user and nobody else may read or write it (mode 0600). API and token hosts
// follow the address rule (platform/net/address_rule.h). No value is ever logged or put in an error.
//
// ProtectedConstants keeps the values enciphered in memory and deciphers one on every call.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/server/server_client.h"
#include "common/result.h"
#include "platform/services/ads_service.h"

namespace Taleweave::App {

struct ServiceConfig {
    std::string apiHost;
    std::string oauthHost;
    std::string clientSecret;
    std::string attributionDevKey;
    std::string socialAppId;
    std::string gameServicesAppId;
    std::string videoNetworkGameId;
    std::string offerNetworkKey;
    std::string interstitialNetworkId;
    std::string interstitialUnitId;
    std::string segmentedInterstitialUnitId;
    // The player the desktop's game services sign in ("game_services_player_id"): the account
    // id of the login when the build has game services (`gameServicesAppId`). Empty: the
    // sign-in fails and the login carries no account id.
    std::string gameServicesPlayerId;
    // The social pages by key (kSocialPageKeys); not secret, so kept as they are. A missing
    // or empty page is no link.
    std::map<std::string, std::string> socialPages;
    // What the file held beside the values: whether it named the server ("server" or
    // "api_host"; without, the loopback default holds), and the keys it held that are none of
    // the above (a misspelt one, say), for a warning; never their values.
    bool serverNamed = false;
    std::vector<std::string> unknownKeys;

    // The pages of dramas whose hero is male ("male_...") and of every other drama
    // ("female_..."): each network's web page and the same page in its app; the community
    // page for readers of Russian; the store's web site.
    static constexpr const char* kSocialPageKeys[] = {"male_facebook_url",    "male_facebook_app_url",
                                                      "male_instagram_url",   "male_instagram_app_url",
                                                      "male_twitter_url",     "male_twitter_app_url",
                                                      "female_facebook_url",  "female_facebook_app_url",
                                                      "female_instagram_url", "female_instagram_app_url",
                                                      "female_twitter_url",   "female_twitter_app_url",
                                                      "vk_community_url",     "store_site"};

    // The loopback server on port 8080 with the shared endpoint paths, the development
    // secret, the desktop's stand-ins of the video, offer-wall and interstitial networks (the
    // segmented interstitial unit left empty), and the store's site.
    static ServiceConfig Defaults();
    // Points both hosts at a server's base URL ("http://127.0.0.1:PORT").
    void UseServer(std::string_view baseUrl);
};

// The environment variable naming the configuration file.
inline constexpr std::string_view kServiceConfigVariable = "TW_SERVICE_CONFIG";
inline constexpr std::string_view kServiceConfigFileName = "services.json";

// The file to read: TW_SERVICE_CONFIG when set and not empty, else `configDir`/services.json.
std::filesystem::path ServiceConfigPath(const std::filesystem::path& configDir);

// Reads `file` over the defaults. A missing file gives the defaults when `required` is false.
// Fails, with a reason naming the file and what is wrong but no value, when the file is not the
// user's own, is open to others, is no JSON object of texts, or names a host that is not
// allowed.
Common::Result<ServiceConfig> LoadServiceConfig(const std::filesystem::path& file, bool required);
// The server client's social pages of a configuration.
ServerClient::SocialPages SocialPagesOf(const ServiceConfig& config);

// Checks the host rule on a configuration; fails with a reason naming the setting.
Common::Result<void> CheckServiceHosts(const ServiceConfig& config);

class ProtectedConstants {
public:
    // Replaces the held values (a fresh key is drawn each time).
    static void Install(const ServiceConfig& config);

    static std::string ApiHost();
    static std::string OAuthHost();
    static std::string ClientSecret();
    static std::string AttributionDevKey();
    static std::string SocialAppId();
    static std::string GameServicesAppId();
    static std::string VideoNetworkGameId();
    static std::string OfferNetworkKey();
    static std::string InterstitialNetworkId();
    static std::string InterstitialUnitId();
    static std::string SegmentedInterstitialUnitId();
    // The five advertising values as the ads service takes them: an empty one switches its
    // network (or interstitial unit) off.
    static Platform::AdsConfig AdIds();

    // Each byte XORed with the key byte at the same place, the key repeating; as UTF-8 text.
    static std::string Decode(std::span<const uint8_t> enciphered, std::span<const uint8_t> key);
    static std::vector<uint8_t> Encipher(std::string_view text, std::span<const uint8_t> key);
};

}  // namespace Taleweave::App
