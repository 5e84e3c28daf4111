#pragma once
// The pictures of the test server's house banners, drawn by the server itself (a night sky
// with a moon and lanterns, a dawn with a rising sun) and sent as PNG files under kBannerPath.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Taleweave::Tools {

inline constexpr std::string_view kBannerPath = "/banners/";

// The PNG file of a banner picture by its file name ("moonlit.png", "sunrise.png"); none for
// any other name.
std::optional<std::vector<std::uint8_t>> BannerPicture(std::string_view name);

}  // namespace Taleweave::Tools
