#pragma once
// AnalyticsPiggyback: the request layer's analytics upload riding along with other exchanges.
// At most one request at a time carries pending analytics: a carrier request sent while no
// upload is unanswered takes the pending entries and the header "X-analytics: 1"; a decoded
// answer to it hands the acknowledged ids back and frees the slot, a failure frees it too (the
// entries go out again later), and an answer header "X-analytics: 0" switches uploading off.

#include <string>
#include <type_traits>

#include "records/apis/analytics_api.h"
#include "records/apis/request_headers.h"

namespace Taleweave::Records {

// The analytics queue as the request layer sees it.
class AnalyticsDelegate {
public:
    virtual ~AnalyticsDelegate() = default;
    // Uploading is on and the queue holds at least one entry.
    virtual bool HasPendingRecords() = 0;
    // The queued entries that fit, as {"list":[...]}.
    virtual std::string GetPendingJson() = 0;
    // Removes the entries with these ids; a null list removes nothing.
    virtual void Remove(const List<String>& ids) = 0;
    // Switches uploading off.
    virtual void Disable() = 0;
};

class AnalyticsPiggyback {
public:
    // `analyticsDelegate` may be null (no analytics at all); it must outlive this object.
    explicit AnalyticsPiggyback(AnalyticsDelegate* analyticsDelegate) : delegate_(analyticsDelegate) {}

    // Before a request is encoded: attaches the pending analytics when `carrier` (the request,
    // or null when it cannot carry them) is given, no upload is in flight and entries wait.
    // Answers whether it attached them.
    bool BeforeSend(IAnalyticsCarrier* carrier, HeaderMap& requestHeaders);
    // After the answer decoded: `ack` is the response when it acknowledges analytics (else
    // null); `responseHeaders` may be null.
    void OnDecoded(const HeaderMap& requestHeaders, const IAnalyticsAck* ack, const HeaderMap* responseHeaders);
    // When the exchange failed in any way.
    void OnFailure(const HeaderMap& requestHeaders);

    bool InFlight() const { return analyticsInFlight_; }

private:
    AnalyticsDelegate* delegate_;
    bool analyticsInFlight_ = false;
};

// The request as a carrier, or null when its type cannot carry analytics.
template <class Request>
IAnalyticsCarrier* AsAnalyticsCarrier(Request& request) {
    if constexpr (std::is_base_of_v<IAnalyticsCarrier, Request>) {
        return &request;
    } else {
        return nullptr;
    }
}

// The response as an acknowledgement, or null when its type acknowledges none.
template <class Response>
const IAnalyticsAck* AsAnalyticsAck(const Response& response) {
    if constexpr (std::is_base_of_v<IAnalyticsAck, Response>) {
        return &response;
    } else {
        return nullptr;
    }
}

}  // namespace Taleweave::Records
