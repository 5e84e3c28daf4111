/*
 * Turns request records into posts to the API server and routes what comes back. A named Post
 * method fills a record and calls Send, which builds the headers, lets the piggyback attach
 * analytics, encodes the record and passes the bytes on through Post. An answer that decodes goes
 * through AfterDecode and then to the caller; a transport failure or an undecodable body goes to
 * HandleFailure. HandleFailure may send an error report along this same path, so its check for
 * report requests is what prevents a loop. The exchanges share one analytics piggyback, which
 * hears of both outcomes.
 */
#include "app/flow/server/request_sender.h"

#include <charconv>
#include <exception>

namespace Taleweave::App {

RequestSender::RequestSender(Settings settings, IHttpExchange& exchange, Records::AnalyticsDelegate* analytics,
                             Platform::Logger& log)
    : log_(log),
      appType_(Records::AppTypeOfKind(settings.appKind)),
      version_(std::move(settings.version)),
      transport_(
          [&] {
              // The transport is built in the initializer list, so its app type has to be written
              // before the settings are moved into it. Whatever the caller had put there is
              // overwritten; kind 0 becomes app type 1.
              settings.transport.appType = static_cast<int32_t>(Records::AppTypeOfKind(settings.appKind));
              return std::move(settings.transport);
          }(),
          exchange, log),
      piggyback_(analytics) {}

// The version and app type are the ones fixed at construction, while `values` belongs to this one
// call. Lines handed to the callback are logged as errors and do not by themselves stop the
// request.
Records::HeaderMap RequestSender::HeadersFor(std::span<const std::string_view> names,
                                             const Records::RequestHeaderValues& values) {
    Records::ClientHeaderValues client;
    client.version = version_;
    client.appType = appType_;
    return Records::FillHeaders(names, client, values, [this](std::string_view line) { log_.Error(line); });
}

// The policy must reach the transport unchanged: Send derives it from the API's kSpends, and a
// plain Retry for a spending request could apply it twice.
void RequestSender::Post(const Records::HeaderMap& headers, std::vector<uint8_t> body, ResendPolicy policy,
                         std::function<void(std::vector<uint8_t>, const Platform::HttpHeaders&)> onAnswer,
                         std::function<void(ResponseStatus, std::string, const Platform::HttpHeaders*)> onFail) {
    Platform::HttpHeaders http;
    for (const auto& [name, value] : headers) http.Add(name, value);
    transport_.SendRequest(std::move(http), std::move(body), std::move(onAnswer), std::move(onFail), policy);
}

// Send calls this once the answer has decoded and before the caller's callback. Only X-analytics
// is copied from the answer, and a missing header leaves the map empty, which keeps it distinct
// from a header that is present but blank.
void RequestSender::AfterDecode(const Records::HeaderMap& requestHeaders, const Records::IAnalyticsAck* ack,
                                const Platform::HttpHeaders& responseHeaders) {
    Records::HeaderMap answer;
    if (const std::string* flag = responseHeaders.Find(HeaderNames::kAnalytics)) {
        answer.insert_or_assign(std::string(HeaderNames::kAnalytics), *flag);
    }
    piggyback_.OnDecoded(requestHeaders, ack, &answer);
}

// First one party is told, then the piggyback, and last a report may go out. A maintenance or
// forced-update status with no handler installed falls through to the caller's onFailure; with a
// handler, the caller is not called.
void RequestSender::HandleFailure(ResponseStatus status, const std::string& message,
                                  const Platform::HttpHeaders* responseHeaders,
                                  const Records::HeaderMap& requestHeaders, std::span<const uint8_t> encodedRequest,
                                  const std::function<void(std::string)>& onFailure) {
    if (status == ResponseStatus::Maintenance && onMaintenance_) {
        MaintenanceInfo info;
        // The headers pointer may be null, which counts as having no end time. A non-null `till`
        // therefore proves the pointer valid for the link lookups below.
        const std::string* till = responseHeaders ? responseHeaders->Find(HeaderNames::kMaintenanceTill) : nullptr;
        int64_t value = 0;
        if (till) {
            auto [ptr, ec] = std::from_chars(till->data(), till->data() + till->size(), value);
            // The whole text must be a number. For "12x" the parse stores 12 in `value` but stops
            // before the end, so info.till stays 0, meaning unknown. The links are read only along
            // with a valid end time.
            if (!till->empty() && ec == std::errc() && ptr == till->data() + till->size()) {
                info.till = value;
                if (const std::string* fb = responseHeaders->Find(HeaderNames::kMaintenanceFb)) info.link = *fb;
                if (const std::string* vk = responseHeaders->Find(HeaderNames::kMaintenanceVk)) info.linkRu = *vk;
            }
        }
        // Calling a copy lets the handler install another one through OnMaintenance while it runs,
        // without destroying the function being executed.
        auto handler = onMaintenance_;
        handler(info);
    } else if (status == ResponseStatus::ForceUpdate && onForceUpdate_) {
        auto handler = onForceUpdate_;
        handler();
    } else if (onFailure) {
        onFailure(message);
    }
    // This runs whichever branch was taken above, so the piggyback also learns of failures that an
    // app-wide handler took. The request headers identify what the failed exchange carried.
    piggyback_.OnFailure(requestHeaders);
    auto report = requestHeaders.find(std::string(HeaderNames::kReport));
    bool isReport = report != requestHeaders.end() && report->second == "1";
    // Only a plain Error is reported, not network, decoding or maintenance failures. A request
    // sent with X-report "1" is itself a report, and reporting its rejection could go on without
    // end.
    if (status == ResponseStatus::Error && !isReport) PostReport(encodedRequest, message);
}

// Like the other named operations, this passes no header values, so Send falls back to its empty
// default.
void RequestSender::PostPackageUrl(Records::String packageName, OnResult<Records::PackageUrlApi> onResult,
                                   OnFailure onFailure) {
    Records::PackageUrlRequest request;
    request.SetPackageName(std::move(packageName));
    Send<Records::PackageUrlApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostDramaSearch(std::string keyword, OnResult<Records::DramaSearchApi> onResult,
                                    OnFailure onFailure) {
    Records::DramaSearchRequest request;
    request.SetKeyword(std::move(keyword));
    Send<Records::DramaSearchApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

// Nothing here guards against a repeated credit; that rests on StoreReceiptApi's kSpends, from
// which Send picks the resend policy.
void RequestSender::PostStoreReceipt(Records::String receipt, Records::String currencyCode,
                                     Records::Decimal localizedPrice, OnResult<Records::StoreReceiptApi> onResult,
                                     OnFailure onFailure) {
    Records::StoreReceiptRequest request;
    request.SetReceipt(std::move(receipt));
    request.SetCurrencyCode(std::move(currencyCode));
    request.SetLocalizedPrice(localizedPrice);
    Send<Records::StoreReceiptApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostDramaData(int32_t dramaId, OnResult<Records::DramaDataApi> onResult, OnFailure onFailure) {
    Records::DramaDataRequest request;
    request.SetDramaId(dramaId);
    Send<Records::DramaDataApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostManifestList(int32_t dramaId, int32_t serial, OnResult<Records::ManifestListApi> onResult,
                                     OnFailure onFailure) {
    Records::ManifestListRequest request;
    request.SetDramaId(dramaId);
    request.SetSerial(serial);
    Send<Records::ManifestListApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostChapterOpen(int32_t dramaId, int32_t episodeId, int32_t chapterId, int32_t saveSlot,
                                    OnResult<Records::ChapterOpenApi> onResult, OnFailure onFailure) {
    Records::ChapterOpenRequest request;
    request.SetDramaId(dramaId);
    request.SetEpisodeId(episodeId);
    request.SetChapterId(chapterId);
    request.SetSaveSlot(saveSlot);
    Send<Records::ChapterOpenApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

// An operation without parameters still sends a default-built record, so it is encoded and
// answered along the same path as the others.
void RequestSender::PostShopCatalog(OnResult<Records::ShopCatalogApi> onResult, OnFailure onFailure) {
    Send<Records::ShopCatalogApi>(Records::ShopCatalogRequest{}, std::move(onResult), std::move(onFailure));
}

void RequestSender::PostShopProduct(int32_t shopProductId, OnResult<Records::ShopProductApi> onResult,
                                    OnFailure onFailure) {
    Records::ShopProductRequest request;
    request.SetShopProductId(shopProductId);
    Send<Records::ShopProductApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostAsset(int32_t assetId, int32_t assetNum, OnResult<Records::AssetApi> onResult,
                              OnFailure onFailure) {
    Records::AssetRequest request;
    request.SetAssetId(assetId);
    request.SetAssetNum(assetNum);
    Send<Records::AssetApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostStatusAction(OnResult<Records::StatusActionApi> onResult, OnFailure onFailure) {
    Send<Records::StatusActionApi>(Records::StatusActionRequest{}, std::move(onResult), std::move(onFailure));
}

void RequestSender::PostBareAction(OnResult<Records::BareActionApi> onResult, OnFailure onFailure) {
    Send<Records::BareActionApi>(Records::BareActionRequest{}, std::move(onResult), std::move(onFailure));
}

void RequestSender::PostStringList(OnResult<Records::StringListApi> onResult, OnFailure onFailure) {
    Send<Records::StringListApi>(Records::StringListRequest{}, std::move(onResult), std::move(onFailure));
}

void RequestSender::PostLogReport(Records::String condition, Records::String type, Records::String trace,
                                  OnResult<Records::LogReportApi> onResult, OnFailure onFailure) {
    Records::LogReportRequest request;
    request.SetCondition(std::move(condition));
    request.SetType(std::move(type));
    request.SetTrace(std::move(trace));
    Send<Records::LogReportApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

void RequestSender::PostEventReport(int32_t dramaId, int32_t episodeId, int32_t chapterId, std::string desc,
                                    const Records::Dictionary<std::string, int32_t>& counters,
                                    OnResult<Records::EventReportApi> onResult, OnFailure onFailure) {
    Records::EventReportRequest request;
    request.SetDramaId(dramaId);
    request.SetEpisodeId(episodeId);
    request.SetChapterId(chapterId);
    request.SetDesc(std::move(desc));
    // The counters must come after the setters: AddCounters keeps entries that are already set, so
    // a counter with a clashing key cannot displace the position or the description.
    request.AddCounters(counters);
    Send<Records::EventReportApi>(std::move(request), std::move(onResult), std::move(onFailure));
}

// `encodedRequest` is the rejected request's body, borrowed from the buffer that Send's callbacks
// share, so it is only valid during this call and must not be stored.
void RequestSender::PostReport(std::span<const uint8_t> encodedRequest, const std::string& message) {
    try {
        Records::RequestErrorReportRequest report = Records::MakeRequestErrorReport(encodedRequest, message);
        // Null callbacks are allowed because Send and HandleFailure test them before calling. The
        // report's own outcome therefore reaches no caller.
        Send<Records::RequestErrorReportApi>(std::move(report), nullptr, nullptr);
    } catch (const std::exception&) {
        // If building or sending the report throws, the log gets just the message without any of
        // the request's contents, and the exception does not escape into the failure handling.
        log_.Error("Request error: " + message + "\n");
        return;
    }
    // Reached once the report has been handed over, not once it has been answered, so the log line
    // does not depend on the server accepting the report.
    log_.Error(Records::RequestErrorLogLine(message, encodedRequest));
}

}  // namespace Taleweave::App
