#pragma once
// LoginApi: the login batch, eleven operations in one exchange, and their results.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/drama_data_api.h"
#include "records/apis/language_list_api.h"
#include "records/apis/request_headers.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The `deeplink` preset of AdBonusInfo: the app's first rewarded-video network.
inline constexpr std::string_view kDefaultAdNetwork = "rewardedvideo";

// The account operation: the user name.
struct AccountParams {
    static constexpr std::string_view kId = "010001";
    String id = std::string(kId);
    String account_id;
};

// Asks for the drama of the app's package.
struct PackageDramaParams {
    static constexpr std::string_view kId = DramaDataParams::kId;
    String id = std::string(kId);
    String package_name;
};

// Asks for the advertising banners.
struct AdBannerListParams {
    static constexpr std::string_view kId = "010004";
    String id = std::string(kId);
};

// Asks for the constants newer than `version`.
struct ConstantsParams {
    static constexpr std::string_view kId = "010006";
    String id = std::string(kId);
    String version;
};

// Asks for the mini-game offer.
struct MinigameInfoParams {
    static constexpr std::string_view kId = "013003";
    String id = std::string(kId);
};

// Asks for the promotion message of the package.
struct PromotionParams {
    static constexpr std::string_view kId = "010005";
    String id = std::string(kId);
    String package_name;
};

// Asks for the ad bonus offer.
struct AdBonusParams {
    static constexpr std::string_view kId = "010007";
    String id = std::string(kId);
};

// Asks for the drama groups (never sent).
struct DramaGroupParams {
    static constexpr std::string_view kId = "020004";
    String id = std::string(kId);
};

// The login batch; it can carry the analytics upload in its last element.
struct LoginRequest : IAnalyticsCarrier {
    Nullable<AccountParams> account_params = AccountParams{};
    Nullable<PackageDramaParams> package_drama_params = PackageDramaParams{};
    Nullable<AdBannerListParams> ad_banner_list_params = AdBannerListParams{};
    Nullable<ConstantsParams> constants_params = ConstantsParams{};
    Nullable<UserStatusParams> user_status_params = UserStatusParams{};
    Nullable<MinigameInfoParams> minigame_info_params = MinigameInfoParams{};
    Nullable<LanguageListParams> language_list_params = LanguageListParams{};
    Nullable<ShopProductListParams> shop_product_list_params = ShopProductListParams{};
    Nullable<ExchangeListParams> exchange_list_params = ExchangeListParams{};
    Nullable<PromotionParams> promotion_params = PromotionParams{};
    Nullable<AdBonusParams> ad_bonus_params = AdBonusParams{};
    Nullable<AnalyticsUploadParams> analytics_upload;

    void AttachAnalytics(std::string json) override;
    // `account_id` of the account entry: the user name.
    void SetAccountId(String userName);
    // `package_name` of the drama and promotion entries.
    void SetPackageName(String packageName);
    // `version` of the constants entry: the held "constants_version", "0" when there is none.
    void SetConstantsVersion(String version);
    // `app_type_id` of the language list entry: the app type's number as text.
    void SetAppType(AppType appType);
};

// Tickets and ruby granted at login.
struct LoginBonus {
    int32_t ticket = 0;
    int32_t ruby = 0;
};

// The result of the account operation.
struct LoginBonusResult {
    Nullable<LoginBonus> bonus;
};

// An advertising banner with its placements ("launch", "start", "menu", "back", "slot").
struct AdBanner {
    String url;
    String image;
    String package_name;
    int32_t weight = 0;
    List<String> at = std::vector<String>{};
};

// The advertising banners.
struct AdBannerList {
    List<Nullable<AdBanner>> dramas;
};

// The mini-game offer: its name, badge, availability and when it is available again.
struct MinigameInfo {
    String game;
    bool badge = false;
    bool is_available = false;
    int32_t available_at = 0;
};

// The ad bonus offer: its points and the ad network link.
struct AdBonusInfo {
    int32_t bonus = 0;
    String deeplink = std::string(kDefaultAdNetwork);
};

// A promotion message of the package (decoded, not used).
struct PromotionMessage {
    String title;
    String message;
    String action_text;
    String deeplink;
    Dictionary<std::string, String> referrer;
};

// A group of dramas with its banners.
struct DramaGroup {
    String name;
    int32_t type = 0;
    List<Dictionary<std::string, int32_t>> banner_list;
};

