#include "assets/delivery/web_resource_provider.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "assets/delivery/cache_cipher.h"
#include "assets/delivery/cache_index.h"
#include "assets/delivery/delivery_support.h"
#include "assets/delivery/request_runner_host.h"
#include "assets/delivery/shared_read_buffer.h"
#include "common/digest.h"
#include "common/file_io.h"
#include "common/safe_path.h"
#include "platform/core/log.h"
#include "platform/net/address_rule.h"
#include "platform/net/http_download.h"
#include "platform/net/http_request.h"

namespace Taleweave::App {

namespace {

namespace fs = std::filesystem;

const std::uint8_t kNoBytes = 0;
constexpr std::uint64_t kMaxRootCopyBytes = std::uint64_t{1} << 31;

std::int32_t ClampKb(std::int64_t kb) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(kb, 0, std::numeric_limits<std::int32_t>::max()));
}

// The line that says which file could not be had, from where and why; the address without its
// user, query and fragment, which may carry credentials.
void ReportFailure(Platform::Logger& log, std::string_view name, std::string_view url, std::string_view reason) {
    log.Warning("resource download failed: " + std::string(name) + " from " + Platform::RedactUrl(url) + ": " +
                std::string(reason));
}

// The largest body a download of `sizeKb` kilobytes takes: the listed size with a kilobyte to
// spare, as a list may round either way; the runner's limit when the size is not given.
std::size_t MaxBodyBytes(std::int32_t sizeKb) {
    return sizeKb > 0 ? (static_cast<std::size_t>(sizeKb) + 1) * 1024 : SIZE_MAX;
}

// A body written into the cache folder as it arrives, hashed on the way: a temporary file of
// its own beside the copy's place (two loads of one entry at once never share one), renamed
// into place once the body proved whole and right, removed otherwise.
class StreamedCopy {
public:
    static std::shared_ptr<StreamedCopy> Create(const fs::path& cacheFolder, const fs::path& copyPath) {
        // Numbered per process: every download in flight has a name of its own.
        static std::uint64_t serial = 0;
        const fs::path temp = copyPath.string() + "." + std::to_string(++serial) + ".tmp";
        if (!Common::IsDirectlyInside(cacheFolder, copyPath) || !Common::IsDirectlyInside(cacheFolder, temp)) {
            return nullptr;
        }
        auto file = Platform::HttpBodyFile::Create(temp);
        if (!file) return nullptr;
        return std::shared_ptr<StreamedCopy>(new StreamedCopy(copyPath, std::move(file)));
    }

    bool Write(std::span<const std::uint8_t> bytes) { return digest_.Update(bytes) && file_->Write(bytes); }
    bool WriteFailed() const { return file_->Failed(); }
    // The MD5 of what was written, as 32 lower-case hexadecimal digits; empty when it failed.
    std::string Md5Hex() { return digest_.FinishHex().value_or(""); }
    // Puts the file in the copy's place: its stamp. None when that fails; the bytes are then
    // read back into `bytes` when they can be, and the file is removed.
    std::optional<Common::FileStamp> Commit(std::optional<Bytes>& bytes) {
        const fs::path temp = file_->Path();
        if (!file_->Keep()) return std::nullopt;
        if (std::rename(temp.c_str(), copyPath_.c_str()) == 0) return Common::StampOf(copyPath_);
        bytes = Common::ReadWholeFile(temp, std::numeric_limits<std::uint64_t>::max()).Take();
        std::error_code ignored;
        fs::remove(temp, ignored);
        return std::nullopt;
    }

private:
    StreamedCopy(fs::path copyPath, std::unique_ptr<Platform::HttpBodyFile> file)
        : copyPath_(std::move(copyPath)), file_(std::move(file)) {}

    fs::path copyPath_;
    std::unique_ptr<Platform::HttpBodyFile> file_;
    Common::Md5Stream digest_;
};

