#include "common/resource_source.h"

#include <memory>
#include <mutex>
#include <system_error>

#include "common/file_io.h"
#include "common/safe_path.h"

namespace Taleweave::Common {

void IResourceSource::LoadData(IResourceSource* source, std::string_view name, BytesCallback onLoaded) {
    if (!source || name.empty()) {
        onLoaded(nullptr, 0, {});
        return;
    }
    source->LoadData(name, std::move(onLoaded));
}

namespace {

struct CurrentSlot {
    std::mutex mutex;
    std::shared_ptr<IResourceSource> source;
};

CurrentSlot& Slot() {
    static CurrentSlot slot;
    return slot;
}

}  // namespace

bool IResourceSource::TryGetFilePath(std::string_view, std::string& location) {
    location.clear();
    return false;
}

void IResourceSource::SetCurrent(std::shared_ptr<IResourceSource> source) {
    std::lock_guard lock(Slot().mutex);
    Slot().source = std::move(source);
}

std::shared_ptr<IResourceSource> IResourceSource::Current() {
    std::lock_guard lock(Slot().mutex);
    return Slot().source;
}

FolderResourceSource::FolderResourceSource(std::filesystem::path root) : root_(std::move(root)) {}

void FolderResourceSource::LoadData(std::string_view name, BytesCallback onLoaded) {
    if (!IsSafeRelativePath(name)) {
        onLoaded(nullptr, 0, {});
        return;
    }
    auto bytes = ReadWholeFile(root_ / std::filesystem::path(std::string(name)), kMaxFileBytes);
    if (!bytes || bytes->size() > 0x7FFFFFFFu) {
        onLoaded(nullptr, 0, {});
        return;
    }
    // The buffer is lent to the receiver and freed by the release action.
    auto buffer = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
    const std::uint8_t* data = buffer->data();
    const auto size = static_cast<std::int32_t>(buffer->size());
    static const std::uint8_t kEmpty = 0;
    onLoaded(size ? data : &kEmpty, size, [buffer]() mutable { buffer->clear(), buffer->shrink_to_fit(); });
}

}  // namespace Taleweave::Common

namespace Taleweave::Common {

bool FolderResourceSource::TryGetFilePath(std::string_view name, std::string& location) {
    location.clear();
    if (!IsSafeRelativePath(name)) return false;
    const std::filesystem::path path = root_ / std::filesystem::path(std::string(name));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    location = path.string();
    return true;
}

}  // namespace Taleweave::Common
