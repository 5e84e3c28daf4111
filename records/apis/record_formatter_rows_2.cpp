/*
 * Supplies rows 42 to 83 of the fixed formatter order, records from AdBannerList to
 * VideoBonusParams. Part2 returns a view of a constant array whose entries RowOf makes from the
 * formatter classes. The index of a row is 42 plus its position here, so a change of order here
 * changes indexes even though no number appears beside a row.
 */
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
#include "records/formatting/record_formatter_rows.h"

namespace Taleweave::Records::FormatterRows {

// May be called at any time and as often as wanted: each call gives a view of the same constant
// rows and changes nothing.
std::span<const Row> Part2() {
    // No collection or enumeration stands here. AdBannerListFormatter and DramaGroupListFormatter
    // are for the records AdBannerList and DramaGroupList, not for vectors; the vectors of
    // AdBanner and DramaGroup have ListFormatter rows 2 and 5. As an example of the count,
    // LoginResponseFormatter is at position 12 of this array, so its index is 42 + 12 = 54.
    static constexpr Row kRows[] = {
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
    };
    // Rows that follow this block start at 84 only while it holds exactly 42 entries. One row
    // fewer would move them all down by one, so the count is fixed at compile time.
    static_assert(std::size(kRows) == 42);
    // The span stays valid for the life of the program because the array is static; a plain local
    // array would be gone by the time the caller read it.
    return kRows;
}

}  // namespace Taleweave::Records::FormatterRows
