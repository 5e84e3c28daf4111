/*
 * Defines the claim as a request that needs no arguments and a response that reports the outcome
 * next to the reader's status. VideoBonusApi bundles both types with the id, flags, headers and
 * formatter rows of the exchange.
 */
#pragma once
// VideoBonusApi: claiming the video bonus after a watched ad.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The video bonus claim.
struct VideoBonusParams {
    // Also the key of granted in the response, so request and answer stay matched through this one
    // constant.
    static constexpr std::string_view kId = "050018";
    String id = std::string(kId);
};

// The video bonus claim.
struct VideoBonusRequest {
    // Both entries are filled by default, so a new request is already a full claim that also asks
    // for the status.
    Nullable<VideoBonusParams> bonus = VideoBonusParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
};

// Whether the bonus was granted, and the status.
struct VideoBonusResponse {
    // False until a decoded answer sets it.
    bool granted = false;
    Nullable<UserStatus> user_status;
};

// Claims the video bonus.
struct VideoBonusApi {
    static constexpr std::string_view kId = VideoBonusParams::kId;
    // True because a granted bonus may change a balance.
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    // Views the array above without copying it.
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = VideoBonusRequest;
    using Response = VideoBonusResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<VideoBonusParams>& b);
void Describe(Common::ClassBuilder<VideoBonusRequest>& b);
void Describe(Common::ClassBuilder<VideoBonusResponse>& b);

using VideoBonusParamsFormatter = MapKeyedFormatter<VideoBonusParams>;
using VideoBonusRequestFormatter = ArrayKeyedFormatter<VideoBonusRequest>;
using VideoBonusResponseFormatter = MapKeyedFormatter<VideoBonusResponse>;

}  // namespace Taleweave::Records
