/*
 * Declares the exchange that sets the reader's language and brings back the user status in the
 * same round trip. A default request already holds both entries with their ids, so a caller needs
 * to set only the language. SetLanguageApi ties the request, the response, the headers and the
 * formatter rows together for the code that works over ServerApis.
 */
#pragma once
// SetLanguageApi: telling the server the reader's language.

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

// The chosen language's id as decimal text.
struct SetLanguageParams {
    static constexpr std::string_view kId = "050007";
    String id = std::string(kId);
    String language_id;
};

// The language choice.
struct SetLanguageRequest {
    Nullable<SetLanguageParams> params = SetLanguageParams{};
    // Sent along because the response's status is keyed by this entry's id; without it nothing in
    // the request asks for that status.
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    void SetLanguageId(int32_t languageId);
};

// The refreshed status.
struct SetLanguageResponse {
    Nullable<UserStatus> user_status;
};

// Sets the reader's language.
struct SetLanguageApi {
    // The exchange goes by the id of its first entry, not by that of the status entry.
    static constexpr std::string_view kId = SetLanguageParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-appType", "X-adid", "X-analytics"};
    // Refers to the array above without copying it; the names stand in the order in which the
    // request carries them.
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = SetLanguageRequest;
    using Response = SetLanguageResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<SetLanguageParams>& b);
void Describe(Common::ClassBuilder<SetLanguageRequest>& b);
void Describe(Common::ClassBuilder<SetLanguageResponse>& b);

using SetLanguageParamsFormatter = MapKeyedFormatter<SetLanguageParams>;
using SetLanguageRequestFormatter = ArrayKeyedFormatter<SetLanguageRequest>;
using SetLanguageResponseFormatter = MapKeyedFormatter<SetLanguageResponse>;

}  // namespace Taleweave::Records
