/*
 * Keeps videos on disk under names made from their content, by two routes. Bytes in memory are
 * hashed, and the file of that name is reused if it still matches, else rewritten. A download
 * first gets a private path from NewVideoDownloadPath, is filled by the caller, and then goes to
 * KeepVideoDownload, which hashes it and renames it. The process id in a download's name lets a
 * later process clear away what an ended one left.
 */
#include "player/scene/video/video_cache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/digest.h"
#include "common/file_io.h"
#include "platform/core/log.h"
#include "platform/core/process.h"
#include "platform/core/world.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

constexpr std::string_view kDownloadSuffix = ".download";

// The cache folder, made when it is missing; none with `error` set when it cannot be.
std::optional<std::filesystem::path> MadeFolder(const Platform::World& world, std::string& error) {
    const std::filesystem::path folder = VideoCacheFolder(world);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = ": cannot make " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    return folder;
}

// Whether `name` is a download of a process that has ended ("<pid>-<n>.download").
bool IsLeftByAnEndedProcess(const std::string& name) {
    // The suffix test also guards the parse below: a name that passes has a "." after any leading
    // digits, so from_chars stops inside the string and *end can be read.
    if (!name.ends_with(kDownloadSuffix)) return false;
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end == name.data() || *end != '-' || pid <= 0) return false;
    // This process may still be writing its own downloads, so they stay.
    if (pid == Platform::CurrentProcessId()) return false;
    return Platform::ProcessHasEnded(pid);
}

void RemoveEndedDownloads(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> ended;
    // Paths are collected first and removed after the walk, so the folder does not change under
    // the iterator. An error ends the walk early, and what was found until then is still removed.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsLeftByAnEndedProcess(it->path().filename().string())) ended.push_back(it->path());
    }
    // A link there is removed itself, never its target.
    for (const auto& path : ended) std::filesystem::remove(path, ec);
}

}  // namespace

std::uint64_t VideoDownloadLimit(std::int64_t freeMb) {
    if (freeMb < 0) return kMaxVideoDownloadBytes;
    // Returning here also keeps the subtraction below positive before it becomes unsigned. With
    // 100 MB free the limit is 36 << 20 = 37748736 bytes; from 576 MB on, the 512 MB maximum
    // holds.
    if (freeMb <= kVideoKeptFreeMb) return 0;
    return std::min(kMaxVideoDownloadBytes, static_cast<std::uint64_t>(freeMb - kVideoKeptFreeMb) << 20);
}

std::string VideoCacheFolder(const Platform::World& world) { return (world.Paths().cache / "videos").string(); }

std::optional<std::string> EnsureVideoCacheFile(const Platform::World& world, const std::vector<std::uint8_t>& data,
                                                std::string& error) {
    const std::optional<std::filesystem::path> folder = MadeFolder(world, error);
    if (!folder) return std::nullopt;
    const std::string name = Common::Md5Hex(data);
    const std::filesystem::path file = *folder / (name + ".mp4");
    // A copy is a regular file of the cache's own: a link there is not followed, nor is a FIFO
    // waited on; either is replaced by a copy written afresh.
    const auto existing = Common::ReadFileIfPresent(file, kMaxVideoBytes, Common::Links::Refuse);
    // Reuse needs a successful read, a file that is there, some content and a matching digest. An
    // empty file is never reused, even when `data` is empty too.
    if (existing && *existing && !(*existing)->empty() && Common::Md5Hex(**existing) == name) return file.string();
    // Only a failed or refused read is logged; a missing file or one with other content is
    // replaced silently.
    if (!existing) {
        Platform::ProcessLog().Warning("video cache: " + file.string() + " is refused (" + existing.error() +
                                       "); it is written again");
    }
    if (!Common::ReplaceFileAtomically(file, data)) {
        error = ": cannot write " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return file.string();
}

std::optional<std::string> NewVideoDownloadPath(const Platform::World& world, std::string& error) {
    const std::optional<std::filesystem::path> folder = MadeFolder(world, error);
    if (!folder) return std::nullopt;
    RemoveEndedDownloads(*folder);
    // Atomic, so that simultaneous calls get different numbers; the first path of process 12 ends
    // in "12-1.download".
    static std::atomic<std::uint64_t> serial{0};
    const std::string name =
        std::to_string(Platform::CurrentProcessId()) + "-" + std::to_string(++serial) + std::string(kDownloadSuffix);
    return (*folder / name).string();
}

std::optional<std::string> KeepVideoDownload(const Platform::World& world, const std::string& download,
                                             std::string& error) {
    // The caller's message is complete before the removal runs, and the removal's own error goes
    // to `ignored`, so the reported reason stays that of the first failure.
    const auto fail = [&](std::string why) -> std::optional<std::string> {
        error = ": " + why;
        std::error_code ignored;
        std::filesystem::remove(download, ignored);
        return std::nullopt;
    };
    const std::optional<Common::FileStamp> stamp = Common::StampOf(download);
    if (!stamp) return fail(download + " is not a file");
    if (stamp->size == 0) return fail(download + " is empty");
    const std::optional<std::string> name = Common::Md5HexOfFile(download);
    if (!name) return fail("cannot read " + download);
    const std::filesystem::path file = std::filesystem::path(VideoCacheFolder(world)) / (*name + ".mp4");
    // Both paths lie in the cache folder when `download` came from NewVideoDownloadPath, which
    // also made that folder; nothing here creates it. The digest is taken before the rename, so
    // the file must no longer be written to when this function is called.
    if (std::rename(download.c_str(), file.c_str()) != 0) {
        return fail("cannot rename " + download + " to " + file.string() + ": " + std::strerror(errno));
    }
    return file.string();
}

}  // namespace Taleweave::Player::Scene2DNodes