// One file's fetch with its tries; it holds no reference to the provider, so it may finish
// after the provider is gone (its failure then goes to the process log). The body goes into
// the cache as it arrives when there is a plain copy to keep; otherwise (no cache folder, an
// enciphered copy, a folder that takes no file) it is held in memory, no larger either way
// than the entry's size allows.
struct Fetch {
    DownloadWorker* worker;
    std::string name;
    std::string url;
    std::string hash;
    std::vector<std::pair<std::string, std::optional<std::string>>> headers;
    int retryCount;
    std::size_t maxBytes = SIZE_MAX;
    // Where the body is streamed to; an empty copy path: into memory.
    fs::path cacheFolder;
    fs::path copyPath;
    // The end: the body in memory, or the stamp of the copy now at copyPath; neither when the
    // last try failed.
    std::function<void(std::optional<Bytes> body, std::optional<Common::FileStamp> stored)> onDone;
    Platform::Logger* log = nullptr;
    std::weak_ptr<bool> providerAlive;

    static void Attempt(const std::shared_ptr<Fetch>& fetch) {
        fetch->worker->maxConnections = WebResourceProvider::kMaxConnections;
        DownloadBodyTarget target;
        target.maxBytes = fetch->maxBytes;
        std::shared_ptr<StreamedCopy> copy;
        if (!fetch->copyPath.empty()) {
            copy = StreamedCopy::Create(fetch->cacheFolder, fetch->copyPath);
            if (copy) {
                target.onBody = [copy](std::span<const std::uint8_t> bytes) { return copy->Write(bytes); };
            } else {
                fetch->copyPath.clear();  // the folder takes no file: the body is held in memory
            }
        }
        fetch->worker->Request(
            fetch->url, fetch->headers,
            [fetch, copy](std::vector<std::uint8_t> body, const Platform::HttpHeaders& headers) {
                const std::string md5 = copy ? copy->Md5Hex() : Common::Md5Hex(body);
                // Every "x-amz-meta-customhash" line must name the body's digest, exactly.
                const auto custom = headers.GetAll(WebResourceProvider::kCustomHashHeader);
                const bool headerMismatch =
                    std::any_of(custom.begin(), custom.end(), [&](const std::string& value) { return value != md5; });
                if (md5 != fetch->hash) {
                    Failed(fetch, "the body's MD5 is " + md5 + ", not " + fetch->hash);
                    return;
                }
                if (headerMismatch) {
                    Failed(fetch, "the " + std::string(WebResourceProvider::kCustomHashHeader) +
                                      " header names another digest than the body's " + md5);
                    return;
                }
                if (!copy) {
                    fetch->onDone(std::move(body), std::nullopt);
                    return;
                }
                // A copy that cannot take its place is lost, not the body.
                std::optional<Bytes> readBack;
                if (const std::optional<Common::FileStamp> stamp = copy->Commit(readBack)) {
                    fetch->onDone(std::nullopt, stamp);
                } else if (readBack) {
                    fetch->onDone(std::move(readBack), std::nullopt);
                } else {
                    fetch->copyPath.clear();
                    Failed(fetch, "the copy could not be written to the cache");
                }
            },
            [fetch, copy](const std::string& error) {
                if (copy && copy->WriteFailed()) {
                    // A failed cache write loses only the copy: the next tries hold the body.
                    fetch->copyPath.clear();
                    Failed(fetch, "the copy could not be written to the cache");
                    return;
                }
                Failed(fetch, error.empty() ? "the request failed" : error);
            },
            std::move(target));
    }

    static void Failed(const std::shared_ptr<Fetch>& fetch, const std::string& reason) {
        if (--fetch->retryCount < 0) {
            const int tries = WebResourceProvider::kRetryCount + 1;
            Platform::Logger& log =
                fetch->log != nullptr && !fetch->providerAlive.expired() ? *fetch->log : Platform::ProcessLog();
            ReportFailure(log, fetch->name, fetch->url, reason + " (" + std::to_string(tries) + " tries)");
            fetch->onDone(std::nullopt, std::nullopt);
            return;
        }
        Attempt(fetch);
    }
};

