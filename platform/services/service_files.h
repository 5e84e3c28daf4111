#pragma once
// The small state files of the platform services (open store transactions, scheduled
// notifications): bounded reads and atomic replacement (temporary file, fsync, rename, and
// a sync of the folder), creating the folder when it is missing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

// The file's text, or none when it is missing, unreadable or larger than maxBytes.
std::optional<std::string> ReadServiceFile(const std::filesystem::path& file, std::uintmax_t maxBytes);

// Replaces the file with `text` so that it holds its old or its new content at every moment.
// False, with the reason in `error`, on failure; the old content is then kept.
bool ReplaceServiceFile(const std::filesystem::path& file, std::string_view text, std::string* error);

}  // namespace Taleweave::Platform
