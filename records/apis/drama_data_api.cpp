#include "records/apis/drama_data_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::EnumBuilder<DramaSex>& b) {
    b.Name("Taleweave.Records.DramaSex")
        .Value("Sex1", DramaSex::Sex1)
        .Value("Male", DramaSex::Male)
        .Value("Sex3", DramaSex::Sex3);
}

void Describe(Common::ClassBuilder<DramaDataParams>& b) {
    b.Name("Taleweave.Records.DramaDataParams")
        .Field("id", &DramaDataParams::id)
        .ReadOnly()
        .Field("drama_id", &DramaDataParams::drama_id);
}

void Describe(Common::ClassBuilder<DramaDataRequest>& b) {
    b.Name("Taleweave.Records.DramaDataRequest").Field("params", &DramaDataRequest::params);
}

void Describe(Common::ClassBuilder<EpisodeInfo>& b) {
    b.Name("Taleweave.Records.EpisodeInfo")
        .Field("episode_id", &EpisodeInfo::episode_id)
        .Field("key", &EpisodeInfo::key)
        .Field("title", &EpisodeInfo::title)
        .Field("desc", &EpisodeInfo::desc)
        .Field("story_id", &EpisodeInfo::story_id)
        .Field("episode_type", &EpisodeInfo::episode_type)
        .Field("chapter_num", &EpisodeInfo::chapter_num)
        .Field("drama_id", &EpisodeInfo::drama_id);
}

void Describe(Common::ClassBuilder<ManifestInfo>& b) {
    b.Name("Taleweave.Records.ManifestInfo")
        .Field("drama_id", &ManifestInfo::drama_id)
        .Field("url", &ManifestInfo::url)
        .Field("hash", &ManifestInfo::hash)
        .Field("key", &ManifestInfo::key)
        .Field("version", &ManifestInfo::version)
        .Field("serial", &ManifestInfo::serial);
}

void Describe(Common::ClassBuilder<DramaInfo>& b) {
    b.Name("Taleweave.Records.DramaInfo")
        .Field("drama_id", &DramaInfo::drama_id)
        .Field("version", &DramaInfo::version)
        .Field("serial", &DramaInfo::serial)
        .Field("title", &DramaInfo::title)
        .Field("package_name", &DramaInfo::package_name)
        .Field("comment", &DramaInfo::comment)
        .Field("desc", &DramaInfo::desc)
        .Field("drama_type_id", &DramaInfo::drama_type_id)
        .Field("sex", &DramaInfo::sex)
        .Field("episode_list", &DramaInfo::episode_list)
        .Field("manifest_list", &DramaInfo::manifest_list);
}

void Describe(Common::ClassBuilder<DramaDataResponse>& b) {
    b.Name("Taleweave.Records.DramaDataResponse").Field("drama", &DramaDataResponse::drama).Key(DramaDataParams::kId);
}

void DramaDataRequest::SetDramaId(int32_t dramaId) { EnsureEntry(params).drama_id = IntegerText(dramaId); }

int32_t EpisodeIdAt(const List<Nullable<EpisodeInfo>>& episodes, int32_t episodeIndex) {
    if (!episodes || episodeIndex < 0 || static_cast<size_t>(episodeIndex) >= episodes->size()) return 0;
    const Nullable<EpisodeInfo>& episode = (*episodes)[static_cast<size_t>(episodeIndex)];
    return episode ? episode->episode_id : 0;
}

std::span<const FormatterRow> DramaDataApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<DramaDataParamsFormatter, DramaDataRequestFormatter, DramaDataResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