// Answers with a cached copy read into `buffer`; its array is given back when the answer
// returns (or when the receiver lets go of it earlier).
void AnswerWith(const std::shared_ptr<SharedReadBuffer>& buffer, const ResourceProvider::BytesCallback& onLoaded) {
    const std::uint8_t* data = buffer->size() > 0 ? buffer->data() : &kNoBytes;
    onLoaded(data, buffer->size(), [buffer] { buffer->Dispose(); });
    buffer->Dispose();
}

// Writes a cache copy under a temporary name and renames it into place, leaving its flush to
// the caller (CacheIndex::Settle). Failures lose the copy only; its stamp when it was written.
std::optional<Common::FileStamp> SaveLocal(const fs::path& cacheFolder, const fs::path& path,
                                           std::span<const std::uint8_t> bytes) {
    if (cacheFolder.empty() || path.empty() || !Common::IsDirectlyInside(cacheFolder, path)) return std::nullopt;
    std::error_code error;
    fs::create_directories(cacheFolder, error);
    Common::FileStamp stamp;
    if (!Common::ReplaceFileAtomically(path, bytes, ".tmp", Common::Durability::Deferred, &stamp)) return std::nullopt;
    return stamp;
}

// What stands at a copy's place when it is no regular file, for the line that tells it.
const char* KindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::symlink: return "a link";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::directory: return "a folder";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        default: return "no regular file";
    }
}

// Copies of one run (or one load) written and waiting for CacheIndex::Settle.
using PendingCopies = std::vector<CacheIndex::Pending>;

}  // namespace

struct WebResourceProvider::Run {
    WebResourceProvider* provider;
    std::weak_ptr<bool> alive;
    std::shared_ptr<CacheIndex> index;
    // The run's copies, made durable together when it ends.
    std::shared_ptr<PendingCopies> pending = std::make_shared<PendingCopies>();
    std::vector<ResourceEntry> plan;
    ProgressCallback onProgress;
    std::int64_t totalKb = 0;
    std::int32_t preserveExtraSpaceMb = 0;
    std::unordered_map<std::string, fs::path> rootCopies;
};

WebResourceProvider::WebResourceProvider(std::vector<ResourceEntry> info, bool loadFromWeb, fs::path localCachePath,
                                         fs::path localCacheRoot, WebResourceProviderOptions options)
    : loadFromWeb_(loadFromWeb),
      localCachePath_(std::move(localCachePath)),
      localCacheRoot_(std::move(localCacheRoot)),
      options_(std::move(options)),
      alive_(std::make_shared<bool>(true)) {
    if (!options_.worker && options_.world != nullptr)
        options_.worker = RequestRunnerHost::Ensure(*options_.world).Worker();
    if (!options_.worker) throw std::invalid_argument("a web resource provider needs a download worker or its world");
    if (!localCachePath_.empty()) {
        std::error_code error;
        fs::create_directories(localCachePath_, error);
        if (error || !fs::is_directory(localCachePath_, error)) localCachePath_.clear();
    }
    if (!localCachePath_.empty()) copies_ = CacheIndex::For(localCachePath_);
    Platform::Logger& log = options_.log ? *options_.log : Platform::ProcessLog();
    for (auto& entry : info) {
        auto hash = Common::NormalizeContentHash(entry.hash);
        if (!hash) {
            log.Warning("Resource entry dropped, its hash is not 32 hexadecimal digits: " + entry.name);
            continue;
        }
        entry.hash = std::move(*hash);
        std::string key = NormalizeName(entry.name);
        if (const auto found = index_.find(key); found != index_.end()) {
            entries_[found->second].second = std::move(entry);
        } else {
            index_.emplace(key, entries_.size());
            entries_.emplace_back(std::move(key), std::move(entry));
        }
    }
}

WebResourceProvider::~WebResourceProvider() {
    // Copies verified by reading since the last save.
    if (copies_ && copies_->Changed()) copies_->Save();
}

std::optional<fs::path> WebResourceProvider::CacheFolderFor(const fs::path& dataFolder, std::string_view package) {
    if (!Common::IsReverseDomainName(package)) return std::nullopt;
    return dataFolder / std::string(package);
}

