#pragma once
// The cache copies of videos: "<cache>/<md5hex>.mp4", written atomically (a temporary file
// renamed into place) and reused while they are regular files (no link) whose content still
// matches their name. A video
// fetched by web address is downloaded into a file of its own there ("<pid>-<n>.download")
// and renamed to its copy's name once whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::Player::Scene2DNodes {

// The largest video file read whole (to copy or check it).
inline constexpr std::uint64_t kMaxVideoBytes = std::uint64_t{4} << 30;
// The largest film fetched by web address, when nothing smaller bounds it.
inline constexpr std::uint64_t kMaxVideoDownloadBytes = std::uint64_t{512} << 20;
// The free megabytes a film's download leaves on the storage of the cache folder.
inline constexpr std::int64_t kVideoKeptFreeMb = 64;

// How large a film fetched by web address may grow in the cache, whose storage has `freeMb`
// megabytes free (negative: it cannot tell): kMaxVideoDownloadBytes, and no more than the free
// space beyond kVideoKeptFreeMb; 0 when there is no room at all.
std::uint64_t VideoDownloadLimit(std::int64_t freeMb);

// The app's cache folder for videos (under the world's cache folder).
std::string VideoCacheFolder(const Platform::World& world);

// The cache file of `data`: its path, or none with `error` set when a read or write failed.
// A file already there whose MD5 digest matches is used as it is.
std::optional<std::string> EnsureVideoCacheFile(const Platform::World& world, const std::vector<std::uint8_t>& data,
                                                std::string& error);

// A new path in the cache folder for a download (one of its own for every download of this
// process), the folder made first; downloads left there by a process that has ended are
// removed. None with `error` set when the folder cannot be made.
std::optional<std::string> NewVideoDownloadPath(const Platform::World& world, std::string& error);

// Gives the downloaded file `download` its cache name from its MD5 digest (read once), renamed
// over a copy already there: its path. None with `error` set when it cannot be read, is empty
// or cannot be renamed; the download is removed then.
std::optional<std::string> KeepVideoDownload(const Platform::World& world, const std::string& download,
                                             std::string& error);

}  // namespace Taleweave::Player::Scene2DNodes
