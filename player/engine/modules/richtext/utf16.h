#pragma once
// Conversions between UTF-8 text (how text is kept) and UTF-16 (how the story's text rules
// count positions and lengths). Ill-formed input becomes U+FFFD, never an error.

#include <cstdint>
#include <string>
#include <string_view>

namespace Taleweave::Player {

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);
// Appends ToUtf8(utf16) to `out`.
void AppendUtf8(std::string& out, std::u16string_view utf16);
// Number of UTF-16 code units of `utf8` once converted.
std::int32_t Utf16Length(std::string_view utf8);

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace Taleweave::Player
