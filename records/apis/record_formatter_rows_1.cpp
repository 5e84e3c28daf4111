/*
 * Lists, as a compile-time constant array, the formatters of 42 types, rows 0 to 41 in the order
 * that the RowsStandInTheirFixedOrder test pins down. RowOf turns a formatter class into a Row,
 * and Part1 hands the array out as a span. RowOf is given no index, so the position in the list is
 * the row's index, and a row inserted in the middle moves those behind it.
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

// The rows in index order: 0 to 16 the collections, 17 and 18 the enumerations, then the
// records.
std::span<const Row> Part1() {
    // Static storage keeps the array alive after the return; the span needs that, since it holds a
    // pointer and a length and not the rows. The rows are constants, so a call during static
    // initialization already finds them filled. The count is made of 17 collections, 2
    // enumerations and 23 records. Row 3, for example, is the dictionary from std::string to
    // int32_t, and row 19, the first record, is LocalPurchaseParams.
    static constexpr Row kRows[] = {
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
    };
    // Checked while compiling: a row added or dropped here stops the build until the number is
    // changed too. A swap of two rows keeps the count at 42 and gets past this line; the order
    // test catches that.
    static_assert(std::size(kRows) == 42);
    // The array converts to a span that takes its length, 42, from the array type.
    return kRows;
}

}  // namespace Taleweave::Records::FormatterRows
