#pragma once
// Checks for names from outside (entry names, resource names) that become paths below a
// folder of ours.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Common {

// True for a non-empty relative path of '/'-separated parts that stays inside its folder:
// no leading '/', no empty, "." or ".." parts, no backslash and no NUL.
bool IsSafeRelativePath(std::string_view name);

// `hash` as 32 lower-case hexadecimal digits when it is 32 hexadecimal digits of either case,
// else none. Content hashes name files in caches, so nothing else may pass.
std::optional<std::string> NormalizeContentHash(std::string_view hash);

// True for a reverse-domain package name: parts of ASCII letters, digits and '_' joined by
// single dots ("com.example.drama"), at most 255 bytes.
bool IsReverseDomainName(std::string_view name);

// True for one file name: non-empty, at most 255 bytes, no '/', backslash or NUL, not "." or "..".
bool IsSafeFileName(std::string_view name);

// True when `path`, taken lexically, is a file directly inside `folder` (not the folder itself).
bool IsDirectlyInside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace Taleweave::Common
