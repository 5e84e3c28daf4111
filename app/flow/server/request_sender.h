#pragma once
// RequestSender: the one way the server client talks to the API server. Each exchange is one
// request record, encoded to MessagePack and posted through HttpTransport; the answer decodes
// into the API's response record. Queued analytics ride along with requests that can carry
// them; maintenance and forced-update answers go to two app-wide handlers; a request the server
// rejected is reported back to it (never a report itself) and written to the log redacted.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/flow/server/http_transport.h"
#include "app/flow/server/protocol_names.h"
#include "platform/core/log.h"
#include "records/apis/analytics_piggyback.h"
#include "records/apis/request_error_report_api.h"
#include "records/apis/request_headers.h"
#include "records/apis/server_apis.h"
#include "records/formatting/record_codec.h"

namespace Taleweave::App {

// An exchange that spends or credits balances (its API's kSpends) is never sent again
// automatically once it may have reached the server, so that nothing is applied twice; every
// other exchange is retried.
template <class Api>
constexpr ResendPolicy ResendPolicyOf() {
    return Api::kSpends ? ResendPolicy::OnlyBeforeContact : ResendPolicy::Retry;
}

// The maintenance handler's arguments: the end time in Unix seconds (below 1: unknown) and the
// two links, when given.
struct MaintenanceInfo {
    int64_t till = 0;
    std::optional<std::string> link;
    std::optional<std::string> linkRu;
};

class RequestSender {
public:
    struct Settings {
        TransportSettings transport;  // its appType is set from `appKind`
        std::string version;          // "X-appVersion"
        int32_t appKind = 0;
    };

    RequestSender(Settings settings, IHttpExchange& exchange, Records::AnalyticsDelegate* analytics,
                  Platform::Logger& log);

    void OnForceUpdate(std::function<void()> handler) { onForceUpdate_ = std::move(handler); }
    void OnMaintenance(std::function<void(const MaintenanceInfo&)> handler) { onMaintenance_ = std::move(handler); }

    // One exchange of `Api`. `values` are the login's and language list's header values; every
    // other operation passes none. Exactly one callback runs, later (none at all when an
    // app-wide handler took a maintenance or forced-update answer).
    template <class Api>
    void Send(typename Api::Request request, std::function<void(typename Api::Response)> onResult,
              std::function<void(std::string)> onFailure, const Records::RequestHeaderValues& values = {});

    // The operations of the APIs that no flow of the app sends. Each fills its API's request
    // through the record's setters, in the order given by the parameters, and sends it as Send
    // does; the result callback receives the decoded answer.
    template <class Api>
    using OnResult = std::function<void(typename Api::Response)>;
    using OnFailure = std::function<void(std::string)>;

    void PostPackageUrl(Records::String packageName, OnResult<Records::PackageUrlApi> onResult, OnFailure onFailure);
    void PostDramaSearch(std::string keyword, OnResult<Records::DramaSearchApi> onResult, OnFailure onFailure);
    // The receipt upload under its second API id; it credits.
    void PostStoreReceipt(Records::String receipt, Records::String currencyCode, Records::Decimal localizedPrice,
                          OnResult<Records::StoreReceiptApi> onResult, OnFailure onFailure);
    void PostDramaData(int32_t dramaId, OnResult<Records::DramaDataApi> onResult, OnFailure onFailure);
    void PostManifestList(int32_t dramaId, int32_t serial, OnResult<Records::ManifestListApi> onResult,
                          OnFailure onFailure);
    void PostChapterOpen(int32_t dramaId, int32_t episodeId, int32_t chapterId, int32_t saveSlot,
                         OnResult<Records::ChapterOpenApi> onResult, OnFailure onFailure);
    void PostShopCatalog(OnResult<Records::ShopCatalogApi> onResult, OnFailure onFailure);
    void PostShopProduct(int32_t shopProductId, OnResult<Records::ShopProductApi> onResult, OnFailure onFailure);
    void PostAsset(int32_t assetId, int32_t assetNum, OnResult<Records::AssetApi> onResult, OnFailure onFailure);
    void PostStatusAction(OnResult<Records::StatusActionApi> onResult, OnFailure onFailure);
    void PostBareAction(OnResult<Records::BareActionApi> onResult, OnFailure onFailure);
    void PostStringList(OnResult<Records::StringListApi> onResult, OnFailure onFailure);
    void PostLogReport(Records::String condition, Records::String type, Records::String trace,
                       OnResult<Records::LogReportApi> onResult, OnFailure onFailure);
    // The position, the description and the counters; a counter never replaces an entry set
    // before it (see EventReportRequest::AddCounters).
    void PostEventReport(int32_t dramaId, int32_t episodeId, int32_t chapterId, std::string desc,
                         const Records::Dictionary<std::string, int32_t>& counters,
                         OnResult<Records::EventReportApi> onResult, OnFailure onFailure);

