#pragma once
// ChapterJumpApi: reporting a jump to another chapter.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/chapter_end_api.h"
#include "records/apis/progress_load_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The target chapter in save slot `save_slot`.
struct ChapterJumpParams {
    static constexpr std::string_view kId = "050019";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String chapter_id;
    String save_slot;
};

// The jump, with the status, the target episode's slots and the nicknames asked along.
struct ChapterJumpRequest {
    Nullable<ChapterJumpParams> chapter_jump_params = ChapterJumpParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
    Nullable<EpisodeSaveListParams> save_list_params = EpisodeSaveListParams{};
    Nullable<NicknameListParams> nickname_list_params = NicknameListParams{};

    // Into the jump, save list and nickname list entries.
    void SetDramaId(int32_t dramaId);
    // Into the jump and save list entries.
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
};

// The status and the save slots.
struct ChapterJumpResponse {
    Nullable<UserStatus> user_status;
    List<Nullable<SaveSlot>> save_slots;
};

// Reports a chapter jump.
struct ChapterJumpApi {
    static constexpr std::string_view kId = ChapterJumpParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics", "X-appVersion", "X-osType",
                                                            "X-versionCheck"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ChapterJumpRequest;
    using Response = ChapterJumpResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ChapterJumpParams>& b);
void Describe(Common::ClassBuilder<ChapterJumpRequest>& b);
void Describe(Common::ClassBuilder<ChapterJumpResponse>& b);

using ChapterJumpParamsFormatter = MapKeyedFormatter<ChapterJumpParams>;
using ChapterJumpRequestFormatter = ArrayKeyedFormatter<ChapterJumpRequest>;
using ChapterJumpResponseFormatter = MapKeyedFormatter<ChapterJumpResponse>;

}  // namespace Taleweave::Records
