/*
 * Asks the operating system and the environment for the device's details at each call, and falls
 * back to "desktop" or an empty string when they give nothing usable.
 */
#include "platform/services/device_info.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/services/build_info.h"

namespace Taleweave::Platform {

std::string DeviceInfo::GetDeviceName() {
    char name[256] = {};
    // The buffer starts zeroed and its last byte is never offered, so the name ends in a zero even
    // if it was cut short.
    if (::gethostname(name, sizeof name - 1) != 0) return "desktop";
    std::string out;
    for (char c : std::string(name)) {
        // The unsigned cast keeps bytes from 0x80 up, so UTF-8 names survive.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;  // never a line break
    }
    return out.empty() ? "desktop" : out;
}

std::string DeviceInfo::CountryOfLocale(std::string_view locale) {
    size_t underscore = locale.find('_');
    // For "de_DE" the underscore is at 2, and 2 + 3 = 5 just fits the size of 5.
    if (underscore == std::string_view::npos || underscore + 3 > locale.size()) return {};
    std::string code(locale.substr(underscore + 1, 2));
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return {};
    }
    return code;
}

std::string DeviceInfo::GetCountryCode() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that isn't empty decides, even without a region: LC_ALL=C with
        // LANG=de_DE.UTF-8 gives "".
        if (value && *value) return CountryOfLocale(value);
    }
    return {};
}

std::string DeviceInfo::GetVersionName() { return BuildInfo::Current().version; }

}  // namespace Taleweave::Platform
