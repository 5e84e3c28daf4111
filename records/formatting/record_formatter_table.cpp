#include "records/formatting/record_formatter_table.h"

#include <typeindex>
#include <unordered_map>

#include "records/apis/analytics_api.h"
#include "records/apis/user_status_api.h"
#include "records/apis/drama_data_api.h"
#include "records/apis/resource_list_api.h"
#include "records/apis/language_list_api.h"
#include "records/apis/i18n_api.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/local_purchase_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/login_api.h"
#include "records/apis/progress_load_api.h"
#include "records/apis/chapter_end_api.h"
#include "records/apis/restart_chapter_api.h"
#include "records/apis/chapter_jump_api.h"
#include "records/apis/set_language_api.h"
#include "records/apis/reset_game_progress_api.h"
#include "records/apis/purchase_receipt_api.h"
#include "records/apis/store_receipt_api.h"
#include "records/apis/purchase_complete_api.h"
#include "records/apis/exchange_api.h"
#include "records/apis/minigame_api.h"
#include "records/apis/video_bonus_api.h"
#include "records/apis/ticket_refill_api.h"
#include "records/apis/shop_product_api.h"
#include "records/apis/asset_api.h"
#include "records/apis/status_action_api.h"
#include "records/apis/bare_action_api.h"
#include "records/apis/string_list_api.h"
#include "records/apis/log_report_api.h"
#include "records/apis/event_report_api.h"
#include "records/apis/package_url_api.h"
#include "records/apis/drama_search_api.h"
#include "records/apis/request_error_report_api.h"
#include "records/formatting/collection_formatters.h"

