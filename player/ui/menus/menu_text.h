#pragma once
// Text helpers of the menu screens: composite formatting of the language tables' texts, the
// data-size and countdown texts, and no-break spaces.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Player::UI {

// Replaces each format item "{n}" (n a decimal index) with args[n]; "{{" and "}}" give one
// brace. An item with an index out of range, an alignment or format part, or a lone brace is
// left as it stands: texts come from the server's tables and must never break the screen.
std::string FormatComposite(std::string_view format, const std::vector<std::string>& args);
// The text of a key that counts something, in the current language, with the count in its
// "{0}": the form for one where the language has it (I18NString::CountedKey).
std::string FormatCount(std::string_view key, std::int64_t count);
// Every space becomes a no-break space (U+00A0), so the text never wraps there.
std::string ToNoBreakSpaces(std::string_view text);
// Kilobytes as megabytes, rounded to two decimals with ties to even, in the invariant
// culture's general format: 1536 -> "1.5", 1152 -> "1.12", 10240 -> "10".
std::string FormatMegabytes(int32_t kilobytes);
// "1.5MB / 10MB".
std::string FormatDataSize(int32_t downloadedKb, int32_t totalSizeKb);
// "HH:MM:SS" with the hours within the day: 3725 -> "01:02:05", 90000 -> "01:00:00".
std::string FormatCountdown(int64_t seconds);

}  // namespace Taleweave::Player::UI
