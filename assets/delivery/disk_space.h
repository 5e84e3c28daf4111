#pragma once
// DiskSpace: free megabytes of the storage that holds a folder, as the system tells them. A
// Source stands for it where the caller takes another figure (the web resource provider's
// option, tests).

#include <cstdint>
#include <filesystem>
#include <functional>

namespace Taleweave::App {

class DiskSpace {
public:
    // Free megabytes for `folder`; negative when it cannot tell.
    using Source = std::function<std::int32_t(const std::filesystem::path& folder)>;

    // statvfs: blocks available to unprivileged users times the fragment size, in whole MB
    // (capped at the largest 32-bit value); -1 when the call fails.
    static std::int32_t AvailableSpaceMb(const std::filesystem::path& folder);
};

}  // namespace Taleweave::App
