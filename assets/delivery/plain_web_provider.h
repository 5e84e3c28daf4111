#pragma once
// PlainWebProvider: a provider without a resources list: a name is an address, or a path
// below a base address, downloaded on every load with no check and no retry.
// CachedUrlResProvider: the same with a folder of copies, for pictures named by address.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "assets/delivery/request_runners.h"
#include "assets/delivery/resource_provider.h"

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::App {

class PlainWebProvider : public ResourceProvider {
public:
    static constexpr std::int32_t kMaxConnections = 8;

    // Where downloads go through: the downloader given, kept so that it outlives every
    // download, or, without one, the downloader of the world's request runners
    // (RequestRunnerHost), taken at the first download. Given neither, the provider is refused
    // (std::invalid_argument).
    struct Runner {
        Runner(std::shared_ptr<WebDownloader> given)
            : downloader(std::move(given)) {}        // NOLINT: implicit, either runner
        Runner(Platform::World& of) : world(&of) {}  // NOLINT: implicit, either runner
        std::shared_ptr<WebDownloader> downloader;
        Platform::World* world = nullptr;
    };

    // No base address.
    explicit PlainWebProvider(Runner runner);
    // `path` becomes the base address when it is an absolute URI; `allowCrossPath` lets full
    // addresses outside it through.
    PlainWebProvider(std::string path, bool allowCrossPath, Runner runner);

    // "scheme:" followed by something, the scheme a letter then letters, digits, "+", "-", ".".
    static bool IsAbsoluteUri(std::string_view text);

    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override;
    bool GetUrlImplementation(std::string_view name, std::string& url) override;

    const std::string& BaseUrl() const { return path_; }

protected:
    WebDownloader& Downloader();

private:
    std::string path_;
    bool allowCrossPath_ = false;
    Runner runner_;
};

class CachedUrlResProvider final : public PlainWebProvider {
public:
    // Creates `cachePath` with its parents; a failure is ignored (nothing is cached then).
    CachedUrlResProvider(std::filesystem::path cachePath, Runner runner);

    // The copy's file name: the Base64 of the name's bytes, or, where that holds "/" or is
    // longer than a file name may be, "md5-" and the MD5 of the name.
    static std::string CacheFileName(std::string_view name);

    using PlainWebProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override;

private:
    std::filesystem::path cachePath_;
};

}  // namespace Taleweave::App
