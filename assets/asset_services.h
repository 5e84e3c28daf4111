#pragma once
// AssetServices: what one running story holds in the assets layer, over the common layer's
// fields (Common::CommonServices): how sounds named by web address are fetched, the cache
// cipher's IV, the free-space source, and the download workers the web providers share. The
// app's story record extends it; a test of this layer makes one current with
// AssetServices::Scope.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assets/audio_clip_loader.h"
#include "common/common_services.h"

namespace Taleweave::App {

class DownloadWorker;
class WebDownloader;

struct AssetServices : Common::CommonServices {
    using Scope = Platform::Context::ScopeOf<AssetServices>;

    // The current story's record; one of a lower layer is a wiring fault (a std::logic_error).
    static AssetServices& Current() { return Platform::Context::CurrentAs<AssetServices>(); }

    // CacheCipher::CacheIv: the IV text of the cached copies (none: CacheCipher::kDefaultCacheIv).
    std::optional<std::string> cacheIv;
    // DiskSpace::AvailableSpaceMb: free megabytes for a folder (none: statvfs).
    std::function<std::int32_t(const std::filesystem::path& folder)> diskSpace;
    // The download workers of the web resource providers and the plain web providers that are
    // given none of their own, made by the first such provider; UpdateSharedRequestRunners
    // advances them.
    std::shared_ptr<DownloadWorker> downloadWorker;
    std::shared_ptr<WebDownloader> webDownloader;
};

}  // namespace Taleweave::App
