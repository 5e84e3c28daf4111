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
inline constexpr std::string_view LoginBonus = "010001";
inline constexpr std::string_view PackageInfo = "010003";
inline constexpr std::string_view AdBanners = "010004";
inline constexpr std::string_view Notice = "010005";
inline constexpr std::string_view Constants = "010006";
inline constexpr std::string_view AdBonusInfo = "010007";
inline constexpr std::string_view Log = "011001";
inline constexpr std::string_view Analytics = "011002";
inline constexpr std::string_view EventReport = "011003";
inline constexpr std::string_view ErrorReport = "011004";
inline constexpr std::string_view CrashReport = "011005";
inline constexpr std::string_view VolumeSettings = "011006";
inline constexpr std::string_view Reward1 = "012001";
inline constexpr std::string_view Reward2 = "012002";
inline constexpr std::string_view Reward3 = "012003";
inline constexpr std::string_view Reward4 = "012004";
inline constexpr std::string_view MinigameStart = "013001";
inline constexpr std::string_view MinigameAdBonus = "013002";
inline constexpr std::string_view MinigameInfo = "013003";
inline constexpr std::string_view Drama = "020001";
inline constexpr std::string_view ResourcesList = "020002";
inline constexpr std::string_view DramaList = "020003";
inline constexpr std::string_view DramaGroup = "020004";
inline constexpr std::string_view DramaSearch = "020005";
inline constexpr std::string_view DramaRanking = "020006";
inline constexpr std::string_view DramaUrl = "020007";
inline constexpr std::string_view Unused030001 = "030001";
inline constexpr std::string_view Unused030002 = "030002";
inline constexpr std::string_view Unused030003 = "030003";
inline constexpr std::string_view Unused040001 = "040001";
inline constexpr std::string_view ProgressExtra = "040002";
inline constexpr std::string_view UserStatus = "050001";
inline constexpr std::string_view Unused050002 = "050002";
inline constexpr std::string_view Unused050003 = "050003";
inline constexpr std::string_view SaveProgress = "050004";
inline constexpr std::string_view Saves = "050005";
inline constexpr std::string_view ResetProgress = "050006";
inline constexpr std::string_view SetLanguage = "050007";
inline constexpr std::string_view ProgressLoad = "050008";
inline constexpr std::string_view RestartChapter = "050009";
inline constexpr std::string_view Unused050010 = "050010";
inline constexpr std::string_view TicketRefill = "050011";
inline constexpr std::string_view Unused050012 = "050012";
inline constexpr std::string_view Unused050013 = "050013";
inline constexpr std::string_view Nicknames = "050014";
inline constexpr std::string_view SetNickname = "050015";
inline constexpr std::string_view Unused050016 = "050016";
inline constexpr std::string_view ChapterEnd = "050017";
inline constexpr std::string_view VideoBonus = "050018";
inline constexpr std::string_view ChapterJump = "050019";
inline constexpr std::string_view ShopProducts = "060001";
inline constexpr std::string_view ExchangeItems = "060002";
inline constexpr std::string_view ShopProduct = "060003";
inline constexpr std::string_view Exchange = "060004";
inline constexpr std::string_view Receipt = "060005";
inline constexpr std::string_view Purchase = "060006";
inline constexpr std::string_view PurchaseComplete = "060008";
inline constexpr std::string_view Languages = "070001";
inline constexpr std::string_view LanguageTexts = "070002";
inline constexpr std::string_view LocalProducts = "080001";
inline constexpr std::string_view LocalPurchase = "080002";
inline constexpr std::string_view Unused090001 = "090001";
}  // namespace OperationCodes

namespace HeaderNames {
inline constexpr std::string_view AppVersion = "X-appVersion";
inline constexpr std::string_view OsType = "X-osType";
inline constexpr std::string_view VersionCheck = "X-versionCheck";
inline constexpr std::string_view CountryCode = "X-countryCode";
inline constexpr std::string_view DeviceName = "X-deviceName";
inline constexpr std::string_view Status = "X-Status";
inline constexpr std::string_view IgnoreError = "X-ignoreError";
inline constexpr std::string_view Report = "X-report";
inline constexpr std::string_view Referrer = "X-referrer";
inline constexpr std::string_view AdId = "X-adid";
inline constexpr std::string_view Analytics = "X-analytics";
inline constexpr std::string_view PackageName = "X-packagename";
inline constexpr std::string_view AppType = "X-appType";
inline constexpr std::string_view LanguageId = "X-langId";
inline constexpr std::string_view MaintenanceTill = "X-MaintenanceTill";
inline constexpr std::string_view MaintenanceFb = "X-MaintenanceFb";
inline constexpr std::string_view MaintenanceVk = "X-MaintenanceVk";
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
