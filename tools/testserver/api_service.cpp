/*
 * Answers the app's API requests from a catalogue and a session's account. Identify reads the
 * sub-request codes of a body and picks an entry, CheckHeaders compares the headers with that
 * entry, and the entry's run function decodes the body, calls the handler and encodes its
 * response. Handlers share the ApiSession: they read numbers through Int, change the account and
 * take the status last. A breach or a refusal makes run return no bytes, but by then the account
 * may already be partly changed, so the caller has to look at the result before it keeps that
 * account.
 */
#include "tools/testserver/api_service.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "records/apis/server_endpoints.h"
#include "records/formatting/record_codec.h"
#include "records/msgpack/msgpack_reader.h"

namespace Taleweave::Tools {
namespace {

// The extra multiplier a spin offers for watching an ad: the prize times this once more, so the
// reader who accepts ends with the prize times (this + 1), the factor the app names.
constexpr int32_t kSpinAdExtraMultiplier = 2;

using namespace Records;

// Wraps copies of the items as the response lists need them; each element holds a value, so none
// is written as nil.
template <class T>
std::vector<Nullable<T>> NullableList(const std::vector<T>& items) {
    return std::vector<Nullable<T>>(items.begin(), items.end());
}

// The element codes of a default-built request: the shape the app's requests have.
template <class Request>
std::vector<std::optional<std::string>> CodesOf() {
    // Taking the codes from encoded bytes ties them to the record definitions, with no second
    // table to keep in step. A slot that is nil in a default-built request becomes nullopt, which
    // Identify treats as the place where analytics may travel.
    std::vector<uint8_t> bytes = EncodeRecord(Request{});
    std::vector<std::optional<std::string>> codes;
    auto slots = ReadSubRequestSlots(bytes);
    if (!slots) return codes;
    for (const auto& slot : *slots) {
        codes.push_back(slot.nil ? std::nullopt : std::optional<std::string>(slot.code));
    }
    return codes;
}

// Accepts an optional minus, digits and, with `allowPoint`, one point with digits on both sides:
// "-12.50" passes, while "-", ".5", "5." and "1.2.3" fail. Leading zeros pass here; Int is
// stricter.
bool IsDecimal(std::string_view text, bool allowPoint) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (allowPoint && text[i] == '.' && digits && !point) {
            point = true;
            // Forgetting the digits seen so far demands at least one more after the point.
            digits = false;
        } else {
            return false;
        }
    }
    return digits;
}

// Always UTC, as the final Z says: 0 gives "1970-01-01T00:00:00Z". Its 20 characters leave room in
// the buffer.
std::string IsoTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

// Time stamps in the account have 32 bits. A sum beyond 2147483647 stays at that value instead of
// wrapping to a negative time that would count as already reached.
int32_t ClampTime(int64_t seconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));
}

// Points into the account itself, so callers can check and change the balance through it. Null for
// the other groups, which callers must turn into a refusal before they touch anything.
int32_t* Balance(Account& a, AssetGroup group) {
    switch (group) {
        case AssetGroup::Ruby: return &a.ruby;
        case AssetGroup::Ticket: return &a.ticket;
        case AssetGroup::Point: return &a.point;
        default: return nullptr;
    }
}

// Drama 3, episode 2, chapter 7 gives "3/2/7". Ended chapters use this form, and purchases use it
// with chapter 0 and the product key added. Keys already in an account stop matching when the form
// changes.
std::string ChapterKey(int32_t d, int32_t e, int32_t c) {
    return std::to_string(d) + "/" + std::to_string(e) + "/" + std::to_string(c);
}

// The catalogue holds a single drama. Another id is a refusal, not a breach, since the request
// itself is well formed.
bool KnownDrama(ApiSession& s, int32_t dramaId) {
    if (dramaId == s.catalog.drama.drama_id) return true;
    s.Refuse("unknown drama " + std::to_string(dramaId));
    return false;
}

// A text about the entry of `Params`, which a breach names by its API id (the chapter end's
// "drama_id" gives "050017 drama_id").
template <class Params>
std::string About(std::string_view what) {
    return std::string(Params::kId) + " " + std::string(what);
}

// The chapter a request names in its first entry: drama, episode, chapter and save slot.
struct ChapterPlace {
    int32_t drama = 0;
    int32_t episode = 0;
    int32_t chapter = 0;
    int32_t slot = 0;
};

template <class Params>
ChapterPlace ReadPlace(ApiSession& s, const Nullable<Params>& params) {
    // A nil entry is read as a default-built one, so a field which that record leaves unset is
    // reported by Int under its own name.
    const Params& p = params.value_or(Params{});
    ChapterPlace place;
    // Int gives 0 after a breach and does not stop the reading, so one request can report several
    // bad fields. The place must not be used before the breaches have been checked.
    place.drama = s.Int(p.drama_id, About<Params>("drama_id"));
    place.episode = s.Int(p.episode_id, About<Params>("episode_id"));
    place.chapter = s.Int(p.chapter_id, About<Params>("chapter_id"));
    place.slot = s.Int(p.save_slot, About<Params>("save_slot"));
    return place;
}

// True when a request so far well formed names the catalogue's drama.
bool Answerable(ApiSession& s, int32_t dramaId) { return s.breaches.empty() && KnownDrama(s, dramaId); }

List<Nullable<SaveSlot>> SlotsOf(const ApiSession& s, int32_t dramaId, std::optional<int32_t> episodeId) {
    std::vector<Nullable<SaveSlot>> out;
    // A copy on purpose: the language, serial and version filled in below belong to the answer and
    // must not reach the stored save.
    for (SaveSlot slot : s.account.saves) {
        // Without an episode id the slots of the whole drama pass.
        if (slot.drama_id != dramaId || (episodeId && slot.episode_id != *episodeId)) continue;
        slot.language_id = s.account.lang;
        slot.serial = s.catalog.drama.serial;
        slot.version = s.catalog.drama.version;
        out.push_back(std::move(slot));
    }
    return out;
}

// The status and the drama's save slots (of the named episode only, when `episodeOnly`): the
// answer to entering, jumping to or restarting a chapter.
template <class Response, class Params>
Response StatusAndSlots(ApiSession& s, const Nullable<Params>& params, bool episodeOnly) {
    Response r;
    ChapterPlace place = ReadPlace(s, params);
    // The empty response is never sent: a breach or refusal has been noted by now, and run drops
    // the record.
    if (!Answerable(s, place.drama)) return r;
    r.user_status = s.Status();
    r.save_slots = SlotsOf(s, place.drama, episodeOnly ? std::optional<int32_t>(place.episode) : std::nullopt);
    return r;
}

