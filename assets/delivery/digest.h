#pragma once
// MD5 and Base64 as content delivery uses them (file checks, cache names, request headers).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Taleweave::App {

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);
std::array<std::uint8_t, 16> Md5(std::string_view text);
// The MD5 of `data` as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const std::uint8_t> data);
std::string Md5Hex(std::string_view text);
// Standard Base64 (with "+", "/" and "=" padding).
std::string Base64(std::span<const std::uint8_t> data);
std::string Base64(std::string_view text);

}  // namespace Taleweave::App
