/*
 * Tracks one analytics upload across three calls: BeforeSend takes the slot and marks the request
 * headers, and OnDecoded or OnFailure, given those same headers, finds the mark and frees the
 * slot.
 */
#include "records/apis/analytics_piggyback.h"

namespace Taleweave::Records {

namespace {
constexpr std::string_view kAnalyticsHeader = "X-analytics";
}  // namespace

bool AnalyticsPiggyback::BeforeSend(IAnalyticsCarrier* carrier, HeaderMap& requestHeaders) {
    // The delegate is asked last, once a carrier is present and the slot is free.
    if (!delegate_ || analyticsInFlight_ || !carrier || !delegate_->HasPendingRecords()) return false;
    analyticsInFlight_ = true;
    carrier->AttachAnalytics(delegate_->GetPendingJson());
    requestHeaders.insert_or_assign(std::string(kAnalyticsHeader), std::string("1"));
    return true;
}

void AnalyticsPiggyback::OnDecoded(const HeaderMap& requestHeaders, const IAnalyticsAck* ack,
                                   const HeaderMap* responseHeaders) {
    if (!delegate_) return;
    if (requestHeaders.contains(kAnalyticsHeader)) {
        if (ack) delegate_->Remove(ack->AcknowledgedAnalytics());
        analyticsInFlight_ = false;
    }
    // Read for any decoded answer, whether or not its request carried the upload.
    if (responseHeaders) {
        auto found = responseHeaders->find(kAnalyticsHeader);
        if (found != responseHeaders->end() && found->second == "0") delegate_->Disable();
    }
}

void AnalyticsPiggyback::OnFailure(const HeaderMap& requestHeaders) {
    if (requestHeaders.contains(kAnalyticsHeader)) analyticsInFlight_ = false;
}

}  // namespace Taleweave::Records
