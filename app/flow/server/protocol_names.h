#pragma once
// The vocabulary of the server protocol: operation codes (the "id" of each sub-request and
// the key of each sub-answer), HTTP header names, the outcome kinds of an exchange and the
// small enumerations that travel in headers. Reference tables: the records write the same
// texts where they build requests.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Taleweave::App {

namespace OperationCodes {
inline constexpr std::string_view kLoginBonus = "010001";
inline constexpr std::string_view kPackageInfo = "010003";
inline constexpr std::string_view kAdBanners = "010004";
inline constexpr std::string_view kNotice = "010005";
inline constexpr std::string_view kConstants = "010006";
inline constexpr std::string_view kAdBonusInfo = "010007";
inline constexpr std::string_view kLog = "011001";
inline constexpr std::string_view kAnalytics = "011002";
inline constexpr std::string_view kEventReport = "011003";
inline constexpr std::string_view kErrorReport = "011004";
inline constexpr std::string_view kCrashReport = "011005";
inline constexpr std::string_view kVolumeSettings = "011006";
inline constexpr std::string_view kReward1 = "012001";
inline constexpr std::string_view kReward2 = "012002";
inline constexpr std::string_view kReward3 = "012003";
inline constexpr std::string_view kReward4 = "012004";
inline constexpr std::string_view kMinigameStart = "013001";
inline constexpr std::string_view kMinigameAdBonus = "013002";
inline constexpr std::string_view kMinigameInfo = "013003";
inline constexpr std::string_view kDrama = "020001";
inline constexpr std::string_view kResourcesList = "020002";
inline constexpr std::string_view kDramaList = "020003";
inline constexpr std::string_view kDramaGroup = "020004";
inline constexpr std::string_view kDramaSearch = "020005";
inline constexpr std::string_view kDramaRanking = "020006";
inline constexpr std::string_view kDramaUrl = "020007";
inline constexpr std::string_view kUnused030001 = "030001";
inline constexpr std::string_view kUnused030002 = "030002";
inline constexpr std::string_view kUnused030003 = "030003";
inline constexpr std::string_view kUnused040001 = "040001";
inline constexpr std::string_view kProgressExtra = "040002";
inline constexpr std::string_view kUserStatus = "050001";
inline constexpr std::string_view kUnused050002 = "050002";
inline constexpr std::string_view kUnused050003 = "050003";
inline constexpr std::string_view kSaveProgress = "050004";
inline constexpr std::string_view kSaves = "050005";
inline constexpr std::string_view kResetProgress = "050006";
inline constexpr std::string_view kSetLanguage = "050007";
inline constexpr std::string_view kProgressLoad = "050008";
inline constexpr std::string_view kRestartChapter = "050009";
inline constexpr std::string_view kUnused050010 = "050010";
inline constexpr std::string_view kTicketRefill = "050011";
inline constexpr std::string_view kUnused050012 = "050012";
inline constexpr std::string_view kUnused050013 = "050013";
inline constexpr std::string_view kNicknames = "050014";
inline constexpr std::string_view kSetNickname = "050015";
inline constexpr std::string_view kUnused050016 = "050016";
inline constexpr std::string_view kChapterEnd = "050017";
inline constexpr std::string_view kVideoBonus = "050018";
inline constexpr std::string_view kChapterJump = "050019";
inline constexpr std::string_view kShopProducts = "060001";
inline constexpr std::string_view kExchangeItems = "060002";
inline constexpr std::string_view kShopProduct = "060003";
inline constexpr std::string_view kExchange = "060004";
inline constexpr std::string_view kReceipt = "060005";
inline constexpr std::string_view kPurchase = "060006";
inline constexpr std::string_view kPurchaseComplete = "060008";
inline constexpr std::string_view kLanguages = "070001";
inline constexpr std::string_view kLanguageTexts = "070002";
inline constexpr std::string_view kLocalProducts = "080001";
inline constexpr std::string_view kLocalPurchase = "080002";
inline constexpr std::string_view kUnused090001 = "090001";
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