std::string WebResourceProvider::NormalizeName(std::string_view name) {
    std::string out = AsciiLower(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

const ResourceEntry* WebResourceProvider::FindEntry(std::string_view name) const {
    const auto found = index_.find(NormalizeName(name));
    return found == index_.end() ? nullptr : &entries_[found->second].second;
}

std::optional<std::uint64_t> WebResourceProvider::ListedBodyBytes(std::string_view url) const {
    std::optional<std::uint64_t> largest;
    for (const auto& [key, entry] : entries_) {
        if (entry.url != url || entry.sizeKb <= 0) continue;
        largest = std::max<std::uint64_t>(largest.value_or(0), MaxBodyBytes(entry.sizeKb));
    }
    return largest;
}

fs::path WebResourceProvider::LocalPathOf(const ResourceEntry& entry) const {
    if (localCachePath_.empty()) return {};
    return localCachePath_ / (fs::path(entry.name).extension() == ".mp4" ? entry.hash + ".mp4" : entry.hash);
}

DownloadWorker& WebResourceProvider::Worker() const { return *options_.worker; }

bool WebResourceProvider::HoldsCopy(const ResourceEntry& entry) const {
    const fs::path path = LocalPathOf(entry);
    if (path.empty()) return false;
    std::error_code error;
    const fs::file_type type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::regular) return true;
    if (type == fs::file_type::not_found || type == fs::file_type::none) return false;
    (options_.log ? *options_.log : Platform::ProcessLog())
        .Warning("cached copy of " + entry.name + " is " + KindOf(type) + ", not a file: " + path.string() +
                 "; fetching it again");
    // The entry itself goes, never what a link names; a folder stays (the copy then lives in
    // memory only).
    if (type != fs::file_type::directory) fs::remove(path, error);
    return false;
}

void WebResourceProvider::DamagedCopy(const ResourceEntry& entry) const {
    (options_.log ? *options_.log : Platform::ProcessLog())
        .Warning("cached copy of " + entry.name + " is damaged; fetching it again");
}

void WebResourceProvider::LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) {
    Load(name, loadFromWeb_,
         [onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
             if (!data) {
                 onLoaded(std::nullopt);
                 return;
             }
             Bytes copy(data, data + size);
             if (release) release();
             onLoaded(std::move(copy));
         });
}

void WebResourceProvider::LoadDataImplementation(std::string_view name, BytesCallback onLoaded) {
    Load(name, loadFromWeb_, std::move(onLoaded));
}

