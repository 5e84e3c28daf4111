#include "records/apis/analytics_api.h"
#include "records/apis/asset_api.h"
#include "records/apis/bare_action_api.h"
#include "records/apis/chapter_end_api.h"
#include "records/apis/chapter_jump_api.h"
#include "records/apis/drama_data_api.h"
#include "records/apis/drama_search_api.h"
#include "records/apis/event_report_api.h"
#include "records/apis/exchange_api.h"
#include "records/apis/i18n_api.h"
#include "records/apis/language_list_api.h"
#include "records/apis/local_purchase_api.h"
#include "records/apis/log_report_api.h"
#include "records/apis/login_api.h"
#include "records/apis/minigame_api.h"
#include "records/apis/package_url_api.h"
#include "records/apis/progress_load_api.h"
#include "records/apis/purchase_complete_api.h"
#include "records/apis/purchase_receipt_api.h"
#include "records/apis/request_error_report_api.h"
#include "records/apis/reset_game_progress_api.h"
#include "records/apis/resource_list_api.h"
#include "records/apis/restart_chapter_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/set_language_api.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/shop_product_api.h"
#include "records/apis/status_action_api.h"
#include "records/apis/store_receipt_api.h"
#include "records/apis/string_list_api.h"
#include "records/apis/ticket_refill_api.h"
#include "records/apis/user_status_api.h"
#include "records/apis/video_bonus_api.h"
#include "records/formatting/collection_formatters.h"
#include "records/formatting/record_formatter_table.h"

namespace Taleweave::Records {

void RegisterRecordTypes() {
    Common::Register<
        LocalPurchaseParams, LocalProductListParams, UserStatusParams, LocalPurchaseRequest, UserStatus, LocalProduct,
        LocalPurchaseResponse, AccountParams, PackageDramaParams, AdBannerListParams, ConstantsParams,
        MinigameInfoParams, LanguageListParams, ShopProductListParams, ExchangeListParams, PromotionParams,
        AdBonusParams, AnalyticsUploadParams, LoginRequest, DramaGroupParams, LoginBonus, LoginBonusResult, AdBanner,
        AdBannerList, DramaGroup, EpisodeInfo, ManifestInfo, DramaInfo, DramaGroupList, PromotionMessage, MinigameInfo,
        AdBonusInfo, LanguageInfo, ShopProduct, ExchangeOffer, LoginResponse, EpisodeRef, UserStatusRequest,
        UserStatusResponse, ExchangeParams, ExchangeRequest, ExchangeResponse, ChapterEndParams, SaveProgressParams,
        ChapterEndRequest, EpisodeSaveListParams, ChapterBonus, ChapterEndResult, ChapterEndResponse, DramaDataParams,
        DramaDataRequest, DramaDataResponse, StoreReceiptParams, StoreReceiptRequest, StoreReceiptResponse,
        NicknameParams, VolumeSettingsParams, SaveProgressRequest, SaveProgressResponse, SaveSlot, PackageUrlParams,
        PackageUrlRequest, PackageUrlResult, PackageUrlResponse, VideoBonusParams, VideoBonusRequest,
        VideoBonusResponse, ShopCatalogRequest, ShopCatalogResponse, EventReportRequest, EventReportResponse,
        StringListParams, StringListRequest, StringListResponse, RequestErrorReportParams, RequestErrorReportRequest,
        RequestErrorReportResponse, AnalyticsAckBase, ResetGameProgressParams, ResetGameProgressRequest,
        ResetGameProgressResponse, DramaSearchParams, DramaSearchRequest, DramaSearchResponse, DramaSummary,
        ChapterOpenParams, SaveListParams, NicknameListParams, ChapterOpenRequest, ChapterOpenResponse,
        MinigameAdBonusParams, MinigameAdBonusRequest, MinigameAdBonusResult, MinigameAdBonusResponse,
        ManifestListParams, ManifestListRequest, ManifestListResponse, ShopProductParams, ShopProductRequest,
        ShopProductResponse, ResourceListParams, ResourceListRequest, ResourceEntry, ResourceListResponse,
        ChapterJumpParams, ChapterJumpRequest, ChapterJumpResponse, AssetParams, AssetRequest, AssetResponse,
        LanguageListRequest, LanguageListResponse, SetLanguageParams, SetLanguageRequest, SetLanguageResponse,
        StatusActionParams, StatusActionRequest, StatusActionResponse, TicketRefillParams, TicketRefillRequest,
        TicketRefillResponse, LogReportParams, LogReportRequest, LogReportResponse, ProgressLoadRequest, NicknameEntry,
        RubyBonusStatus, ProgressLoadResponse, PurchaseCompleteParams, PurchaseCompleteRequest,
        PurchaseCompleteResponse, PurchaseReceiptParams, PurchaseReceiptRequest, PurchaseReceiptResponse,
        RestartChapterParams, RestartChapterRequest, RestartChapterResponse, MinigameStartParams, MinigameStartRequest,
        MinigameStartResult, MinigameStartResponse, I18nParams, I18nRequest, I18nEntry, I18nTextSet, I18nResponse,
        BareActionParams, BareActionRequest, BareActionResponse>();
}

}  // namespace Taleweave::Records
