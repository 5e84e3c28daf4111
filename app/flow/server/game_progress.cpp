/*
 * Linear searches over the drama's episodes and chapters turn a chapter id into its place, and
 * range-checked lookups turn 1-based numbers back into pointers. ConvertServerSave builds on both:
 * it first tries the slot's text as a JSON save, and otherwise assembles a save from the slot's
 * numbers, for which it may need a remap file from the loader. Its result can therefore arrive
 * before the call returns or later, out of one of the loader's callbacks.
 */
#include "app/flow/server/game_progress.h"

#include <memory>
#include <string>

#include "platform/core/log.h"

namespace Taleweave::App {

// Should an id occur twice, the first match in episode order wins.
ChapterIndex DramaPositions::FindChapterIndex(std::string_view chapterId) const {
    if (!drama_) return {};
    for (size_t e = 0; e < drama_->episodes.size(); ++e) {
        const auto& chapters = drama_->episodes[e].chapters;
        for (size_t c = 0; c < chapters.size(); ++c) {
            if (chapters[c].id == chapterId) return {static_cast<int32_t>(e), static_cast<int32_t>(c)};
        }
    }
    return {};
}

// Relies on -1 for "not found": adding 1 makes it 0, which is no valid number. A chapter found at
// (1, 0) becomes (2, 1).
ChapterIndex DramaPositions::GetChapterNumbers(std::string_view chapterId) const {
    const ChapterIndex index = FindChapterIndex(chapterId);
    return {index.episode + 1, index.chapter + 1};
}

int32_t DramaPositions::GetEpisodeServerId(std::string_view chapterId) const {
    const ChapterIndex index = FindChapterIndex(chapterId);
    // The server's list is matched to the drama by position and not by id, so both must hold the
    // episodes in the same order. A list shorter than the drama gives 0 for the episodes beyond
    // its end.
    if (!episodeList_ || !index.Found() || static_cast<size_t>(index.episode) >= episodeList_->size()) return 0;
    return (*episodeList_)[static_cast<size_t>(index.episode)].episode_id;
}

const DramaData::Episode* DramaPositions::EpisodeAt(int32_t episodeNumber) const {
    if (!drama_ || episodeNumber < 1 || static_cast<size_t>(episodeNumber) > drama_->episodes.size()) return nullptr;
    return &drama_->episodes[static_cast<size_t>(episodeNumber - 1)];
}

const DramaData::Chapter* DramaPositions::ChapterAt(int32_t episodeNumber, int32_t chapterNumber) const {
    const auto* episode = EpisodeAt(episodeNumber);
    if (!episode || chapterNumber < 1 || static_cast<size_t>(chapterNumber) > episode->chapters.size()) return nullptr;
    return &episode->chapters[static_cast<size_t>(chapterNumber - 1)];
}

void ConvertServerSave(const DramaPositions& positions, const Records::SaveSlot* slot,
                       const std::optional<std::string>& nickname, const RemapLoader& loadRemap,
                       std::function<void(std::optional<Data::SaveData>)> result) {
    if (!slot) {
        result(std::nullopt);
        return;
    }
    const std::string data = slot->data.value_or("");
    const auto* episode = positions.EpisodeAt(slot->story_id);
    // A non-null chapter implies a non-null episode, since ChapterAt goes through EpisodeAt. The
    // code below relies on this when it tests only `chapter` and then reads `episode->id`.
    const auto* chapter = positions.ChapterAt(slot->story_id, slot->chapter_id);

    if (!data.empty()) {
        if (auto save = SaveDataFromJson(data); save && !save->episodeId.empty() && !save->chapterId.empty()) {
            const ChapterIndex numbers = positions.GetChapterNumbers(save->chapterId);
            // A chapter id the drama does not know gives (0, 0), so such a save is moved to the
            // slot's chapter if there is one.
            const bool sameChapter = numbers.episode == slot->story_id && numbers.chapter == slot->chapter_id;
            if (!sameChapter && chapter) {
                save->episodeId = episode->id;
                save->chapterId = chapter->id;
                save->commandId.reset();
            }
            result(std::move(save));
            return;
        }
    }

    // A save of the older format.
    if (!chapter) {
        result(std::nullopt);
        return;
    }
    Data::SaveData save;
    save.nickName = nickname;
    save.episodeId = episode->id;
    save.chapterId = chapter->id;
    // Both maps exist even when the slot has no data: the save then has empty variables, not
    // absent ones.
    save.variables.emplace();
    save.variablesInit.emplace();
    if (!data.empty()) AddLegacyVariables(data, *save.variables, *save.variablesInit);
    // Command numbers up to 1 need no map; the save goes out without a command id, before this
    // function returns.
    if (slot->command_id <= 1 || !loadRemap) {
        result(std::move(save));
        return;
    }
    const int32_t commandNumber = slot->command_id;
    // The two loader callbacks share the save and `result`, and may run after this function has
    // returned. They capture nothing of `positions` or `slot`, so those need to live only for the
    // call itself.
    auto shared = std::make_shared<Data::SaveData>(std::move(save));
    auto done = std::make_shared<std::function<void(std::optional<Data::SaveData>)>>(std::move(result));
    std::string remapPath = chapter->path + ".remap";
    loadRemap(
        remapPath,
        [shared, commandNumber, done, remapPath](std::optional<std::vector<uint8_t>> bytes) {
            // With no bytes or an unreadable map the save is still delivered, only without a
            // command id.
            if (bytes) {
                auto remap = DecodeRemap(*bytes);
                if (remap) {
                    shared->commandId = RemappedCommandId(*remap, commandNumber);
                } else {
                    Platform::ProcessLog().Warning("Cannot read the command map \"" + remapPath +
                                                   "\": " + remap.error());
                }
            }
            (*done)(std::move(*shared));
        },
        [done] { (*done)(std::nullopt); });
}

}  // namespace Taleweave::App
