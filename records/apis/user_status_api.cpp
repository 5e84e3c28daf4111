/*
 * Describes the status exchange and the two status records that other exchanges reuse, so a
 * changed field name or key here reaches those exchanges too. The request always has a slot for
 * analytics, which stays null until AttachAnalytics fills it.
 */
#include "records/apis/user_status_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<UserStatusParams>& b) {
    b.Name("Taleweave.Records.UserStatusParams")
        .Field("id", &UserStatusParams::id)
        .ReadOnly()
        .Field("acknowledged_ids", &UserStatusParams::acknowledged_ids)
        .Key(AnalyticsUploadParams::kId);
}

void Describe(Common::ClassBuilder<UserStatusRequest>& b) {
    b.Name("Taleweave.Records.UserStatusRequest")
        .Field("user_status_params", &UserStatusRequest::user_status_params)
        .Field("analytics_upload", &UserStatusRequest::analytics_upload);
}

void Describe(Common::ClassBuilder<UserStatus>& b) {
    b.Name("Taleweave.Records.UserStatus")
        .Field("point", &UserStatus::point)
        .Field("ticket", &UserStatus::ticket)
        .Field("ruby", &UserStatus::ruby)
        .Field("lang", &UserStatus::lang)
        .Field("free_ticket_time_stamp", &UserStatus::free_ticket_time_stamp)
        .Field("video_bonus_time_stamp", &UserStatus::video_bonus_time_stamp)
        .Field("email", &UserStatus::email)
        .Field("identifier", &UserStatus::identifier);
}

void Describe(Common::ClassBuilder<UserStatusResponse>& b) {
    b.Name("Taleweave.Records.UserStatusResponse")
        .Field("user_status", &UserStatusResponse::user_status)
        .Key(UserStatusParams::kId);
}

void UserStatusRequest::AttachAnalytics(std::string json) {
    // emplace creates a fresh upload with its default values, so a second call replaces the first
    // upload instead of adding to it. It must come before the json assignment, because the entry
    // is null by default.
    analytics_upload.emplace();
    analytics_upload->json = std::move(json);
}

std::span<const FormatterRow> UserStatusApi::FormatterRows() {
    // UserStatusParams and UserStatus get no row in this table, which covers the exchange's
    // request and response.
    static constexpr auto kRows = FormatterRowsOf<UserStatusRequestFormatter, UserStatusResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
