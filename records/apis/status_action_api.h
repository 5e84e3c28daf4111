/*
 * Defines an exchange whose request is complete as soon as it is constructed, because each record
 * fills in its own id. StatusActionApi ties the request and response types to that id, the
 * spending flag, the header names and the formatter rows.
 */
#pragma once
// StatusActionApi: an action without parameters answered with the status (sent by no flow).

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

// The action.
struct StatusActionParams {
    static constexpr std::string_view kId = "012002";
    String id = std::string(kId);
};

// The status action.
struct StatusActionRequest {
    // Both entries start non-null, so a default request already carries "012002" here and "050001"
    // in user_status.
    Nullable<StatusActionParams> params = StatusActionParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
};

// The status.
struct StatusActionResponse {
    // Nullable, so check it before reading the status.
    Nullable<UserStatus> user_status;
};

// The status action.
struct StatusActionApi {
    static constexpr std::string_view kId = StatusActionParams::kId;
    static constexpr bool kSpends = false;
    // The span below only points at this array, which therefore has to be a static member and not
    // a temporary.
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = StatusActionRequest;
    using Response = StatusActionResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<StatusActionParams>& b);
void Describe(Common::ClassBuilder<StatusActionRequest>& b);
void Describe(Common::ClassBuilder<StatusActionResponse>& b);

using StatusActionParamsFormatter = MapKeyedFormatter<StatusActionParams>;
using StatusActionRequestFormatter = ArrayKeyedFormatter<StatusActionRequest>;
using StatusActionResponseFormatter = MapKeyedFormatter<StatusActionResponse>;

}  // namespace Taleweave::Records
