#pragma once
// The vocabulary of the server protocol: operation codes (the "id" of each sub-request and the
// key of each sub-answer), HTTP header names, the outcome kinds of an exchange and the small
// enumerations that travel in headers. Reference tables: the code that builds requests takes the
// same texts from the records.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "records/apis/server_apis.h"

namespace Taleweave::App {

// Every operation code of the protocol. A code the app has a record for is that record's id
// (declared once, in records/apis); the codes no record carries stand here on their own.
namespace OperationCodes {
inline constexpr std::string_view kLoginBonus = Records::LoginApi::kId;
inline constexpr std::string_view kPackageInfo = Records::PackageUrlApi::kId;
inline constexpr std::string_view kAdBanners = Records::AdBannerListParams::kId;
inline constexpr std::string_view kNotice = Records::PromotionParams::kId;
inline constexpr std::string_view kConstants = Records::ConstantsParams::kId;
inline constexpr std::string_view kAdBonusInfo = Records::AdBonusParams::kId;
inline constexpr std::string_view kLog = "011001";
inline constexpr std::string_view kAnalytics = Records::AnalyticsApi::kId;
inline constexpr std::string_view kEventReport = Records::EventReportApi::kId;
inline constexpr std::string_view kErrorReport = Records::RequestErrorReportApi::kId;
inline constexpr std::string_view kCrashReport = Records::LogReportApi::kId;
inline constexpr std::string_view kVolumeSettings = Records::VolumeSettingsParams::kId;
inline constexpr std::string_view kReward1 = Records::BareActionApi::kId;
inline constexpr std::string_view kReward2 = Records::StatusActionApi::kId;
inline constexpr std::string_view kReward3 = Records::AssetApi::kId;
inline constexpr std::string_view kReward4 = Records::StringListApi::kId;
inline constexpr std::string_view kMinigameStart = Records::MinigameStartApi::kId;
inline constexpr std::string_view kMinigameAdBonus = Records::MinigameAdBonusApi::kId;
inline constexpr std::string_view kMinigameInfo = Records::MinigameInfoParams::kId;
inline constexpr std::string_view kDrama = Records::DramaDataApi::kId;
inline constexpr std::string_view kResourcesList = Records::ResourceListApi::kId;
inline constexpr std::string_view kDramaList = "020003";
inline constexpr std::string_view kDramaGroup = Records::DramaGroupParams::kId;
inline constexpr std::string_view kDramaSearch = Records::DramaSearchApi::kId;
inline constexpr std::string_view kDramaRanking = "020006";
inline constexpr std::string_view kDramaUrl = Records::ManifestListApi::kId;
inline constexpr std::string_view kUnused030001 = "030001";
inline constexpr std::string_view kUnused030002 = "030002";
inline constexpr std::string_view kUnused030003 = "030003";
inline constexpr std::string_view kUnused040001 = "040001";
inline constexpr std::string_view kProgressExtra = Records::ProgressLoadResponse::kRubyBonusKey;
inline constexpr std::string_view kUserStatus = Records::UserStatusApi::kId;
inline constexpr std::string_view kUnused050002 = "050002";
inline constexpr std::string_view kUnused050003 = "050003";
inline constexpr std::string_view kSaveProgress = Records::SaveProgressApi::kId;
inline constexpr std::string_view kSaves = Records::SaveListParams::kId;
inline constexpr std::string_view kResetProgress = Records::ResetGameProgressApi::kId;
inline constexpr std::string_view kSetLanguage = Records::SetLanguageApi::kId;
inline constexpr std::string_view kProgressLoad = Records::ProgressLoadApi::kId;
inline constexpr std::string_view kRestartChapter = Records::RestartChapterApi::kId;
inline constexpr std::string_view kUnused050010 = "050010";
inline constexpr std::string_view kTicketRefill = Records::TicketRefillApi::kId;
inline constexpr std::string_view kUnused050012 = "050012";
inline constexpr std::string_view kUnused050013 = "050013";
inline constexpr std::string_view kNicknames = Records::NicknameListParams::kId;
inline constexpr std::string_view kSetNickname = Records::NicknameParams::kId;
inline constexpr std::string_view kUnused050016 = "050016";
inline constexpr std::string_view kChapterEnd = Records::ChapterEndApi::kId;
inline constexpr std::string_view kVideoBonus = Records::VideoBonusApi::kId;
inline constexpr std::string_view kChapterJump = Records::ChapterJumpApi::kId;
inline constexpr std::string_view kShopProducts = Records::ShopCatalogApi::kId;
inline constexpr std::string_view kExchangeItems = Records::ExchangeListParams::kId;
inline constexpr std::string_view kShopProduct = Records::ShopProductApi::kId;
inline constexpr std::string_view kExchange = Records::ExchangeApi::kId;
inline constexpr std::string_view kReceipt = Records::StoreReceiptApi::kId;
inline constexpr std::string_view kPurchase = Records::PurchaseReceiptApi::kId;
inline constexpr std::string_view kPurchaseComplete = Records::PurchaseCompleteApi::kId;
inline constexpr std::string_view kLanguages = Records::LanguageListApi::kId;
inline constexpr std::string_view kLanguageTexts = Records::I18nApi::kId;
inline constexpr std::string_view kLocalProducts = Records::LocalProductListParams::kId;
inline constexpr std::string_view kLocalPurchase = Records::LocalPurchaseApi::kId;
inline constexpr std::string_view kUnused090001 = "090001";

// The whole table, in code order.
inline constexpr std::array kAll = {
    kLoginBonus,    kPackageInfo,  kAdBanners,        kNotice,         kConstants,     kAdBonusInfo,
    kLog,           kAnalytics,    kEventReport,      kErrorReport,    kCrashReport,   kVolumeSettings,
    kReward1,       kReward2,      kReward3,          kReward4,        kMinigameStart, kMinigameAdBonus,
    kMinigameInfo,  kDrama,        kResourcesList,    kDramaList,      kDramaGroup,    kDramaSearch,
    kDramaRanking,  kDramaUrl,     kUnused030001,     kUnused030002,   kUnused030003,  kUnused040001,
    kProgressExtra, kUserStatus,   kUnused050002,     kUnused050003,   kSaveProgress,  kSaves,
    kResetProgress, kSetLanguage,  kProgressLoad,     kRestartChapter, kUnused050010,  kTicketRefill,
    kUnused050012,  kUnused050013, kNicknames,        kSetNickname,    kUnused050016,  kChapterEnd,
    kVideoBonus,    kChapterJump,  kShopProducts,     kExchangeItems,  kShopProduct,   kExchange,
    kReceipt,       kPurchase,     kPurchaseComplete, kLanguages,      kLanguageTexts, kLocalProducts,
    kLocalPurchase, kUnused090001,
};
// Whether `code` is one of the table's codes.
constexpr bool Known(std::string_view code) {
    for (std::string_view listed : kAll) {
        if (listed == code) return true;
    }
    return false;
}
}  // namespace OperationCodes

namespace HeaderNames {
inline constexpr std::string_view kAppVersion = "X-appVersion";
inline constexpr std::string_view kOsType = "X-osType";
inline constexpr std::string_view kVersionCheck = "X-versionCheck";
inline constexpr std::string_view kCountryCode = "X-countryCode";
inline constexpr std::string_view kDeviceName = "X-deviceName";
inline constexpr std::string_view kStatus = "X-Status";
inline constexpr std::string_view kIgnoreError = "X-ignoreError";
inline constexpr std::string_view kReport = "X-report";
inline constexpr std::string_view kReferrer = "X-referrer";
inline constexpr std::string_view kAdId = "X-adid";
inline constexpr std::string_view kAnalytics = "X-analytics";
inline constexpr std::string_view kPackageName = "X-packagename";
inline constexpr std::string_view kAppType = "X-appType";
inline constexpr std::string_view kLanguageId = "X-langId";
inline constexpr std::string_view kMaintenanceTill = "X-MaintenanceTill";
inline constexpr std::string_view kMaintenanceFb = "X-MaintenanceFb";
inline constexpr std::string_view kMaintenanceVk = "X-MaintenanceVk";
}  // namespace HeaderNames

// The outcome kinds of a server exchange.
enum class ResponseStatus : int32_t {
    Ok = 1,
    Error = 2,
    ForceUpdate = 3,
    Unauthorized = 4,
    Maintenance = 100,
    NetworkError = 126,
    BadResponse = 127,
};

// The member name ("Ok", "Error", ...); empty for a value outside the table.
std::string_view ResponseStatusName(ResponseStatus status);
// The status of a decimal "X-Status" text; none when it is no number of the table.
std::optional<ResponseStatus> ParseResponseStatus(std::string_view text);

// The operating system kind sent as "X-osType"; this build always sends 2.
enum class OsType : int32_t { Ios = 1, Android = 2 };
// The kind given to the request sender; kind k is app type k + 1.
enum class AppKind : int32_t { First = 0, Second = 1, Third = 2 };
// A drama's hero: 2 selects the male default player name, anything else the female one.
enum class HeroGender : int32_t { Female = 1, Male = 2, Other = 3 };

}  // namespace Taleweave::App
