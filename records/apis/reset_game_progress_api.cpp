#include "records/apis/reset_game_progress_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<ResetGameProgressParams>& b) {
    b.Name("Taleweave.Records.ResetGameProgressParams")
        .Field("id", &ResetGameProgressParams::id)
        .ReadOnly()
        .Field("drama_id", &ResetGameProgressParams::drama_id)
        .Field("episode_id", &ResetGameProgressParams::episode_id)
        .Field("save_slot", &ResetGameProgressParams::save_slot);
}

void Describe(Common::ClassBuilder<ResetGameProgressRequest>& b) {
    b.Name("Taleweave.Records.ResetGameProgressRequest").Field("params", &ResetGameProgressRequest::params);
}

void Describe(Common::ClassBuilder<ResetGameProgressResponse>& b) {
    b.Name("Taleweave.Records.ResetGameProgressResponse");
}

void ResetGameProgressRequest::SetDramaId(int32_t dramaId) { EnsureEntry(params).drama_id = IntegerText(dramaId); }
void ResetGameProgressRequest::SetEpisodeId(int32_t episodeId) {
    EnsureEntry(params).episode_id = IntegerText(episodeId);
}
void ResetGameProgressRequest::SetSaveSlot(int32_t saveSlot) { EnsureEntry(params).save_slot = IntegerText(saveSlot); }

std::span<const FormatterRow> ResetGameProgressApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<ResetGameProgressParamsFormatter, ResetGameProgressRequestFormatter,
                                                  ResetGameProgressResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