// Gives one entry or an empty list, never nil, as a reader has at most one nickname per drama.
List<Nullable<NicknameEntry>> NicknamesOf(const ApiSession& s, int32_t dramaId) {
    std::vector<Nullable<NicknameEntry>> out;
    auto it = s.account.nicknames.find(dramaId);
    if (it != s.account.nicknames.end()) {
        NicknameEntry entry;
        entry.drama_id = dramaId;
        entry.nickname = it->second;
        entry.version = s.catalog.drama.version;
        out.push_back(entry);
    }
    return out;
}

// The premium choices of a drama's episode (episode 0: of the whole drama) with what the
// reader bought of them.
List<Nullable<LocalProduct>> ProductsOf(const ApiSession& s, int32_t dramaId, int32_t episodeId) {
    std::vector<Nullable<LocalProduct>> out;
    // Copied so that the purchased count can be set without changing the catalogue.
    for (LocalProduct p : s.catalog.local_products) {
        if (p.drama_id != dramaId || (episodeId != 0 && p.episode_id != episodeId)) continue;
        // The key must be built just as AnswerLocalPurchase builds it: drama 1, episode 2 and key
        // "k" give "1/2/0/k". Chapter 0 makes the count hold for the whole episode.
        auto bought =
            s.account.local_purchases.find(ChapterKey(p.drama_id, p.episode_id, 0) + "/" + p.key.value_or(""));
        p.purchased_num = bought == s.account.local_purchases.end() ? 0 : bought->second;
        out.push_back(p);
    }
    return out;
}

// Saves (or replaces) the slot of an uploaded position.
void StorePosition(ApiSession& s, const SaveProgressParams& p) {
    SaveSlot slot;
    slot.drama_id = s.Int(p.drama_id, "drama_id");
    slot.episode_id = s.Int(p.episode_id, "episode_id");
    slot.story_id = s.Int(p.story_id, "story_id");
    slot.chapter_id = s.Int(p.chapter_id, "chapter_id");
    slot.command_id = s.Int(p.command_id, "command_id");
    slot.save_slot = s.Int(p.save_slot, "save_slot");
    slot.point = s.Int(p.point, "point");
    // A position in chapter 5 must come with point 4. The test waits for clean numbers, because
    // Int's 0 for an unreadable field would add a second, misleading breach.
    if (s.breaches.empty() && slot.point != slot.chapter_id - 1) {
        s.Breach(About<SaveProgressParams>("point ") + std::to_string(slot.point) + " is not chapter_id - 1");
    }
    if (!p.data) s.Breach(About<SaveProgressParams>("data is nil"));
    // Nothing is stored after a breach, including one noted by the handler before this call, so an
    // existing save stays as it was. From here on `data` is known to hold a value.
    if (!s.breaches.empty() || !KnownDrama(s, slot.drama_id)) return;
    slot.data = *p.data;
    slot.last_played_at = IsoTime(s.now);
    auto& saves = s.account.saves;
    // Drama, episode and save slot identify a save. Story, chapter and command are its content, so
    // a later position in the same slot replaces the earlier one.
    auto it = std::find_if(saves.begin(), saves.end(), [&](const SaveSlot& o) {
        return o.drama_id == slot.drama_id && o.episode_id == slot.episode_id && o.save_slot == slot.save_slot;
    });
    if (it != saves.end()) {
        *it = std::move(slot);
    } else {
        saves.push_back(std::move(slot));
    }
}

// The manifest of the reader's language (Account::lang, a language id of the catalogue).
ManifestInfo ManifestOf(const ApiSession& s) {
    // Stays empty when the catalogue has no language with the account's id, and ManifestFor then
    // gets the empty text.
    std::string iso;
    for (const auto& language : s.catalog.languages) {
        if (language.id == s.account.lang) iso = language.iso.value_or("");
    }
    const ContentFile& manifest = s.content.ManifestFor(iso);
    ManifestInfo m;
    m.drama_id = s.catalog.drama.drama_id;
    m.url = EndpointUrl(s.baseUrl, std::string(kContentPath) + manifest.path);
    m.hash = manifest.md5;
    m.key = manifest.key;
    m.version = s.catalog.drama.version;
    m.serial = s.catalog.drama.serial;
    return m;
}

DramaInfo DramaOf(const ApiSession& s) {
    DramaInfo d = s.catalog.drama;
    // Replaces whatever list the catalogue's drama carries by the one manifest of the reader's
    // language, so the answer changes with the account's language.
    d.manifest_list = std::vector<Nullable<ManifestInfo>>{ManifestOf(s)};
    return d;
}

// The ids of the analytics records that an upload carries: {"list":[{"id": ...}, ...]}.
List<String> AcknowledgeAnalytics(ApiSession& s, const Nullable<AnalyticsUploadParams>& upload) {
    // No upload gives a nil list, which differs from the empty list of an upload without records.
    if (!upload) return std::nullopt;
    std::vector<String> ids;
    try {
        // A nil text becomes "", which the parser rejects. A list that is absent, or an id that is
        // no string, throws too, so each of these cases ends in the same breach.
        auto j = nlohmann::json::parse(upload->json.value_or(""));
        for (const auto& record : j.at("list")) ids.push_back(record.at("id").get<std::string>());
    } catch (const std::exception&) {
        s.Breach(About<AnalyticsUploadParams>("json is not {\"list\":[{\"id\":...}]}"));
    }
    return ids;
}

// Fills the tickets up to the maximum once the stamp is reached, and clears the stamp so that the
// same stamp cannot refill twice. With a maximum of 5, a stamp of 900 and the time at 1000, 2
// tickets become 5; 7 tickets stay 7 and the stamp stays too.
void ApplyTicketRefill(ApiSession& s, bool& refilled) {
    Account& a = s.account;
    refilled = false;
    if (a.free_ticket_time_stamp != 0 && s.now >= a.free_ticket_time_stamp && a.ticket < s.catalog.economy.max_ticket) {
        a.ticket = s.catalog.economy.max_ticket;
        a.free_ticket_time_stamp = 0;
        refilled = true;
    }
}

