/*
 * Defines an exchange that fetches strings without carrying a user status. The id constant in
 * StringListParams is the single source for the id sent, the response key and the id of
 * StringListApi, so the three cannot drift apart.
 */
#pragma once
// StringListApi: a request answered with a list of strings (sent by no flow).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The request.
struct StringListParams {
    static constexpr std::string_view kId = "012004";
    String id = std::string(kId);
};

// The string list request.
struct StringListRequest {
    // Starts non-null with its id filled in, so a default-constructed request needs no further
    // setup.
    Nullable<StringListParams> params = StringListParams{};
};

// The list.
struct StringListResponse {
    // Not wrapped in Nullable, unlike the status of other responses; it starts out empty.
    List<String> result;
};

// The string list.
struct StringListApi {
    static constexpr std::string_view kId = StringListParams::kId;
    static constexpr bool kSpends = false;
    // An empty span: this exchange names no required headers.
    static constexpr std::span<const std::string_view> RequiredHeaders{};
    using Request = StringListRequest;
    using Response = StringListResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<StringListParams>& b);
void Describe(Common::ClassBuilder<StringListRequest>& b);
void Describe(Common::ClassBuilder<StringListResponse>& b);

using StringListParamsFormatter = MapKeyedFormatter<StringListParams>;
using StringListRequestFormatter = ArrayKeyedFormatter<StringListRequest>;
using StringListResponseFormatter = MapKeyedFormatter<StringListResponse>;

}  // namespace Taleweave::Records
