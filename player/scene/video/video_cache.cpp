#include "player/scene/video/video_cache.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/digest.h"
#include "common/file_io.h"
#include "platform/core/world.h"

namespace Taleweave::Player::Scene2DNodes {

std::string VideoCacheFolder(const Platform::World& world) { return (world.Paths().cache / "videos").string(); }

std::optional<std::string> EnsureVideoCacheFile(const Platform::World& world, const std::vector<std::uint8_t>& data,
                                                std::string& error) {
    const std::string folder = VideoCacheFolder(world);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = ": cannot make " + folder + ": " + ec.message();
        return std::nullopt;
    }
    const std::string name = Common::Md5Hex(data);
    const std::filesystem::path file = std::filesystem::path(folder) / (name + ".mp4");
    if (std::filesystem::exists(file, ec)) {
        const auto existing = Common::ReadWholeFile(file, kMaxVideoBytes);
        if (existing && !existing->empty() && Common::Md5Hex(*existing) == name) return file.string();
    }
    if (!Common::ReplaceFileAtomically(file, data)) {
        error = ": cannot write " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return file.string();
}

}  // namespace Taleweave::Player::Scene2DNodes
