#include "records/apis/chapter_end_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<ChapterEndParams>& b) {
    b.Name("Taleweave.Records.ChapterEndParams")
        .Field("id", &ChapterEndParams::id)
        .ReadOnly()
        .Field("drama_id", &ChapterEndParams::drama_id)
        .Field("episode_id", &ChapterEndParams::episode_id)
        .Field("chapter_id", &ChapterEndParams::chapter_id);
}

void Describe(Common::ClassBuilder<EpisodeSaveListParams>& b) {
    b.Name("Taleweave.Records.EpisodeSaveListParams")
        .Field("id", &EpisodeSaveListParams::id)
        .ReadOnly()
        .Field("drama_id", &EpisodeSaveListParams::drama_id)
        .Field("episode_id", &EpisodeSaveListParams::episode_id);
}

void Describe(Common::ClassBuilder<ChapterEndRequest>& b) {
    b.Name("Taleweave.Records.ChapterEndRequest")
        .Field("chapter_end_params", &ChapterEndRequest::chapter_end_params)
        .Field("progress", &ChapterEndRequest::progress)
        .Field("user_status", &ChapterEndRequest::user_status);
}

void Describe(Common::ClassBuilder<ChapterBonus>& b) {
    b.Name("Taleweave.Records.ChapterBonus").Field("ticket", &ChapterBonus::ticket).Field("ruby", &ChapterBonus::ruby);
}

void Describe(Common::ClassBuilder<ChapterEndResult>& b) {
    b.Name("Taleweave.Records.ChapterEndResult").Field("bonus", &ChapterEndResult::bonus);
}

void Describe(Common::ClassBuilder<ChapterEndResponse>& b) {
    b.Name("Taleweave.Records.ChapterEndResponse")
        .Field("user_status", &ChapterEndResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("bonus", &ChapterEndResponse::bonus)
        .Key(ChapterEndParams::kId);
}

void ChapterEndRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(chapter_end_params).drama_id = text;
    EnsureEntry(progress).drama_id = text;
}
void ChapterEndRequest::SetEpisodeId(int32_t episodeId) {
    String text = IntegerText(episodeId);
    EnsureEntry(chapter_end_params).episode_id = text;
    EnsureEntry(progress).episode_id = text;
}
void ChapterEndRequest::SetChapterId(int32_t chapterId) {
    String text = IntegerText(chapterId);
    EnsureEntry(chapter_end_params).chapter_id = text;
    EnsureEntry(progress).chapter_id = text;
    EnsureEntry(progress).point = IntegerText(int64_t{chapterId} - 1);
}
void ChapterEndRequest::SetStoryId(int32_t storyId) { EnsureEntry(progress).story_id = IntegerText(storyId); }
void ChapterEndRequest::SetCommandId(int32_t commandId) { EnsureEntry(progress).command_id = IntegerText(commandId); }
void ChapterEndRequest::SetSaveSlot(int32_t saveSlot) { EnsureEntry(progress).save_slot = IntegerText(saveSlot); }
void ChapterEndRequest::SetData(String data) { EnsureEntry(progress).data = std::move(data); }

std::span<const FormatterRow> ChapterEndApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<ChapterEndParamsFormatter, SaveProgressParamsFormatter, ChapterEndRequestFormatter,
                        EpisodeSaveListParamsFormatter, ChapterBonusFormatter, ChapterEndResultFormatter,
                        ChapterEndResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
