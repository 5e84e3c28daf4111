#pragma once
// The resource source the asset loaders read from when they are given none (set by the app),
// and IResourceLocator, which a source implements when it can tell where a resource lives: a
// file on the device or a web address. The audio loaders stream from such a file.

#include <memory>
#include <string>
#include <string_view>

#include "common/resource_source.h"

namespace Taleweave::App {

class IResourceLocator {
public:
    virtual ~IResourceLocator() = default;
    // True with the location (a local file path, or an "http://" or "https://" address) when
    // the source knows one for `name`.
    virtual bool GetUrl(std::string_view name, std::string& location) = 0;
};

void SetDefaultResourceSource(std::shared_ptr<Common::IResourceSource> source);
std::shared_ptr<Common::IResourceSource> DefaultResourceSource();

// FolderResourceSource that also answers the path of a file that exists below its folder.
class LocalFolderSource final : public Common::IResourceSource, public IResourceLocator {
public:
    explicit LocalFolderSource(std::filesystem::path root);
    void LoadData(std::string_view name, BytesCallback onLoaded) override;
    bool GetUrl(std::string_view name, std::string& location) override;

private:
    std::filesystem::path root_;
    Common::FolderResourceSource files_;
};

}  // namespace Taleweave::App
