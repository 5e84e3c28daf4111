#pragma once
// WebResourceProvider: the provider of a drama's resource files. Built from the drama's
// resources list, it answers from its cache folder, else downloads the file (with the storage
// service's customer-key headers when the entry has a key), accepts it only when its MD5
// matches the entry's hash (and the "x-amz-meta-customhash" header when sent), stores it under
// a temporary name, flushed and renamed, and answers with it. A plain copy is written to its
// temporary file as it arrives, so that no download stands whole in memory; no download grows
// past the size its entry lists (with a kilobyte to spare) or, without one, the worker's limit,
// nor runs past its deadline (the worker's). Only a regular file is a cached copy. `Download`
// brings a chapter's files into the cache one after another with progress and a free-space test.
//
// Names from the server become file names, so an entry whose hash is not 32 hexadecimal digits
// is dropped, and nothing is written or deleted anywhere but directly in the cache folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/delivery/cache_cipher.h"
#include "assets/delivery/cache_index.h"
#include "assets/delivery/disk_space.h"
#include "assets/delivery/request_runners.h"
#include "assets/delivery/resource_provider.h"

namespace Taleweave::Platform {
class Logger;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::App {

// One downloadable file of the drama, as the app flow builds it from the resources list.
struct ResourceEntry {
    std::string name;  // the resource path content uses
    std::string hash;  // MD5 of the file as hexadecimal digits; also its cache file name
    std::string url;
    std::string encryptionKey;  // the storage service's customer key; empty for none
    bool encryptLocal = false;  // keep the cached copy enciphered (needs a key)
    std::int32_t sizeKb = 0;
};

struct WebResourceProviderOptions {
    // The worker requests go through, kept by the provider so that it outlives every request;
    // when none is given, the one of `world`'s request runners (RequestRunnerHost), taken when
    // the provider is made. A provider given neither is refused (std::invalid_argument).
    std::shared_ptr<DownloadWorker> worker;
    Platform::World* world = nullptr;
    // Free megabytes of the cache's storage; DiskSpace::AvailableSpaceMb when empty.
    DiskSpace::Source freeSpaceMb;
    // The IV text of the enciphered copies (CacheCipher).
    std::string cacheIv = CacheCipher::CacheIv();
    // Where dropped entries are reported; the process log when null.
    Platform::Logger* log = nullptr;
};

class WebResourceProvider final : public ResourceProvider {
public:
    // Kilobytes done, kilobytes of the run, out of space, last call.
    using ProgressCallback =
        std::function<void(std::int32_t sizeKb, std::int32_t totalKb, bool isOutOfSpace, bool finished)>;

    static constexpr std::int32_t kMaxConnections = 4;
    // Tries after the first one.
    static constexpr int kRetryCount = 4;
    static constexpr std::string_view kCustomHashHeader = "x-amz-meta-customhash";
    // What the app flow shows when a run stops: lack of space, else a download error.
    static constexpr std::string_view kOutOfSpaceMessage = "NOT_ENOUGH_AVAILABLE_SPACE";
    static constexpr std::string_view kDownloadErrorMessage = "resource download error";

    // Creates `localCachePath` (with its parents) when given; when that fails the provider
    // keeps no cache. `options` must give the worker or its world.
    WebResourceProvider(std::vector<ResourceEntry> info, bool loadFromWeb, std::filesystem::path localCachePath,
                        std::filesystem::path localCacheRoot = {}, WebResourceProviderOptions options = {});
    ~WebResourceProvider() override;

    // The cache folder of a drama: dataFolder/package, or none when `package` is not a
    // reverse-domain name.
    static std::optional<std::filesystem::path> CacheFolderFor(const std::filesystem::path& dataFolder,
                                                               std::string_view package);
    // Backslashes become "/", then ASCII letters are lower-cased.
    static std::string NormalizeName(std::string_view name);

    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override;
    void LoadDataImplementation(std::string_view name, BytesCallback onLoaded) override;
    bool GetUrlImplementation(std::string_view name, std::string& url) override;
    bool ListImplementation(std::string_view subPath, ListCallback onReady) override;
    // Hashes the plain cached copy of `name` and drops it when it no longer holds its digest.
    bool DropDamagedCopy(std::string_view name) override;

    // Brings every named resource the cache lacks into it, one at a time; the outcome comes
    // through `onProgress`, whose last call has `finished` true.
    void Download(const std::vector<std::string>& names, ProgressCallback onProgress,
                  std::int32_t preserveExtraSpaceMb);
    // Kilobytes that Download would fetch for `names`.
    std::int32_t GetDownloadSizeKb(const std::vector<std::string>& names) const;
    // Deletes the files directly in the cache folder that no entry names (nor `keep`).
    void RemoveStaleFiles(std::set<std::string>* keep = nullptr);

    const std::filesystem::path& LocalCachePath() const { return localCachePath_; }
    // Where an entry's copy lives (empty without a cache folder).
    std::filesystem::path LocalPathOf(const ResourceEntry& entry) const;
    // Whether a copy of `entry` stands at its local path: a regular file, not a link. Anything
    // else there (a FIFO, a device, a link, a folder) is no copy: it is told in one line naming
    // it and, unless it is a folder, removed, so that the file is fetched in its place.
    bool HoldsCopy(const ResourceEntry& entry) const;
    const ResourceEntry* FindEntry(std::string_view name) const;
    // The largest body a download of the file at the address `url` may have, as for the
    // provider's own downloads: the size its entry lists, with a kilobyte to spare. None when no
    // entry with a listed size has that address.
    std::optional<std::uint64_t> ListedBodyBytes(std::string_view url) const;

private:
    void DamagedCopy(const ResourceEntry& entry) const;
    struct Run;
    // With `batch` (a Download run, which asks only whether a file arrived), a downloaded copy
    // joins it instead of being made durable at once, and one streamed into the cache is
    // answered without its bytes (no bytes at a non-null address).
    void Load(std::string_view name, bool fromWeb, BytesCallback onLoaded,
              std::shared_ptr<std::vector<CacheIndex::Pending>> batch = nullptr);
    static void Finish(const std::shared_ptr<Run>& run);
    bool IsOutOfSpace(std::int64_t totalKb, std::int32_t preserveExtraSpaceMb) const;
    std::unordered_map<std::string, std::filesystem::path> EnumerateRoot() const;
    static void DownloadNext(const std::shared_ptr<Run>& run, std::size_t index, std::int64_t doneKb);
    DownloadWorker& Worker() const;

    bool loadFromWeb_;
    std::filesystem::path localCachePath_;
    std::filesystem::path localCacheRoot_;
    WebResourceProviderOptions options_;
    std::vector<std::pair<std::string, ResourceEntry>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    // What was verified of the cached copies; none without a cache folder.
    std::shared_ptr<CacheIndex> copies_;
    std::shared_ptr<bool> alive_;
};

}  // namespace Taleweave::App