void WebResourceProvider::Load(std::string_view name, bool fromWeb, BytesCallback onLoaded,
                               std::shared_ptr<std::vector<CacheIndex::Pending>> batch) {
    const ResourceEntry* entry = FindEntry(name);
    if (!entry) {
        onLoaded(nullptr, 0, {});
        return;
    }
    const bool encryptLocal = entry->encryptLocal && !entry->encryptionKey.empty();
    const fs::path localPath = LocalPathOf(*entry);
    if (HoldsCopy(*entry)) {
        Common::FileStamp stamp;
        if (std::shared_ptr<SharedReadBuffer> buffer = SharedReadBuffer::ReadFile(localPath, &stamp)) {
            const std::span<const std::uint8_t> stored(buffer->data(), static_cast<std::size_t>(buffer->size()));
            if (!encryptLocal) {
                // A copy is hashed when the index cannot vouch for it (new to the index, or
                // written since); one that matches is recorded, so the next read is not.
                const std::string localName = localPath.filename().string();
                const bool vouched = copies_->Vouches(localName, stamp, entry->hash);
                if (vouched || Common::Md5Hex(stored) == entry->hash) {
                    if (!vouched) copies_->Record(localName, stamp, entry->hash);
                    AnswerWith(buffer, onLoaded);
                    return;
                }
                buffer->Dispose();
                copies_->Forget(localName);
            } else {
                // Deciphered copies keep the cipher's zero padding, so only a plain copy's
                // digest can be checked.
                auto plain = CacheCipher::Decrypt(stored, options_.cacheIv, entry->encryptionKey, CipherWidth::Bits256);
                buffer->Dispose();
                if (plain) {
                    onLoaded(plain->empty() ? &kNoBytes : plain->data(), static_cast<std::int32_t>(plain->size()), {});
                    return;
                }
            }
            // A copy that no longer holds what its digest names is dropped; the web has it.
            DamagedCopy(*entry);
            std::error_code ignored;
            fs::remove(localPath, ignored);
        }
    }
    if (!fromWeb) {
        onLoaded(nullptr, 0, {});
        return;
    }
    auto fetch = std::make_shared<Fetch>();
    fetch->worker = &Worker();
    fetch->name = entry->name;
    fetch->url = entry->url;
    fetch->hash = entry->hash;
    fetch->retryCount = kRetryCount;
    fetch->maxBytes = MaxBodyBytes(entry->sizeKb);
    if (!encryptLocal && !localPath.empty()) {
        fetch->cacheFolder = localCachePath_;
        fetch->copyPath = localPath;
    }
    fetch->log = options_.log;
    fetch->providerAlive = alive_;
    if (!entry->encryptionKey.empty()) {
        if (!Platform::IsAllowedAddress(entry->url)) {
            // The customer key goes only where nobody on the way can read it: no request at all.
            ReportFailure(options_.log ? *options_.log : Platform::ProcessLog(), entry->name, entry->url,
                          "its customer key would cross the network unencrypted, so it is not requested");
            onLoaded(nullptr, 0, {});
            return;
        }
        fetch->headers = {
            {"x-amz-server-side-encryption-customer-algorithm", std::string("AES256")},
            {"x-amz-server-side-encryption-customer-key", Common::Base64(entry->encryptionKey)},
            {"x-amz-server-side-encryption-customer-key-MD5",
             Common::Base64(std::span<const std::uint8_t>(Common::Md5(entry->encryptionKey)))},
        };
    }
    // The completion holds the index, not the provider, so it may finish after the provider.
    fetch->onDone = [cacheFolder = localCachePath_, index = copies_, localPath, encryptLocal, hash = entry->hash,
                     key = entry->encryptionKey, iv = encryptLocal ? options_.cacheIv : std::string(),
                     batch = std::move(batch), onLoaded = std::move(onLoaded)](
                        std::optional<Bytes> body, std::optional<Common::FileStamp> stored) {
        if (stored) {
            CacheIndex::Pending copy{localPath, *stored, hash};
            if (batch) {
                batch->push_back(std::move(copy));
                onLoaded(&kNoBytes, 0, {});  // a run asks only whether the file arrived
                return;
            }
            PendingCopies single{std::move(copy)};
            index->Settle(single);
            if (std::shared_ptr<SharedReadBuffer> buffer = SharedReadBuffer::ReadFile(localPath)) {
                AnswerWith(buffer, onLoaded);
            } else {
                onLoaded(nullptr, 0, {});
            }
            return;
        }
        if (!body) {
            onLoaded(nullptr, 0, {});
            return;
        }
        if (!localPath.empty()) {
            std::optional<Common::FileStamp> stamp;
            if (encryptLocal) {
                if (auto sealed = CacheCipher::Encrypt(*body, iv, key, CipherWidth::Bits256)) {
                    stamp = SaveLocal(cacheFolder, localPath, *sealed);
                }
            } else {
                stamp = SaveLocal(cacheFolder, localPath, *body);
            }
            if (stamp) {
                CacheIndex::Pending copy{localPath, *stamp, encryptLocal ? std::string() : hash};
                if (batch) {
                    batch->push_back(std::move(copy));
                } else {
                    PendingCopies single{std::move(copy)};
                    index->Settle(single);
                }
            }
        }
        onLoaded(body->empty() ? &kNoBytes : body->data(), static_cast<std::int32_t>(body->size()), {});
    };
    Fetch::Attempt(fetch);
}

bool WebResourceProvider::DropDamagedCopy(std::string_view name) {
    const ResourceEntry* entry = FindEntry(name);
    if (!entry || !copies_ || (entry->encryptLocal && !entry->encryptionKey.empty())) return false;
    const fs::path localPath = LocalPathOf(*entry);
    const auto stamp = Common::StampOf(localPath);
    if (!stamp) return false;
    const std::string localName = localPath.filename().string();
    if (Common::Md5HexOfFile(localPath) == entry->hash) {
        copies_->Record(localName, *stamp, entry->hash);
        return false;
    }
    DamagedCopy(*entry);
    std::error_code ignored;
    fs::remove(localPath, ignored);
    copies_->Forget(localName);
    return true;
}

