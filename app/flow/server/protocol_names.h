#pragma once
// The vocabulary of the server protocol around the records: HTTP header names, the outcome
// kinds of an exchange and the small enumerations that travel in headers. The API ids (the
// "id" of each sub-request and the key of each sub-answer) are declared with their APIs'
// records (records/apis).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Taleweave::App {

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
