#pragma once
// BareActionApi: a call that carries nothing but its API id (sent by no flow).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The call.
struct BareActionParams {
    static constexpr std::string_view kId = "012001";
    String id = std::string(kId);
};

// The bare action.
struct BareActionRequest {
    Nullable<BareActionParams> params = BareActionParams{};
};

// An empty map; every entry read is skipped.
struct BareActionResponse {};

// The bare action.
struct BareActionApi {
    static constexpr std::string_view kId = BareActionParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = BareActionRequest;
    using Response = BareActionResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<BareActionParams>& b);
void Describe(Common::ClassBuilder<BareActionRequest>& b);
void Describe(Common::ClassBuilder<BareActionResponse>& b);

using BareActionParamsFormatter = MapKeyedFormatter<BareActionParams>;
using BareActionRequestFormatter = ArrayKeyedFormatter<BareActionRequest>;
using BareActionResponseFormatter = MapKeyedFormatter<BareActionResponse>;

}  // namespace Taleweave::Records
