#pragma once
// DramaSearchApi: dramas by keyword (sent by no flow).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The keyword.
struct DramaSearchParams {
    static constexpr std::string_view kId = "020005";
    String id = std::string(kId);
    String keyword;
};

// The drama search.
struct DramaSearchRequest {
    Nullable<DramaSearchParams> params = DramaSearchParams{};

    void SetKeyword(std::string keyword);
};

// A drama in brief.
struct DramaSummary {
    int32_t drama_id = 0;
    String title;
    String comment;
    int32_t new_flg = 0;
    String package_name;
};

// The search answer: an empty array on the wire; `dramas` is never carried.
struct DramaSearchResponse {
    List<Nullable<DramaSummary>> dramas;
};

// Searches dramas.
struct DramaSearchApi {
    static constexpr std::string_view kId = DramaSearchParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = DramaSearchRequest;
    using Response = DramaSearchResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<DramaSearchParams>& b);
void Describe(Common::ClassBuilder<DramaSearchRequest>& b);
void Describe(Common::ClassBuilder<DramaSummary>& b);
void Describe(Common::ClassBuilder<DramaSearchResponse>& b);

using DramaSearchParamsFormatter = MapKeyedFormatter<DramaSearchParams>;
using DramaSearchRequestFormatter = ArrayKeyedFormatter<DramaSearchRequest>;
using DramaSummaryFormatter = MapKeyedFormatter<DramaSummary>;
using DramaSearchResponseFormatter = ArrayKeyedFormatter<DramaSearchResponse>;

}  // namespace Taleweave::Records
