#pragma once
// ChapterEndApi: reporting a finished chapter with the progress upload, answered with the
// chapter bonus and the status; also EpisodeSaveListParams (the saves of one episode).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/progress_load_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The chapter that ended.
struct ChapterEndParams {
    static constexpr std::string_view kId = "050017";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String chapter_id;
};

// Asks for the save slots of one episode of a drama.
struct EpisodeSaveListParams {
    static constexpr std::string_view kId = SaveListParams::kId;
    String id = std::string(kId);
    String drama_id;
    String episode_id;
};

// The chapter end report.
struct ChapterEndRequest {
    Nullable<ChapterEndParams> chapter_end_params = ChapterEndParams{};
    Nullable<SaveProgressParams> progress = SaveProgressParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    // Into `chapter_end_params` and `progress`.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    // Also `point` of `progress`: chapterId - 1.
    void SetChapterId(int32_t chapterId);
    void SetStoryId(int32_t storyId);
    void SetCommandId(int32_t commandId);
    void SetSaveSlot(int32_t saveSlot);
    void SetData(String data);
};

// Tickets and ruby granted for the chapter.
struct ChapterBonus {
    int32_t ticket = 0;
    int32_t ruby = 0;
};

// The result of the chapter end.
struct ChapterEndResult {
    Nullable<ChapterBonus> bonus;
};

// The status and the chapter bonus.
struct ChapterEndResponse {
    Nullable<UserStatus> user_status;
    Nullable<ChapterEndResult> bonus;
};

// Reports a finished chapter.
struct ChapterEndApi {
    static constexpr std::string_view kId = ChapterEndParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ChapterEndRequest;
    using Response = ChapterEndResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ChapterEndParams>& b);
void Describe(Common::ClassBuilder<EpisodeSaveListParams>& b);
void Describe(Common::ClassBuilder<ChapterEndRequest>& b);
void Describe(Common::ClassBuilder<ChapterBonus>& b);
void Describe(Common::ClassBuilder<ChapterEndResult>& b);
void Describe(Common::ClassBuilder<ChapterEndResponse>& b);

using ChapterEndParamsFormatter = MapKeyedFormatter<ChapterEndParams>;
using EpisodeSaveListParamsFormatter = MapKeyedFormatter<EpisodeSaveListParams>;
using ChapterEndRequestFormatter = ArrayKeyedFormatter<ChapterEndRequest>;
using ChapterBonusFormatter = MapKeyedFormatter<ChapterBonus>;
using ChapterEndResultFormatter = MapKeyedFormatter<ChapterEndResult>;
using ChapterEndResponseFormatter = MapKeyedFormatter<ChapterEndResponse>;

}  // namespace Taleweave::Records
