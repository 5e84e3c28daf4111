#pragma once
// ServerClient (session part): the app's gateway to the server for the login, the reader's
// status, the language list and choice, the texts of the language, and the server's
// constants. Every operation calls exactly one of its callbacks, later, on the main thread.
// Texts are cached in the user-data entry "lang.dat" and versioned constants in "const.dat".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/analytics_context.h"
#include "app/flow/server/drama_record.h"
#include "app/flow/server/game_progress.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/save_data.h"
#include "app/flow/server/shop_products.h"
#include "app/flow/server/task_runner.h"
#include "app/flow/server/user_status.h"
#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "common/user_data_archive.h"
#include "records/apis/login_api.h"

namespace Taleweave::App {

using TextMap = Common::OrderedMap<std::string, std::string>;

namespace Data {
// The cached texts of one language.
struct I18NData {
    int32_t languageId = 0;
    std::string version;
    TextMap data;
};
void Describe(Common::ClassBuilder<I18NData>& b);
}  // namespace Data

void RegisterServerClientTypes();

// The server's tuning values, each read from its key of the constants map. Numbers are read
// in the invariant form ("2.5" everywhere); a text that does not parse keeps the default.
struct ServerConstants {
    float openAppFallbackDelay = 1.0f;  // "app_open_timeout"
    int32_t maxNameSize = 10;           // "max_name_size"
    int32_t downloadLimit = 0;          // "download_limit"
    int32_t requiredFreeBuffer = 1;     // "required_free_buffer"
    int32_t requiredFreeSpace = 1;      // "required_free_space"

    static ServerConstants From(const TextMap* map);
};

struct BonusInfo {
    int32_t loginBonusTickets = 0;
    int32_t loginBonusRubies = 0;
    int32_t adBonusPoints = 0;
    std::optional<std::string> minigameName;
    int32_t minigameBadge = 0;
    bool minigameAvailable = false;
    int32_t minigameAvailableAt = 0;
};

// What a login gives the app.
struct LoginResult {
    Records::DramaInfo drama;
    Records::ManifestInfo manifest;  // the first entry of the drama's manifest list
    ServerConstants constants;
    BonusInfo bonus;
    UserStatus status;
};

// Values of the device sent with the login.
struct DeviceValues {
    std::function<std::string()> deviceName;
    std::function<std::string()> countryCode;
};

class ServerClient {
public:
    using Failure = std::function<void(std::string)>;

    static constexpr std::string_view kLanguageFile = "lang.dat";
    static constexpr std::string_view kConstantsFile = "const.dat";

    // `archive` keeps the constants, texts and drama file between runs. `analytics` (may be
    // null) hears of every change of the reader's chapter; it must outlive the client or be
    // replaced first.
    ServerClient(std::string package, RequestSender& sender, DeviceValues device, Common::UserDataArchive archive,
                 Platform::Logger& log, IAnalyticsContext* analytics = nullptr);
    void SetAnalytics(IAnalyticsContext* analytics) { analytics_ = analytics; }

    void OnMaintenance(std::function<void(const MaintenanceInfo&)> handler) {
        sender_.OnMaintenance(std::move(handler));
    }
    void OnForceUpdate(std::function<void()> handler) { sender_.OnForceUpdate(std::move(handler)); }

    void Login(std::optional<std::string> userName, std::string packageName, std::optional<std::string> referrer,
               std::function<void(const LoginResult&)> onSuccess, Failure onFailure);
    void GetUserStatus(std::function<void(const UserStatus&)> onSuccess, Failure onFailure);
    // Claims the free tickets; the answer tells whether they were refilled, with the new status.
    void RequestTicketRefill(std::function<void(bool refilled, const UserStatus&)> onSuccess, Failure onFailure);

    // The stored texts, or none.
    std::optional<TextMap> StoredI18N();
    void DownloadLanguageList(std::function<void(std::vector<std::string>)> onSuccess, Failure onFailure);
    void SetLanguage(std::optional<std::string> language, std::function<void()> onSuccess, Failure onFailure);
    void DownloadI18N(std::function<void(const TextMap&)> onSuccess, Failure onFailure);

    UserStatus ConvertUserStatus(const Records::UserStatus& status) const;