namespace Taleweave::Records {

namespace {

template <class T>
T ValueOfFormatter(const IRecordFormatter<T>*);

struct Row {
    const Common::TypeInfo& (*type)();
    std::unique_ptr<IFormatter> (*make)();
};

template <class F>
constexpr Row RowOf() {
    using T = decltype(ValueOfFormatter(static_cast<const F*>(nullptr)));
    return {&Common::TypeOf<T>, [] { return std::unique_ptr<IFormatter>(std::make_unique<F>()); }};
}

// The rows in index order: 0 to 16 the collections, 17 and 18 the enumerations, then the
// records.
constexpr Row kRows[] = {
    RowOf<ListFormatter<String>>(),
    RowOf<ListFormatter<Nullable<LocalProduct>>>(),
    RowOf<ListFormatter<Nullable<AdBanner>>>(),
    RowOf<DictionaryFormatter<std::string, int32_t>>(),
    RowOf<ListFormatter<Dictionary<std::string, int32_t>>>(),
    RowOf<ListFormatter<Nullable<DramaGroup>>>(),
    RowOf<ListFormatter<Nullable<EpisodeInfo>>>(),
    RowOf<ListFormatter<Nullable<ManifestInfo>>>(),
    RowOf<ListFormatter<Nullable<DramaInfo>>>(),
    RowOf<DictionaryFormatter<std::string, String>>(),
    RowOf<ListFormatter<Nullable<LanguageInfo>>>(),
    RowOf<ListFormatter<Nullable<ShopProduct>>>(),
    RowOf<ListFormatter<Nullable<ExchangeOffer>>>(),
    RowOf<ListFormatter<Nullable<SaveSlot>>>(),
    RowOf<ListFormatter<Nullable<ResourceEntry>>>(),
    RowOf<ListFormatter<Nullable<NicknameEntry>>>(),
    RowOf<ListFormatter<Nullable<I18nEntry>>>(),
    RowOf<DramaSexFormatter>(),
    RowOf<AssetGroupFormatter>(),
    RowOf<LocalPurchaseParamsFormatter>(),
    RowOf<LocalProductListParamsFormatter>(),
    RowOf<UserStatusParamsFormatter>(),
    RowOf<LocalPurchaseRequestFormatter>(),
    RowOf<UserStatusFormatter>(),
    RowOf<LocalProductFormatter>(),
    RowOf<LocalPurchaseResponseFormatter>(),
    RowOf<AccountParamsFormatter>(),
    RowOf<PackageDramaParamsFormatter>(),
    RowOf<AdBannerListParamsFormatter>(),
    RowOf<ConstantsParamsFormatter>(),
    RowOf<MinigameInfoParamsFormatter>(),
    RowOf<LanguageListParamsFormatter>(),
    RowOf<ShopProductListParamsFormatter>(),
    RowOf<ExchangeListParamsFormatter>(),
    RowOf<PromotionParamsFormatter>(),
    RowOf<AdBonusParamsFormatter>(),
    RowOf<AnalyticsUploadParamsFormatter>(),
    RowOf<LoginRequestFormatter>(),
    RowOf<DramaGroupParamsFormatter>(),
    RowOf<LoginBonusFormatter>(),
    RowOf<LoginBonusResultFormatter>(),
    RowOf<AdBannerFormatter>(),
    RowOf<AdBannerListFormatter>(),
    RowOf<DramaGroupFormatter>(),
    RowOf<EpisodeInfoFormatter>(),
    RowOf<ManifestInfoFormatter>(),
    RowOf<DramaInfoFormatter>(),
    RowOf<DramaGroupListFormatter>(),
    RowOf<PromotionMessageFormatter>(),
    RowOf<MinigameInfoFormatter>(),
    RowOf<AdBonusInfoFormatter>(),
    RowOf<LanguageInfoFormatter>(),
    RowOf<ShopProductFormatter>(),
    RowOf<ExchangeOfferFormatter>(),
    RowOf<LoginResponseFormatter>(),
    RowOf<EpisodeRefFormatter>(),
    RowOf<UserStatusRequestFormatter>(),
    RowOf<UserStatusResponseFormatter>(),
    RowOf<ExchangeParamsFormatter>(),
    RowOf<ExchangeRequestFormatter>(),
    RowOf<ExchangeResponseFormatter>(),
    RowOf<ChapterEndParamsFormatter>(),
    RowOf<SaveProgressParamsFormatter>(),
    RowOf<ChapterEndRequestFormatter>(),
    RowOf<EpisodeSaveListParamsFormatter>(),
    RowOf<ChapterBonusFormatter>(),
    RowOf<ChapterEndResultFormatter>(),
    RowOf<ChapterEndResponseFormatter>(),
    RowOf<DramaDataParamsFormatter>(),
    RowOf<DramaDataRequestFormatter>(),
    RowOf<DramaDataResponseFormatter>(),
    RowOf<StoreReceiptParamsFormatter>(),
    RowOf<StoreReceiptRequestFormatter>(),
    RowOf<StoreReceiptResponseFormatter>(),
    RowOf<NicknameParamsFormatter>(),
    RowOf<VolumeSettingsParamsFormatter>(),
    RowOf<SaveProgressRequestFormatter>(),
    RowOf<SaveProgressResponseFormatter>(),
    RowOf<SaveSlotFormatter>(),
    RowOf<PackageUrlParamsFormatter>(),
    RowOf<PackageUrlRequestFormatter>(),
    RowOf<PackageUrlResultFormatter>(),
    RowOf<PackageUrlResponseFormatter>(),
    RowOf<VideoBonusParamsFormatter>(),
    RowOf<VideoBonusRequestFormatter>(),
    RowOf<VideoBonusResponseFormatter>(),
    RowOf<ShopCatalogRequestFormatter>(),
    RowOf<ShopCatalogResponseFormatter>(),
    RowOf<EventReportRequestFormatter>(),
    RowOf<EventReportResponseFormatter>(),
    RowOf<StringListParamsFormatter>(),
    RowOf<StringListRequestFormatter>(),
    RowOf<StringListResponseFormatter>(),
    RowOf<RequestErrorReportParamsFormatter>(),
    RowOf<RequestErrorReportRequestFormatter>(),
    RowOf<RequestErrorReportResponseFormatter>(),
    RowOf<AnalyticsAckBaseFormatter>(),
    RowOf<ResetGameProgressParamsFormatter>(),
    RowOf<ResetGameProgressRequestFormatter>(),
    RowOf<ResetGameProgressResponseFormatter>(),
    RowOf<DramaSearchParamsFormatter>(),
    RowOf<DramaSearchRequestFormatter>(),
    RowOf<DramaSearchResponseFormatter>(),
    RowOf<DramaSummaryFormatter>(),
    RowOf<ChapterOpenParamsFormatter>(),
    RowOf<SaveListParamsFormatter>(),
    RowOf<NicknameListParamsFormatter>(),
    RowOf<ChapterOpenRequestFormatter>(),
    RowOf<ChapterOpenResponseFormatter>(),
    RowOf<MinigameAdBonusParamsFormatter>(),
    RowOf<MinigameAdBonusRequestFormatter>(),
    RowOf<MinigameAdBonusResultFormatter>(),
    RowOf<MinigameAdBonusResponseFormatter>(),
    RowOf<ManifestListParamsFormatter>(),
    RowOf<ManifestListRequestFormatter>(),
    RowOf<ManifestListResponseFormatter>(),
    RowOf<ShopProductParamsFormatter>(),
    RowOf<ShopProductRequestFormatter>(),
    RowOf<ShopProductResponseFormatter>(),
    RowOf<ResourceListParamsFormatter>(),
    RowOf<ResourceListRequestFormatter>(),
    RowOf<ResourceEntryFormatter>(),
    RowOf<ResourceListResponseFormatter>(),
    RowOf<ChapterJumpParamsFormatter>(),
    RowOf<ChapterJumpRequestFormatter>(),
    RowOf<ChapterJumpResponseFormatter>(),
    RowOf<AssetParamsFormatter>(),
    RowOf<AssetRequestFormatter>(),
    RowOf<AssetResponseFormatter>(),
    RowOf<LanguageListRequestFormatter>(),
    RowOf<LanguageListResponseFormatter>(),
    RowOf<SetLanguageParamsFormatter>(),
    RowOf<SetLanguageRequestFormatter>(),
    RowOf<SetLanguageResponseFormatter>(),
    RowOf<StatusActionParamsFormatter>(),
    RowOf<StatusActionRequestFormatter>(),
    RowOf<StatusActionResponseFormatter>(),
    RowOf<TicketRefillParamsFormatter>(),
    RowOf<TicketRefillRequestFormatter>(),
    RowOf<TicketRefillResponseFormatter>(),
    RowOf<LogReportParamsFormatter>(),
    RowOf<LogReportRequestFormatter>(),
    RowOf<LogReportResponseFormatter>(),
    RowOf<ProgressLoadRequestFormatter>(),
    RowOf<NicknameEntryFormatter>(),
    RowOf<RubyBonusStatusFormatter>(),
    RowOf<ProgressLoadResponseFormatter>(),
    RowOf<PurchaseCompleteParamsFormatter>(),
    RowOf<PurchaseCompleteRequestFormatter>(),
    RowOf<PurchaseCompleteResponseFormatter>(),
    RowOf<PurchaseReceiptParamsFormatter>(),
    RowOf<PurchaseReceiptRequestFormatter>(),
    RowOf<PurchaseReceiptResponseFormatter>(),
    RowOf<RestartChapterParamsFormatter>(),
    RowOf<RestartChapterRequestFormatter>(),
    RowOf<RestartChapterResponseFormatter>(),
    RowOf<MinigameStartParamsFormatter>(),
    RowOf<MinigameStartRequestFormatter>(),
    RowOf<MinigameStartResultFormatter>(),
    RowOf<MinigameStartResponseFormatter>(),
    RowOf<I18nParamsFormatter>(),
    RowOf<I18nRequestFormatter>(),
    RowOf<I18nEntryFormatter>(),
    RowOf<I18nTextSetFormatter>(),
    RowOf<I18nResponseFormatter>(),
    RowOf<BareActionParamsFormatter>(),
    RowOf<BareActionRequestFormatter>(),
    RowOf<BareActionResponseFormatter>(),
};
static_assert(std::size(kRows) == RecordFormatterTable::kTypeCount);

// type_index: each row's type to its index, filled once before the first lookup.
const std::unordered_map<std::type_index, uint32_t>& TypeIndex() {
    static const std::unordered_map<std::type_index, uint32_t> index = [] {
        std::unordered_map<std::type_index, uint32_t> built;
        built.reserve(RecordFormatterTable::kTypeCount);
        for (uint32_t i = 0; i < RecordFormatterTable::kTypeCount; ++i) {
            built.emplace(std::type_index(kRows[i].type().CppType()), i);
        }
        return built;
    }();
    return index;
}

}  // namespace

int32_t RecordFormatterTable::IndexOf(const std::type_info& type) {
    const auto& index = TypeIndex();
    auto found = index.find(std::type_index(type));
    return found == index.end() ? -1 : static_cast<int32_t>(found->second);
}

std::unique_ptr<IFormatter> RecordFormatterTable::GetFormatter(const std::type_info& type) {
    int32_t index = IndexOf(type);
    if (index < 0) return nullptr;
    return kRows[index].make();
}

std::vector<const Common::TypeInfo*> RecordFormatterTable::RowTypes() {
    std::vector<const Common::TypeInfo*> types;
    types.reserve(kTypeCount);
    for (const Row& row : kRows) types.push_back(&row.type());
    return types;
}

const RecordResolver& RecordResolver::Shared() {
    static const RecordResolver resolver;
    return resolver;
}

const IFormatter* RecordResolver::Find(const Common::TypeInfo& type) const {
    int32_t index = RecordFormatterTable::IndexOf(type.CppType());
    if (index < 0) return nullptr;
    Slot& slot = slots_[static_cast<size_t>(index)];
    std::call_once(slot.filled, [&] { slot.formatter = RecordFormatterTable::GetFormatter(type.CppType()); });
    return slot.formatter.get();
}

void RegisterRecordTypes() {
    Common::Register<LocalPurchaseParams, LocalProductListParams, UserStatusParams, LocalPurchaseRequest,
                     UserStatus, LocalProduct, LocalPurchaseResponse, AccountParams, PackageDramaParams,
                     AdBannerListParams, ConstantsParams, MinigameInfoParams, LanguageListParams,
                     ShopProductListParams, ExchangeListParams, PromotionParams, AdBonusParams,
                     AnalyticsUploadParams, LoginRequest, DramaGroupParams, LoginBonus, LoginBonusResult,
                     AdBanner, AdBannerList, DramaGroup, EpisodeInfo, ManifestInfo, DramaInfo, DramaGroupList,
                     PromotionMessage, MinigameInfo, AdBonusInfo, LanguageInfo, ShopProduct, ExchangeOffer,
                     LoginResponse, EpisodeRef, UserStatusRequest, UserStatusResponse, ExchangeParams,
                     ExchangeRequest, ExchangeResponse, ChapterEndParams, SaveProgressParams, ChapterEndRequest,
                     EpisodeSaveListParams, ChapterBonus, ChapterEndResult, ChapterEndResponse, DramaDataParams,
                     DramaDataRequest, DramaDataResponse, StoreReceiptParams, StoreReceiptRequest,
                     StoreReceiptResponse, NicknameParams, VolumeSettingsParams, SaveProgressRequest,
                     SaveProgressResponse, SaveSlot, PackageUrlParams, PackageUrlRequest, PackageUrlResult,
                     PackageUrlResponse, VideoBonusParams, VideoBonusRequest, VideoBonusResponse,
                     ShopCatalogRequest, ShopCatalogResponse, EventReportRequest, EventReportResponse,
                     StringListParams, StringListRequest, StringListResponse, RequestErrorReportParams,
                     RequestErrorReportRequest, RequestErrorReportResponse, AnalyticsAckBase,
                     ResetGameProgressParams, ResetGameProgressRequest, ResetGameProgressResponse,
                     DramaSearchParams, DramaSearchRequest, DramaSearchResponse, DramaSummary,
                     ChapterOpenParams, SaveListParams, NicknameListParams, ChapterOpenRequest,
                     ChapterOpenResponse, MinigameAdBonusParams, MinigameAdBonusRequest, MinigameAdBonusResult,
                     MinigameAdBonusResponse, ManifestListParams, ManifestListRequest, ManifestListResponse,
                     ShopProductParams, ShopProductRequest, ShopProductResponse, ResourceListParams,
                     ResourceListRequest, ResourceEntry, ResourceListResponse, ChapterJumpParams,
                     ChapterJumpRequest, ChapterJumpResponse, AssetParams, AssetRequest, AssetResponse,
                     LanguageListRequest, LanguageListResponse, SetLanguageParams, SetLanguageRequest,
                     SetLanguageResponse, StatusActionParams, StatusActionRequest, StatusActionResponse,
                     TicketRefillParams, TicketRefillRequest, TicketRefillResponse, LogReportParams,
                     LogReportRequest, LogReportResponse, ProgressLoadRequest, NicknameEntry, RubyBonusStatus,
                     ProgressLoadResponse, PurchaseCompleteParams, PurchaseCompleteRequest,
                     PurchaseCompleteResponse, PurchaseReceiptParams, PurchaseReceiptRequest,
                     PurchaseReceiptResponse, RestartChapterParams, RestartChapterRequest,
                     RestartChapterResponse, MinigameStartParams, MinigameStartRequest, MinigameStartResult,
                     MinigameStartResponse, I18nParams, I18nRequest, I18nEntry, I18nTextSet, I18nResponse,
                     BareActionParams, BareActionRequest, BareActionResponse>();
}

}  // namespace Taleweave::Records
