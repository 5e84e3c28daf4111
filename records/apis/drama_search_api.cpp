#include "records/apis/drama_search_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<DramaSearchParams>& b) {
    b.Name("Taleweave.Records.DramaSearchParams")
        .Field("id", &DramaSearchParams::id)
        .ReadOnly()
        .Field("keyword", &DramaSearchParams::keyword);
}

void Describe(Common::ClassBuilder<DramaSearchRequest>& b) {
    b.Name("Taleweave.Records.DramaSearchRequest").Field("params", &DramaSearchRequest::params);
}

void Describe(Common::ClassBuilder<DramaSummary>& b) {
    b.Name("Taleweave.Records.DramaSummary")
        .Field("drama_id", &DramaSummary::drama_id)
        .Field("title", &DramaSummary::title)
        .Field("comment", &DramaSummary::comment)
        .Field("new_flg", &DramaSummary::new_flg)
        .Field("package_name", &DramaSummary::package_name);
}

void Describe(Common::ClassBuilder<DramaSearchResponse>& b) { b.Name("Taleweave.Records.DramaSearchResponse"); }

void DramaSearchRequest::SetKeyword(std::string keyword) { EnsureEntry(params).keyword = std::move(keyword); }

std::span<const FormatterRow> DramaSearchApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<DramaSearchParamsFormatter, DramaSearchRequestFormatter,
                                                  DramaSearchResponseFormatter, DramaSummaryFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
