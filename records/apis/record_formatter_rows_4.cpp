/*
 * Supplies the last 42 rows of the fixed formatter order, indexes 126 to 167, from AssetParams to
 * BareActionResponse. Part4 gives out a span over a constant array built by RowOf, as a pure
 * lookup without state that changes. The rows follow the order of the expected list in the table
 * test, so a row moved here has to be moved there as well.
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

// The result is a read-only view: callers can walk the rows but cannot add, replace or reorder
// them, and they have nothing to release.
std::span<const Row> Part4() {
    // Records that serve as list elements have rows here apart from the rows of their lists.
    // NicknameEntryFormatter, at position 18, has index 126 + 18 = 144, while the list of nullable
    // NicknameEntry is row 15; I18nEntryFormatter is 162 and its list is row 16. Both rows of such
    // a pair are needed, because the elements of a list are resolved by their own type.
    static constexpr Row kRows[] = {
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
    // With 42 entries the last index is 126 + 41 = 167, which makes 168 rows in all, the length of
    // the expected list in the order test. A new row at the end changes this number and that list
    // together.
    static_assert(std::size(kRows) == 42);
    // Nothing is copied: the span refers to the static rows themselves.
    return kRows;
}

}  // namespace Taleweave::Records::FormatterRows
