#pragma once
// TicketRefillApi: claiming the free ticket refill once it is due.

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

// The refill claim.
struct TicketRefillParams {
    static constexpr std::string_view kId = "050011";
    String id = std::string(kId);
};

// The refill claim.
struct TicketRefillRequest {
    Nullable<TicketRefillParams> params = TicketRefillParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
};

// Whether tickets were refilled, and the status.
struct TicketRefillResponse {
    bool refilled = false;
    Nullable<UserStatus> user_status;
};

// Claims the free ticket refill.
struct TicketRefillApi {
    static constexpr std::string_view kId = TicketRefillParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = TicketRefillRequest;
    using Response = TicketRefillResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// One step of the refill timer: wait `waitSeconds` and check again, or claim the refill now.
struct RefillStep {
    bool refillNow = false;
    double waitSeconds = 0;
};

// The step for `remainingSeconds` until the free ticket time: above 100, a tenth of it (whole
// seconds); from 1 to 100, half a second; 0 or below, the refill.
RefillStep NextRefillStep(int64_t remainingSeconds);

void Describe(Common::ClassBuilder<TicketRefillParams>& b);
void Describe(Common::ClassBuilder<TicketRefillRequest>& b);
void Describe(Common::ClassBuilder<TicketRefillResponse>& b);

using TicketRefillParamsFormatter = MapKeyedFormatter<TicketRefillParams>;
using TicketRefillRequestFormatter = ArrayKeyedFormatter<TicketRefillRequest>;
using TicketRefillResponseFormatter = MapKeyedFormatter<TicketRefillResponse>;

}  // namespace Taleweave::Records