    // Game progress in the server's one save slot. Chapter changes tell the server first and
    // then upload the new save, so the slot always holds the chapter the reader is on. Each
    // operation gives the analytics the chapter of the save it makes or sends, with that
    // chapter's choice metrics from the drama record.
    using SaveSuccess = std::function<void(Data::SaveData)>;
    using ChapterSuccess = std::function<void(Data::SaveData, std::optional<UserStatus>)>;
    static constexpr int32_t kSaveSlot = 1;

    void SetDramaData(std::shared_ptr<const DramaData> drama) { dramaData_ = std::move(drama); }
    const std::shared_ptr<const DramaData>& GetDramaData() const { return dramaData_; }
    // How an older save's command number finds its chapter's remap file.
    void SetRemapLoader(RemapLoader loader) { remapLoader_ = std::move(loader); }
    DramaPositions Positions() const;
    int32_t UploadCounter() const { return uploadCounter_; }

    void LoadGameProgress(std::string episodeId, SaveSuccess onSuccess, Failure onFailure);
    void SaveGameProgress(const std::optional<Data::SaveData>& data, SaveSuccess onSuccess, Failure onFailure);
    void ResetGameProgress(const Data::SaveData& data, SaveSuccess onSuccess, Failure onFailure);
    void EndChapter(const Data::SaveData& data, std::function<void(BonusInfo, UserStatus)> onSuccess,
                    Failure onFailure);
    void NextChapter(const Data::SaveData& data, ChapterSuccess onSuccess, Failure onFailure);
    void JumpToChapter(const std::string& nextChapterId, const Data::SaveData& data, ChapterSuccess onSuccess,
                       Failure onFailure);
    // Refused on the drama's very first chapter, the progress is reset instead (no status).
    void RestartChapter(const Data::SaveData& data, ChapterSuccess onSuccess, Failure onFailure);

    const std::optional<std::string>& Language() const { return language_; }
    int32_t DramaId() const { return dramaId_; }
    const std::optional<std::string>& UserId() const { return userId_; }

    // Drama data and resources list.
    // The drama of a login's manifest, from "drama.dat" while the manifest's hash is the same,
    // else downloaded (manifest, resources list, drama file) and stored there; the drama also
    // becomes the progress operations' drama. The resources list is asked for once per login
    // or language choice and then served from memory. The downloads are one-off, uncached.
    // A manifest address or a list whose content or video addresses break the address rule
    // (platform/net/address_rule.h) is refused: the failure names the address and the rule.
    static constexpr std::string_view kDramaFile = "drama.dat";
    using DramaSuccess = std::function<void(std::shared_ptr<const DramaData>)>;
    using ResourcesSuccess = std::function<void(const std::vector<ResourceInfo>&)>;

    void SetDramaDataSettings(DramaDataSettings settings) { dramaSettings_ = std::move(settings); }
    // The worker (needed before the drama's files are fetched), free-space source and log of
    // the one-off downloads.
    void SetDownloadOptions(WebResourceProviderOptions options) { downloadOptions_ = std::move(options); }
    void LoadDramaData(const Records::ManifestInfo& manifest, DramaSuccess onSuccess, Failure onFailure);
    void DownloadResourcesList(ResourcesSuccess onSuccess, Failure onFailure);
    // The drama data of the last LoadDramaData (without a drama when that failed midway).
    const std::optional<Data::DramaData>& DramaRecord() const { return dramaRecord_; }
    // Reads a chapter's ".remap" file through the resources list; LoadDramaData installs one
    // when no remap loader was set.
    RemapLoader ResourcesRemapLoader();

private:
    std::optional<Data::DramaData> ReadStoredDramaRecord();
    std::shared_ptr<WebResourceProvider> OneOffProvider(std::vector<ResourceEntry> entries);
    void LoadDramaFile(const Manifest& manifest, DramaSuccess onSuccess, Failure onFailure);
    void FinishDramaData(const Manifest& manifest, std::shared_ptr<Player::Drama::DramaData> drama,
                         DramaSuccess onSuccess);
    bool KeepsChoiceMetrics() const;
    std::optional<std::string> DefaultPlayerName() const;