// Shared by both receipt APIs. The form of the request is checked first, then the product and the
// transaction's owner, and the balance changes last.
PurchaseReceiptResponse CreditReceipt(ApiSession& s, const String& receipt, const String& currency,
                                      const String& price) {
    PurchaseReceiptResponse r;
    if (!currency || currency->empty()) s.Breach("currency_code is empty");
    // "4.99" passes and "4,99" does not: the text must not follow the device's locale.
    if (!price || !IsDecimal(*price, true)) s.Breach("localized_price is no invariant decimal text");
    std::string transaction;
    std::string product;
    try {
        auto j = nlohmann::json::parse(receipt.value_or(""));
        // Read for its type alone: the store's name must be present as a string, but its value is
        // not compared.
        j.at(std::string(kReceiptStoreKey)).get<std::string>();
        transaction = j.at(std::string(kReceiptTransactionKey)).get<std::string>();
        product = j.at(std::string(kReceiptProductKey)).get<std::string>();
        // Thrown into the handler below, so an empty id counts as a malformed receipt. It could
        // not tell one purchase from another.
        if (transaction.empty()) throw std::runtime_error("empty transaction id");
    } catch (const std::exception&) {
        s.Breach("receipt is not a store receipt");
    }
    if (!s.breaches.empty()) return r;
    const ShopProduct* p = s.catalog.FindStoreProduct(product);
    if (!p) {
        s.Refuse("unknown store product");
        return r;
    }
    auto owner = s.states.TransactionOwner(transaction);
    // Looks at the credits made through this session, in addition to what the account states know
    // of the transaction's owner.
    bool repeated = std::find(s.creditedTransactions.begin(), s.creditedTransactions.end(), transaction) !=
                    s.creditedTransactions.end();
    if (owner && *owner != s.user) {
        s.Refuse("a transaction of another account");
        return r;
    }
    // A transaction is credited once. When the same account sends it again it still gets a normal
    // answer with the id and the current status, so a resent receipt can be completed without a
    // second credit.
    if (!owner && !repeated) {
        int32_t* balance = Balance(s.account, p->asset_group_id);
        if (!balance) {
            s.Refuse("a product of no asset kind");
            return r;
        }
        *balance += p->amount + p->bonus;
        // Noted in two places: AnswerPurchaseComplete later checks the account's list, and the
        // repeat check above reads the session's.
        s.account.transactions.push_back(transaction);
        s.creditedTransactions.push_back(transaction);
        s.notes.push_back("purchase credited: " + product);
    } else {
        s.notes.push_back("purchase repeated, not credited again: " + product);
    }
    r.transaction_ids = std::vector<String>{transaction};
    r.user_status = s.Status();
    return r;
}

// The answers, one per API, to a request that arrived well formed. A handler notes what breaks
// the protocol (Breach) and why a well-formed request is refused (Refuse) in the session, and
// works on the session's copy of the account.

LoginResponse AnswerLogin(const LoginRequest& q, ApiSession& s) {
    LoginResponse r;
    const Economy& e = s.catalog.economy;
    // The game-services player id the app signed in with, or none (nil): kept, and told in
    // the log. The app never sends an empty one.
    const String& accountId = q.account_params ? q.account_params->account_id : String();
    if (accountId && accountId->empty()) s.Breach(About<AccountParams>("account_id is the empty text"));
    // The account keeps the absence of an id as empty text, which is why a sent empty text is a
    // breach: the two would look the same here.
    s.account.account_id = accountId.value_or("");
    s.notes.push_back(accountId ? "account id " + *accountId : std::string("no account id"));
    int32_t appType = s.Int(q.language_list_params ? q.language_list_params->app_type_id : std::nullopt,
                            About<LanguageListParams>("app_type_id"));
    // Tested only when the number was readable; Int's 0 would otherwise be reported a second time
    // as no app type.
    if (s.breaches.empty() && (appType < 1 || appType > 3))
        s.Breach(About<LanguageListParams>("app_type_id is no app type"));
    // Given once per account, guarded by the flag. Later logins still carry a login_bonus record,
    // but with its bonus left as the default.
    if (!s.account.login_bonus_given) {
        s.account.login_bonus_given = true;
        s.account.ticket += e.login_bonus_ticket;
        s.account.ruby += e.login_bonus_ruby;
        r.login_bonus.emplace().bonus = LoginBonus{e.login_bonus_ticket, e.login_bonus_ruby};
    } else {
        r.login_bonus.emplace();
    }
    std::vector<Nullable<AdBanner>> banners;
    for (AdBanner banner : s.catalog.ad_banners) {
        // An image with "://" is already a full address and stays. Another one is taken as a path
        // on this server and gets the base URL in front.
        if (banner.image && banner.image->find("://") == std::string::npos) {
            banner.image = EndpointUrl(s.baseUrl, "/" + *banner.image);
        }
        banners.push_back(std::move(banner));
    }
    r.ad_banners.emplace().dramas = std::move(banners);
    // An unknown package does not fail the login: the drama stays unset, a note is left and the
    // rest is answered as usual.
    if (q.package_drama_params && q.package_drama_params->package_name == s.catalog.drama.package_name) {
        r.drama = DramaOf(s);
    } else {
        s.notes.push_back("login for a package without a drama");
    }
    r.constants.emplace();
    std::string held = q.constants_params ? q.constants_params->version.value_or("") : "";
    // The constants are sent only when the version the app holds differs from the catalogue's.
    // Otherwise the map is there but empty, which differs from nil.
    if (held != s.catalog.ConstantsVersion()) {
        for (const auto& [k, v] : s.catalog.constants) r.constants->insert_or_assign(k, String(v));
    }
    MinigameInfo game;
    game.game = "slot";  // the name the app's slot machine registers under
    game.is_available = s.now >= s.account.minigame_available_at;
    game.badge = game.is_available;
    game.available_at = s.account.minigame_available_at;
    r.minigame = game;
    r.ad_bonus = s.catalog.ad_bonus;
    r.languages = NullableList(s.catalog.languages);
    r.shop_products = NullableList(s.catalog.shop_products);
    r.exchange_offers = NullableList(s.catalog.exchange_offers);
    bool refilled = false;
    // Must come before the status is taken, so that the answer shows the refilled tickets. The
    // flag is not used here; AnswerTicketRefill is the one that reports it.
    ApplyTicketRefill(s, refilled);
    r.user_status = s.Status();
    r.acknowledged_ids = AcknowledgeAnalytics(s, q.analytics_upload);
    return r;
}

UserStatusResponse AnswerUserStatus(const UserStatusRequest& q, ApiSession& s) {
    // Called for its check alone: malformed analytics are a breach here too, but this response
    // does not list the ids.
    AcknowledgeAnalytics(s, q.analytics_upload);
    UserStatusResponse r;
    r.user_status = s.Status();
    return r;
}

TicketRefillResponse AnswerTicketRefill(const TicketRefillRequest&, ApiSession& s) {
    TicketRefillResponse r;
    // The refill writes its result straight into the response, and the status taken after it has
    // the new balance.
    ApplyTicketRefill(s, r.refilled);
    r.user_status = s.Status();
    return r;
}

LanguageListResponse AnswerLanguageList(const LanguageListRequest& q, ApiSession& s) {
    LanguageListResponse r;
    // Without params the number is absent, which Int reports as a breach, so nil needs no check of
    // its own.
    int32_t appType = s.Int(q.params ? q.params->app_type_id : std::nullopt, About<LanguageListParams>("app_type_id"));
    if (s.breaches.empty() && (appType < 1 || appType > 3))
        s.Breach(About<LanguageListParams>("app_type_id is no app type"));
    r.languages = NullableList(s.catalog.languages);
    return r;
}

