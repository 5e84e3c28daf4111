#pragma once
// The reader's local data on the device: named entries under "usrdata" in the persistent
// data directory, each one packed file with a ".backup" copy of its previous valid version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Taleweave::Common {

// The store of user-data entries below one persistent data folder, which its owner hands it
// (the app's: AppPaths::persistentData); a plain value, copied to whoever keeps entries there.
// Loads fall back to the backup and report failure by an absent value; saves report it by
// false. Nothing here throws.
//
// An entry file is a 12-byte header (int32 packed length N, int32 unpacked length L,
// int32 CRC-32 of the unpacked bytes, little-endian) followed by N bytes of raw DEFLATE.
// Inflated data shorter than L is padded with zeros, up to what N bytes of DEFLATE could
// inflate to (1032 x N): a header claiming more is damage, refused before L is allocated.
// Saves write the new file under a temporary name and rename it into place, after the
// current entry (when it is valid) has been copied to the backup, so that a valid version
// survives any failure or interruption.
class UserDataArchive {
public:
    static constexpr std::string_view kDirectoryName = "usrdata";
    static constexpr std::string_view kBackupSuffix = ".backup";
    static constexpr std::string_view kTempSuffix = ".tmp";
    // Entries are small records and texts; a header claiming more than this is damage.
    static constexpr std::int64_t kMaxEntryBytes = 256LL * 1024 * 1024;

    // An archive of no folder: every load gives none and every save false.
    UserDataArchive() = default;
    // The archive below `persistentDataPath`.
    explicit UserDataArchive(std::filesystem::path persistentDataPath)
        : persistentDataPath_(std::move(persistentDataPath)) {}

    // The folder of the entries (empty for an archive of no folder). A writer on a thread of
    // its own is handed the file's path.
    std::filesystem::path DirectoryPath() const;

    // The file of entry `name`, or none when the name is empty or would leave the
    // directory (an absolute path, "." or ".." parts, empty parts, a backslash or NUL).
    std::optional<std::filesystem::path> EntryPath(std::string_view name) const;

    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name) const;
    // The entry as UTF-8 text; malformed sequences become U+FFFD.
    std::optional<std::string> LoadString(std::string_view name) const;
    bool SaveBytes(std::string_view name, std::span<const std::uint8_t> data) const;
    bool SaveString(std::string_view name, std::string_view text) const;

    // The entry file format.
    static std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> data);
    static std::optional<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> file);

    std::optional<std::vector<std::uint8_t>> Read(std::string_view name, bool allowBackup) const;
    bool Write(std::string_view name, std::span<const std::uint8_t> data, bool keepBackup) const;
    // Write to the entry file `path` (from EntryPath), for a writer on another thread.
    static bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, bool keepBackup);

private:
    std::filesystem::path persistentDataPath_;
};

}  // namespace Taleweave::Common
