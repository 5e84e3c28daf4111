#pragma once
// The install referrer of the desktop: the value of the environment variable
// TW_INSTALL_REFERRER, or none when it is unset or empty. A value holding control characters
// is refused (none), since the referrer travels in a request header.

#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

inline constexpr std::string_view kInstallReferrerVariable = "TW_INSTALL_REFERRER";

std::optional<std::string> DesktopInstallReferrer();

}  // namespace Taleweave::Platform
