#pragma once
// I18nApi: the localized texts of one language.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// Names the language by its id as decimal text.
struct I18nParams {
    static constexpr std::string_view kId = "070002";
    String id = std::string(kId);
    String language_id;
};

// The localized texts exchange.
struct I18nRequest {
    Nullable<I18nParams> params = I18nParams{};

    void SetLanguageId(int32_t languageId);
};

// One localized text: its id and the text.
struct I18nEntry {
    String text_id;
    String text;
};

// The texts of one language, with the set's version.
struct I18nTextSet {
    int32_t language_id = 0;
    String version;
    List<Nullable<I18nEntry>> i18n;
};

// The answer to the localized texts exchange.
struct I18nResponse {
    Nullable<I18nTextSet> text_set;
};

// The localized texts of a language.
struct I18nApi {
    static constexpr std::string_view kId = I18nParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = I18nRequest;
    using Response = I18nResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<I18nParams>& b);
void Describe(Common::ClassBuilder<I18nRequest>& b);
void Describe(Common::ClassBuilder<I18nEntry>& b);
void Describe(Common::ClassBuilder<I18nTextSet>& b);
void Describe(Common::ClassBuilder<I18nResponse>& b);

using I18nParamsFormatter = MapKeyedFormatter<I18nParams>;
using I18nRequestFormatter = ArrayKeyedFormatter<I18nRequest>;
using I18nEntryFormatter = ArrayKeyedFormatter<I18nEntry>;
using I18nTextSetFormatter = MapKeyedFormatter<I18nTextSet>;
using I18nResponseFormatter = MapKeyedFormatter<I18nResponse>;

}  // namespace Taleweave::Records