I18nResponse AnswerI18n(const I18nRequest& q, ApiSession& s) {
    I18nResponse r;
    int32_t id = s.Int(q.params ? q.params->language_id : std::nullopt, About<I18nParams>("language_id"));
    auto it = s.catalog.texts.find(id);
    // A breach goes first: an unreadable id has become 0 and must not be reported as an unknown
    // language.
    if (!s.breaches.empty()) return r;
    if (it == s.catalog.texts.end()) {
        s.Refuse("no texts of language " + std::to_string(id));
        return r;
    }
    I18nTextSet set;
    set.language_id = id;
    set.version = it->second.version;
    std::vector<Nullable<I18nEntry>> entries;
    for (const auto& [key, text] : it->second.entries) entries.push_back(I18nEntry{key, text});
    set.i18n = std::move(entries);
    r.text_set = std::move(set);
    return r;
}

SetLanguageResponse AnswerSetLanguage(const SetLanguageRequest& q, ApiSession& s) {
    SetLanguageResponse r;
    int32_t id = s.Int(q.params ? q.params->language_id : std::nullopt, About<SetLanguageParams>("language_id"));
    if (!s.breaches.empty()) return r;
    // Checked before it is stored, because ManifestOf later looks up the language's iso code by
    // this id.
    if (!s.catalog.FindLanguage(id)) {
        s.Refuse("unknown language " + std::to_string(id));
        return r;
    }
    s.account.lang = id;
    r.user_status = s.Status();
    return r;
}

DramaDataResponse AnswerDramaData(const DramaDataRequest& q, ApiSession& s) {
    DramaDataResponse r;
    int32_t id = s.Int(q.params ? q.params->drama_id : std::nullopt, About<DramaDataParams>("drama_id"));
    if (Answerable(s, id)) r.drama = DramaOf(s);
    return r;
}

ResourceListResponse AnswerResourceList(const ResourceListRequest& q, ApiSession& s) {
    ResourceListResponse r;
    if (!q.params || !KnownDrama(s, q.params->drama_id)) return r;
    if (q.params->package_name != s.catalog.drama.package_name) {
        s.Refuse("resources list for another package");
        return r;
    }
    // A nil list is a breach, whereas an empty one is valid and gives an empty list of resources.
    if (!q.params->hash_list) s.Breach(About<ResourceListParams>("hash_list is nil"));
    std::vector<Nullable<ResourceEntry>> entries;
    for (const auto& hash : q.params->hash_list.value_or(std::vector<String>{})) {
        const ContentFile* file = hash ? s.content.FindByHash(*hash) : nullptr;
        // Nil and unknown hashes are left out without an error, so the answer can be shorter than
        // the request. The app has to match entries by hash and not by position.
        if (!file) continue;
        ResourceEntry entry;
        entry.url = EndpointUrl(s.baseUrl, std::string(kContentPath) + file->path);
        entry.path = file->path;
        entry.hash = file->md5;
        entry.key = file->key;
        // Rounded up to whole kB: 1 and 1024 bytes give 1, 1025 gives 2. The cap keeps the result
        // within 32 bits.
        entry.size_kb = static_cast<int32_t>(std::min<uint64_t>((file->size + 1023) / 1024, 0x7fffffff));
        entries.push_back(std::move(entry));
    }
    r.resources = std::move(entries);
    return r;
}

ManifestListResponse AnswerManifestList(const ManifestListRequest& q, ApiSession& s) {
    ManifestListResponse r;
    int32_t id = s.Int(q.params ? q.params->drama_id : std::nullopt, About<ManifestListParams>("drama_id"));
    // Called for the breach alone: the serial must be a number, but its value does not affect the
    // answer.
    s.Int(q.params ? q.params->serial : std::nullopt, About<ManifestListParams>("serial"));
    if (Answerable(s, id)) r.manifest_list = std::vector<Nullable<ManifestInfo>>{ManifestOf(s)};
    return r;
}

ProgressLoadResponse AnswerProgressLoad(const ProgressLoadRequest& q, ApiSession& s) {
    ProgressLoadResponse r;
    // The drama of the chapter entry decides the whole answer. The drama ids of the other entries
    // are only checked to be numbers and are not compared with it.
    int32_t drama = ReadPlace(s, q.chapter_open_params).drama;
    const auto& products = q.product_list_params.value_or(LocalProductListParams{});
    // Chooses which products are listed; 0 asks for those of the whole drama.
    int32_t productEpisode = s.Int(products.episode_id, About<LocalProductListParams>("episode_id"));
    s.Int(products.drama_id, About<LocalProductListParams>("drama_id"));
    s.Int(q.save_list_params ? q.save_list_params->drama_id : std::nullopt, About<SaveListParams>("drama_id"));
    s.Int(q.nickname_list_params ? q.nickname_list_params->drama_id : std::nullopt,
          About<NicknameListParams>("drama_id"));
    if (!Answerable(s, drama)) return r;
    r.user_status = s.Status();
    r.save_slots = SlotsOf(s, drama, std::nullopt);
    r.nicknames = NicknamesOf(s, drama);
    r.products = ProductsOf(s, drama, productEpisode);
    return r;
}

ChapterOpenResponse AnswerChapterOpen(const ChapterOpenRequest& q, ApiSession& s) {
    // These checks come before StatusAndSlots, whose test for breaches then covers them as well.
    // The answer holds the slots of the whole drama.
    s.Int(q.save_list_params ? q.save_list_params->drama_id : std::nullopt, About<SaveListParams>("drama_id"));
    s.Int(q.nickname_list_params ? q.nickname_list_params->drama_id : std::nullopt,
          About<NicknameListParams>("drama_id"));
    return StatusAndSlots<ChapterOpenResponse>(s, q.chapter_open_params, false);
}

SaveProgressResponse AnswerSaveProgress(const SaveProgressRequest& q, ApiSession& s) {
    // Position, nickname and volumes are independent parts, each handled when present.
    if (q.progress) StorePosition(s, *q.progress);
    if (q.nickname_params) {
        int32_t drama = s.Int(q.nickname_params->drama_id, About<NicknameParams>("drama_id"));
        // A breach in the position above also keeps the nickname from being stored. A nil nickname
        // leaves the old one.
        if (s.breaches.empty() && q.nickname_params->nickname)
            s.account.nicknames[drama] = *q.nickname_params->nickname;
    }
    if (q.volume_params) {
        const auto& v = *q.volume_params;
        s.Int(v.drama_id, About<VolumeSettingsParams>("drama_id"));
        s.Int(v.episode_id, About<VolumeSettingsParams>("episode_id"));
        s.Int(v.chapter_id, About<VolumeSettingsParams>("chapter_id"));
        for (const auto& [text, field] : {std::pair{&v.systemvol, "systemvol"}, std::pair{&v.appvol, "appvol"}}) {
            char* end = nullptr;
            std::string value = text->value_or("");
            std::strtod(value.c_str(), &end);
            // strtod must have used the whole text: "0.5" passes, "0.5x" stops at the x. Empty
            // text needs its own test, as its start is also its end.
            if (value.empty() || end != value.c_str() + value.size())
                s.Breach(About<VolumeSettingsParams>(field) + " is no number");
        }
        s.account.systemvol = v.systemvol.value_or("");
        s.account.appvol = v.appvol.value_or("");
    }
    return SaveProgressResponse{};
}

