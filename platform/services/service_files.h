#pragma once
// The small state files of the platform services (open store transactions, scheduled
// notifications) and their configuration files: bounded reads of regular files, and
// replacement through the one safe writer (platform/core/file_io.h), creating the folder when
// it is missing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/file_io.h"

namespace Taleweave::Platform {

// The file's text, or the reason it cannot be read (ReadWholeFile's).
Result<std::string> ReadServiceFile(const std::filesystem::path& file, std::uintmax_t maxBytes, Links links);

// Replaces the file with `text` so that it holds its old or its new content at every moment.
// False, with the reason in `error`, on failure; the old content is then kept.
bool ReplaceServiceFile(const std::filesystem::path& file, std::string_view text, std::string* error);

}  // namespace Taleweave::Platform
