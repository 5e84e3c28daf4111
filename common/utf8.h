#pragma once
// UTF-8 helpers for text that comes from files: validation and repair with U+FFFD.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Common {

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// `text` with every maximal ill-formed subsequence replaced by U+FFFD (EF BF BD).
std::string SanitizeUtf8(std::string_view text);

// Number of code points in well-formed `text` (each ill-formed byte counts as one).
std::size_t CountCodePoints(std::string_view text);

// The first `count` code points of `text` (the whole text when it has fewer).
std::string_view TakeCodePoints(std::string_view text, std::size_t count);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// The text of a resource's bytes: none for no data; trailing zero bytes dropped; UTF-8 after
// EF BB BF, UTF-16 big-endian after FE FF, a byte-order-mark test when the first byte is EF, FE
// or FF (UTF-8, UTF-16 LE/BE, UTF-32 LE), else UTF-8. Ill-formed sequences become U+FFFD.
std::optional<std::string> DecodeResourceText(const std::uint8_t* data, std::size_t size);

}  // namespace Taleweave::Common
