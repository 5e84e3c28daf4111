/*
 * Carries the login, status, language and text operations of the client: each builds a record
 * request, hands it to the shared sender and turns the answer into app types. Login needs a chosen
 * language, and choosing one needs the language list, so the calls run list, choice, login.
 * Answers leave their languages, texts, constants and drama ids in members that later calls read,
 * and texts and constants also go to the archive for the next run. Callbacks that touch the client
 * hold a weak reference to `alive_` and do nothing once the client is gone.
 */
#include "app/flow/server/server_client.h"

#include <charconv>
#include <utility>

#include "common/binary_serializer.h"
#include "common/user_data_archive.h"

namespace Taleweave::App {

namespace Data {
void Describe(Common::ClassBuilder<I18NData>& b) {
    b.Name("Data.I18NData")
        .Field("languageId", &I18NData::languageId)
        .Field("version", &I18NData::version)
        .Field("data", &I18NData::data);
}
}  // namespace Data

void RegisterServerClientTypes() { Common::Register<Data::I18NData>(); }

namespace {

// Login sends the value under this key, and a constants map without the key is not written to the
// archive.
constexpr std::string_view kConstantsVersionKey = "constants_version";

// Accepts a number only when the whole text is used up, and writes `out` only then, so a failed
// parse leaves the caller's default. For an int32_t field "12" gives 12, while "12px", "2.5", ""
// and a value beyond the type's range all return false.
template <class T>
bool ParseInvariant(const std::string& text, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

// Turns a serializer exception into an empty result, so a cache that can't be written doesn't fail
// the request whose answer is being kept.
std::optional<std::vector<uint8_t>> Serialized(const auto& value) {
    Common::WriteOptions options;
    options.compression = Common::Compression::DeflateCompression;
    try {
        return Common::BinarySerializer::Serialize(value, options);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Starts from the struct's defaults and overwrites field by field, so a null map, a missing key or
// a bad number costs only that one value. With "max_name_size" set to "12" and nothing else,
// maxNameSize is 12 and downloadLimit stays 0.
ServerConstants ServerConstants::From(const TextMap* map) {
    ServerConstants constants;
    if (!map) return constants;
    // The field's own type picks the parse: the delay is read as a float, the others as whole
    // numbers.
    auto read = [map](std::string_view key, auto& field) {
        auto it = map->find(std::string(key));
        if (it != map->end()) ParseInvariant(it->second, field);
    };
    read("app_open_timeout", constants.openAppFallbackDelay);
    read("max_name_size", constants.maxNameSize);
    read("download_limit", constants.downloadLimit);
    read("required_free_buffer", constants.requiredFreeBuffer);
    read("required_free_space", constants.requiredFreeSpace);
    return constants;
}

// `sender` and `log` are kept as references and must outlive the client.
ServerClient::ServerClient(std::string package, RequestSender& sender, DeviceValues device,
                           Common::UserDataArchive archive, Platform::Logger& log, IAnalyticsContext* analytics)
    : packageName_(std::move(package)),
      sender_(sender),
      device_(std::move(device)),
      archive_(std::move(archive)),
      log_(log),
      analytics_(analytics) {
    RegisterServerClientTypes();
    // Copied from the member because `package` has already been moved from. Login may later change
    // packageName_, while this one keeps the first value.
    appPackage_ = packageName_;
}

// The server gives the language as an id, which is looked up in the kept list to get its title.
// The language stays at its default when no list is loaded or the id isn't in it.
UserStatus ServerClient::ConvertUserStatus(const Records::UserStatus& status) const {
    UserStatus out;
    out.userId = status.identifier.value_or("");
    if (languages_) {
        for (const auto& entry : *languages_) {
            if (entry.id == status.lang) {
                out.language = entry.title;
                break;
            }
        }
    }
    out.points = status.point;
    out.tickets = status.ticket;
    out.rubies = status.ruby;
    out.freeTicketTimeStamp = status.free_ticket_time_stamp;
    out.videoBonusTimeStamp = status.video_bonus_time_stamp;
    return out;
}

std::optional<TextMap> ServerClient::ReadStoredConstants() {
    auto bytes = archive_.LoadBytes(kConstantsFile);
    if (!bytes) return std::nullopt;
    try {
        Common::Result<TextMap> stored = Common::BinarySerializer::Deserialize<TextMap>(*bytes);
        if (!stored) log_.Warning("The stored constants could not be read: " + stored.error());
        return std::move(stored).Take();
    } catch (const std::exception& e) {
        log_.Warning(std::string("The stored constants could not be read: ") + e.what());
        return std::nullopt;
    }
}

// Checks the language, settles the package, then sends the request with the version of the
// constants already held. The answer replaces the session members before `onSuccess` gets the
// collected result.
void ServerClient::Login(std::optional<std::string> userName, std::string packageName,
                         std::optional<std::string> referrer, std::function<void(const LoginResult&)> onSuccess,
                         Failure onFailure) {
    if (!language_) {
        onFailure("Language not set before login");
        return;
    }
    // A new package needs the language chosen again before the login goes out. packageName_ is set
    // first so that the repeated call finds both names equal and goes on: from "a" to "b", the
    // first pass sends the language and the second sends the login.
    if (packageName != packageName_) {
        packageName_ = packageName;
        std::weak_ptr<bool> alive = alive_;
        SetLanguage(
            language_,
            [this, alive, userName, packageName, referrer, onSuccess, onFailure] {
                if (!alive.expired()) Login(userName, packageName, referrer, onSuccess, onFailure);
            },
            onFailure);
        return;
    }
    // Makes the resources list be asked for again after this login.
    resourcesForgotten_ = true;
    if (!constantsMap_) constantsMap_ = ReadStoredConstants();
    // "0" is sent when no constants are held or they carry no version.
    std::string version = "0";
    if (constantsMap_) {
        auto it = constantsMap_->find(std::string(kConstantsVersionKey));
        if (it != constantsMap_->end()) version = it->second;
    }
    Records::LoginRequest request;
    if (userName) request.SetAccountId(*userName);
    request.SetPackageName(packageName);
    request.SetConstantsVersion(version);
    request.SetAppType(sender_.AppType());
    Records::RequestHeaderValues values;
    // Either source may be unset, and calling an empty std::function throws, so an unset one gives
    // an empty text.
    std::string deviceName = device_.deviceName ? device_.deviceName() : std::string();
    std::string countryCode = device_.countryCode ? device_.countryCode() : std::string();
    values.referrer = referrer ? std::optional<std::string_view>(*referrer) : std::nullopt;
    values.packageName = packageName;
    values.deviceName = deviceName;
    values.countryCode = countryCode;
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::LoginApi>(
        std::move(request),
        [this, alive, packageName, onSuccess, onFailure](Records::LoginResponse answer) {
            if (alive.expired()) return;
            // Must come before the status is converted, which takes the language title from this
            // list. An answer without a list keeps the previous one.
            if (answer.languages) {
                languages_.emplace();
                for (const auto& entry : *answer.languages) {
                    if (entry) languages_->push_back(*entry);
                }
            }
            LoginResult result;
            if (answer.user_status) {
                userId_ = answer.user_status->identifier;
                result.status = ConvertUserStatus(*answer.user_status);
            }
            packageName_ = packageName;
            // The checks run from the outside in, so nothing null is dereferenced. On this failure
            // the languages, user id and package are already updated, but the drama fields,
            // constants, shop lists and banners keep their earlier values.
            if (!answer.drama || !answer.drama->manifest_list || answer.drama->manifest_list->empty() ||
                !answer.drama->manifest_list->front()) {
                onFailure("CDN_ERROR");
                return;
            }
            result.drama = *answer.drama;
            result.manifest = *answer.drama->manifest_list->front();
            dramaId_ = answer.drama->drama_id;
            episodeList_.reset();
            if (answer.drama->episode_list) {
                episodeList_.emplace();
                // A null episode becomes an empty record instead of being dropped, so the later
                // entries keep their positions.
                for (const auto& entry : *answer.drama->episode_list)
                    episodeList_->push_back(entry.value_or(Records::EpisodeInfo{}));
            }
            dramaSerial_ = answer.drama->serial;
            heroGender_ = static_cast<int32_t>(answer.drama->sex);
            if (answer.login_bonus && answer.login_bonus->bonus) {
                result.bonus.loginBonusTickets = answer.login_bonus->bonus->ticket;
                result.bonus.loginBonusRubies = answer.login_bonus->bonus->ruby;
            }
            if (answer.ad_bonus) result.bonus.adBonusPoints = answer.ad_bonus->bonus;
            if (answer.minigame) {
                result.bonus.minigameName = answer.minigame->game;
                result.bonus.minigameBadge = answer.minigame->badge ? 1 : 0;
                result.bonus.minigameAvailable = answer.minigame->is_available;
                result.bonus.minigameAvailableAt = answer.minigame->available_at;
            }
            // The new map replaces the old one whole, so keys the server no longer sends fall back
            // to their defaults. Without constants in the answer, the map read earlier stays in
            // use.
            if (answer.constants) {
                constantsMap_.emplace();
                for (const auto& [key, value] : *answer.constants)
                    constantsMap_->insert_or_assign(key, value.value_or(""));
                // Without a version the next run would have nothing to report to the server, so
                // such a map is used for this session but not stored.
                if (constantsMap_->contains(std::string(kConstantsVersionKey))) {
                    if (auto bytes = Serialized(*constantsMap_)) {
                        if (!archive_.SaveBytes(kConstantsFile, *bytes)) {
                            log_.Warning("The server's constants could not be stored");
                        }
                    }
                }
            }
            KeepShopLists(answer);
            KeepBanners(answer.ad_banners);
            result.constants = ServerConstants::From(constantsMap_ ? &*constantsMap_ : nullptr);
            onSuccess(result);
        },
        onFailure, values);
}

// An answer without a status still succeeds, with a default UserStatus.
void ServerClient::GetUserStatus(std::function<void(const UserStatus&)> onSuccess, Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::UserStatusApi>(
        Records::UserStatusRequest{},
        [this, alive, onSuccess](Records::UserStatusResponse answer) {
            if (alive.expired()) return;
            onSuccess(answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{});
        },
        onFailure);
}

void ServerClient::RequestTicketRefill(std::function<void(bool, const UserStatus&)> onSuccess, Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::TicketRefillApi>(
        Records::TicketRefillRequest{},
        [this, alive, onSuccess](Records::TicketRefillResponse answer) {
            if (alive.expired()) return;
            onSuccess(answer.refilled, answer.user_status ? ConvertUserStatus(*answer.user_status) : UserStatus{});
        },
        onFailure);
}

// Returns the first entry with this title, or null. The pointer leads into languages_ and is valid
// only until a login or a list download replaces that list.
const Records::LanguageInfo* ServerClient::FindLanguage(std::string_view title) const {
    if (!languages_) return nullptr;
    for (const auto& entry : *languages_) {
        if (entry.title && *entry.title == title) return &entry;
    }
    return nullptr;
}

void ServerClient::DownloadLanguageList(std::function<void(std::vector<std::string>)> onSuccess, Failure onFailure) {
    // A missing title becomes an empty text, so the result has one title for each kept entry. It
    // reads the client through `this`, so the answer below calls it only after the alive check.
    auto titles = [this] {
        std::vector<std::string> out;
        if (languages_) {
            for (const auto& entry : *languages_) out.push_back(entry.title.value_or(""));
        }
        return out;
    };
    if (languages_ && !languages_->empty()) {
        // Answered later, like every other outcome.
        auto list = titles();
        // The task holds its own copy of the list and doesn't need the client. If the runner
        // doesn't take the task, the answer is given right here.
        if (!TaskRunner::After(0.0f, [onSuccess, list] { onSuccess(list); })) onSuccess(list);
        return;
    }
    Records::LanguageListRequest request;
    request.SetAppType(sender_.AppType());
    Records::RequestHeaderValues values;
    values.packageName = packageName_;
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::LanguageListApi>(
        std::move(request),
        [this, alive, onSuccess, titles](Records::LanguageListResponse answer) {
            if (alive.expired()) return;
            // An answer without languages leaves an empty list, which the check at the top doesn't
            // accept, so the next call asks the server again.
            languages_.emplace();
            if (answer.languages) {
                for (const auto& entry : *answer.languages) {
                    if (entry) languages_->push_back(*entry);
                }
            }
            onSuccess(titles());
        },
        onFailure, values);
}

// Works only with a title from the kept list; no language or an unknown title fails without a
// request.
void ServerClient::SetLanguage(std::optional<std::string> language, std::function<void()> onSuccess,
                               Failure onFailure) {
    const Records::LanguageInfo* entry = language ? FindLanguage(*language) : nullptr;
    if (!entry) {
        onFailure("Language not found: " + language.value_or(""));
        return;
    }
    // Set before the server answers, so Language() and later text downloads use the new choice at
    // once.
    language_ = language;
    resourcesForgotten_ = true;
    Records::SetLanguageRequest request;
    request.SetLanguageId(entry->id);
    sender_.Send<Records::SetLanguageApi>(
        std::move(request), [onSuccess](Records::SetLanguageResponse) { onSuccess(); }, onFailure);
}

void ServerClient::ReadStoredI18N() {
    if (i18nRead_ || i18n_) return;
    // Set before loading, so a missing or unreadable file is tried only once per client.
    i18nRead_ = true;
    auto bytes = archive_.LoadBytes(kLanguageFile);
    if (!bytes) return;
    try {
        auto stored = Common::BinarySerializer::Deserialize<Data::I18NData>(*bytes);
        if (stored) {
            i18n_ = **stored;
        } else {
            log_.Warning("The stored texts could not be read: " + stored.error());
        }
    } catch (const std::exception& e) {
        log_.Warning(std::string("The stored texts could not be read: ") + e.what());
    }
}

// Returns a copy of the stored texts whatever their language; comparing language and version is
// left to RequestI18N.
std::optional<TextMap> ServerClient::StoredI18N() {
    ReadStoredI18N();
    if (!i18n_) return std::nullopt;
    return i18n_->data;
}

// With no usable language, id 1 is first chosen on the server and its texts are requested after
// that succeeds. language_ isn't changed by this.
void ServerClient::DownloadI18N(std::function<void(const TextMap&)> onSuccess, Failure onFailure) {
    const Records::LanguageInfo* entry = language_ ? FindLanguage(*language_) : nullptr;
    if (entry) {
        RequestI18N(entry, entry->id, std::move(onSuccess), std::move(onFailure));
        return;
    }
    Records::SetLanguageRequest request;
    request.SetLanguageId(1);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::SetLanguageApi>(
        std::move(request),
        [this, alive, onSuccess, onFailure](Records::SetLanguageResponse) {
            if (!alive.expired()) RequestI18N(nullptr, 1, onSuccess, onFailure);
        },
        onFailure);
}

void ServerClient::RequestI18N(const Records::LanguageInfo* entry, int32_t id,
                               std::function<void(const TextMap&)> onSuccess, Failure onFailure) {
    ReadStoredI18N();
    // The stored texts serve only when both language and version match the list entry: texts of id
    // 3 at version "12" are reused while the entry says "12" and fetched again at "13". A null
    // entry has no version to compare, so it always goes to the server.
    if (i18n_ && entry && i18n_->languageId == id && i18n_->version == entry->version.value_or("")) {
        TextMap data = i18n_->data;
        if (!TaskRunner::After(0.0f, [onSuccess, data] { onSuccess(data); })) onSuccess(data);
        return;
    }
    Records::I18nRequest request;
    request.SetLanguageId(id);
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::I18nApi>(
        std::move(request),
        [this, alive, onSuccess, onFailure](Records::I18nResponse answer) {
            if (alive.expired()) return;
            if (!answer.text_set || !answer.text_set->i18n) {
                onFailure("invalid response data");
                return;
            }
            // The new texts are built aside and replace the old ones in one step, so a refused
            // answer leaves the earlier texts in place.
            Data::I18NData data;
            data.languageId = answer.text_set->language_id;
            data.version = answer.text_set->version.value_or("");
            for (const auto& pair : *answer.text_set->i18n) {
                // A pair without an id can't be looked up and is dropped. A missing text is kept
                // as an empty one, and for a repeated id the last text wins.
                if (!pair || !pair->text_id) continue;
                data.data.insert_or_assign(*pair->text_id, pair->text.value_or(""));
            }
            i18n_ = data;
            if (auto bytes = Serialized(*i18n_)) {
                if (!archive_.SaveBytes(kLanguageFile, *bytes)) log_.Warning("The texts could not be stored");
            }
            // The map is passed by reference from the member, so a receiver that needs it after
            // the callback must copy it.
            onSuccess(i18n_->data);
        },
        onFailure);
}

}  // namespace Taleweave::App
