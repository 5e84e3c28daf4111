#pragma once
// Every API of the server protocol with its records, in one include, and the list of them all.
//
// An API is declared once, in its header (as VideoBonusApi in video_bonus_api.h):
//   kId              its API id, the "id" of its first params entry (each params entry declares
//                    its own id as kId, and the response keys name those)
//   kSpends          whether it spends or credits balances (then it is never sent again once it
//                    may have reached the server)
//   RequiredHeaders  the names of the headers its request carries, in order
//   Request, Response
//   FormatterRows()  the record formatter table's rows of the records it brings (those no API
//                    before it in ServerApis brought), in table order; defined in its source
// The request sender, the formatter table and the loopback server's routes take them from there.

#include "records/apis/analytics_api.h"
#include "records/apis/analytics_piggyback.h"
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
#include "records/apis/request_headers.h"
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

namespace Taleweave::Records {

template <class... Api>
struct ApiList {};

// Every API, in the order in which their records stand in the record formatter table.
using ServerApis =
    ApiList<LocalPurchaseApi, LoginApi, UserStatusApi, ExchangeApi, ChapterEndApi, DramaDataApi, StoreReceiptApi,
            SaveProgressApi, PackageUrlApi, VideoBonusApi, ShopCatalogApi, EventReportApi, StringListApi,
            RequestErrorReportApi, AnalyticsApi, ResetGameProgressApi, DramaSearchApi, ChapterOpenApi,
            MinigameAdBonusApi, ManifestListApi, ShopProductApi, ResourceListApi, ChapterJumpApi, AssetApi,
            LanguageListApi, SetLanguageApi, StatusActionApi, TicketRefillApi, LogReportApi, ProgressLoadApi,
            PurchaseCompleteApi, PurchaseReceiptApi, RestartChapterApi, MinigameStartApi, I18nApi, BareActionApi>;

// Registers every record class of the table for lookup by stored name
// ("Taleweave.Records.LoginRequest").
void RegisterRecordTypes();

}  // namespace Taleweave::Records
