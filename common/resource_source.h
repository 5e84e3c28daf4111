#pragma once
// IResourceSource: what the shared data layer needs of a resource provider: the bytes of a
// resource by name, delivered through a callback (now, or later on the main thread).
// The content layer's providers implement it; FolderResourceSource reads a local folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Taleweave::Common {

class IResourceSource {
public:
    // `data` null means the resource could not be delivered. Only the first `size` bytes
    // belong to the resource; they stay valid until `release` is called (when given) or the
    // callback returns, whichever comes first. Calling `release` more than once is harmless.
    using BytesCallback =
        std::function<void(const std::uint8_t* data, std::int32_t size, std::function<void()> release)>;

    virtual ~IResourceSource() = default;

    // Calls `onLoaded` exactly once.
    virtual void LoadData(std::string_view name, BytesCallback onLoaded) = 0;

    // A location the resource can be opened from directly (a local file path), in `location`;
    // false when the source has none for the name (the bytes may still be there).
    virtual bool TryGetFilePath(std::string_view name, std::string& location);

    // The source the app reads resources from (none until set).
    static void SetCurrent(std::shared_ptr<IResourceSource> source);
    static std::shared_ptr<IResourceSource> Current();

    // Through `source`; without a source or with an empty name, calls back at once with no
    // data, size 0 and no release action.
    static void LoadData(IResourceSource* source, std::string_view name, BytesCallback onLoaded);
};

// Resources as files below a root folder, read at once. Names that would leave the folder
// (absolute, "..", empty parts) and missing files give no data.
class FolderResourceSource final : public IResourceSource {
public:
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

    explicit FolderResourceSource(std::filesystem::path root);
    void LoadData(std::string_view name, BytesCallback onLoaded) override;
    // The file's path when the name is safe and a regular file is there.
    bool TryGetFilePath(std::string_view name, std::string& location) override;

private:
    std::filesystem::path root_;
};

}  // namespace Taleweave::Common
