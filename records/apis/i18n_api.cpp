#include "records/apis/i18n_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<I18nParams>& b) {
    b.Name("Taleweave.Records.I18nParams")
        .Field("id", &I18nParams::id)
        .ReadOnly()
        .Field("language_id", &I18nParams::language_id);
}

void Describe(Common::ClassBuilder<I18nRequest>& b) {
    b.Name("Taleweave.Records.I18nRequest").Field("params", &I18nRequest::params);
}

void Describe(Common::ClassBuilder<I18nEntry>& b) {
    b.Name("Taleweave.Records.I18nEntry").Field("text_id", &I18nEntry::text_id).Field("text", &I18nEntry::text);
}

void Describe(Common::ClassBuilder<I18nTextSet>& b) {
    b.Name("Taleweave.Records.I18nTextSet")
        .Field("language_id", &I18nTextSet::language_id)
        .Field("version", &I18nTextSet::version)
        .Field("i18n", &I18nTextSet::i18n);
}

void Describe(Common::ClassBuilder<I18nResponse>& b) {
    b.Name("Taleweave.Records.I18nResponse").Field("text_set", &I18nResponse::text_set).Key(I18nParams::kId);
}

void I18nRequest::SetLanguageId(int32_t languageId) { EnsureEntry(params).language_id = IntegerText(languageId); }

std::span<const FormatterRow> I18nApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<I18nParamsFormatter, I18nRequestFormatter, I18nEntryFormatter,
                                                  I18nTextSetFormatter, I18nResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