ResetGameProgressResponse AnswerResetGameProgress(const ResetGameProgressRequest& q, ApiSession& s) {
    const auto& p = q.params.value_or(ResetGameProgressParams{});
    int32_t drama = s.Int(p.drama_id, About<ResetGameProgressParams>("drama_id"));
    int32_t episode = s.Int(p.episode_id, About<ResetGameProgressParams>("episode_id"));
    int32_t slot = s.Int(p.save_slot, About<ResetGameProgressParams>("save_slot"));
    if (Answerable(s, drama)) {
        // Removes the save by the three fields under which StorePosition keeps it. Having nothing
        // to remove is no error, so a repeated reset succeeds.
        std::erase_if(s.account.saves, [&](const SaveSlot& o) {
            return o.drama_id == drama && o.episode_id == episode && o.save_slot == slot;
        });
    }
    return ResetGameProgressResponse{};
}

ChapterEndResponse AnswerChapterEnd(const ChapterEndRequest& q, ApiSession& s) {
    ChapterEndResponse r;
    const auto& p = q.chapter_end_params.value_or(ChapterEndParams{});
    int32_t drama = s.Int(p.drama_id, About<ChapterEndParams>("drama_id"));
    int32_t episode = s.Int(p.episode_id, About<ChapterEndParams>("episode_id"));
    int32_t chapter = s.Int(p.chapter_id, About<ChapterEndParams>("chapter_id"));
    // Done before Answerable so that a breach in the position stops the chapter's bonus as well.
    if (q.progress) StorePosition(s, *q.progress);
    if (!Answerable(s, drama)) return r;
    std::string key = ChapterKey(drama, episode, chapter);
    auto& ended = s.account.ended_chapters;
    ChapterBonus bonus;
    // The bonus is paid for the first end of a chapter. Ending it again is answered normally, with
    // the bonus record as built by default and the balances untouched.
    if (std::find(ended.begin(), ended.end(), key) == ended.end()) {
        ended.push_back(key);
        bonus.ticket = s.catalog.economy.chapter_bonus_ticket;
        bonus.ruby = s.catalog.economy.chapter_bonus_ruby;
        s.account.ticket += bonus.ticket;
        s.account.ruby += bonus.ruby;
    }
    r.bonus.emplace().bonus = bonus;
    r.user_status = s.Status();
    return r;
}

ChapterJumpResponse AnswerChapterJump(const ChapterJumpRequest& q, ApiSession& s) {
    // True limits the slots to those of the named episode, unlike opening or restarting a chapter.
    return StatusAndSlots<ChapterJumpResponse>(s, q.chapter_jump_params, true);
}

RestartChapterResponse AnswerRestartChapter(const RestartChapterRequest& q, ApiSession& s) {
    return StatusAndSlots<RestartChapterResponse>(s, q.params, false);
}

LocalPurchaseResponse AnswerLocalPurchase(const LocalPurchaseRequest& q, ApiSession& s) {
    LocalPurchaseResponse r;
    const auto& p = q.purchase.value_or(LocalPurchaseParams{});
    int32_t drama = s.Int(p.drama_id, About<LocalPurchaseParams>("drama_id"));
    int32_t episode = s.Int(p.episode_id, About<LocalPurchaseParams>("episode_id"));
    s.Int(p.chapter_id, About<LocalPurchaseParams>("chapter_id"));
    int32_t count = s.Int(p.product_num, About<LocalPurchaseParams>("product_num"));
    const auto& list = q.product_list.value_or(LocalProductListParams{});
    // The list entry names the products to send back and is read apart from the purchase, so the
    // two may name different episodes.
    int32_t listDrama = s.Int(list.drama_id, About<LocalProductListParams>("drama_id"));
    int32_t listEpisode = s.Int(list.episode_id, About<LocalProductListParams>("episode_id"));
    // Without this bound a negative count would pay out: -2 pieces at 30 rubies would cost -60 and
    // so add 60 to the balance.
    if (s.breaches.empty() && count < 1) s.Breach(About<LocalPurchaseParams>("product_num is below 1"));
    if (!Answerable(s, drama)) return r;
    const LocalProduct* product = nullptr;
    for (const auto& candidate : s.catalog.local_products) {
        // The key alone is not enough; the same key may stand under another drama or episode.
        if (candidate.key == p.product_key && candidate.drama_id == drama && candidate.episode_id == episode) {
            product = &candidate;
        }
    }
    if (!product) {
        s.Refuse("unknown premium choice");
        return r;
    }
    // Computed in 64 bits, as a price of 30000 times 100000 is 3000000000, more than 32 bits hold.
    int64_t ruby = int64_t{product->price} * count;
    int64_t tickets = int64_t{product->ticket} * count;
    // Both balances are checked before either is charged, so a refusal takes nothing. The amounts
    // are then no larger than 32-bit balances, which is why the casts below lose nothing.
    if (ruby > s.account.ruby || tickets > s.account.ticket) {
        s.Refuse("not enough rubies or tickets");
        return r;
    }
    s.account.ruby -= static_cast<int32_t>(ruby);
    s.account.ticket -= static_cast<int32_t>(tickets);
    // Adds to earlier purchases under the key that ProductsOf reads. The request's chapter is only
    // checked as a number and does not enter the key.
    s.account.local_purchases[ChapterKey(drama, episode, 0) + "/" + p.product_key.value_or("")] += count;
    r.user_status = s.Status();
    r.products = ProductsOf(s, listDrama, listEpisode);
    return r;
}

PurchaseReceiptResponse AnswerPurchaseReceipt(const PurchaseReceiptRequest& q, ApiSession& s) {
    const auto& p = q.params.value_or(PurchaseReceiptParams{});
    return CreditReceipt(s, p.receipt, p.currency_code, p.localized_price);
}

StoreReceiptResponse AnswerStoreReceipt(const StoreReceiptRequest& q, ApiSession& s) {
    const auto& p = q.params.value_or(StoreReceiptParams{});
    // Crediting works as for the other receipt API; only the response record differs. After a
    // breach or refusal both copied fields are unset and the response is dropped.
    PurchaseReceiptResponse credited = CreditReceipt(s, p.receipt, p.currency_code, p.localized_price);
    StoreReceiptResponse r;
    r.transaction_ids = credited.transaction_ids;
    r.user_status = credited.user_status;
    return r;
}

