/*
 * Decides by text alone whether a name may become a path or identifier; nothing here asks the file
 * system, so symbolic links are not resolved. The checks are independent of each other, except
 * that IsDirectlyInside applies IsSafeFileName to the last part of its path.
 */
#include "common/safe_path.h"

namespace Taleweave::Common {

bool IsSafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // For "a/" the second round starts at the end of the name, where substr is still valid and
        // gives an empty part, so a trailing slash is refused, as is "a//b".
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> NormalizeContentHash(std::string_view hash) {
    if (hash.size() != 32) return std::nullopt;
    std::string out(hash);
    for (char& c : out) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return out;
}

bool IsReverseDomainName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    // Starting as true refuses a leading dot; the final return refuses a trailing one.
    bool partEmpty = true;
    for (const char c : name) {
        if (c == '.') {
            if (partEmpty) return false;
            partEmpty = true;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return !partEmpty;
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsDirectlyInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const auto base = folder.lexically_normal();
    const auto full = path.lexically_normal();
    if (!full.has_filename() || !IsSafeFileName(full.filename().string())) return false;
    auto parent = full.parent_path();
    auto normalizedBase = base;
    // A folder written "/cache/" has no filename, and parent_path turns it into "/cache", the form
    // that the parent of "/cache/a.bin" has.
    if (!normalizedBase.has_filename()) normalizedBase = normalizedBase.parent_path();
    return !normalizedBase.empty() && parent == normalizedBase;
}

}  // namespace Taleweave::Common
