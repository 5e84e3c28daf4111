/*
 * Describes the login batch and its results, and fills the request. The request is an array of
 * operations, each a small map with its own API id, and the reply is a map in which those ids lead
 * to the results. A request starts with its eleven operations in place; the setters then add the
 * user name, package name, constants version and app type, and AttachAnalytics adds the optional
 * twelfth element. The ids shared by the params types and LoginResponse are what join a question
 * to its answer, so both sides must use the same constant.
 */
#include "records/apis/login_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

// No setter touches id: it is filled from kId when the entry is built, and the same kId, "010001",
// is the key under which LoginResponse finds login_bonus.
void Describe(Common::ClassBuilder<AccountParams>& b) {
    b.Name("Taleweave.Records.AccountParams")
        .Field("id", &AccountParams::id)
        .ReadOnly()
        .Field("account_id", &AccountParams::account_id);
}

// The id is the one of DramaDataParams, so this is the same operation asked for by package name.
// LoginResponse reads the drama under that shared id.
void Describe(Common::ClassBuilder<PackageDramaParams>& b) {
    b.Name("Taleweave.Records.PackageDramaParams")
        .Field("id", &PackageDramaParams::id)
        .ReadOnly()
        .Field("package_name", &PackageDramaParams::package_name);
}

void Describe(Common::ClassBuilder<AdBannerListParams>& b) {
    b.Name("Taleweave.Records.AdBannerListParams").Field("id", &AdBannerListParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<ConstantsParams>& b) {
    b.Name("Taleweave.Records.ConstantsParams")
        .Field("id", &ConstantsParams::id)
        .ReadOnly()
        .Field("version", &ConstantsParams::version);
}

void Describe(Common::ClassBuilder<MinigameInfoParams>& b) {
    b.Name("Taleweave.Records.MinigameInfoParams").Field("id", &MinigameInfoParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<PromotionParams>& b) {
    b.Name("Taleweave.Records.PromotionParams")
        .Field("id", &PromotionParams::id)
        .ReadOnly()
        .Field("package_name", &PromotionParams::package_name);
}

void Describe(Common::ClassBuilder<AdBonusParams>& b) {
    b.Name("Taleweave.Records.AdBonusParams").Field("id", &AdBonusParams::id).ReadOnly();
}

// LoginRequest has no entry of this type. Its id still matters, since LoginResponse reads
// drama_groups under "020004".
void Describe(Common::ClassBuilder<DramaGroupParams>& b) {
    b.Name("Taleweave.Records.DramaGroupParams").Field("id", &DramaGroupParams::id).ReadOnly();
}

// The request is array-keyed, so position identifies an element and these names do not. The order
// here must match the order expected on the wire, and analytics_upload must stay last. It is also
// the one field with no preset entry, so it holds nothing until AttachAnalytics is called.
void Describe(Common::ClassBuilder<LoginRequest>& b) {
    b.Name("Taleweave.Records.LoginRequest")
        .Field("account_params", &LoginRequest::account_params)
        .Field("package_drama_params", &LoginRequest::package_drama_params)
        .Field("ad_banner_list_params", &LoginRequest::ad_banner_list_params)
        .Field("constants_params", &LoginRequest::constants_params)
        .Field("user_status_params", &LoginRequest::user_status_params)
        .Field("minigame_info_params", &LoginRequest::minigame_info_params)
        .Field("language_list_params", &LoginRequest::language_list_params)
        .Field("shop_product_list_params", &LoginRequest::shop_product_list_params)
        .Field("exchange_list_params", &LoginRequest::exchange_list_params)
        .Field("promotion_params", &LoginRequest::promotion_params)
        .Field("ad_bonus_params", &LoginRequest::ad_bonus_params)
        .Field("analytics_upload", &LoginRequest::analytics_upload);
}

void Describe(Common::ClassBuilder<LoginBonus>& b) {
    b.Name("Taleweave.Records.LoginBonus").Field("ticket", &LoginBonus::ticket).Field("ruby", &LoginBonus::ruby);
}

void Describe(Common::ClassBuilder<LoginBonusResult>& b) {
    b.Name("Taleweave.Records.LoginBonusResult").Field("bonus", &LoginBonusResult::bonus);
}

// The list of placements starts out empty, not null, so a banner built in code can be searched for
// a placement without a null check.
void Describe(Common::ClassBuilder<AdBanner>& b) {
    b.Name("Taleweave.Records.AdBanner")
        .Field("url", &AdBanner::url)
        .Field("image", &AdBanner::image)
        .Field("package_name", &AdBanner::package_name)
        .Field("weight", &AdBanner::weight)
        .Field("at", &AdBanner::at);
}

void Describe(Common::ClassBuilder<AdBannerList>& b) {
    b.Name("Taleweave.Records.AdBannerList").Field("dramas", &AdBannerList::dramas);
}

void Describe(Common::ClassBuilder<MinigameInfo>& b) {
    b.Name("Taleweave.Records.MinigameInfo")
        .Field("game", &MinigameInfo::game)
        .Field("badge", &MinigameInfo::badge)
        .Field("is_available", &MinigameInfo::is_available)
        .Field("available_at", &MinigameInfo::available_at);
}

// A newly built record already has "rewardedvideo" as its deeplink, while bonus starts at 0.
void Describe(Common::ClassBuilder<AdBonusInfo>& b) {
    b.Name("Taleweave.Records.AdBonusInfo")
        .Field("bonus", &AdBonusInfo::bonus)
        .Field("deeplink", &AdBonusInfo::deeplink);
}

void Describe(Common::ClassBuilder<PromotionMessage>& b) {
    b.Name("Taleweave.Records.PromotionMessage")
        .Field("title", &PromotionMessage::title)
        .Field("message", &PromotionMessage::message)
        .Field("action_text", &PromotionMessage::action_text)
        .Field("deeplink", &PromotionMessage::deeplink)
        .Field("referrer", &PromotionMessage::referrer);
}

// The elements of banner_list are plain maps from text to number, not AdBanner records, so they
// need no description of their own.
void Describe(Common::ClassBuilder<DramaGroup>& b) {
    b.Name("Taleweave.Records.DramaGroup")
        .Field("name", &DramaGroup::name)
        .Field("type", &DramaGroup::type)
        .Field("banner_list", &DramaGroup::banner_list);
}

void Describe(Common::ClassBuilder<DramaGroupList>& b) {
    b.Name("Taleweave.Records.DramaGroupList")
        .Field("drama_group", &DramaGroupList::drama_group)
        .Field("dmd_list", &DramaGroupList::dmd_list);
}

// Each Key call replaces the name of the Field before it with an API id. For example, the entry
// "010006" fills constants and "013003" fills minigame. A Key moved away from its Field would send
// a result to the wrong member. The order of the pairs carries no meaning, as this is a map. The
// last field, acknowledged_ids, is inherited from AnalyticsAckBase, yet it has to be described
// here to be read with the batch.
void Describe(Common::ClassBuilder<LoginResponse>& b) {
    b.Name("Taleweave.Records.LoginResponse")
        .Field("login_bonus", &LoginResponse::login_bonus)
        .Key(AccountParams::kId)
        .Field("ad_banners", &LoginResponse::ad_banners)
        .Key(AdBannerListParams::kId)
        .Field("drama_groups", &LoginResponse::drama_groups)
        .Key(DramaGroupParams::kId)
        .Field("drama", &LoginResponse::drama)
        .Key(PackageDramaParams::kId)
        .Field("promotion", &LoginResponse::promotion)
        .Key(PromotionParams::kId)
        .Field("constants", &LoginResponse::constants)
        .Key(ConstantsParams::kId)
        .Field("minigame", &LoginResponse::minigame)
        .Key(MinigameInfoParams::kId)
        .Field("ad_bonus", &LoginResponse::ad_bonus)
        .Key(AdBonusParams::kId)
        .Field("languages", &LoginResponse::languages)
        .Key(LanguageListParams::kId)
        .Field("shop_products", &LoginResponse::shop_products)
        .Key(ShopProductListParams::kId)
        .Field("exchange_offers", &LoginResponse::exchange_offers)
        .Key(ExchangeListParams::kId)
        .Field("user_status", &LoginResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("acknowledged_ids", &LoginResponse::acknowledged_ids)
        .Key(AnalyticsUploadParams::kId);
}

// The three numbers of the record are left undescribed, and that is why its array form is empty.
// Adding a Field call would change that form.
void Describe(Common::ClassBuilder<EpisodeRef>& b) { b.Name("Taleweave.Records.EpisodeRef"); }

// The entry must be created first, because analytics_upload starts without a value. A second call
// builds a new entry, so the earlier upload is replaced, not extended.
void LoginRequest::AttachAnalytics(std::string json) {
    analytics_upload.emplace();
    analytics_upload->json = std::move(json);
}
void LoginRequest::SetAccountId(String userName) { EnsureEntry(account_params).account_id = std::move(userName); }
// The first entry gets a copy and only the second takes the text by move. In the opposite order
// the drama entry would be filled from a text already moved away.
void LoginRequest::SetPackageName(String packageName) {
    EnsureEntry(package_drama_params).package_name = packageName;
    EnsureEntry(promotion_params).package_name = std::move(packageName);
}
// The version is stored as given, with no check or preset here, so the caller has to pass "0" when
// it holds no constants.
void LoginRequest::SetConstantsVersion(String version) { EnsureEntry(constants_params).version = std::move(version); }
// The cast gives IntegerText a plain number, so an app type with the value 1 is sent as "1".
// LanguageListRequest::SetAppType does the same for the separate language list exchange.
void LoginRequest::SetAppType(AppType appType) {
    EnsureEntry(language_list_params).app_type_id = IntegerText(static_cast<int32_t>(appType));
}

// The table names the formatters of nested records as well as those of the request and response,
// among them DramaInfo, ShopProduct and LanguageInfo. A record type added to the batch needs its
// formatter listed too. The table is static, so the returned span stays valid after the call.
std::span<const FormatterRow> LoginApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<AccountParamsFormatter, PackageDramaParamsFormatter, AdBannerListParamsFormatter,
                        ConstantsParamsFormatter, MinigameInfoParamsFormatter, LanguageListParamsFormatter,
                        ShopProductListParamsFormatter, ExchangeListParamsFormatter, PromotionParamsFormatter,
                        AdBonusParamsFormatter, AnalyticsUploadParamsFormatter, LoginRequestFormatter,
                        DramaGroupParamsFormatter, LoginBonusFormatter, LoginBonusResultFormatter, AdBannerFormatter,
                        AdBannerListFormatter, DramaGroupFormatter, EpisodeInfoFormatter, ManifestInfoFormatter,
                        DramaInfoFormatter, DramaGroupListFormatter, PromotionMessageFormatter, MinigameInfoFormatter,
                        AdBonusInfoFormatter, LanguageInfoFormatter, ShopProductFormatter, ExchangeOfferFormatter,
                        LoginResponseFormatter, EpisodeRefFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