PurchaseCompleteResponse AnswerPurchaseComplete(const PurchaseCompleteRequest& q, ApiSession& s) {
    const auto ids = q.params ? q.params->transaction_ids : std::nullopt;
    if (!ids) s.Breach(About<PurchaseCompleteParams>("transaction_ids is nil"));
    for (const auto& id : ids.value_or(std::vector<String>{})) {
        const auto& mine = s.account.transactions;
        // A transaction that is not this account's is noted and skipped instead of refused, so the
        // remaining ids of the list are still confirmed.
        if (!id || std::find(mine.begin(), mine.end(), *id) == mine.end()) {
            s.notes.push_back("confirmation of a transaction this account was not credited with");
            continue;
        }
        auto& done = s.account.confirmed_transactions;
        // Confirming the same id twice leaves one entry.
        if (std::find(done.begin(), done.end(), *id) == done.end()) done.push_back(*id);
    }
    return PurchaseCompleteResponse{};
}

ExchangeResponse AnswerExchange(const ExchangeRequest& q, ApiSession& s) {
    ExchangeResponse r;
    const auto& p = q.params.value_or(ExchangeParams{});
    int32_t asset = s.Int(p.asset_id, About<ExchangeParams>("asset_id"));
    int32_t num = s.Int(p.asset_num, About<ExchangeParams>("asset_num"));
    int32_t payGroup = s.Int(p.exchange_asset_group_id, About<ExchangeParams>("exchange_asset_group_id"));
    int32_t payNum = s.Int(p.exchange_asset_num, About<ExchangeParams>("exchange_asset_num"));
    if (!s.breaches.empty()) return r;
    const ExchangeOffer* offer = s.catalog.FindExchange(asset);
    // The app repeats the full terms of the offer, and each must agree with the catalogue. An app
    // that shows an old price is refused instead of being charged another one.
    if (!offer || offer->asset_num != num || static_cast<int32_t>(offer->ex_asset_group_id) != payGroup ||
        offer->ex_asset_num != payNum) {
        s.Refuse("no such exchange offer");
        return r;
    }
    int32_t* pay = Balance(s.account, offer->ex_asset_group_id);
    int32_t* get = Balance(s.account, offer->asset_group_id);
    // Both kinds must have a balance before anything moves, or one side would be changed without
    // the other.
    if (!pay || !get) {
        s.Refuse("an offer of no asset kind");
        return r;
    }
    // `payNum` equals the offer's price by now, so this compares with the catalogue's amount.
    if (*pay < payNum) {
        s.Refuse("not enough to pay the exchange");
        return r;
    }
    *pay -= payNum;
    *get += num;
    r.user_status = s.Status();
    return r;
}

ShopCatalogResponse AnswerShopCatalog(const ShopCatalogRequest&, ApiSession& s) {
    ShopCatalogResponse r;
    r.shop_products = NullableList(s.catalog.shop_products);
    r.exchange_offers = NullableList(s.catalog.exchange_offers);
    return r;
}

ShopProductResponse AnswerShopProduct(const ShopProductRequest& q, ApiSession& s) {
    ShopProductResponse r;
    int32_t id =
        s.Int(q.params ? q.params->shop_product_id : std::nullopt, About<ShopProductParams>("shop_product_id"));
    if (!s.breaches.empty()) return r;
    const auto& products = s.catalog.shop_products;
    // Only checks that the product exists. Nothing is credited here; that takes a receipt.
    if (std::none_of(products.begin(), products.end(), [&](const ShopProduct& p) { return p.shop_product_id == id; })) {
        s.Refuse("unknown shop product " + std::to_string(id));
        return r;
    }
    r.user_status = s.Status();
    return r;
}

VideoBonusResponse AnswerVideoBonus(const VideoBonusRequest&, ApiSession& s) {
    VideoBonusResponse r;
    // Asking too early is no refusal: the answer leaves `granted` as built and carries the status
    // with the time of the next bonus.
    if (s.now >= s.account.video_bonus_time_stamp) {
        // The points the login's ad bonus announced to the reader.
        s.account.point += std::max(0, s.catalog.ad_bonus.bonus);
        // The wait starts at the grant: at 1000 with 3600 seconds the next bonus is due at 4600.
        s.account.video_bonus_time_stamp = ClampTime(s.now + s.catalog.economy.video_bonus_seconds);
        r.granted = true;
    }
    r.user_status = s.Status();
    return r;
}

MinigameStartResponse AnswerMinigameStart(const MinigameStartRequest&, ApiSession& s) {
    MinigameStartResponse r;
    MinigameStartResult result;
    // A spin before its time gets an answer without points, which still tells when the next one is
    // possible.
    if (s.now >= s.account.minigame_available_at) {
        const Economy& e = s.catalog.economy;
        s.account.point += e.minigame_points;
        // Remembered for AnswerMinigameAdBonus, which computes the extra prize from it.
        s.account.last_spin_points = e.minigame_points;
        s.account.minigame_available_at = ClampTime(s.now + e.minigame_seconds);
        result.point = e.minigame_points;
        result.prize = e.minigame_prize;
        result.ad = kSpinAdExtraMultiplier;
        result.adnetwork = std::string(kDefaultAdNetwork);
    } else {
        result.adnetwork = "";
    }
    // False in both cases: either the spin has just been used or its time has not come.
    result.is_available = false;
    result.available_at = s.account.minigame_available_at;
    r.result = result;
    r.user_status = s.Status();
    return r;
}

MinigameAdBonusResponse AnswerMinigameAdBonus(const MinigameAdBonusRequest&, ApiSession& s) {
    MinigameAdBonusResponse r;
    MinigameAdBonusResult bonus;
    // A spin of 50 points gives 100 more here, so the reader ends with 150, three times the prize.
    bonus.point = s.account.last_spin_points * kSpinAdExtraMultiplier;
    s.account.point += bonus.point;
    // Uses up the spin: a second request without a new spin adds 0 points.
    s.account.last_spin_points = 0;
    r.bonus = bonus;
    r.user_status = s.Status();
    return r;
}

RequestErrorReportResponse AnswerRequestErrorReport(const RequestErrorReportRequest& q, ApiSession& s) {
    const auto& p = q.params.value_or(RequestErrorReportParams{});
    if (!p.request || !p.response) s.Breach(About<RequestErrorReportParams>("request or response is nil"));
    // Kept in the session with nil parts as empty text, also when the breach above was noted.
    s.errorReports.emplace_back(p.request.value_or(""), p.response.value_or(""));
    return RequestErrorReportResponse{};
}

LogReportResponse AnswerLogReport(const LogReportRequest&, ApiSession&) { return LogReportResponse{}; }