    Records::AppType AppType() const { return appType_; }
    bool AnalyticsInFlight() const { return piggyback_.InFlight(); }

    // Failure routing of one exchange: handlers, the caller, the analytics slot and the report.
    void HandleFailure(ResponseStatus status, const std::string& message, const Platform::HttpHeaders* responseHeaders,
                       const Records::HeaderMap& requestHeaders, std::span<const uint8_t> encodedRequest,
                       const std::function<void(std::string)>& onFailure);

private:
    Records::HeaderMap HeadersFor(std::span<const std::string_view> names, const Records::RequestHeaderValues& values);
    void Post(const Records::HeaderMap& headers, std::vector<uint8_t> body, ResendPolicy policy,
              std::function<void(std::vector<uint8_t>, const Platform::HttpHeaders&)> onAnswer,
              std::function<void(ResponseStatus, std::string, const Platform::HttpHeaders*)> onFail);
    void AfterDecode(const Records::HeaderMap& requestHeaders, const Records::IAnalyticsAck* ack,
                     const Platform::HttpHeaders& responseHeaders);
    void PostReport(std::span<const uint8_t> encodedRequest, const std::string& message);

    Platform::Logger& log_;
    Records::AppType appType_;
    std::string version_;
    HttpTransport transport_;
    Records::AnalyticsPiggyback piggyback_;
    std::function<void()> onForceUpdate_;
    std::function<void(const MaintenanceInfo&)> onMaintenance_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

public:
    ~RequestSender() { *alive_ = false; }
    RequestSender(const RequestSender&) = delete;
    RequestSender& operator=(const RequestSender&) = delete;
};

template <class Api>
void RequestSender::Send(typename Api::Request request, std::function<void(typename Api::Response)> onResult,
                         std::function<void(std::string)> onFailure, const Records::RequestHeaderValues& values) {
    static_assert(OperationCodes::Known(Api::kId), "an API the sender sends must have its code in OperationCodes");
    Records::HeaderMap headers = HeadersFor(Api::RequiredHeaders, values);
    piggyback_.BeforeSend(Records::AsAnalyticsCarrier(request), headers);
    auto encoded = std::make_shared<std::vector<uint8_t>>(Records::EncodeRecord(request));
    std::weak_ptr<bool> alive = alive_;
    auto onAnswer = [this, alive, headers, encoded, onResult, onFailure](std::vector<uint8_t> body,
                                                                         const Platform::HttpHeaders& responseHeaders) {
        if (alive.expired()) return;
        Common::Result<typename Api::Response> response = Records::DecodeRecord<typename Api::Response>(body);
        if (!response) {
            log_.Warning("Unable to decode the server's answer to API " + std::string(Api::kId) + ": " +
                         (response.error().empty() ? std::string("the body is nil") : response.error()));
            HandleFailure(ResponseStatus::BadResponse, "Error: unable to decode server response: " + response.error(),
                          &responseHeaders, headers, *encoded, onFailure);
            return;
        }
        AfterDecode(headers, Records::AsAnalyticsAck(*response), responseHeaders);
        if (onResult) onResult(std::move(*response));
    };
    auto onFail = [this, alive, headers, encoded, onFailure](ResponseStatus status, std::string message,
                                                             const Platform::HttpHeaders* responseHeaders) {
        if (alive.expired()) return;
        HandleFailure(status, message, responseHeaders, headers, *encoded, onFailure);
    };
    Post(headers, *encoded, ResendPolicyOf<Api>(), std::move(onAnswer), std::move(onFail));
}

}  // namespace Taleweave::App
