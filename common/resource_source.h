#pragma once
// IResourceSource: what the shared data layer needs of a resource provider: the bytes of a
// resource by name, delivered through a callback (now, or later on the main thread).
// The content layer's providers implement it; FolderResourceSource reads a local folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Common {

class IResourceSource {
public:
    // `data` null means the resource could not be delivered. Only the first `size` bytes
    // belong to the resource; they stay valid until `release` is called (when given) or the
    // callback returns, whichever comes first. Calling `release` more than once is harmless.
    using BytesCallback =
        std::function<void(const std::uint8_t* data, std::int32_t size, std::function<void()> release)>;

    // Resource names; none when the source cannot list.
    using ListCallback = std::function<void(std::optional<std::vector<std::string>> names)>;

    virtual ~IResourceSource() = default;

    // Calls `onLoaded` exactly once.
    virtual void LoadData(std::string_view name, BytesCallback onLoaded) = 0;

    // Names of the resources below `subPath` (all of them for an empty one), through `onReady`,
    // called exactly once. The default lists nothing: none, and false.
    virtual bool List(std::string_view subPath, ListCallback onReady);

    // A place the resource can be read from directly (a local file path or an http(s)
    // address), for consumers that stream. The default: empty, and false.
    virtual bool GetUrl(std::string_view name, std::string& url);

    // The bytes of `name` could not be used (a picture or a sound that does not decode). A
    // source that keeps copies checks its copy and, when it is damaged, drops it so that the
    // next load fetches it afresh: true then. The default keeps no copies: false.
    virtual bool DropDamagedCopy(std::string_view name);

    // The source the app reads resources from when a reader is given none: the current story's
    // (CommonServices::resourceSource), main thread only.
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

    // Every file below root/subPath at any depth: within a folder its files first, in the
    // file system's order, then each sub-folder's. A name is the file's path with the listed
    // folder's path cut off, so it starts with "/" ("/images/a.png"). Folders that are missing
    // or unreadable, and a `subPath` that would leave the root, add nothing. Always true.
    bool List(std::string_view subPath, ListCallback onReady) override;

    // root/name when that regular file exists, else empty. Always true.
    bool GetUrl(std::string_view name, std::string& url) override;

private:
    std::filesystem::path root_;
};

}  // namespace Taleweave::Common
