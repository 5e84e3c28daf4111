#pragma once
// RestartChapterApi: restarting the chapter the reader is in.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/progress_load_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The chapter restarted in save slot `save_slot`.
struct RestartChapterParams {
    static constexpr std::string_view kId = "050009";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String chapter_id;
    String save_slot;
};

// The restart, with the status, save slots and nicknames asked along.
struct RestartChapterRequest {
    Nullable<RestartChapterParams> params = RestartChapterParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
    Nullable<SaveListParams> save_list_params = SaveListParams{};
    Nullable<NicknameListParams> nickname_list_params = NicknameListParams{};

    // Into `params`, `save_list_params` and `nickname_list_params`.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
};

// The status and the save slots; a "050014" answer is skipped.
struct RestartChapterResponse {
    Nullable<UserStatus> user_status;
    List<Nullable<SaveSlot>> save_slots;
};

// Restarts a chapter.
struct RestartChapterApi {
    static constexpr std::string_view kId = RestartChapterParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = RestartChapterRequest;
    using Response = RestartChapterResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<RestartChapterParams>& b);
void Describe(Common::ClassBuilder<RestartChapterRequest>& b);
void Describe(Common::ClassBuilder<RestartChapterResponse>& b);

using RestartChapterParamsFormatter = MapKeyedFormatter<RestartChapterParams>;
using RestartChapterRequestFormatter = ArrayKeyedFormatter<RestartChapterRequest>;
using RestartChapterResponseFormatter = MapKeyedFormatter<RestartChapterResponse>;

}  // namespace Taleweave::Records
