#pragma once
// The user-data key of an episode's backlog: "{language}/backlog" for the drama's first
// episode, "{language}/backlog{n}" for the n-th (1-based; 0 for an episode not in the list).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Player {

// Longest language code accepted in a key.
inline constexpr std::size_t kMaxLanguageCodeLength = 32;

// True for a code of 1 to MaxLanguageCodeLength ASCII letters, digits, "-" and "_": nothing
// that could name another folder.
bool IsValidLanguageCode(std::string_view code);

// The key, or none when the language code is not valid.
std::optional<std::string> BacklogStorageKey(std::string_view languageCode, std::int32_t episodeIndex);

}  // namespace Taleweave::Player
