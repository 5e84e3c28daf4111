/*
 * Reads the variable afresh on each call and refuses the whole value, rather than trimming it, if
 * one byte is a control character.
 */
#include "platform/services/install_referrer.h"

#include <cstdlib>

namespace Taleweave::Platform {

std::optional<std::string> DesktopInstallReferrer() {
    const char* value = std::getenv(std::string(kInstallReferrerVariable).c_str());
    if (!value || !*value) return std::nullopt;
    std::string text(value);
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    }
    return text;
}

}  // namespace Taleweave::Platform
