/*
 * Reads a bounded file into a string, and replaces one through the atomic writer after making its
 * folder.
 */
#include "platform/services/service_files.h"

#include <span>
#include <system_error>

namespace Taleweave::Platform {

Result<std::string> ReadServiceFile(const std::filesystem::path& file, std::uintmax_t maxBytes, Links links) {
    const auto bytes = ReadWholeFile(file, maxBytes, links);
    if (!bytes) return Fail(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

bool ReplaceServiceFile(const std::filesystem::path& file, std::string_view text, std::string* error) {
    std::error_code ec;
    const auto folder = file.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // An existing folder sets no error, and a bare file name skips creation, leaving `ec` clear.
    if (ec) {
        if (error != nullptr) *error = ec.message();
        return false;
    }
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Flushed durability asks for the new content to reach the disk, not just the system's cache.
    return ReplaceFileAtomically(file, bytes, ".tmp", Durability::Flushed, nullptr, error);
}

}  // namespace Taleweave::Platform
