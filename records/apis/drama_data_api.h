#pragma once
// DramaDataApi: one drama with its episodes and manifests; DramaInfo also arrives with the
// login batch.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/collection_formatters.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The readership of a drama; 2 selects the male defaults, every other value the female ones.
enum class DramaSex : int32_t { Sex1 = 1, Male = 2, Sex3 = 3 };

// Names the drama by its id as decimal text.
struct DramaDataParams {
    static constexpr std::string_view kId = "020001";
    String id = std::string(kId);
    String drama_id;
};

// The drama data exchange.
struct DramaDataRequest {
    Nullable<DramaDataParams> params = DramaDataParams{};

    // Stores the id's decimal text in `drama_id`.
    void SetDramaId(int32_t dramaId);
};

// One episode of a drama, in the order of the drama's story data.
struct EpisodeInfo {
    int32_t episode_id = 0;
    String key;
    String title;
    String desc;
    int32_t story_id = 0;
    int32_t episode_type = 0;
    int32_t chapter_num = 0;
    int32_t drama_id = 0;
};

// A server-side description of a drama's downloadable content.
struct ManifestInfo {
    int32_t drama_id = 0;
    String url;
    String hash;
    String key;
    String version;
    int32_t serial = 0;
};

// One drama: identity, texts, readership, episodes and manifests (the first one is used).
struct DramaInfo {
    int32_t drama_id = 0;
    String version;
    int32_t serial = 0;
    String title;
    String package_name;
    String comment;
    String desc;
    int32_t drama_type_id = 0;
    DramaSex sex{};
    List<Nullable<EpisodeInfo>> episode_list;
    List<Nullable<ManifestInfo>> manifest_list;
};

// The answer to the drama data exchange.
struct DramaDataResponse {
    Nullable<DramaInfo> drama;
};

// Describes one drama.
struct DramaDataApi {
    static constexpr std::string_view kId = DramaDataParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = DramaDataRequest;
    using Response = DramaDataResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// The server's episode id of the episode at `episodeIndex` (0-based) of the story data: the
// `episode_id` at that index of `episodes`, 0 without a list, outside it, or for a null entry.
int32_t EpisodeIdAt(const List<Nullable<EpisodeInfo>>& episodes, int32_t episodeIndex);

void Describe(Common::EnumBuilder<DramaSex>& b);
void Describe(Common::ClassBuilder<DramaDataParams>& b);
void Describe(Common::ClassBuilder<DramaDataRequest>& b);
void Describe(Common::ClassBuilder<EpisodeInfo>& b);
void Describe(Common::ClassBuilder<ManifestInfo>& b);
void Describe(Common::ClassBuilder<DramaInfo>& b);
void Describe(Common::ClassBuilder<DramaDataResponse>& b);

using DramaSexFormatter = EnumFormatter<DramaSex>;
using DramaDataParamsFormatter = MapKeyedFormatter<DramaDataParams>;
using DramaDataRequestFormatter = ArrayKeyedFormatter<DramaDataRequest>;
using EpisodeInfoFormatter = MapKeyedFormatter<EpisodeInfo>;
using ManifestInfoFormatter = MapKeyedFormatter<ManifestInfo>;
using DramaInfoFormatter = MapKeyedFormatter<DramaInfo>;
using DramaDataResponseFormatter = MapKeyedFormatter<DramaDataResponse>;

}  // namespace Taleweave::Records
