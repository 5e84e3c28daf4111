/*
 * Builds the archive key a backlog is stored under, refusing language codes with characters that
 * could change the path.
 */
#include "player/engine/modules/backlog/backlog_key.h"

#include <algorithm>

namespace Taleweave::Player {

bool IsValidLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > kMaxLanguageCodeLength) return false;
    // Explicit ranges keep the result independent of the locale, and bytes of multi-byte UTF-8
    // characters fall outside them.
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::optional<std::string> BacklogStorageKey(std::string_view languageCode, std::int32_t episodeIndex) {
    if (!IsValidLanguageCode(languageCode)) return std::nullopt;
    std::string key(languageCode);
    key += "/backlog";
    if (episodeIndex != 1) key += std::to_string(episodeIndex);
    return key;
}

}  // namespace Taleweave::Player
