#pragma once
// ProgressLoadApi: entering a chapter with the status, local products, save slots and nicknames
// in one exchange; ChapterOpenApi: entering a chapter with the slots and nicknames only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/local_purchase_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The chapter being entered, in save slot `save_slot`.
struct ChapterOpenParams {
    static constexpr std::string_view kId = "050008";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String chapter_id;
    String save_slot;
};

// Asks for the save slots of a drama.
struct SaveListParams {
    static constexpr std::string_view kId = "050005";
    String id = std::string(kId);
    String drama_id;
};

// Asks for the reader's nicknames of a drama.
struct NicknameListParams {
    static constexpr std::string_view kId = "050014";
    String id = std::string(kId);
    String drama_id;
};

// The progress load.
struct ProgressLoadRequest {
    Nullable<ChapterOpenParams> chapter_open_params = ChapterOpenParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
    Nullable<LocalProductListParams> product_list_params = LocalProductListParams{};
    Nullable<SaveListParams> save_list_params = SaveListParams{};
    Nullable<NicknameListParams> nickname_list_params = NicknameListParams{};

    // Into the chapter, product list, save list and nickname list entries.
    void SetDramaId(int32_t dramaId);
    // Into the chapter entry; the product list always asks for episode "0".
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
};

// The chapter opening on its own.
struct ChapterOpenRequest {
    Nullable<ChapterOpenParams> chapter_open_params = ChapterOpenParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
    Nullable<SaveListParams> save_list_params = SaveListParams{};
    Nullable<NicknameListParams> nickname_list_params = NicknameListParams{};

    // Into the chapter, save list and nickname list entries.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
};

// The reader's nickname for one drama.
struct NicknameEntry {
    int32_t drama_id = 0;
    String nickname;
    String version;
};

// A ruby bonus state the server sends along (decoded, not used).
struct RubyBonusStatus {
    bool available = false;
    int32_t ruby = 0;
    int32_t day = 0;
    int32_t next_ts = 0;
};

// The answers of the progress load.
struct ProgressLoadResponse {
    // The key of `ruby_bonus`.
    static constexpr std::string_view kRubyBonusKey = "040002";

    Nullable<UserStatus> user_status;
    List<Nullable<SaveSlot>> save_slots;
    List<Nullable<NicknameEntry>> nicknames;
    List<Nullable<LocalProduct>> products;
    Nullable<RubyBonusStatus> ruby_bonus;
};

// The answers of the chapter opening.
struct ChapterOpenResponse {
    Nullable<UserStatus> user_status;
    List<Nullable<SaveSlot>> save_slots;
};

// Loads the reader's progress as a chapter is entered.
struct ProgressLoadApi {
    static constexpr std::string_view kId = ChapterOpenParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-appVersion",   "X-osType", "X-referrer",
                                                            "X-versionCheck", "X-adid",   "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ProgressLoadRequest;
    using Response = ProgressLoadResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// Enters a chapter (sent by no flow).
struct ChapterOpenApi {
    static constexpr std::string_view kId = ChapterOpenParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-appVersion", "X-osType", "X-versionCheck", "X-adid",
                                                            "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ChapterOpenRequest;
    using Response = ChapterOpenResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ChapterOpenParams>& b);
void Describe(Common::ClassBuilder<SaveListParams>& b);
void Describe(Common::ClassBuilder<NicknameListParams>& b);
void Describe(Common::ClassBuilder<ProgressLoadRequest>& b);
void Describe(Common::ClassBuilder<ChapterOpenRequest>& b);
void Describe(Common::ClassBuilder<NicknameEntry>& b);
void Describe(Common::ClassBuilder<RubyBonusStatus>& b);
void Describe(Common::ClassBuilder<ProgressLoadResponse>& b);
void Describe(Common::ClassBuilder<ChapterOpenResponse>& b);

using ChapterOpenParamsFormatter = MapKeyedFormatter<ChapterOpenParams>;
using SaveListParamsFormatter = MapKeyedFormatter<SaveListParams>;
using NicknameListParamsFormatter = MapKeyedFormatter<NicknameListParams>;
using ProgressLoadRequestFormatter = ArrayKeyedFormatter<ProgressLoadRequest>;
using ChapterOpenRequestFormatter = ArrayKeyedFormatter<ChapterOpenRequest>;
using NicknameEntryFormatter = MapKeyedFormatter<NicknameEntry>;
using RubyBonusStatusFormatter = MapKeyedFormatter<RubyBonusStatus>;
using ProgressLoadResponseFormatter = MapKeyedFormatter<ProgressLoadResponse>;
using ChapterOpenResponseFormatter = MapKeyedFormatter<ChapterOpenResponse>;

}  // namespace Taleweave::Records
