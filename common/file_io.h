#pragma once
// Whole-file reads and durable whole-file writes for the local data of the app.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace Taleweave::Common {

// The bytes of the regular file at `path`, or none when it is missing, not a regular file,
// unreadable or larger than `maxBytes`.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::uint64_t maxBytes);

// Creates or truncates `path`, writes `data` and flushes it to the device. False on any
// error (the file may then be partly written). The file is made readable by its owner only.
bool WriteWholeFileDurable(const std::filesystem::path& path, std::span<const std::uint8_t> data);

// Writes `data` to `path` + `tempSuffix`, flushes it and renames it over `path`, so that
// `path` holds either its old or its new content at every moment. False on any error; the
// temporary file is removed then.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                           const char* tempSuffix = ".tmp");

// Flushes a directory's entries (after a rename) to the device; errors are ignored.
void SyncDirectory(const std::filesystem::path& directory);

}  // namespace Taleweave::Common
