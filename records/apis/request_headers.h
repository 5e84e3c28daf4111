#pragma once
// Request headers of the server exchanges: the header map, the app type, and FillHeaders,
// which turns an API definition's RequiredHeaders list into the header map of a request.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/ordered_map.h"

namespace Taleweave::Records {

// Header name to value, in the order the headers were set.
using HeaderMap = Common::OrderedMap<std::string, std::string>;

// The app's product line as the server knows it: "X-appType" and "app_type_id". This app is 1.
enum class AppType : int32_t { None = 0, Line1 = 1, Line2 = 2, Line3 = 3 };

// The app type of the kind given to the API client: kinds 0, 1 and 2 become 1, 2 and 3, any
// other value 0.
AppType AppTypeOfKind(int32_t kind);

// What the API client itself contributes to the headers.
struct ClientHeaderValues {
    std::optional<std::string> version;  // "X-appVersion"; required
    AppType appType = AppType::Line1;    // "X-appType"
};

// The per-request values; absent ones may be left out when the list does not name them.
struct RequestHeaderValues {
    std::optional<std::string_view> referrer;     // "X-referrer", optional
    std::optional<std::string_view> packageName;  // "X-packagename", required
    std::optional<std::string_view> deviceName;   // "X-deviceName", required
    std::optional<std::string_view> countryCode;  // "X-countryCode", required
};

// The error line for a required header without a value, or a name FillHeaders does not know.
std::string MissingHeaderLine(std::string_view name);

// Builds the header map for `names`, in list order: "X-versionCheck", "X-report" and
// "X-ignoreError" are "1"; "X-osType" "2"; "X-appType" the app type's number; "X-appVersion",
// "X-packagename", "X-deviceName", "X-countryCode" and "X-referrer" the given values (an absent
// value is stored as "", and for a required one `logError` gets MissingHeaderLine); "X-adid"
// and "X-analytics" get no entry (the request layer adds "X-analytics"). Any other name stores
// nothing and logs MissingHeaderLine.
HeaderMap FillHeaders(std::span<const std::string_view> names, const ClientHeaderValues& client,
                      const RequestHeaderValues& values, const std::function<void(std::string_view)>& logError);

}  // namespace Taleweave::Records
