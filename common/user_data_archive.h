#pragma once
// The reader's local data on the device: named entries under "usrdata" in the persistent
// data directory, each one packed file with a ".backup" copy of its previous valid version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Common {

// Static store of user-data entries. Loads fall back to the backup and report failure by
// an absent value; saves report it by false. Nothing here throws.
//
// An entry file is a 12-byte header (int32 packed length N, int32 unpacked length L,
// int32 CRC-32 of the unpacked bytes, little-endian) followed by N bytes of raw DEFLATE.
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

    // The folder of the entries, below the current story's persistent data folder
    // (CommonServices::persistentDataPath); until that is set every load gives none and every
    // save false. The paths are taken on the main thread: a writer on a thread of its own is
    // handed the file's path.
    static std::filesystem::path DirectoryPath();

    // The file of entry `name`, or none when the name is empty or would leave the
    // directory (an absolute path, "." or ".." parts, empty parts, a backslash or NUL).
    static std::optional<std::filesystem::path> EntryPath(std::string_view name);

    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);
    // The entry as UTF-8 text; malformed sequences become U+FFFD.
    static std::optional<std::string> LoadString(std::string_view name);
    static bool SaveBytes(std::string_view name, std::span<const std::uint8_t> data);
    static bool SaveString(std::string_view name, std::string_view text);

    // The entry file format.
    static std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> data);
    static std::optional<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> file);

    static std::optional<std::vector<std::uint8_t>> Read(std::string_view name, bool allowBackup);
    static bool Write(std::string_view name, std::span<const std::uint8_t> data, bool keepBackup);
    // Write to the entry file `path` (from EntryPath), for a writer on another thread.
    static bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> data, bool keepBackup);
};

}  // namespace Taleweave::Common