EventReportResponse AnswerEventReport(const EventReportRequest& q, ApiSession& s) {
    // The position and the description come first, then the counters, every number as
    // decimal text.
    if (!q.params) {
        s.Breach(About<EventReportRequest>("the dictionary is nil"));
        return EventReportResponse{};
    }
    const auto& entries = *q.params;
    static constexpr std::string_view kFirst[] = {"id", "drama_id", "episode_id", "chapter_id", "desc"};
    size_t index = 0;
    for (const auto& [key, value] : entries) {
        // Order is checked for the first five entries; the counters after them may come in any
        // order and under any key.
        if (index < std::size(kFirst) && key != kFirst[index]) {
            s.Breach(About<EventReportRequest>("entry ") + std::to_string(index) + " is \"" + key + "\" where \"" +
                     std::string(kFirst[index]) + "\" belongs");
            // Leaves `index` below five, but the breach just noted keeps the test after the loop
            // from reporting the same request again.
            break;
        }
        if (key == "desc" && !value) s.Breach(About<EventReportRequest>("desc is nil"));
        // Apart from "id" and "desc", each value must be decimal text, and its key names it in the
        // breach.
        if (key != "id" && key != "desc") s.Int(value, About<EventReportRequest>(key));
        ++index;
    }
    // Catches a dictionary that ends too soon: four entries in the right order leave `index` at 4.
    if (s.breaches.empty() && index < std::size(kFirst))
        s.Breach(About<EventReportRequest>("the position or desc is missing"));
    return EventReportResponse{};
}

PackageUrlResponse AnswerPackageUrl(const PackageUrlRequest& q, ApiSession&) {
    PackageUrlResponse r;
    std::string package = q.params ? q.params->package_name.value_or("") : "";
    // The .invalid domain is reserved and never resolves, so following the address cannot reach a
    // real store.
    r.result.emplace().url = "https://store.invalid/details?id=" + package;
    return r;
}

DramaSearchResponse AnswerDramaSearch(const DramaSearchRequest& q, ApiSession& s) {
    if (!q.params || !q.params->keyword) s.Breach(About<DramaSearchParams>("keyword is nil"));
    return DramaSearchResponse{};
}

StatusActionResponse AnswerStatusAction(const StatusActionRequest&, ApiSession& s) {
    StatusActionResponse r;
    r.user_status = s.Status();
    return r;
}

AssetResponse AnswerAsset(const AssetRequest& q, ApiSession& s) {
    AssetResponse r;
    // Both numbers are checked for their form and then dropped; the balances do not change.
    s.Int(q.params ? q.params->asset_id : std::nullopt, About<AssetParams>("asset_id"));
    s.Int(q.params ? q.params->asset_num : std::nullopt, About<AssetParams>("asset_num"));
    r.user_status = s.Status();
    return r;
}

StringListResponse AnswerStringList(const StringListRequest&, ApiSession&) {
    StringListResponse r;
    // An empty list, set explicitly so that the field is not nil.
    r.result = std::vector<String>{};
    return r;
}

BareActionResponse AnswerBareAction(const BareActionRequest&, ApiSession&) { return BareActionResponse{}; }

}  // namespace

// Accepts a single spelling per number: "0" and "-12" pass, while "", "+5", "007", "-05" and "-0"
// are breaches. After a breach it returns 0 so that the caller can go on and collect more; callers
// must look at the breaches before they use the value.
int32_t ApiSession::Int(const std::optional<std::string>& text, std::string_view field) {
    if (!text || !IsDecimal(*text, false) || (text->size() > 1 && (*text)[0] == '0') ||
        (text->size() > 2 && text->compare(0, 2, "-0") == 0) || *text == "-0") {
        Breach(std::string(field) + " is no decimal number");
        return 0;
    }
    int64_t value = 0;
    // Parsed into 64 bits first, so 3000000000 is read and then found out of range; text too long
    // even for 64 bits comes back as an error code and gets the same breach.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        Breach(std::string(field) + " is out of range");
        return 0;
    }
    return static_cast<int32_t>(value);
}

// A snapshot of the account, so handlers must take it after their last change or the app shows old
// balances.
UserStatus ApiSession::Status() const {
    UserStatus u;
    u.point = account.point;
    u.ticket = account.ticket;
    u.ruby = account.ruby;
    u.lang = account.lang;
    u.free_ticket_time_stamp = account.free_ticket_time_stamp;
    u.video_bonus_time_stamp = account.video_bonus_time_stamp;
    u.email = "";
    // An account without a user id of its own is identified by the session's user.
    u.identifier = account.user_id.empty() ? user : account.user_id;
    return u;
}

template <class Api>
void ApiService::Route(std::string name, Answer<Api> answer) {
    Entry e;
    e.name = std::move(name);
    e.id = Api::kId;
    // Worked out once when the route is added, so Identify only compares texts.
    e.codes = CodesOf<typename Api::Request>();
    e.headers = Api::RequiredHeaders;
    // Hides the request and response types behind bytes, which lets one list hold entries of all
    // APIs. `answer` is copied into the function and so lives as long as the entry.
    e.run = [answer](std::span<const uint8_t> body, ApiSession& s) -> std::optional<std::vector<uint8_t>> {
        auto request = DecodeRecord<typename Api::Request>(body);
        // An empty error text here means that the body decoded to no record, which is told apart
        // from a body that fails to decode.
        if (!request) {
            s.Breach(request.error().empty() ? std::string("the body is nil")
                                             : "the body does not decode: " + request.error());
            return std::nullopt;
        }
        // Encoding the decoded request again must give the bytes that came in. This catches what
        // decoding alone tolerates, such as an unknown entry or a number in a longer form than
        // needed.
        std::string difference = FirstDifference(body, EncodeRecord(*request));
        if (!difference.empty()) {
            s.Breach(difference);
            return std::nullopt;
        }
        typename Api::Response response = answer(*request, s);
        // Looked at after the handler has run, so what it returned along with a breach or refusal
        // is never encoded.
        if (!s.breaches.empty() || !s.refusal.empty()) return std::nullopt;
        return EncodeRecord(response);
    };
    entries_.push_back(std::move(e));
}

