/*
 * Gives the status action's records their field names and keys; the request takes no input, and
 * the answer is a user status.
 */
#include "records/apis/status_action_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<StatusActionParams>& b) {
    b.Name("Taleweave.Records.StatusActionParams").Field("id", &StatusActionParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<StatusActionRequest>& b) {
    b.Name("Taleweave.Records.StatusActionRequest")
        .Field("params", &StatusActionRequest::params)
        .Field("user_status", &StatusActionRequest::user_status);
}

void Describe(Common::ClassBuilder<StatusActionResponse>& b) {
    // The status is keyed by the id of UserStatusParams, "050001", and not by the action's own
    // "012002".
    b.Name("Taleweave.Records.StatusActionResponse")
        .Field("user_status", &StatusActionResponse::user_status)
        .Key(UserStatusParams::kId);
}

std::span<const FormatterRow> StatusActionApi::FormatterRows() {
    // Static storage keeps the rows alive after the return, since a span owns nothing.
    static constexpr auto kRows =
        FormatterRowsOf<StatusActionParamsFormatter, StatusActionRequestFormatter, StatusActionResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
