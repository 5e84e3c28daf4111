/*
 * Gives the default answers of a resource source and a source that serves files below one root
 * folder. Names for loading and for direct paths pass IsSafeRelativePath before they are joined to
 * the root, so a rejected name does not touch the disk. Each callback runs before the method that
 * received it returns. Listing walks the tree recursively and cuts the listed folder's own path
 * off each result.
 */
#include "common/resource_source.h"

#include <memory>

#include "common/common_services.h"
#include "common/file_io.h"
#include "common/safe_path.h"

namespace Taleweave::Common {

std::shared_ptr<IResourceSource> IResourceSource::Current() { return CommonServices::Current().resourceSource; }

void IResourceSource::LoadData(IResourceSource* source, std::string_view name, BytesCallback onLoaded) {
    if (!source || name.empty()) {
        onLoaded(nullptr, 0, {});
        return;
    }
    source->LoadData(name, std::move(onLoaded));
}

bool IResourceSource::List(std::string_view, ListCallback onReady) {
    onReady(std::nullopt);
    return false;
}

bool IResourceSource::GetUrl(std::string_view, std::string& url) {
    url.clear();
    return false;
}

bool IResourceSource::DropDamagedCopy(std::string_view) { return false; }

FolderResourceSource::FolderResourceSource(std::filesystem::path root) : root_(std::move(root)) {}

void FolderResourceSource::LoadData(std::string_view name, BytesCallback onLoaded) {
    if (!IsSafeRelativePath(name)) {
        onLoaded(nullptr, 0, {});
        return;
    }
    auto bytes = ReadWholeFile(root_ / std::filesystem::path(std::string(name)), kMaxFileBytes);
    // The callback takes the size as a signed 32-bit number, so a length above 0x7FFFFFFF could
    // not be passed on.
    if (!bytes || bytes->size() > 0x7FFFFFFFu) {
        onLoaded(nullptr, 0, {});
        return;
    }
    // The buffer is lent to the receiver and freed by the release action.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
    const std::uint8_t* data = buffer->data();
    const auto size = static_cast<std::int32_t>(buffer->size());
    // An empty file is a success with size 0, but an empty vector's data() may be null, which the
    // receiver would take for a failure. The static byte gives it a non-null address instead.
    static const std::uint8_t kEmpty = 0;
    // The lambda shares ownership of the buffer, so the bytes outlive this function's local
    // pointer for as long as a copy of the action exists. Copies of the action share one vector,
    // so a second call clears an already empty one.
    onLoaded(size ? data : &kEmpty, size, [buffer]() mutable { buffer->clear(), buffer->shrink_to_fit(); });
}

namespace {

// Files of `folder` first, then its sub-folders (symbolic links to folders are not followed,
// so a loop cannot make the walk endless).
void ProcessDirectory(const std::filesystem::path& folder, std::size_t cut, std::vector<std::string>& names) {
    std::error_code error;
    std::vector<std::filesystem::path> folders;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        // symlink_status looks at the link itself, so a link to a folder fails the folder test
        // here. The status call below follows links, which is why a link to a regular file is
        // still listed.
        const auto status = it->symlink_status(error);
        if (error) continue;
        if (std::filesystem::is_directory(status)) {
            folders.push_back(it->path());
        } else if (std::filesystem::is_regular_file(it->status(error)) && !error) {
            const std::string full = it->path().string();
            names.push_back(full.size() > cut ? full.substr(cut) : std::string());
        }
    }
    for (const auto& sub : folders) ProcessDirectory(sub, cut, names);
}

// Length of a folder's path without a trailing separator, so that listed names keep the "/"
// that follows it.
std::size_t PrefixLength(const std::filesystem::path& folder) {
    const std::string text = folder.string();
    // "/data/" gives 5, so "/data/a.png" is listed as "/a.png"; "/data" gives the same 5.
    return text.size() > 1 && text.back() == '/' ? text.size() - 1 : text.size();
}

}  // namespace

bool FolderResourceSource::List(std::string_view subPath, ListCallback onReady) {
    std::vector<std::string> names;
    if (subPath.empty()) {
        ProcessDirectory(root_, PrefixLength(root_), names);
    } else if (IsSafeRelativePath(subPath)) {
        const auto folder = root_ / std::filesystem::path(std::string(subPath));
        ProcessDirectory(folder, PrefixLength(folder), names);
    }
    // A rejected or missing folder yields an empty list, not std::nullopt, which stays reserved
    // for sources that cannot list.
    onReady(std::move(names));
    return true;
}

bool FolderResourceSource::GetUrl(std::string_view name, std::string& url) {
    url.clear();
    if (!IsSafeRelativePath(name)) return true;
    const auto path = root_ / std::filesystem::path(std::string(name));
    std::error_code error;
    // Since the result is true either way, callers have to test `url` for being empty to learn
    // whether the file exists.
    if (std::filesystem::is_regular_file(path, error) && !error) url = path.string();
    return true;
}

}  // namespace Taleweave::Common