// The routes in the order Identify tries them, each with its name in the log and in fault
// targets.
ApiService::ApiService() {
    // When the slots fit two APIs, the earlier route wins, so moving a line can change which
    // handler answers.
    Route<LoginApi>("login", AnswerLogin);
    Route<UserStatusApi>("user-status", AnswerUserStatus);
    Route<TicketRefillApi>("ticket-refill", AnswerTicketRefill);
    Route<LanguageListApi>("language-list", AnswerLanguageList);
    Route<I18nApi>("language-texts", AnswerI18n);
    Route<SetLanguageApi>("language-choice", AnswerSetLanguage);
    Route<DramaDataApi>("drama-data", AnswerDramaData);
    Route<ResourceListApi>("resources-list", AnswerResourceList);
    Route<ManifestListApi>("manifest-list", AnswerManifestList);
    Route<ProgressLoadApi>("progress-load", AnswerProgressLoad);
    Route<ChapterOpenApi>("chapter-open", AnswerChapterOpen);
    Route<SaveProgressApi>("progress-save", AnswerSaveProgress);
    Route<ResetGameProgressApi>("progress-reset", AnswerResetGameProgress);
    Route<ChapterEndApi>("chapter-end", AnswerChapterEnd);
    Route<ChapterJumpApi>("chapter-jump", AnswerChapterJump);
    Route<RestartChapterApi>("chapter-restart", AnswerRestartChapter);
    Route<LocalPurchaseApi>("local-purchase", AnswerLocalPurchase);
    Route<PurchaseReceiptApi>("purchase", AnswerPurchaseReceipt);
    Route<StoreReceiptApi>("store-receipt", AnswerStoreReceipt);
    Route<PurchaseCompleteApi>("purchase-confirm", AnswerPurchaseComplete);
    Route<ExchangeApi>("exchange", AnswerExchange);
    Route<ShopCatalogApi>("shop-catalog", AnswerShopCatalog);
    Route<ShopProductApi>("shop-product", AnswerShopProduct);
    Route<VideoBonusApi>("video-bonus", AnswerVideoBonus);
    Route<MinigameStartApi>("minigame-start", AnswerMinigameStart);
    Route<MinigameAdBonusApi>("minigame-ad-bonus", AnswerMinigameAdBonus);
    Route<RequestErrorReportApi>("error-report", AnswerRequestErrorReport);
    Route<LogReportApi>("log-report", AnswerLogReport);
    Route<EventReportApi>("event-report", AnswerEventReport);
    Route<PackageUrlApi>("package-url", AnswerPackageUrl);
    Route<DramaSearchApi>("drama-search", AnswerDramaSearch);
    Route<StatusActionApi>("status-action", AnswerStatusAction);
    Route<AssetApi>("asset", AnswerAsset);
    Route<StringListApi>("string-list", AnswerStringList);
    Route<BareActionApi>("bare-action", AnswerBareAction);
}

Common::Result<const ApiService::Entry*> ApiService::Identify(std::span<const uint8_t> body,
                                                              std::vector<SubRequestSlot>& slots) const {
    auto read = ReadSubRequestSlots(body);
    if (!read) return Common::Fail(read.error());
    // Handed to the caller even when no API is found below.
    slots = std::move(*read);
    // The API whose codes the elements carry, with the nil slots (the analytics upload) free
    // to carry the analytics id; an element the app would never leave nil is a breach found
    // later. Failing that, the first API whose id the first element carries.
    const Entry* sameFirst = nullptr;
    for (const auto& entry : entries_) {
        // Remembers the first entry whose id matches, for use after the loop; a full match further
        // down the list still takes precedence.
        if (!sameFirst && !slots.empty() && !slots[0].nil && slots[0].code == entry.id) sameFirst = &entry;
        if (entry.codes.size() != slots.size()) continue;
        bool fits = true;
        for (size_t i = 0; i < slots.size() && fits; ++i) {
            if (slots[i].nil) continue;
            // Where the default request has a code, the body must have the same one; where it has
            // nil, only the analytics id fits. With the codes {"A", nil}, the bodies {"A", nil}
            // and {"A", analytics} fit and {"A", "B"} does not. Nil slots of the body were passed
            // over above.
            fits = entry.codes[i] ? slots[i].code == *entry.codes[i] : slots[i].code == AnalyticsUploadParams::kId;
        }
        if (fits) return &entry;
    }
    // Naming the likely API lets a request with wrong further elements be checked against it,
    // which tells more than saying that no API was found.
    if (sameFirst) return sameFirst;
    std::string codes;
    for (const auto& slot : slots)
        codes += (codes.empty() ? "" : ", ") + (slot.nil            ? std::string("nil")
                                                : slot.code.empty() ? std::string("?")
                                                                    : slot.code);
    return Common::Fail("no API has the sub-requests (" + codes + ")");
}

std::vector<std::string> ApiService::CheckHeaders(const Entry& entry, const HeaderList& headers, bool analytics) const {
    std::vector<std::string> breaches;
    // HTTP header names ignore case, so "x-ostype" is found as "X-osType". The pointer leads into
    // `headers`, and the first of several equal names counts.
    auto find = [&](std::string_view name) -> const std::string* {
        for (const auto& [n, v] : headers) {
            if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                    return std::tolower(a) == std::tolower(b);
                })) {
                return &v;
            }
        }
        return nullptr;
    };
    auto listed = [&](std::string_view name) {
        for (std::string_view h : entry.headers) {
            if (h.size() == name.size() && std::equal(h.begin(), h.end(), name.begin(), [](char a, char b) {
                    return std::tolower(a) == std::tolower(b);
                })) {
                return true;
            }
        }
        return false;
    };
    for (std::string_view name : entry.headers) {
        // Not demanded here: X-analytics depends on the body and is checked after the loop, and
        // X-adid is turned down in the last one.
        if (name == "X-adid" || name == "X-analytics") continue;
        const std::string* value = find(name);
        // The HTTP layer drops a header sent with an empty value, and these three may be
        // empty (an unknown referrer, device name or country): absent counts as empty.
        bool mayBeEmpty = name == "X-referrer" || name == "X-deviceName" || name == "X-countryCode";
        if (!value && mayBeEmpty) continue;
        if (!value) {
            breaches.push_back("header " + std::string(name) + " is missing");
            continue;
        }
        bool ok = true;
        // Each name has its own rule for the value. A header that matches none of these lines just
        // has to be present.
        if (name == "X-versionCheck" || name == "X-report" || name == "X-ignoreError") ok = *value == "1";
        if (name == "X-osType") ok = *value == "2";
        if (name == "X-appType") ok = *value == "1" || *value == "2" || *value == "3";
        if (name == "X-appVersion" || name == "X-packagename") ok = !value->empty();
        if (!ok) breaches.push_back("header " + std::string(name) + " has a wrong value");
    }
    const std::string* analyticsHeader = find("X-analytics");
    // Header and body must agree both ways: analytics need the header with the value 1, and the
    // header needs analytics.
    if (analytics && (!analyticsHeader || *analyticsHeader != "1")) {
        breaches.push_back("analytics go along without header X-analytics: 1");
    }
    if (!analytics && analyticsHeader) breaches.push_back("header X-analytics without analytics in the body");
    for (const auto& [name, value] : headers) {
        // Headers without the X- prefix, such as Host, come from the HTTP layer and are not
        // judged.
        bool ours = name.size() > 2 && (name[0] == 'X' || name[0] == 'x') && name[1] == '-';
        if (!ours) continue;
        std::string lower;
        // The cast matters: tolower is undefined for a negative char other than EOF.
        for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "x-analytics") continue;
        // X-adid and X-langid are breaches whether or not the entry lists them; other X- headers
        // only when it does not.
        if (lower == "x-adid" || lower == "x-langid" || !listed(name)) {
            breaches.push_back("header " + name + " does not belong to this request");
        }
    }
    return breaches;
}

}  // namespace Taleweave::Tools
