#include "records/apis/request_headers.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

AppType AppTypeOfKind(int32_t kind) { return kind >= 0 && kind <= 2 ? static_cast<AppType>(kind + 1) : AppType::None; }

std::string MissingHeaderLine(std::string_view name) {
    std::string line = "Header ";
    line += name;
    line += " was not set while was required";
    return line;
}

HeaderMap FillHeaders(std::span<const std::string_view> names, const ClientHeaderValues& client,
                      const RequestHeaderValues& values, const std::function<void(std::string_view)>& logError) {
    HeaderMap headers;
    auto log = [&](std::string_view name) {
        if (logError) logError(MissingHeaderLine(name));
    };
    auto setOptional = [&](std::string_view name, const std::optional<std::string_view>& value) {
        headers.insert_or_assign(std::string(name), value ? std::string(*value) : std::string());
    };
    auto setRequired = [&](std::string_view name, const std::optional<std::string_view>& value) {
        setOptional(name, value);
        if (!value) log(name);
    };
    for (std::string_view name : names) {
        if (name == "X-versionCheck" || name == "X-report" || name == "X-ignoreError") {
            setOptional(name, "1");
        } else if (name == "X-appVersion") {
            setRequired(name, client.version ? std::optional<std::string_view>(*client.version) : std::nullopt);
        } else if (name == "X-osType") {
            setOptional(name, "2");
        } else if (name == "X-appType") {
            setOptional(name, IntegerText(static_cast<int32_t>(client.appType)));
        } else if (name == "X-packagename") {
            setRequired(name, values.packageName);
        } else if (name == "X-deviceName") {
            setRequired(name, values.deviceName);
        } else if (name == "X-countryCode") {
            setRequired(name, values.countryCode);
        } else if (name == "X-referrer") {
            setOptional(name, values.referrer);
        } else if (name == "X-adid" || name == "X-analytics") {
            // No part of the app gives "X-adid" a value; "X-analytics" rides with analytics.
        } else {
            log(name);
        }
    }
    return headers;
}

}  // namespace Taleweave::Records
