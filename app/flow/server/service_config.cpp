#include "app/flow/server/service_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/net/address_rule.h"
#include "records/apis/server_endpoints.h"

namespace Taleweave::App {

namespace {

constexpr std::string_view kDefaultServer = "http://127.0.0.1:8080";
constexpr std::string_view kDevelopmentSecret = "dev-secret";

struct Field {
    const char* key;
    std::string ServiceConfig::*member;
};

constexpr std::array<Field, 11> kFields = {{
    {"api_host", &ServiceConfig::apiHost},
    {"oauth_host", &ServiceConfig::oauthHost},
    {"client_secret", &ServiceConfig::clientSecret},
    {"attribution_dev_key", &ServiceConfig::attributionDevKey},
    {"social_app_id", &ServiceConfig::socialAppId},
    {"game_services_app_id", &ServiceConfig::gameServicesAppId},
    {"video_network_game_id", &ServiceConfig::videoNetworkGameId},
    {"offer_network_key", &ServiceConfig::offerNetworkKey},
    {"interstitial_network_id", &ServiceConfig::interstitialNetworkId},
    {"interstitial_unit_id", &ServiceConfig::interstitialUnitId},
    {"segmented_interstitial_unit_id", &ServiceConfig::segmentedInterstitialUnitId},
}};

}  // namespace

ServiceConfig ServiceConfig::Defaults() {
    ServiceConfig config;
    config.UseServer(kDefaultServer);
    config.clientSecret = std::string(kDevelopmentSecret);
    // The desktop's placeholders take any id; a file may switch them off with an empty one.
    config.videoNetworkGameId = "desktop";
    config.offerNetworkKey = "desktop";
    config.interstitialNetworkId = "desktop";
    config.interstitialUnitId = "desktop-interstitial";
    config.socialPages["store_site"] = "https://play.google.com";
    return config;
}

ServerClient::SocialPages SocialPagesOf(const ServiceConfig& config) {
    const auto page = [&config](const char* key) {
        auto it = config.socialPages.find(key);
        return it == config.socialPages.end() ? std::string() : it->second;
    };
    const auto set = [&page](const std::string& prefix) {
        ServerClient::SocialPageSet out;
        out.facebookUrl = page((prefix + "facebook_url").c_str());
        out.facebookAppUrl = page((prefix + "facebook_app_url").c_str());
        out.instagramUrl = page((prefix + "instagram_url").c_str());
        out.instagramAppUrl = page((prefix + "instagram_app_url").c_str());
        out.twitterUrl = page((prefix + "twitter_url").c_str());
        out.twitterAppUrl = page((prefix + "twitter_app_url").c_str());
        return out;
    };
    ServerClient::SocialPages pages;
    pages.heroGender2 = set("male_");
    pages.otherGender = set("female_");
    pages.vkCommunityUrl = page("vk_community_url");
    pages.storeSite = page("store_site");
    return pages;
}

void ServiceConfig::UseServer(std::string_view baseUrl) {
    apiHost = Records::EndpointUrl(baseUrl, Records::kApiPath);
    oauthHost = Records::EndpointUrl(baseUrl, Records::kTokenPath);
}

std::filesystem::path ServiceConfigPath(const std::filesystem::path& configDir) {
    const char* named = std::getenv(std::string(kServiceConfigVariable).c_str());
    if (named && *named) return std::filesystem::path(named);
    return configDir / std::string(kServiceConfigFileName);
}

Common::Result<void> CheckServiceHosts(const ServiceConfig& config) {
    if (!Platform::IsAllowedAddress(config.apiHost)) {
        return Common::Fail(
            "the API host is not an https address (plain http is allowed on the loopback interface only)");
    }
    if (!Platform::IsAllowedAddress(config.oauthHost)) {
        return Common::Fail(
            "the token host is not an https address (plain http is allowed on the loopback interface only)");
    }
    return {};
}

Common::Result<ServiceConfig> LoadServiceConfig(const std::filesystem::path& file, bool required) {
    const std::string name = file.string();
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        int code = errno;
        if (code == ENOENT && !required) {
            return ServiceConfig::Defaults();
        }
        return Common::Fail("Service configuration " + name + " cannot be opened: " + std::strerror(code));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Common::Fail("Service configuration " + name + " is not a regular file");
    }
    if (info.st_uid != ::geteuid()) {
        ::close(fd);
        return Common::Fail("Service configuration " + name + " does not belong to this user");
    }
    if ((info.st_mode & 0077) != 0) {
        ::close(fd);
        return Common::Fail("Service configuration " + name +
                            " may be read or written by others; its mode must be 0600");
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > (1u << 20)) break;
    }
    ::close(fd);
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return Common::Fail("Service configuration " + name + " is not a JSON object");
    }
    ServiceConfig config = ServiceConfig::Defaults();
    config.serverNamed = json.contains("server") || json.contains("api_host");
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        const auto known = [&key](const char* candidate) { return key == candidate; };
        const bool isField = std::any_of(kFields.begin(), kFields.end(), [&](const Field& f) { return known(f.key); });
        const bool isPage =
            std::any_of(std::begin(ServiceConfig::kSocialPageKeys), std::end(ServiceConfig::kSocialPageKeys), known);
        if (!isField && !isPage && key != "server" && key != "game_services_player_id") {
            config.unknownKeys.push_back(key);
        }
    }
    if (auto server = json.find("server"); server != json.end()) {
        if (!server->is_string()) {
            return Common::Fail("Service configuration " + name + ": \"server\" is not a text");
        }
        config.UseServer(server->get<std::string>());
    }
    for (const Field& field : kFields) {
        auto it = json.find(field.key);
        if (it == json.end()) continue;
        if (!it->is_string()) {
            return Common::Fail("Service configuration " + name + ": \"" + field.key + "\" is not a text");
        }
        config.*field.member = it->get<std::string>();
    }
    if (auto player = json.find("game_services_player_id"); player != json.end()) {
        if (!player->is_string()) {
            return Common::Fail("Service configuration " + name + ": \"game_services_player_id\" is not a text");
        }
        config.gameServicesPlayerId = player->get<std::string>();
    }
    for (const char* key : ServiceConfig::kSocialPageKeys) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        if (!it->is_string()) {
            return Common::Fail("Service configuration " + name + ": \"" + key + "\" is not a text");
        }
        config.socialPages[key] = it->get<std::string>();
    }
    if (Common::Result<void> hosts = CheckServiceHosts(config); !hosts) {
        return Common::Fail("Service configuration " + name + ": " + hosts.error());
    }
    return config;
}

