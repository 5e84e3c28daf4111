/*
 * Describes the progress upload and the save slot record, and fills the upload's three entries.
 * The setters turn numbers into text; the drama, episode and chapter ids go to more than one
 * entry, so using the setters keeps the entries in agreement. A chapter id also decides the point
 * that is sent. The formatter rows at the end feed the common formatter table.
 */
#include "records/apis/save_progress_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

// No ReadOnly() follows `id` here, in contrast to the restart and language parameters, which keeps
// the id writable through reflection.
void Describe(Common::ClassBuilder<SaveProgressParams>& b) {
    b.Name("Taleweave.Records.SaveProgressParams")
        .Field("id", &SaveProgressParams::id)
        .Field("drama_id", &SaveProgressParams::drama_id)
        .Field("episode_id", &SaveProgressParams::episode_id)
        .Field("story_id", &SaveProgressParams::story_id)
        .Field("chapter_id", &SaveProgressParams::chapter_id)
        .Field("command_id", &SaveProgressParams::command_id)
        .Field("point", &SaveProgressParams::point)
        .Field("save_slot", &SaveProgressParams::save_slot)
        .Field("data", &SaveProgressParams::data);
}

void Describe(Common::ClassBuilder<NicknameParams>& b) {
    b.Name("Taleweave.Records.NicknameParams")
        .Field("id", &NicknameParams::id)
        .Field("drama_id", &NicknameParams::drama_id)
        .Field("nickname", &NicknameParams::nickname);
}

void Describe(Common::ClassBuilder<VolumeSettingsParams>& b) {
    b.Name("Taleweave.Records.VolumeSettingsParams")
        .Field("id", &VolumeSettingsParams::id)
        .Field("drama_id", &VolumeSettingsParams::drama_id)
        .Field("episode_id", &VolumeSettingsParams::episode_id)
        .Field("chapter_id", &VolumeSettingsParams::chapter_id)
        .Field("systemvol", &VolumeSettingsParams::systemvol)
        .Field("appvol", &VolumeSettingsParams::appvol);
}

void Describe(Common::ClassBuilder<SaveProgressRequest>& b) {
    b.Name("Taleweave.Records.SaveProgressRequest")
        .Field("progress", &SaveProgressRequest::progress)
        .Field("nickname_params", &SaveProgressRequest::nickname_params)
        .Field("volume_params", &SaveProgressRequest::volume_params);
}

// Only the name is registered: the response has no fields, so nothing from the answer is kept.
void Describe(Common::ClassBuilder<SaveProgressResponse>& b) { b.Name("Taleweave.Records.SaveProgressResponse"); }

void Describe(Common::ClassBuilder<SaveSlot>& b) {
    b.Name("Taleweave.Records.SaveSlot")
        .Field("drama_id", &SaveSlot::drama_id)
        .Field("episode_id", &SaveSlot::episode_id)
        .Field("story_id", &SaveSlot::story_id)
        .Field("language_id", &SaveSlot::language_id)
        .Field("chapter_id", &SaveSlot::chapter_id)
        .Field("command_id", &SaveSlot::command_id)
        .Field("save_slot", &SaveSlot::save_slot)
        .Field("point", &SaveSlot::point)
        .Field("last_played_at", &SaveSlot::last_played_at)
        .Field("serial", &SaveSlot::serial)
        .Field("version", &SaveSlot::version)
        .Field("data", &SaveSlot::data);
}

// One text serves all three entries, so progress, nickname and volumes are filed under the same
// drama.
void SaveProgressRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(progress).drama_id = text;
    EnsureEntry(nickname_params).drama_id = text;
    EnsureEntry(volume_params).drama_id = text;
}
// The nickname entry has no episode, so only the progress and the volumes take it.
void SaveProgressRequest::SetEpisodeId(int32_t episodeId) {
    String text = IntegerText(episodeId);
    EnsureEntry(progress).episode_id = text;
    EnsureEntry(volume_params).episode_id = text;
}
// Sets three texts in `progress` and `volume_params`: chapter 5 gives chapter_id "5" in both and
// point "4" in `progress`. A point written directly into `progress` is overwritten by a later
// call.
void SaveProgressRequest::SetChapterId(int32_t chapterId) {
    String text = IntegerText(chapterId);
    EnsureEntry(progress).chapter_id = text;
    EnsureEntry(volume_params).chapter_id = text;
    // The widening to 64 bits comes before the subtraction, because taking 1 from the smallest
    // int32_t would overflow in 32 bits. Chapter 0 gives "-1".
    EnsureEntry(progress).point = IntegerText(int64_t{chapterId} - 1);
}
void SaveProgressRequest::SetStoryId(int32_t storyId) { EnsureEntry(progress).story_id = IntegerText(storyId); }
void SaveProgressRequest::SetCommandId(int32_t commandId) { EnsureEntry(progress).command_id = IntegerText(commandId); }
void SaveProgressRequest::SetSaveSlot(int32_t saveSlot) { EnsureEntry(progress).save_slot = IntegerText(saveSlot); }
// Takes the text by value and moves it into the entry, so a large save text handed over as a
// temporary is not copied here.
void SaveProgressRequest::SetData(String data) { EnsureEntry(progress).data = std::move(data); }
void SaveProgressRequest::SetNickname(String nickname) { EnsureEntry(nickname_params).nickname = std::move(nickname); }
// The volume is neither clamped nor scaled here; the number passed in is the one turned into text.
void SaveProgressRequest::SetSystemVolume(float volume) {
    EnsureEntry(volume_params).systemvol = GeneralFloatText(volume);
}
void SaveProgressRequest::SetAppVolume(float volume) { EnsureEntry(volume_params).appvol = GeneralFloatText(volume); }

std::span<const FormatterRow> SaveProgressApi::FormatterRows() {
    // SaveProgressParamsFormatter is not in this list, because an API lists only the records that
    // no API before it in ServerApis brought. SaveSlotFormatter is listed although the slot
    // belongs to neither the request nor the response of this API.
    static constexpr auto kRows =
        FormatterRowsOf<NicknameParamsFormatter, VolumeSettingsParamsFormatter, SaveProgressRequestFormatter,
                        SaveProgressResponseFormatter, SaveSlotFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
