/*
 * Asks statvfs about the file system that holds a folder and turns its free blocks into whole
 * megabytes.
 */
#include "assets/delivery/disk_space.h"

#include <sys/statvfs.h>

#include <limits>

namespace Taleweave::App {

std::int32_t DiskSpace::AvailableSpaceMb(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return -1;
    // Both factors are widened before multiplying, so narrower field types cannot cut the product
    // short.
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
    const unsigned long long mb = bytes / (1024ull * 1024ull);
    return mb > static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(mb);
}

}  // namespace Taleweave::App
