#include "records/apis/chapter_jump_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<ChapterJumpParams>& b) {
    b.Name("Taleweave.Records.ChapterJumpParams")
        .Field("id", &ChapterJumpParams::id)
        .ReadOnly()
        .Field("drama_id", &ChapterJumpParams::drama_id)
        .Field("episode_id", &ChapterJumpParams::episode_id)
        .Field("chapter_id", &ChapterJumpParams::chapter_id)
        .Field("save_slot", &ChapterJumpParams::save_slot);
}

void Describe(Common::ClassBuilder<ChapterJumpRequest>& b) {
    b.Name("Taleweave.Records.ChapterJumpRequest")
        .Field("chapter_jump_params", &ChapterJumpRequest::chapter_jump_params)
        .Field("user_status", &ChapterJumpRequest::user_status)
        .Field("save_list_params", &ChapterJumpRequest::save_list_params)
        .Field("nickname_list_params", &ChapterJumpRequest::nickname_list_params);
}

void Describe(Common::ClassBuilder<ChapterJumpResponse>& b) {
    b.Name("Taleweave.Records.ChapterJumpResponse")
        .Field("user_status", &ChapterJumpResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("save_slots", &ChapterJumpResponse::save_slots)
        .Key(SaveListParams::kId);
}

void ChapterJumpRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(chapter_jump_params).drama_id = text;
    EnsureEntry(save_list_params).drama_id = text;
    EnsureEntry(nickname_list_params).drama_id = text;
}
void ChapterJumpRequest::SetEpisodeId(int32_t episodeId) {
    String text = IntegerText(episodeId);
    EnsureEntry(chapter_jump_params).episode_id = text;
    EnsureEntry(save_list_params).episode_id = text;
}
void ChapterJumpRequest::SetChapterId(int32_t chapterId) {
    EnsureEntry(chapter_jump_params).chapter_id = IntegerText(chapterId);
}
void ChapterJumpRequest::SetSaveSlot(int32_t saveSlot) {
    EnsureEntry(chapter_jump_params).save_slot = IntegerText(saveSlot);
}

std::span<const FormatterRow> ChapterJumpApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<ChapterJumpParamsFormatter, ChapterJumpRequestFormatter, ChapterJumpResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