    std::string appPackage_;  // the package the client was made for
    DramaDataSettings dramaSettings_;
    WebResourceProviderOptions downloadOptions_;
    std::optional<Data::DramaData> dramaRecord_;
    std::optional<std::vector<ResourceInfo>> resources_;

private:
    const Records::LanguageInfo* FindLanguage(std::string_view title) const;
    void RequestI18N(const Records::LanguageInfo* entry, int32_t id, std::function<void(const TextMap&)> onSuccess,
                     Failure onFailure);
    std::optional<TextMap> ReadStoredConstants();
    void ReadStoredI18N();

    std::string packageName_;
    RequestSender& sender_;
    DeviceValues device_;
    Common::UserDataArchive archive_;
    Platform::Logger& log_;
    IAnalyticsContext* analytics_ = nullptr;
    std::optional<std::string> language_;
    int32_t dramaId_ = -1;
    int32_t dramaSerial_ = -1;
    int32_t heroGender_ = 0;
    std::optional<std::vector<Records::LanguageInfo>> languages_;
    std::optional<TextMap> constantsMap_;
    std::optional<Data::I18NData> i18n_;
    bool i18nRead_ = false;
    std::optional<std::string> userId_;
    bool resourcesForgotten_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // A save as the server places it; `commandId` is the upload count.
    struct Position {
        int32_t dramaId, episodeServerId, storyId, chapterId, commandId, saveSlot;
        std::string data;

        template <class Request>
        void FillIn(Request& request) const {
            request.SetDramaId(dramaId);
            request.SetEpisodeId(episodeServerId);
            request.SetStoryId(storyId);
            request.SetChapterId(chapterId);
            request.SetCommandId(commandId);
            request.SetSaveSlot(saveSlot);
            request.SetData(data);
        }
    };
    Position ConvertSaveData(const Data::SaveData& save);
    bool IsReaderLanguage(int32_t languageId) const;
    void UploadChapterChange(Data::SaveData save, std::optional<UserStatus> status, ChapterSuccess onSuccess,
                             Failure onFailure);
    Data::SaveData NewChapterSave(const Data::SaveData& from, std::string chapterId,
                                  const std::optional<VariableMap>& variables) const;
    std::optional<UserStatus> StatusOf(const Records::Nullable<Records::UserStatus>& status) const;
    void UpdateAnalyticsContext(const Data::SaveData& save);

    std::optional<std::vector<Records::EpisodeInfo>> episodeList_;
    std::shared_ptr<const DramaData> dramaData_;
    RemapLoader remapLoader_;
    int32_t uploadCounter_ = 0;

    // Links and banners.
public:
    // Where a house ad may be shown. The server names them "launch", "start", "menu", "back"
    // and "slot"; any other word is `Other`.
    enum class AdPlacement : int32_t { Launch = 0, Start = 1, Menu = 2, Back = 3, Slot = 4, Other = 5 };
    static AdPlacement ConvertPlacement(std::string_view word);

    // A house ad for another drama.
    struct AdBanner {
        std::string url;  // where the ad leads
        std::string image;
        std::string packageName;  // the advertised app
        int32_t weight = 0;
        std::optional<std::vector<AdPlacement>> placements;  // none when the server gave no "at"
    };

    // The links the menu opens; each may be none.
    struct SocialLinks {
        std::optional<std::string> dramaListUrl;
        std::optional<std::string> communityUrl;
        std::optional<std::string> facebookUrl;
        std::optional<std::string> facebookAppUrl;
        std::optional<std::string> instagramUrl;
        std::optional<std::string> instagramAppUrl;
        std::optional<std::string> twitterUrl;
        std::optional<std::string> twitterAppUrl;
        std::optional<std::string> vkUrl;
        std::optional<std::string> storeUrl;
    };

    // The product's own pages, from its configuration. An empty text is no link. The app
    // links open the same page in the network's app ("fb://page/<id>" for a Facebook page).
    struct SocialPageSet {
        std::string facebookUrl;
        std::string facebookAppUrl;
        std::string instagramUrl;
        std::string instagramAppUrl;  // used by the set of hero gender 2 only
        std::string twitterUrl;
        std::string twitterAppUrl;  // used by the set of hero gender 2 only
    };
    struct SocialPages {
        SocialPageSet heroGender2;   // dramas whose hero gender is 2
        SocialPageSet otherGender;   // every other drama
        std::string vkCommunityUrl;  // for readers of language id 6
        std::string storeSite = "https://play.google.com";
    };
    static constexpr int32_t kVkLanguageId = 6;
    void SetSocialPages(SocialPages pages) { socialPages_ = std::move(pages); }

