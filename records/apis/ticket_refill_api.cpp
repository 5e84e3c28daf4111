/*
 * Describes the refill claim's records and decides how long a timer waits before it checks again
 * or claims.
 */
#include "records/apis/ticket_refill_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<TicketRefillParams>& b) {
    b.Name("Taleweave.Records.TicketRefillParams").Field("id", &TicketRefillParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<TicketRefillRequest>& b) {
    b.Name("Taleweave.Records.TicketRefillRequest")
        .Field("params", &TicketRefillRequest::params)
        .Field("user_status", &TicketRefillRequest::user_status);
}

void Describe(Common::ClassBuilder<TicketRefillResponse>& b) {
    // The flag is keyed by the claim's id, "050011", and the status by "050001".
    b.Name("Taleweave.Records.TicketRefillResponse")
        .Field("refilled", &TicketRefillResponse::refilled)
        .Key(TicketRefillParams::kId)
        .Field("user_status", &TicketRefillResponse::user_status)
        .Key(UserStatusParams::kId);
}

RefillStep NextRefillStep(int64_t remainingSeconds) {
    if (remainingSeconds <= 0) return {true, 0};
    if (remainingSeconds <= 100) return {false, 0.5};
    // The division is done on integers before the cast, so 1239 seconds gives 123.0 and 101 gives
    // 10.0. Waiting a tenth of the remainder cannot overshoot the due time, and the checks grow
    // denser as it nears.
    return {false, static_cast<double>(remainingSeconds / 10)};
}

std::span<const FormatterRow> TicketRefillApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<TicketRefillParamsFormatter, TicketRefillRequestFormatter, TicketRefillResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
