/*
 * Describes the language choice and its answer, and writes the chosen language id into the request
 * as decimal text. The answer's status is keyed by the id of the status entry sent along with the
 * choice.
 */
#include "records/apis/set_language_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<SetLanguageParams>& b) {
    // ReadOnly() applies to `id`, the field before it; `language_id` stays writable.
    b.Name("Taleweave.Records.SetLanguageParams")
        .Field("id", &SetLanguageParams::id)
        .ReadOnly()
        .Field("language_id", &SetLanguageParams::language_id);
}

void Describe(Common::ClassBuilder<SetLanguageRequest>& b) {
    b.Name("Taleweave.Records.SetLanguageRequest")
        .Field("params", &SetLanguageRequest::params)
        .Field("user_status", &SetLanguageRequest::user_status);
}

void Describe(Common::ClassBuilder<SetLanguageResponse>& b) {
    b.Name("Taleweave.Records.SetLanguageResponse")
        .Field("user_status", &SetLanguageResponse::user_status)
        .Key(UserStatusParams::kId);
}

void SetLanguageRequest::SetLanguageId(int32_t languageId) {
    // Language 3 is sent as "3"; no range is checked here.
    EnsureEntry(params).language_id = IntegerText(languageId);
}

std::span<const FormatterRow> SetLanguageApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<SetLanguageParamsFormatter, SetLanguageRequestFormatter, SetLanguageResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
