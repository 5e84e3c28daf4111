#pragma once
// PlainWebProvider: a provider without a resources list: a name is an address, or a path
// below a base address, downloaded on every load with no check and no retry.
// CachedUrlResProvider: the same with a folder of copies, for pictures named by address.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "assets/delivery/request_runners.h"
#include "assets/delivery/resource_provider.h"

namespace Taleweave::App {

class PlainWebProvider : public ResourceProvider {
public:
    static constexpr std::int32_t kMaxConnections = 8;

    // Downloads through `downloader` (the app's: RequestRunnerHost::Downloader of its world),
    // kept so that it outlives every download; refused without one (std::invalid_argument).
    // No base address.
    explicit PlainWebProvider(std::shared_ptr<WebDownloader> downloader);
    // `path` becomes the base address when it is an absolute URI; `allowCrossPath` lets full
    // addresses outside it through.
    PlainWebProvider(std::string path, bool allowCrossPath, std::shared_ptr<WebDownloader> downloader);

    // "scheme:" followed by something, the scheme a letter then letters, digits, "+", "-", ".".
    static bool IsAbsoluteUri(std::string_view text);

    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override;
    bool GetUrlImplementation(std::string_view name, std::string& url) override;

    const std::string& BaseUrl() const { return path_; }

protected:
    WebDownloader& Downloader() const { return *downloader_; }

private:
    std::string path_;
    bool allowCrossPath_ = false;
    std::shared_ptr<WebDownloader> downloader_;
};

class CachedUrlResProvider final : public PlainWebProvider {
public:
    // Creates `cachePath` with its parents; a failure is ignored (nothing is cached then).
    CachedUrlResProvider(std::filesystem::path cachePath, std::shared_ptr<WebDownloader> downloader);

    // The copy's file name: the Base64 of the name's bytes, or, where that holds "/" or is
    // longer than a file name may be, "md5-" and the MD5 of the name.
    static std::string CacheFileName(std::string_view name);

    using PlainWebProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override;

private:
    std::filesystem::path cachePath_;
};

}  // namespace Taleweave::App
