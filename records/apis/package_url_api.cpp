/*
 * Describes the records of the package URL lookup, writes the package name into a request and
 * supplies the lookup's formatter table.
 */
#include "records/apis/package_url_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<PackageUrlParams>& b) {
    b.Name("Taleweave.Records.PackageUrlParams")
        .Field("id", &PackageUrlParams::id)
        .ReadOnly()
        .Field("package_name", &PackageUrlParams::package_name);
}

void Describe(Common::ClassBuilder<PackageUrlRequest>& b) {
    b.Name("Taleweave.Records.PackageUrlRequest").Field("params", &PackageUrlRequest::params);
}

void Describe(Common::ClassBuilder<PackageUrlResult>& b) {
    b.Name("Taleweave.Records.PackageUrlResult").Field("url", &PackageUrlResult::url);
}

// The URL is filed under the same id that the request's params carry, so question and answer share
// one constant.
void Describe(Common::ClassBuilder<PackageUrlResponse>& b) {
    b.Name("Taleweave.Records.PackageUrlResponse")
        .Field("result", &PackageUrlResponse::result)
        .Key(PackageUrlParams::kId);
}

// The params entry is nullable, so it is reached through EnsureEntry. Only package_name is
// written; the id stays as it is.
void PackageUrlRequest::SetPackageName(String packageName) {
    EnsureEntry(params).package_name = std::move(packageName);
}

std::span<const FormatterRow> PackageUrlApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<PackageUrlParamsFormatter, PackageUrlRequestFormatter,
                                                  PackageUrlResultFormatter, PackageUrlResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