// The drama groups and their dramas (decoded, not used).
struct DramaGroupList {
    List<Nullable<DramaGroup>> drama_group;
    List<Nullable<DramaInfo>> dmd_list;
};

// The results of the login batch by API id; it acknowledges analytics under "011002".
struct LoginResponse : AnalyticsAckBase {
    Nullable<LoginBonusResult> login_bonus;
    Nullable<AdBannerList> ad_banners;
    Nullable<DramaGroupList> drama_groups;
    Nullable<DramaInfo> drama;
    Nullable<PromotionMessage> promotion;
    Dictionary<std::string, String> constants;
    Nullable<MinigameInfo> minigame;
    Nullable<AdBonusInfo> ad_bonus;
    List<Nullable<LanguageInfo>> languages;
    List<Nullable<ShopProduct>> shop_products;
    List<Nullable<ExchangeOffer>> exchange_offers;
    Nullable<UserStatus> user_status;
};

// A drama, episode and number triple that no exchange carries: its wire form has no elements.
struct EpisodeRef {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t number = 0;
};

// The login batch.
struct LoginApi {
    static constexpr std::string_view kId = AccountParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {
        "X-versionCheck", "X-appVersion", "X-osType",      "X-countryCode", "X-deviceName",
        "X-referrer",     "X-appType",    "X-packagename", "X-adid",        "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = LoginRequest;
    using Response = LoginResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<AccountParams>& b);
void Describe(Common::ClassBuilder<PackageDramaParams>& b);
void Describe(Common::ClassBuilder<AdBannerListParams>& b);
void Describe(Common::ClassBuilder<ConstantsParams>& b);
void Describe(Common::ClassBuilder<MinigameInfoParams>& b);
void Describe(Common::ClassBuilder<PromotionParams>& b);
void Describe(Common::ClassBuilder<AdBonusParams>& b);
void Describe(Common::ClassBuilder<DramaGroupParams>& b);
void Describe(Common::ClassBuilder<LoginRequest>& b);
void Describe(Common::ClassBuilder<LoginBonus>& b);
void Describe(Common::ClassBuilder<LoginBonusResult>& b);
void Describe(Common::ClassBuilder<AdBanner>& b);
void Describe(Common::ClassBuilder<AdBannerList>& b);
void Describe(Common::ClassBuilder<MinigameInfo>& b);
void Describe(Common::ClassBuilder<AdBonusInfo>& b);
void Describe(Common::ClassBuilder<PromotionMessage>& b);
void Describe(Common::ClassBuilder<DramaGroup>& b);
void Describe(Common::ClassBuilder<DramaGroupList>& b);
void Describe(Common::ClassBuilder<LoginResponse>& b);
void Describe(Common::ClassBuilder<EpisodeRef>& b);

using AccountParamsFormatter = MapKeyedFormatter<AccountParams>;
using PackageDramaParamsFormatter = MapKeyedFormatter<PackageDramaParams>;
using AdBannerListParamsFormatter = MapKeyedFormatter<AdBannerListParams>;
using ConstantsParamsFormatter = MapKeyedFormatter<ConstantsParams>;
using MinigameInfoParamsFormatter = MapKeyedFormatter<MinigameInfoParams>;
using PromotionParamsFormatter = MapKeyedFormatter<PromotionParams>;
using AdBonusParamsFormatter = MapKeyedFormatter<AdBonusParams>;
using DramaGroupParamsFormatter = MapKeyedFormatter<DramaGroupParams>;
using LoginRequestFormatter = ArrayKeyedFormatter<LoginRequest>;
using LoginBonusFormatter = MapKeyedFormatter<LoginBonus>;
using LoginBonusResultFormatter = MapKeyedFormatter<LoginBonusResult>;
using AdBannerFormatter = MapKeyedFormatter<AdBanner>;
using AdBannerListFormatter = MapKeyedFormatter<AdBannerList>;
using MinigameInfoFormatter = MapKeyedFormatter<MinigameInfo>;
using AdBonusInfoFormatter = MapKeyedFormatter<AdBonusInfo>;
using PromotionMessageFormatter = MapKeyedFormatter<PromotionMessage>;
using DramaGroupFormatter = MapKeyedFormatter<DramaGroup>;
using DramaGroupListFormatter = MapKeyedFormatter<DramaGroupList>;
using LoginResponseFormatter = MapKeyedFormatter<LoginResponse>;
using EpisodeRefFormatter = ArrayKeyedFormatter<EpisodeRef>;

}  // namespace Taleweave::Records