bool WebResourceProvider::GetUrlImplementation(std::string_view name, std::string& url) {
    url.clear();
    const ResourceEntry* entry = FindEntry(name);
    if (!entry) return true;
    if (HoldsCopy(*entry)) {
        url = LocalPathOf(*entry).string();
    } else if (loadFromWeb_ && entry->encryptionKey.empty()) {
        url = entry->url;
    }
    return true;
}

bool WebResourceProvider::ListImplementation(std::string_view subPath, ListCallback onReady) {
    std::vector<std::string> names;
    const std::string prefix = NormalizeName(subPath);
    for (const auto& [key, entry] : entries_) {
        if (key.starts_with(prefix)) names.push_back(key.substr(prefix.size()));
    }
    onReady(std::move(names));
    return true;
}

std::int32_t WebResourceProvider::GetDownloadSizeKb(const std::vector<std::string>& names) const {
    std::int64_t total = 0;
    for (const auto& name : names) {
        const ResourceEntry* entry = FindEntry(name);
        if (entry && !HoldsCopy(*entry)) total += std::max(0, entry->sizeKb);
    }
    return ClampKb(total);
}

bool WebResourceProvider::IsOutOfSpace(std::int64_t totalKb, std::int32_t preserveExtraSpaceMb) const {
    std::int64_t available = 0;
    if (!localCachePath_.empty()) {
        available =
            options_.freeSpaceMb ? options_.freeSpaceMb(localCachePath_) : DiskSpace::AvailableSpaceMb(localCachePath_);
    }
    if (available < 0) return false;
    const std::int64_t needed = std::max<std::int64_t>(0, preserveExtraSpaceMb) + (totalKb + 1023) / 1024;
    return needed >= available;
}

std::unordered_map<std::string, fs::path> WebResourceProvider::EnumerateRoot() const {
    std::unordered_map<std::string, fs::path> found;
    const std::string own = localCachePath_.lexically_normal().string();
    std::vector<fs::path> pending{localCacheRoot_};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        if (folder.lexically_normal().string().starts_with(own)) continue;
        std::error_code error;
        fs::directory_iterator it(folder, error);
        if (error) continue;
        std::vector<fs::path> folders;
        for (const fs::directory_iterator end; it != end; it.increment(error)) {
            if (error) break;
            const auto status = it->symlink_status(error);
            if (error) continue;
            if (fs::is_directory(status)) {
                folders.push_back(it->path());
            } else if (fs::is_regular_file(status)) {
                found[it->path().stem().string()] = it->path();
            }
        }
        // Depth first, in the order the file system listed the sub-folders.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
    return found;
}

void WebResourceProvider::Download(const std::vector<std::string>& names, ProgressCallback onProgress,
                                   std::int32_t preserveExtraSpaceMb) {
    auto run = std::make_shared<Run>();
    run->provider = this;
    run->alive = alive_;
    run->index = copies_;
    run->onProgress = std::move(onProgress);
    run->preserveExtraSpaceMb = preserveExtraSpaceMb;
    for (const auto& name : names) {
        const ResourceEntry* entry = FindEntry(name);
        if (!entry) continue;
        const fs::path localPath = LocalPathOf(*entry);
        std::error_code error;
        // A plain copy that the index cannot vouch for is hashed; one whose bytes no longer
        // match its digest (a damaged disk, a file changed by hand) is dropped and fetched again.
        const auto stamp = HoldsCopy(*entry) ? Common::StampOf(localPath) : std::nullopt;
        bool present = stamp.has_value();
        if (present && !(entry->encryptLocal && !entry->encryptionKey.empty())) {
            const std::string localName = localPath.filename().string();
            if (!copies_->Vouches(localName, *stamp, entry->hash)) {
                if (Common::Md5HexOfFile(localPath) == entry->hash) {
                    copies_->Record(localName, *stamp, entry->hash);
                } else {
                    DamagedCopy(*entry);
                    fs::remove(localPath, error);
                    copies_->Forget(localName);
                    present = false;
                }
            }
        }
        if (!present) {
            run->plan.push_back(*entry);
            run->totalKb += std::max(0, entry->sizeKb);
        }
    }
    if (IsOutOfSpace(run->totalKb, preserveExtraSpaceMb)) {
        Finish(run);
        run->onProgress(0, ClampKb(run->totalKb), true, true);
        return;
    }
    if (!localCacheRoot_.empty() && !localCachePath_.empty()) run->rootCopies = EnumerateRoot();
    DownloadNext(run, 0, 0);
}

