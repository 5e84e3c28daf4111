#pragma once
// The cache copies of videos: "<cache>/<md5hex>.mp4", written atomically (a temporary file
// renamed into place) and reused while their content still matches their name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::Player::Scene2DNodes {

// The largest video file read whole (to copy or check it).
inline constexpr std::uint64_t kMaxVideoBytes = std::uint64_t{4} << 30;

// The app's cache folder for videos (under the world's cache folder).
std::string VideoCacheFolder(const Platform::World& world);

// The cache file of `data`: its path, or none with `error` set when a read or write failed.
// A file already there whose MD5 digest matches is used as it is.
std::optional<std::string> EnsureVideoCacheFile(const Platform::World& world, const std::vector<std::uint8_t>& data,
                                                std::string& error);

}  // namespace Taleweave::Player::Scene2DNodes
