#pragma once
// UTF-8 helpers for text that comes from files: validation and repair with U+FFFD.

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

}  // namespace Taleweave::Common
