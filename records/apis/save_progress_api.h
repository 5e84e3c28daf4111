#pragma once
// SaveProgressApi: uploading the reader's progress to save slot 1, with the nickname and the
// volume settings; SaveSlot, as the server hands slots back.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The progress upload; every number travels as decimal text. Its id is writable.
struct SaveProgressParams {
    static constexpr std::string_view kId = "050004";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String story_id;
    String chapter_id;
    String command_id;
    String point;
    String save_slot;
    String data;
};

// The reader's nickname for the drama. Its id is writable.
struct NicknameParams {
    static constexpr std::string_view kId = "050015";
    String id = std::string(kId);
    String drama_id;
    String nickname;
};

// The reading position with the two volumes as invariant float texts. Its id is writable.
struct VolumeSettingsParams {
    static constexpr std::string_view kId = "011006";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String chapter_id;
    String systemvol;
    String appvol;
};

// The save upload.
struct SaveProgressRequest {
    Nullable<SaveProgressParams> progress = SaveProgressParams{};
    Nullable<NicknameParams> nickname_params = NicknameParams{};
    Nullable<VolumeSettingsParams> volume_params = VolumeSettingsParams{};

    // Into all three entries.
    void SetDramaId(int32_t dramaId);
    // Into `progress` and `volume_params`.
    void SetEpisodeId(int32_t episodeId);
    // Into `progress` and `volume_params`; `point` of `progress` becomes chapterId - 1.
    void SetChapterId(int32_t chapterId);
    void SetStoryId(int32_t storyId);
    void SetCommandId(int32_t commandId);
    void SetSaveSlot(int32_t saveSlot);
    void SetData(String data);
    void SetNickname(String nickname);
    void SetSystemVolume(float volume);
    void SetAppVolume(float volume);
};

// The answer to the save upload: an empty map; every entry read is skipped.
struct SaveProgressResponse {};

// A save slot as the server hands it back; every number is an integer here.
struct SaveSlot {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t story_id = 0;
    int32_t language_id = 0;
    int32_t chapter_id = 0;
    int32_t command_id = 0;
    int32_t save_slot = 0;
    int32_t point = 0;
    String last_played_at;
    int32_t serial = 0;
    String version;
    String data;
};

// Uploads the reader's progress.
struct SaveProgressApi {
    static constexpr std::string_view kId = SaveProgressParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-ignoreError", "X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = SaveProgressRequest;
    using Response = SaveProgressResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<SaveProgressParams>& b);
void Describe(Common::ClassBuilder<NicknameParams>& b);
void Describe(Common::ClassBuilder<VolumeSettingsParams>& b);
void Describe(Common::ClassBuilder<SaveProgressRequest>& b);
void Describe(Common::ClassBuilder<SaveProgressResponse>& b);
void Describe(Common::ClassBuilder<SaveSlot>& b);

using SaveProgressParamsFormatter = MapKeyedFormatter<SaveProgressParams>;
using NicknameParamsFormatter = MapKeyedFormatter<NicknameParams>;
using VolumeSettingsParamsFormatter = MapKeyedFormatter<VolumeSettingsParams>;
using SaveProgressRequestFormatter = ArrayKeyedFormatter<SaveProgressRequest>;
using SaveProgressResponseFormatter = MapKeyedFormatter<SaveProgressResponse>;
using SaveSlotFormatter = MapKeyedFormatter<SaveSlot>;

}  // namespace Taleweave::Records