void WebResourceProvider::Finish(const std::shared_ptr<Run>& run) {
    // The run's copies reach the device together, and the index lists them; a copy verified
    // by hashing while the run was planned is saved with them.
    if (run->index) {
        if (!run->pending->empty()) {
            run->index->Settle(*run->pending);
        } else if (run->index->Changed()) {
            run->index->Save();
        }
    }
}

void WebResourceProvider::DownloadNext(const std::shared_ptr<Run>& run, std::size_t index, std::int64_t doneKb) {
    // Copies found on the device continue in this loop; a fetch continues from its callback.
    while (true) {
        const bool finished = index == run->plan.size();
        if (!finished && run->alive.expired()) {
            Finish(run);
            run->onProgress(ClampKb(doneKb), ClampKb(run->totalKb), false, true);
            return;
        }
        if (finished) Finish(run);
        run->onProgress(ClampKb(doneKb), ClampKb(run->totalKb), false, finished);
        if (finished) return;
        const ResourceEntry& entry = run->plan[index];
        WebResourceProvider& provider = *run->provider;
        if (const auto copy = run->rootCopies.find(entry.hash); copy != run->rootCopies.end()) {
            const auto bytes = Common::ReadWholeFile(copy->second, kMaxRootCopyBytes, Common::Links::Refuse);
            if (bytes && Common::Md5Hex(*bytes) == entry.hash) {
                const fs::path localPath = provider.LocalPathOf(entry);
                if (const auto stamp = SaveLocal(provider.localCachePath_, localPath, *bytes)) {
                    run->pending->push_back({localPath, *stamp, entry.hash});
                }
                doneKb += std::max(0, entry.sizeKb);
                ++index;
                continue;
            }
        }
        provider.Load(
            entry.name, true,
            [run, index, doneKb, sizeKb = std::max(0, entry.sizeKb)](const std::uint8_t* data, std::int32_t,
                                                                     const std::function<void()>&) {
                if (data) {
                    DownloadNext(run, index + 1, doneKb + sizeKb);
                    return;
                }
                Finish(run);
                const bool outOfSpace =
                    !run->alive.expired() && run->provider->IsOutOfSpace(run->totalKb, run->preserveExtraSpaceMb);
                run->onProgress(ClampKb(doneKb), ClampKb(run->totalKb), outOfSpace, true);
            },
            run->pending);
        return;
    }
}

void WebResourceProvider::RemoveStaleFiles(std::set<std::string>* keep) {
    if (localCachePath_.empty()) return;
    std::error_code error;
    fs::directory_iterator it(localCachePath_, error);
    if (error) return;
    std::set<std::string> own;
    std::set<std::string>& names = keep ? *keep : own;
    for (const auto& [key, entry] : entries_) names.insert(LocalPathOf(entry).filename().string());
    if (copies_) {
        copies_->Retain(names);
        names.insert(std::string(CacheIndex::kFileName));
    }
    std::vector<fs::path> stale;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const auto status = it->symlink_status(error);
        if (error || fs::is_directory(status)) continue;
        const fs::path path = it->path();
        if (!names.contains(path.filename().string()) && Common::IsDirectlyInside(localCachePath_, path)) {
            stale.push_back(path);
        }
    }
    for (const auto& path : stale) fs::remove(path, error);
    if (copies_ && copies_->Changed()) copies_->Save();
}

}  // namespace Taleweave::App
