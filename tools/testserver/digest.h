#pragma once
// Lowercase hexadecimal digests (OpenSSL): MD5 for content hashes, SHA-256 for passwords.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Tools {

std::string Md5Hex(std::string_view bytes);
// The 16 bytes of the MD5 of `bytes`.
std::string Md5Bytes(std::string_view bytes);
// The MD5 of a file read in pieces (videos are not held in memory); none when unreadable.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path);
std::string Sha256Hex(std::string_view bytes);

}  // namespace Taleweave::Tools
