#pragma once
// What the test server offers: the drama with its episodes, the languages and their texts,
// the shop, the premium choices, the constants and the numbers of its economy. A built-in
// catalogue serves when the content folder has no "catalog.json"; the file holds the same
// members in JSON (the records as their JSON images; see CatalogHelp).

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "records/apis/server_apis.h"

namespace Taleweave::Tools {

struct LanguageTexts {
    std::string version;
    std::vector<std::pair<std::string, std::string>> entries;  // text id to text, in order
};

struct Economy {
    int32_t start_ticket = 5;
    int32_t start_ruby = 50;
    int32_t start_point = 0;
    int32_t max_ticket = 5;         // the free refill fills up to this
    int32_t refill_seconds = 3600;  // from a spent ticket to the next free refill
    // Once per account, with its first login. The app shows a login bonus of rubies only (a
    // ticket bonus it logs as an error), so the demo grants no tickets then.
    int32_t login_bonus_ticket = 0;
    int32_t login_bonus_ruby = 10;
    int32_t chapter_bonus_ticket = 0;  // for the first end of each chapter
    int32_t chapter_bonus_ruby = 5;
    int32_t video_bonus_seconds = 600;  // from one video bonus to the next
    int32_t minigame_points = 10;
    int32_t minigame_prize = 1;
    int32_t minigame_seconds = 86400;  // from one spin to the next
};

struct Catalog {
    Records::DramaInfo drama;  // its manifest_list is the server's to fill
    std::vector<Records::LanguageInfo> languages;
    std::map<int32_t, LanguageTexts> texts;  // by language id
    std::vector<Records::ShopProduct> shop_products;
    std::vector<Records::ExchangeOffer> exchange_offers;
    std::vector<Records::LocalProduct> local_products;
    std::vector<std::pair<std::string, std::string>> constants;  // "constants_version" among them
    Records::AdBonusInfo ad_bonus;
    // The house banners of the login answer. An image that names no scheme is a path on this
    // server, sent as its full address.
    std::vector<Records::AdBanner> ad_banners;
    Economy economy;
    // Content files kept under a customer key: path to the 32-character key.
    std::vector<std::pair<std::string, std::string>> content_keys;

    static Catalog BuiltIn();
    // The catalogue of a "catalog.json"; members it leaves out keep the built-in values.
    // Fails with the reason, the catalogue kept as it was, when the file cannot be read or does
    // not fit.
    Common::Result<void> LoadJson(const std::filesystem::path& path);

    // Leaves in each language's texts only the keys of kProtocolTextKeys: the table of a
    // server that knows the protocol alone, not the keys the app named for its own screens.
    void KeepProtocolTexts();

    const Records::LanguageInfo* FindLanguage(int32_t id) const;
    const Records::ShopProduct* FindStoreProduct(const std::string& storeProductId) const;
    const Records::ExchangeOffer* FindExchange(int32_t assetId) const;
    std::string ConstantsVersion() const;
};

// The text keys the protocol names for the server to send (messages of the flow, the shop and
// the bonuses, the default names, the app list's addresses, ...).
extern const std::vector<std::string_view> kProtocolTextKeys;

// What "catalog.json" may hold, for --help.
std::string CatalogHelp();

}  // namespace Taleweave::Tools
