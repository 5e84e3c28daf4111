#pragma once
// PackageUrlApi: the URL of an Android package name (sent by no flow).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The package name asked about.
struct PackageUrlParams {
    static constexpr std::string_view kId = "010003";
    String id = std::string(kId);
    String package_name;
};

// The package URL lookup.
struct PackageUrlRequest {
    Nullable<PackageUrlParams> params = PackageUrlParams{};

    void SetPackageName(String packageName);
};

// The URL the server gives.
struct PackageUrlResult {
    String url;
};

// The lookup's answer.
struct PackageUrlResponse {
    Nullable<PackageUrlResult> result;
};

// Looks up a package URL.
struct PackageUrlApi {
    static constexpr std::string_view kId = PackageUrlParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = PackageUrlRequest;
    using Response = PackageUrlResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<PackageUrlParams>& b);
void Describe(Common::ClassBuilder<PackageUrlRequest>& b);
void Describe(Common::ClassBuilder<PackageUrlResult>& b);
void Describe(Common::ClassBuilder<PackageUrlResponse>& b);

using PackageUrlParamsFormatter = MapKeyedFormatter<PackageUrlParams>;
using PackageUrlRequestFormatter = ArrayKeyedFormatter<PackageUrlRequest>;
using PackageUrlResultFormatter = MapKeyedFormatter<PackageUrlResult>;
using PackageUrlResponseFormatter = MapKeyedFormatter<PackageUrlResponse>;

}  // namespace Taleweave::Records
