#pragma once
// Small helpers the providers share: ASCII lower-casing of resource names.

#include <string>
#include <string_view>

namespace Taleweave::App {

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace Taleweave::App
