#pragma once
// Positions of the reader between the app and the server. The app names episodes and
// chapters by the drama file's ids; the server by its own episode id and by 1-based episode
// and chapter numbers. These helpers convert between the two and turn a save slot of the
// server, including one written by an older app version, into a SaveData.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/save_data.h"
#include "player/engine/drama_data.h"
#include "records/apis/drama_data_api.h"
#include "records/apis/save_progress_api.h"

namespace Taleweave::App {

using DramaData = Player::Drama::DramaData;

struct ChapterIndex {
    int32_t episode = -1;
    int32_t chapter = -1;
    bool Found() const { return episode >= 0 && chapter >= 0; }
};

// Positions within one drama; either pointer may be null.
class DramaPositions {
public:
    DramaPositions(const DramaData* drama, const std::vector<Records::EpisodeInfo>* episodeList)
        : drama_(drama), episodeList_(episodeList) {}

    // 0-based; (-1, -1) for an unknown id or no drama.
    ChapterIndex FindChapterIndex(std::string_view chapterId) const;
    // 1-based; (0, 0) for an unknown id.
    ChapterIndex GetChapterNumbers(std::string_view chapterId) const;
    // The server's episode id of the chapter's episode; 0 when unknown.
    int32_t GetEpisodeServerId(std::string_view chapterId) const;
    // The chapter at 1-based numbers, or null.
    const DramaData::Chapter* ChapterAt(int32_t episodeNumber, int32_t chapterNumber) const;
    const DramaData::Episode* EpisodeAt(int32_t episodeNumber) const;

private:
    const DramaData* drama_;
    const std::vector<Records::EpisodeInfo>* episodeList_;
};

// Fetches a chapter's ".remap" file: `onBytes` with the file, or none when the file cannot be
// had; `onListFailed` when the resources list that locates it could not be downloaded.
using RemapLoader =
    std::function<void(const std::string& remapPath, std::function<void(std::optional<std::vector<uint8_t>>)> onBytes,
                       std::function<void()> onListFailed)>;

// The save a server slot stands for, given to `result` (none when it stands for none).
// A JSON save is used as it is when the slot's numbers are its chapter's, moved to the
// slot's chapter (command cleared) when they name another chapter, and kept as it is when
// they name none. An older save starts the slot's chapter with the older variables, at the
// command the remap file gives for its command number (none when the resources list fails).
void ConvertServerSave(const DramaPositions& positions, const Records::SaveSlot* slot,
                       const std::optional<std::string>& nickname, const RemapLoader& loadRemap,
                       std::function<void(std::optional<Data::SaveData>)> result);

}  // namespace Taleweave::App
