#pragma once
// DeviceInfo: the device's name and country code sent with the login, and the app's version
// name. Nothing is cached: every call asks again. On the desktop the name is the host name, the
// country the region of the locale (LC_ALL, LC_CTYPE or LANG, as in "de_DE.UTF-8"), and the
// version the build's.

#include <string>
#include <string_view>

namespace Taleweave::Platform {

class DeviceInfo {
public:
    static std::string GetDeviceName();
    // Two upper-case letters, or "" when the locale names no region.
    static std::string GetCountryCode();
    static std::string GetVersionName();

    // The region of a locale name ("de_DE.UTF-8" → "DE", "C" → "").
    static std::string CountryOfLocale(std::string_view locale);
};

}  // namespace Taleweave::Platform
