#pragma once
// UserStatusApi: the exchange that fetches the reader's status, and the two
// status records that many other exchanges carry (under its id in requests and responses).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/analytics_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// Asks the server to answer with the reader's status; "011002" stays null in every request.
struct UserStatusParams : AnalyticsAckBase {
    static constexpr std::string_view kId = "050001";
    String id = std::string(kId);
};

// The user status exchange; it can carry the analytics upload.
struct UserStatusRequest : IAnalyticsCarrier {
    Nullable<UserStatusParams> user_status_params = UserStatusParams{};
    Nullable<AnalyticsUploadParams> analytics_upload;

    void AttachAnalytics(std::string json) override;
};

// The reader's status: balances, language, the next free ticket and video bonus times
// (seconds since 1970-01-01 UTC), e-mail and identifier.
struct UserStatus {
    int32_t point = 0;
    int32_t ticket = 0;
    int32_t ruby = 0;
    int32_t lang = 0;
    int32_t free_ticket_time_stamp = 0;
    int32_t video_bonus_time_stamp = 0;
    String email;
    String identifier;
};

// The answer to the user status exchange. It acknowledges no analytics.
struct UserStatusResponse {
    Nullable<UserStatus> user_status;
};

// Fetches the reader's status.
struct UserStatusApi {
    static constexpr std::string_view kId = UserStatusParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = UserStatusRequest;
    using Response = UserStatusResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<UserStatusParams>& b);
void Describe(Common::ClassBuilder<UserStatusRequest>& b);
void Describe(Common::ClassBuilder<UserStatus>& b);
void Describe(Common::ClassBuilder<UserStatusResponse>& b);

using UserStatusParamsFormatter = MapKeyedFormatter<UserStatusParams>;
using UserStatusRequestFormatter = ArrayKeyedFormatter<UserStatusRequest>;
using UserStatusFormatter = MapKeyedFormatter<UserStatus>;
using UserStatusResponseFormatter = MapKeyedFormatter<UserStatusResponse>;

}  // namespace Taleweave::Records
