/*
 * Describes the records of the chapter restart for the reflection layer, fills the request's texts
 * from integers and hands out the formatter rows of this exchange. The setters write decimal text
 * into the parameter entries, and the response fields are keyed by the ids of the entries that ask
 * for them.
 */
#include "records/apis/restart_chapter_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<RestartChapterParams>& b) {
    b.Name("Taleweave.Records.RestartChapterParams")
        .Field("id", &RestartChapterParams::id)
        .ReadOnly()
        .Field("drama_id", &RestartChapterParams::drama_id)
        .Field("episode_id", &RestartChapterParams::episode_id)
        .Field("chapter_id", &RestartChapterParams::chapter_id)
        .Field("save_slot", &RestartChapterParams::save_slot);
}

void Describe(Common::ClassBuilder<RestartChapterRequest>& b) {
    b.Name("Taleweave.Records.RestartChapterRequest")
        .Field("params", &RestartChapterRequest::params)
        .Field("user_status", &RestartChapterRequest::user_status)
        .Field("save_list_params", &RestartChapterRequest::save_list_params)
        .Field("nickname_list_params", &RestartChapterRequest::nickname_list_params);
}

// Each Key() is the kId of a parameter entry, so the status and the save slots are matched to the
// entries that asked for them, not to the C++ field names.
void Describe(Common::ClassBuilder<RestartChapterResponse>& b) {
    b.Name("Taleweave.Records.RestartChapterResponse")
        .Field("user_status", &RestartChapterResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("save_slots", &RestartChapterResponse::save_slots)
        .Key(SaveListParams::kId);
}

// Converts once and copies the text into three entries, so they name the same drama; `user_status`
// is not touched.
void RestartChapterRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(params).drama_id = text;
    EnsureEntry(save_list_params).drama_id = text;
    EnsureEntry(nickname_list_params).drama_id = text;
}
void RestartChapterRequest::SetEpisodeId(int32_t episodeId) { EnsureEntry(params).episode_id = IntegerText(episodeId); }
void RestartChapterRequest::SetChapterId(int32_t chapterId) { EnsureEntry(params).chapter_id = IntegerText(chapterId); }
void RestartChapterRequest::SetSaveSlot(int32_t saveSlot) { EnsureEntry(params).save_slot = IntegerText(saveSlot); }

std::span<const FormatterRow> RestartChapterApi::FormatterRows() {
    // Static storage keeps the rows alive after the return, since the span only refers to them.
    static constexpr auto kRows = FormatterRowsOf<RestartChapterParamsFormatter, RestartChapterRequestFormatter,
                                                  RestartChapterResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
