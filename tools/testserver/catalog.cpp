/*
 * Builds the demo catalogue in code, lays a JSON file over it and answers lookups by id. Loading
 * works on a copy that replaces the catalogue only once the entire file has been accepted, so a
 * failed load changes nothing. Unknown member names are errors at the top level and inside the
 * economy. The lookups are linear scans that return pointers into the catalogue's own vectors, so
 * such a pointer must not be kept across a later load or a change to those lists.
 */
#include "tools/testserver/catalog.h"

#include <algorithm>
#include <exception>

#include "common/file_io.h"
#include "common/reflect/json_image.h"

namespace Taleweave::Tools {
namespace {

using Records::AssetGroup;
using Json = Common::JsonImage;

Records::LanguageInfo Language(int32_t id, std::string title, std::string version, std::string iso) {
    Records::LanguageInfo l;
    l.id = id;
    l.title = std::move(title);
    l.version = std::move(version);
    l.iso = std::move(iso);
    return l;
}

// `amount` and `bonus` are kept apart here but credited together: the built-in ruby product with
// 100 and 10 raises the balance by 110.
Records::ShopProduct Product(int32_t id, AssetGroup group, std::string title, std::string storeId, std::string price,
                             int32_t amount, int32_t bonus) {
    Records::ShopProduct p;
    p.shop_product_id = id;
    p.asset_group_id = group;
    p.title = std::move(title);
    p.desc = "";
    p.store_product_id = std::move(storeId);
    p.price = std::move(price);
    p.amount = amount;
    p.bonus = bonus;
    return p;
}

// Converts each element in order. An exception from one element leaves through LoadJson's handler,
// so a single bad record rejects the whole file and not just itself.
template <class T>
std::vector<T> RecordList(const Json& j) {
    std::vector<T> out;
    for (const auto& item : j) out.push_back(Common::FromJson<T>(item));
    return out;
}

}  // namespace

// KeepProtocolTexts compares these exactly, case included, and their order has no effect. A key
// missing here disappears from every language once that method runs, so a new protocol text has to
// be added to this list as well as to the catalogue.
const std::vector<std::string_view> kProtocolTextKeys = {
    // the flow: errors, the language list, maintenance, updates, the default names, the app list
    "NETWORK_DEFAULT_ERROR", "CDN_ERROR", "NOT_ENOUGH_AVAILABLE_SPACE", "CHOOSE_LANGUAGE", "MAINTENANCE_TITLE",
    "MAINTENANCE_MESSAGE", "MAINTENANCE_MESSAGE2", "FORCE_UPDATE_MESSAGE", "DEFAULT_MALE_NAME", "DEFAULT_FEMALE_NAME",
    "APP_LIST_MALE_URL", "APP_LIST_FEMALE_URL",
    // modals, the menu's questions, restarts
    "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_RESTART_GAME", "SETTING_NAME", "EPISODE_DATA_RESET", "RESTART_EPISODE",
    "RESTART_CHAPTER", "RESTART_CONFIRM_MESSAGE", "RESTART_FINAL_CHAPTER", "RESTART_FROM_FIRST",
    "REVIEW_THANK_YOU_MESSAGE",
    // the shop, shortages, points and bonuses, adverts, reminders
    "PURCHASE_COMPLETE", "PURCHASE_FAILED", "EXCHANGE_COMPLETE", "EXCHANGE_FAILED", "MS_NOT_ENOUGH_RUBY",
    "MS_NOT_ENOUGH_POINT", "GET_TICKET_NOW", "NOT_ENOUGH_RUBY_TO_CHOICE", "POINT_GET_COMPLETE", "LOGIN_BONUS_TITLE",
    "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE", "CHAPTER_COMPLETE_BONUS_TITLE",
    "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "GET_ADBONUS_POINT",
    "GET_ADBONUS_MULTIPLE_POINT", "NO_AD_ERROR", "NO_AD_ERROR_2", "TICKET_REFILL_TITLE", "TICKET_REFILL_MESSAGE",
    "REMIND_USER_IN_A_WEEK_TITLE", "REMIND_USER_IN_A_WEEK"};

// Filters the texts held at the time of the call, so it has to run after LoadJson; texts loaded
// later would come in unfiltered. A language left with no entries still keeps its id and version.
void Catalog::KeepProtocolTexts() {
    for (auto& [id, set] : texts) {
        std::erase_if(set.entries, [](const std::pair<std::string, std::string>& entry) {
            return std::find(kProtocolTextKeys.begin(), kProtocolTextKeys.end(), entry.first) ==
                   kProtocolTextKeys.end();
        });
    }
}

// The records refer to each other by number, and nothing here checks the links: the premium choice
// names drama 1 and episode 101, and the texts are filed under language id 1. Change such an id in
// all its places together.
Catalog Catalog::BuiltIn() {
    Catalog c;
    c.drama.drama_id = 1;
    c.drama.version = "1";
    c.drama.serial = 1;
    c.drama.title = "Demo drama";
    c.drama.package_name = "com.taleweave.demo";
    c.drama.comment = "";
    c.drama.desc = "";
    c.drama.drama_type_id = 1;
    c.drama.sex = Records::DramaSex::Male;
    Records::EpisodeInfo episode;
    episode.episode_id = 101;
    episode.key = "ep1";
    episode.title = "Episode 1";
    episode.desc = "";
    episode.story_id = 1;
    episode.episode_type = 0;
    episode.chapter_num = 3;
    episode.drama_id = 1;
    c.drama.episode_list = std::vector<Records::Nullable<Records::EpisodeInfo>>{episode};
    // An empty list, not an unset one; the real manifests are filled in by the server.
    c.drama.manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{};

    c.languages = {Language(1, "English", "1", "en")};
    // The map key is the language's id from the line above, and the "1" inside is the version of
    // this text set, not the id.
    c.texts[1] = LanguageTexts{"1",
                               {{"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again."},
                                {"NOT_ENOUGH_AVAILABLE_SPACE", "There is not enough free space on the device."},
                                {"CDN_ERROR", "The content could not be downloaded."},
                                {"DEFAULT_MALE_NAME", "Ren"},
                                {"DEFAULT_FEMALE_NAME", "Rin"}}};
    c.shop_products = {Product(1, AssetGroup::Ruby, "100 rubies", "ruby_100", "0.99", 100, 10),
                       Product(2, AssetGroup::Ticket, "10 tickets", "ticket_10", "1.99", 10, 0)};
    // The asset_ fields say what the user receives and the ex_asset_ fields what it costs: one
    // exchange takes 10 rubies and gives 1 ticket.
    Records::ExchangeOffer offer;
    offer.asset_id = 1;
    offer.asset_group_id = AssetGroup::Ticket;
    offer.asset_num = 1;
    offer.ex_asset_group_id = AssetGroup::Ruby;
    offer.ex_asset_num = 10;
    offer.title = "1 ticket";
    offer.desc = "";
    c.exchange_offers = {offer};
    Records::LocalProduct choice;
    choice.id = 1;
    choice.key = "premium_choice_1";
    choice.extra_value = 0;
    choice.drama_id = 1;
    choice.episode_id = 101;
    choice.chapter_id = 1;
    choice.price = 20;
    choice.ticket = 0;
    c.local_products = {choice};
    // ConstantsVersion reads this entry by name, so it belongs in the list even when there are no
    // other constants.
    c.constants = {{"constants_version", "1"}};
    c.ad_bonus.bonus = 1;
    // Two other dramas of the maker, with the server's own pictures: one shown when the reader
    // leaves the menu, one when the app comes back or the mini-game is left.
    const auto banner = [](const char* package, const char* image, std::vector<Records::String> at) {
        Records::AdBanner b;
        b.url = std::string("https://play.google.com/store/apps/details?id=") + package;
        b.image = image;
        b.package_name = package;
        b.weight = 1;
        b.at = std::move(at);
        return b;
    };
    c.ad_banners = {banner("com.taleweave.moonlit", "banners/moonlit.png", {"menu"}),
                    banner("com.taleweave.sunrise", "banners/sunrise.png", {"back", "slot"})};
    return c;
}

// Lists and maps named in the file replace the present ones whole, while the economy is merged
// number by number. Failures come back as a result carrying the path and the reason; standard
// exceptions thrown while parsing or converting do not leave the method.
Common::Result<void> Catalog::LoadJson(const std::filesystem::path& path) {
    auto bytes = Common::ReadWholeFile(path, 64u * 1024u * 1024u);
    if (!bytes) return Common::Fail("cannot read " + path.string());
    try {
        Json j = Json::parse(bytes->begin(), bytes->end());
        // Starting from the present state is what lets omitted members keep their values. It also
        // means a second load builds on the first, not on the built-in catalogue.
        Catalog c = *this;
        for (const auto& [key, value] : j.items()) {
            if (key == "drama") {
                c.drama = Common::FromJson<Records::DramaInfo>(value);
            } else if (key == "languages") {
                c.languages = RecordList<Records::LanguageInfo>(value);
            } else if (key == "texts") {
                // Languages are not merged: a file that gives texts for language 2 alone drops the
                // built-in texts of language 1.
                c.texts.clear();
                for (const auto& [id, set] : value.items()) {
                    LanguageTexts texts;
                    texts.version = set.at("version").get<std::string>();
                    for (const auto& [textId, text] : set.at("entries").items()) {
                        texts.entries.emplace_back(textId, text.get<std::string>());
                    }
                    // JSON member names are strings, so the id is converted here. A name such as
                    // "en" makes stoi throw, which fails the load.
                    c.texts[std::stoi(id)] = std::move(texts);
                }
            } else if (key == "shop_products") {
                c.shop_products = RecordList<Records::ShopProduct>(value);
            } else if (key == "exchange_offers") {
                c.exchange_offers = RecordList<Records::ExchangeOffer>(value);
            } else if (key == "local_products") {
                c.local_products = RecordList<Records::LocalProduct>(value);
            } else if (key == "constants") {
                // Replaced as a whole, so a file with its own constants must repeat
                // "constants_version" or ConstantsVersion returns an empty string.
                c.constants.clear();
                for (const auto& [name, text] : value.items()) c.constants.emplace_back(name, text.get<std::string>());
            } else if (key == "content_keys") {
                c.content_keys.clear();
                for (const auto& [file, text] : value.items())
                    c.content_keys.emplace_back(file, text.get<std::string>());
            } else if (key == "ad_banners") {
                c.ad_banners = RecordList<Records::AdBanner>(value);
            } else if (key == "ad_bonus") {
                c.ad_bonus = Common::FromJson<Records::AdBonusInfo>(value);
            } else if (key == "economy") {
                // Refers to the copy, so numbers already written are discarded if a later member
                // fails. Only the named fields change: {"start_ruby": 80} leaves start_ticket at
                // its present value.
                Economy& e = c.economy;
                for (const auto& [name, number] : value.items()) {
                    int32_t* field = nullptr;
                    // Maps each JSON name to the field it sets. A new economy number needs a row
                    // here, or a file that uses it is refused, and a mention in CatalogHelp.
                    const std::pair<const char*, int32_t*> fields[] = {
                        {"start_ticket", &e.start_ticket},
                        {"start_ruby", &e.start_ruby},
                        {"start_point", &e.start_point},
                        {"max_ticket", &e.max_ticket},
                        {"refill_seconds", &e.refill_seconds},
                        {"login_bonus_ticket", &e.login_bonus_ticket},
                        {"login_bonus_ruby", &e.login_bonus_ruby},
                        {"chapter_bonus_ticket", &e.chapter_bonus_ticket},
                        {"chapter_bonus_ruby", &e.chapter_bonus_ruby},
                        {"video_bonus_seconds", &e.video_bonus_seconds},
                        {"minigame_points", &e.minigame_points},
                        {"minigame_prize", &e.minigame_prize},
                        {"minigame_seconds", &e.minigame_seconds}};
                    for (const auto& [n, f] : fields) {
                        if (name == n) field = f;
                    }
                    // A misspelling such as "start_rubies" stops the load instead of being quietly
                    // ignored; the check also guards the write through `field` below.
                    if (!field) throw std::runtime_error("unknown economy member \"" + name + "\"");
                    *field = number.get<int32_t>();
                }
            } else {
                // Also refuses a misspelt section name, which would otherwise leave the built-in
                // values in use without a sign.
                throw std::runtime_error("unknown member \"" + key + "\"");
            }
        }
        // A drama given without episodes gets an empty list, so after a successful load the list
        // is present.
        if (!c.drama.episode_list) c.drama.episode_list.emplace();
        // Discards any manifests the file gave, because that list belongs to the server. It has to
        // come after the loop, where "drama" may have replaced the whole record.
        c.drama.manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{};
        *this = std::move(c);
        return {};
    } catch (const std::exception& e) {
        return Common::Fail(path.string() + ": " + e.what());
    }
}

// Null when no language has the id. If an id occurs twice, the first in catalogue order wins, as
// in the two lookups below.
const Records::LanguageInfo* Catalog::FindLanguage(int32_t id) const {
    for (const auto& l : languages) {
        if (l.id == id) return &l;
    }
    return nullptr;
}

// Searches by the store's text id, such as "ruby_100", not by the numeric shop_product_id.
const Records::ShopProduct* Catalog::FindStoreProduct(const std::string& storeProductId) const {
    for (const auto& p : shop_products) {
        if (p.store_product_id == storeProductId) return &p;
    }
    return nullptr;
}

// The key is the offer's own asset_id, not the asset group it gives: the built-in ticket offer is
// found under 1.
const Records::ExchangeOffer* Catalog::FindExchange(int32_t assetId) const {
    for (const auto& o : exchange_offers) {
        if (o.asset_id == assetId) return &o;
    }
    return nullptr;
}

// An empty string stands for a catalogue without the entry; it is not reported as an error.
std::string Catalog::ConstantsVersion() const {
    for (const auto& [k, v] : constants) {
        if (k == "constants_version") return v;
    }
    return "";
}

// Written by hand, separately from the parser, so a member added to or removed from LoadJson has
// to be changed here too.
std::string CatalogHelp() {
    return "A content folder may hold catalog.json, an object with any of these members (records as\n"
           "their JSON images, field names as on the wire):\n"
           "  drama            the drama: drama_id, version, serial, title, package_name, comment, desc,\n"
           "                   drama_type_id, sex, episode_list [{episode_id, key, title, desc, story_id,\n"
           "                   episode_type, chapter_num, drama_id}]\n"
           "  languages        [{id, title, version, iso}]\n"
           "  texts            {\"<language id>\": {\"version\": \"1\", \"entries\": {\"KEY\": \"text\"}}}\n"
           "  shop_products    [{shop_product_id, asset_group_id, title, desc, store_product_id, price,\n"
           "                   amount, bonus, hot_deal}]\n"
           "  exchange_offers  [{asset_id, asset_group_id, asset_num, ex_asset_group_id, ex_asset_num,\n"
           "                   title, desc}]\n"
           "  local_products   [{id, key, extra_value, drama_id, episode_id, chapter_id, price, ticket}]\n"
           "  constants        {\"constants_version\": \"1\", ...}\n"
           "  ad_bonus         {bonus, deeplink}\n"
           "  ad_banners       [{url, image, package_name, weight, at}]: the house banners; an image\n"
           "                   without a scheme is a path on this server (banners/moonlit.png,\n"
           "                   content/<file>)\n"
           "  content_keys     {\"<content path>\": \"<32-character customer key>\"}: files fetched with\n"
           "                   the three x-amz-server-side-encryption-customer-* headers only\n"
           "  economy          {start_ticket, start_ruby, start_point, max_ticket, refill_seconds,\n"
           "                   login_bonus_ticket, login_bonus_ruby, chapter_bonus_ticket,\n"
           "                   chapter_bonus_ruby, video_bonus_seconds (a watched video earns the\n"
           "                   ad_bonus points), minigame_points, minigame_prize, minigame_seconds}\n";
}

}  // namespace Taleweave::Tools
