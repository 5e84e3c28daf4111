#pragma once
// MD5 (RFC 1321) digests of byte ranges, as raw bytes or 32 lower-case hexadecimal digits.
// Used for content hashes and cache names, never for security.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Taleweave::Common {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::span<const std::uint8_t> data);
Md5Digest Md5(std::string_view text);
std::string Md5Hex(std::span<const std::uint8_t> data);
std::string Md5Hex(std::string_view text);
// Lower-case hexadecimal text of any digest.
std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace Taleweave::Common
