#include "records/apis/resource_list_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<ResourceListParams>& b) {
    b.Name("Taleweave.Records.ResourceListParams")
        .Field("id", &ResourceListParams::id)
        .ReadOnly()
        .Field("drama_id", &ResourceListParams::drama_id)
        .Field("package_name", &ResourceListParams::package_name)
        .Field("hash_list", &ResourceListParams::hash_list);
}

void Describe(Common::ClassBuilder<ResourceListRequest>& b) {
    b.Name("Taleweave.Records.ResourceListRequest").Field("params", &ResourceListRequest::params);
}

void Describe(Common::ClassBuilder<ResourceEntry>& b) {
    b.Name("Taleweave.Records.ResourceEntry")
        .Field("url", &ResourceEntry::url)
        .Field("path", &ResourceEntry::path)
        .Field("hash", &ResourceEntry::hash)
        .Field("key", &ResourceEntry::key)
        .Field("size_kb", &ResourceEntry::size_kb);
}

void Describe(Common::ClassBuilder<ResourceListResponse>& b) {
    b.Name("Taleweave.Records.ResourceListResponse")
        .Field("resources", &ResourceListResponse::resources)
        .Key(ResourceListParams::kId);
}

void Describe(Common::ClassBuilder<ManifestListParams>& b) {
    b.Name("Taleweave.Records.ManifestListParams")
        .Field("id", &ManifestListParams::id)
        .ReadOnly()
        .Field("drama_id", &ManifestListParams::drama_id)
        .Field("serial", &ManifestListParams::serial);
}

void Describe(Common::ClassBuilder<ManifestListRequest>& b) {
    b.Name("Taleweave.Records.ManifestListRequest").Field("params", &ManifestListRequest::params);
}

void Describe(Common::ClassBuilder<ManifestListResponse>& b) {
    b.Name("Taleweave.Records.ManifestListResponse")
        .Field("manifest_list", &ManifestListResponse::manifest_list)
        .Key(ManifestListParams::kId);
}

void ResourceListRequest::SetDramaId(int32_t dramaId) { EnsureEntry(params).drama_id = dramaId; }
void ResourceListRequest::SetPackageName(String packageName) {
    EnsureEntry(params).package_name = std::move(packageName);
}
void ResourceListRequest::SetHashList(List<String> hashList) { EnsureEntry(params).hash_list = std::move(hashList); }
void ManifestListRequest::SetDramaId(int32_t dramaId) { EnsureEntry(params).drama_id = IntegerText(dramaId); }
void ManifestListRequest::SetSerial(int32_t serial) { EnsureEntry(params).serial = IntegerText(serial); }

std::span<const FormatterRow> ManifestListApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<ManifestListParamsFormatter, ManifestListRequestFormatter, ManifestListResponseFormatter>();
    return kRows;
}

std::span<const FormatterRow> ResourceListApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<ResourceListParamsFormatter, ResourceListRequestFormatter,
                                                  ResourceEntryFormatter, ResourceListResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