    // Keeps the banner entries of a login answer (its "dramas" list); called with every login
    // answer, none forgetting the previous list.
    void KeepBanners(const Records::Nullable<Records::AdBannerList>& banners);

    // Both answer at once, before they return, and never fail. The banners leave out every
    // entry that advertises this very app; none when the login gave no list.
    void GetAdBanners(std::function<void(std::optional<std::vector<AdBanner>>)> onSuccess) const;
    // The drama list link is there once the texts of the language are loaded.
    void GetSocialUrls(std::function<void(SocialLinks)> onSuccess) const;

private:
    std::optional<std::vector<Records::AdBanner>> banners_;
    SocialPages socialPages_;
    // End of links and banners.

public:
    ~ServerClient() { *alive_ = false; }

    // Products and purchases.
    // The lists of the login answer: store products and exchange items, each none when the
    // login carried none. Answered at once, with new lists on every call; never fails.
    using ShopProductsSuccess =
        std::function<void(std::optional<std::vector<ShopProduct>>, std::optional<std::vector<ExchangeItem>>)>;
    void GetShopProducts(const ShopProductsSuccess& onSuccess) const;
    // Hands a store receipt to the server (the sku is not sent) and, after `onSuccess` ran
    // with the credited transaction ids, confirms those ids to the server; a failed
    // confirmation is only logged. Never sent twice by the request layer.
    void RequestPurchase(const std::string& sku, const std::string& receipt, const std::string& currencyCode,
                         Records::Decimal price,
                         std::function<void(std::vector<std::string> transactionIds, const UserStatus&)> onSuccess,
                         Failure onFailure);
    // Takes the exchange item whose id (its position in the login's list) is `id`.
    void RequestExchange(const std::string& id, std::function<void(const UserStatus&)> onSuccess, Failure onFailure);
    // The premium choices of the last progress load or local purchase.
    void GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onSuccess, Failure onFailure) const;
    void RequestLocalPurchase(const std::optional<std::string>& id, int32_t amount,
                              std::function<void(std::vector<LocalProduct>, const UserStatus&)> onSuccess,
                              Failure onFailure);
    static std::optional<std::vector<LocalProductEntry>> ConvertLocalProducts(
        const Records::List<Records::Nullable<Records::LocalProduct>>& products);
    static std::optional<std::vector<LocalProduct>> ConvertLocalProducts(
        const std::optional<std::vector<LocalProductEntry>>& entries);
    static Currency ConvertCurrency(Records::AssetGroup group);

    // The rewards: the video bonus, one spin of the mini-game and its ad bonus.
    void RequestVideoBonus(std::function<void(bool granted, const UserStatus&)> onSuccess, Failure onFailure);
    void RequestMinigameStart(std::function<void(const MinigameResult&, const UserStatus&)> onSuccess,
                              Failure onFailure);
    void RequestMinigameAdBonus(std::function<void(const UserStatus&)> onSuccess, Failure onFailure);
    // Picks between the two symbols of a prize (true: the second); a fair coin when unset.
    void SetSymbolCoin(std::function<bool()> coin) { symbolCoin_ = std::move(coin); }

private:
    void KeepShopLists(const Records::LoginResponse& answer);
    void KeepLocalProducts(const Records::List<Records::Nullable<Records::LocalProduct>>& products) {
        localProducts_ = ConvertLocalProducts(products);
    }
    bool FlipSymbolCoin();

    std::optional<std::vector<Records::Nullable<Records::ShopProduct>>> shopProducts_;
    std::optional<std::vector<Records::Nullable<Records::ExchangeOffer>>> exchangeItems_;
    std::optional<std::vector<LocalProductEntry>> localProducts_;
    std::function<bool()> symbolCoin_;
    // End of products and purchases.
};

}  // namespace Taleweave::App
