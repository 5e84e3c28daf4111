#pragma once
// Small helpers the providers share: ASCII lower-casing of resource names, and the log used
// when a provider is given none.

#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace Taleweave::App {

inline std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

inline Platform::Logger& DeliveryFallbackLog() {
    static Platform::Logger log;
    return log;
}

}  // namespace Taleweave::App
