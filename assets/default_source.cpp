#include "assets/default_source.h"

#include <mutex>
#include <system_error>

#include "common/safe_path.h"

namespace Taleweave::App {

namespace {

struct DefaultSourceSlot {
    std::mutex mutex;
    std::shared_ptr<Common::IResourceSource> source;
};

DefaultSourceSlot& Slot() {
    static DefaultSourceSlot slot;
    return slot;
}

}  // namespace

void SetDefaultResourceSource(std::shared_ptr<Common::IResourceSource> source) {
    std::lock_guard lock(Slot().mutex);
    Slot().source = std::move(source);
}

std::shared_ptr<Common::IResourceSource> DefaultResourceSource() {
    std::lock_guard lock(Slot().mutex);
    return Slot().source;
}

LocalFolderSource::LocalFolderSource(std::filesystem::path root) : root_(root), files_(std::move(root)) {}

void LocalFolderSource::LoadData(std::string_view name, BytesCallback onLoaded) {
    files_.LoadData(name, std::move(onLoaded));
}

bool LocalFolderSource::GetUrl(std::string_view name, std::string& location) {
    if (!Common::IsSafeRelativePath(name)) return false;
    const std::filesystem::path path = root_ / std::filesystem::path(std::string(name));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    location = path.string();
    return true;
}

}  // namespace Taleweave::App
