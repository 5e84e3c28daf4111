/*
 * Ties the language list records to their wire form and fills the request. SetAppType stores the
 * app type in the params entry, and the descriptions below give the formatters the names and order
 * of the fields. The reply is a map with one entry, found by API id.
 */
#include "records/apis/language_list_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<LanguageListParams>& b) {
    b.Name("Taleweave.Records.LanguageListParams")
        .Field("id", &LanguageListParams::id)
        .ReadOnly()
        .Field("app_type_id", &LanguageListParams::app_type_id);
}

void Describe(Common::ClassBuilder<LanguageListRequest>& b) {
    b.Name("Taleweave.Records.LanguageListRequest").Field("params", &LanguageListRequest::params);
}

void Describe(Common::ClassBuilder<LanguageInfo>& b) {
    b.Name("Taleweave.Records.LanguageInfo")
        .Field("id", &LanguageInfo::id)
        .Field("title", &LanguageInfo::title)
        .Field("version", &LanguageInfo::version)
        .Field("iso", &LanguageInfo::iso);
}

// Key replaces the name of the field before it, so the list is read from the entry "070001", not
// "languages". LoginResponse reads its languages under the same id.
void Describe(Common::ClassBuilder<LanguageListResponse>& b) {
    b.Name("Taleweave.Records.LanguageListResponse")
        .Field("languages", &LanguageListResponse::languages)
        .Key(LanguageListParams::kId);
}

void LanguageListRequest::SetAppType(AppType appType) {
    EnsureEntry(params).app_type_id = IntegerText(static_cast<int32_t>(appType));
}

// The formatters of LanguageListParams and LanguageInfo are listed by LoginApi::FormatterRows, not
// here.
std::span<const FormatterRow> LanguageListApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<LanguageListRequestFormatter, LanguageListResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
