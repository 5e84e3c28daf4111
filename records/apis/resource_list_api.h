#pragma once
// ResourceListApi: where a drama's files are and how to fetch them; ManifestListApi: the
// manifest list of a drama.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/drama_data_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// Asks for the download entries of the content hashes of a drama; drama_id is an integer here.
struct ResourceListParams {
    static constexpr std::string_view kId = "020002";
    String id = std::string(kId);
    int32_t drama_id = 0;
    String package_name;
    List<String> hash_list;
};

// The resource list exchange.
struct ResourceListRequest {
    Nullable<ResourceListParams> params = ResourceListParams{};

    void SetDramaId(int32_t dramaId);
    void SetPackageName(String packageName);
    // Takes the list over as it is.
    void SetHashList(List<String> hashList);
};

// One downloadable file: url, server path, MD5 hash (32 hex digits), content key, size in KB.
struct ResourceEntry {
    String url;
    String path;
    String hash;
    String key;
    int32_t size_kb = 0;
};

// The answer to the resource list exchange.
struct ResourceListResponse {
    List<Nullable<ResourceEntry>> resources;
};

// Names the drama and serial as decimal texts.
struct ManifestListParams {
    static constexpr std::string_view kId = "020007";
    String id = std::string(kId);
    String drama_id;
    String serial;
};

// The manifest list exchange.
struct ManifestListRequest {
    Nullable<ManifestListParams> params = ManifestListParams{};

    void SetDramaId(int32_t dramaId);
    void SetSerial(int32_t serial);
};

// The answer to the manifest list exchange.
struct ManifestListResponse {
    List<Nullable<ManifestInfo>> manifest_list;
};

// The resource list of a drama.
struct ResourceListApi {
    static constexpr std::string_view kId = ResourceListParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-ignoreError", "X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ResourceListRequest;
    using Response = ResourceListResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// The manifest list of a drama.
struct ManifestListApi {
    static constexpr std::string_view kId = ManifestListParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ManifestListRequest;
    using Response = ManifestListResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ResourceListParams>& b);
void Describe(Common::ClassBuilder<ResourceListRequest>& b);
void Describe(Common::ClassBuilder<ResourceEntry>& b);
void Describe(Common::ClassBuilder<ResourceListResponse>& b);
void Describe(Common::ClassBuilder<ManifestListParams>& b);
void Describe(Common::ClassBuilder<ManifestListRequest>& b);
void Describe(Common::ClassBuilder<ManifestListResponse>& b);

using ResourceListParamsFormatter = MapKeyedFormatter<ResourceListParams>;
using ResourceListRequestFormatter = ArrayKeyedFormatter<ResourceListRequest>;
using ResourceEntryFormatter = ArrayKeyedFormatter<ResourceEntry>;
using ResourceListResponseFormatter = MapKeyedFormatter<ResourceListResponse>;
using ManifestListParamsFormatter = MapKeyedFormatter<ManifestListParams>;
using ManifestListRequestFormatter = ArrayKeyedFormatter<ManifestListRequest>;
using ManifestListResponseFormatter = MapKeyedFormatter<ManifestListResponse>;

}  // namespace Taleweave::Records