namespace {

// The service constants, each enciphered with a key of this run.
struct MaskedConstants {
    std::mutex mutex;
    std::vector<uint8_t> key;
    std::array<std::vector<uint8_t>, kFields.size()> values;
    bool installed = false;
};

// One per process: the constants are the program's own, read through static operations.
MaskedConstants& ProcessConstants() {
    static MaskedConstants constants;
    return constants;
}

std::string Value(size_t index) {
    MaskedConstants& constants = ProcessConstants();
    {
        std::lock_guard lock(constants.mutex);
        if (constants.installed) return ProtectedConstants::Decode(constants.values[index], constants.key);
    }
    ProtectedConstants::Install(ServiceConfig::Defaults());
    std::lock_guard lock(constants.mutex);
    return ProtectedConstants::Decode(constants.values[index], constants.key);
}

}  // namespace

void ProtectedConstants::Install(const ServiceConfig& config) {
    MaskedConstants& constants = ProcessConstants();
    std::lock_guard lock(constants.mutex);
    std::random_device device;
    constants.key.resize(32);
    for (uint8_t& b : constants.key) b = static_cast<uint8_t>(device() & 0xFFu);
    for (size_t i = 0; i < kFields.size(); ++i)
        constants.values[i] = Encipher(config.*kFields[i].member, constants.key);
    constants.installed = true;
}

std::string ProtectedConstants::Decode(std::span<const uint8_t> enciphered, std::span<const uint8_t> key) {
    std::string out(enciphered.size(), '\0');
    for (size_t i = 0; i < enciphered.size(); ++i) {
        uint8_t k = key.empty() ? 0 : key[i % key.size()];
        out[i] = static_cast<char>(enciphered[i] ^ k);
    }
    return out;
}

std::vector<uint8_t> ProtectedConstants::Encipher(std::string_view text, std::span<const uint8_t> key) {
    std::vector<uint8_t> out(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t k = key.empty() ? 0 : key[i % key.size()];
        out[i] = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ k);
    }
    return out;
}

std::string ProtectedConstants::ApiHost() { return Value(0); }
std::string ProtectedConstants::OAuthHost() { return Value(1); }
std::string ProtectedConstants::ClientSecret() { return Value(2); }
std::string ProtectedConstants::AttributionDevKey() { return Value(3); }
std::string ProtectedConstants::SocialAppId() { return Value(4); }
std::string ProtectedConstants::GameServicesAppId() { return Value(5); }
std::string ProtectedConstants::VideoNetworkGameId() { return Value(6); }
std::string ProtectedConstants::OfferNetworkKey() { return Value(7); }
std::string ProtectedConstants::InterstitialNetworkId() { return Value(8); }
std::string ProtectedConstants::InterstitialUnitId() { return Value(9); }
std::string ProtectedConstants::SegmentedInterstitialUnitId() { return Value(10); }

Platform::AdsConfig ProtectedConstants::AdIds() {
    Platform::AdsConfig ads;
    ads.offerNetworkKey = OfferNetworkKey();
    ads.interstitialNetworkId = InterstitialNetworkId();
    ads.interstitialUnitId = InterstitialUnitId();
    ads.segmentedInterstitialUnitId = SegmentedInterstitialUnitId();
    ads.videoNetworkGameId = VideoNetworkGameId();
    return ads;
}

}  // namespace Taleweave::App
