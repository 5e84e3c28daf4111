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
    b.Name("Taleweave.Records.TicketRefillResponse")
        .Field("refilled", &TicketRefillResponse::refilled)
        .Key("050011")
        .Field("user_status", &TicketRefillResponse::user_status)
        .Key("050001");
}

RefillStep NextRefillStep(int64_t remainingSeconds) {
    if (remainingSeconds <= 0) return {true, 0};
    if (remainingSeconds <= 100) return {false, 0.5};
    return {false, static_cast<double>(remainingSeconds / 10)};
}

}  // namespace Taleweave::Records
