#include "records/apis/request_headers.h"

#include <gtest/gtest.h>

#include <vector>

namespace Taleweave::Records {
namespace {

struct Filled {
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> log;
};

Filled Fill(std::vector<std::string_view> names, const RequestHeaderValues& values,
            ClientHeaderValues client = {std::string("3.2.1"), AppType::Line1}) {
    Filled filled;
    HeaderMap map = FillHeaders(names, client, values, [&](std::string_view line) { filled.log.emplace_back(line); });
    filled.headers.assign(map.begin(), map.end());
    return filled;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

TEST(FillHeaders, SetsEachNameOfTheListInOrder) {
    const RequestHeaderValues all{"ref", "com.example.reader", "Pixel", "JP"};
    const RequestHeaderValues none{};
    struct Case {
        std::vector<std::string_view> names;
        RequestHeaderValues values;
        Pairs headers;
        Lines log;
    };
    const Case cases[] = {
        // The list of most APIs gives no header at all and logs nothing.
        {{"X-adid", "X-analytics"}, none, {}, {}},
        {{}, none, {}, {}},
        // The login list with every value.
        {{"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName", "X-referrer", "X-appType",
          "X-packagename", "X-adid", "X-analytics"},
         all,
         {{"X-versionCheck", "1"},
          {"X-appVersion", "3.2.1"},
          {"X-osType", "2"},
          {"X-countryCode", "JP"},
          {"X-deviceName", "Pixel"},
          {"X-referrer", "ref"},
          {"X-appType", "1"},
          {"X-packagename", "com.example.reader"}},
         {}},
        // Required values that are missing are sent empty and logged; a missing referrer only empty.
        {{"X-packagename", "X-deviceName", "X-countryCode", "X-referrer"},
         none,
         {{"X-packagename", ""}, {"X-deviceName", ""}, {"X-countryCode", ""}, {"X-referrer", ""}},
         {"Header X-packagename was not set while was required", "Header X-deviceName was not set while was required",
          "Header X-countryCode was not set while was required"}},
        {{"X-ignoreError", "X-report", "X-adid", "X-analytics"}, none, {{"X-ignoreError", "1"}, {"X-report", "1"}}, {}},
        // A name outside the table stores nothing and logs the same line.
        {{"X-Unknown", "X-versionCheck"},
         none,
         {{"X-versionCheck", "1"}},
         {"Header X-Unknown was not set while was required"}},
    };
    for (const auto& c : cases) {
        Filled filled = Fill(c.names, c.values);
        EXPECT_EQ(filled.headers, c.headers);
        EXPECT_EQ(filled.log, c.log);
    }
}

TEST(FillHeaders, AppVersionIsRequiredAndAppTypeIsItsNumber) {
    Filled filled = Fill({"X-appVersion", "X-appType"}, {}, {std::nullopt, AppTypeOfKind(3)});
    EXPECT_EQ(filled.headers, (Pairs{{"X-appVersion", ""}, {"X-appType", "0"}}));
    EXPECT_EQ(filled.log, (Lines{"Header X-appVersion was not set while was required"}));
    struct Kind {
        int32_t kind;
        AppType type;
    };
    for (Kind k : {Kind{0, AppType::Line1}, Kind{1, AppType::Line2}, Kind{2, AppType::Line3}, Kind{3, AppType::None},
                   Kind{-1, AppType::None}}) {
        EXPECT_EQ(AppTypeOfKind(k.kind), k.type) << k.kind;
    }
}

}  // namespace
}  // namespace Taleweave::Records
