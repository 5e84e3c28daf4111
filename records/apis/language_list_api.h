#pragma once
// LanguageListApi: the languages the app offers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/request_headers.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// Names the app type as decimal text.
struct LanguageListParams {
    static constexpr std::string_view kId = "070001";
    String id = std::string(kId);
    String app_type_id;
};

// The language list exchange.
struct LanguageListRequest {
    Nullable<LanguageListParams> params = LanguageListParams{};

    // Stores the app type's number as text ("1").
    void SetAppType(AppType appType);
};

// One language: id, display title (languages are offered and compared by title), text
// version and ISO code.
struct LanguageInfo {
    int32_t id = 0;
    String title;
    String version;
    String iso;
};

// The answer to the language list exchange.
struct LanguageListResponse {
    List<Nullable<LanguageInfo>> languages;
};

// The language list.
struct LanguageListApi {
    static constexpr std::string_view kId = LanguageListParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-versionCheck", "X-appType", "X-packagename", "X-adid",
                                                            "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = LanguageListRequest;
    using Response = LanguageListResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<LanguageListParams>& b);
void Describe(Common::ClassBuilder<LanguageListRequest>& b);
void Describe(Common::ClassBuilder<LanguageInfo>& b);
void Describe(Common::ClassBuilder<LanguageListResponse>& b);

using LanguageListParamsFormatter = MapKeyedFormatter<LanguageListParams>;
using LanguageListRequestFormatter = ArrayKeyedFormatter<LanguageListRequest>;
using LanguageInfoFormatter = MapKeyedFormatter<LanguageInfo>;
using LanguageListResponseFormatter = MapKeyedFormatter<LanguageListResponse>;

}  // namespace Taleweave::Records
