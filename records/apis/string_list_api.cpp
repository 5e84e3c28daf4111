/*
 * Describes a request that holds nothing but its params and a response that holds a list of
 * strings, with no user status on either side.
 */
#include "records/apis/string_list_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<StringListParams>& b) {
    b.Name("Taleweave.Records.StringListParams").Field("id", &StringListParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<StringListRequest>& b) {
    b.Name("Taleweave.Records.StringListRequest").Field("params", &StringListRequest::params);
}

void Describe(Common::ClassBuilder<StringListResponse>& b) {
    // The list is keyed by the request's own id, "012004"; changing kId changes both the id sent
    // and the key looked up.
    b.Name("Taleweave.Records.StringListResponse")
        .Field("result", &StringListResponse::result)
        .Key(StringListParams::kId);
}

std::span<const FormatterRow> StringListApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<StringListParamsFormatter, StringListRequestFormatter, StringListResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
