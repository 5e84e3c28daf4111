// ServerClient: the drama data of a login's manifest and the drama's resources list.

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>

#include "app/flow/server/server_client.h"
#include "assets/delivery/resource_provider.h"
#include "common/binary_serializer.h"
#include "common/content_loader.h"
#include "common/user_data_archive.h"
#include "platform/core/log.h"
#include "platform/net/address_rule.h"

namespace Taleweave::App {

namespace Data {
// The quoted names are given apart from the C++ member names, so a member renamed in the code can
// keep the name it is registered under.
void Describe(Common::ClassBuilder<DramaData>& b) {
    b.Name("Data.DramaData")
        .Field("hash", &DramaData::hash)
        .Field("drama", &DramaData::drama)
        .Field("assets", &DramaData::assets)
        .Field("choiceMetrics", &DramaData::choiceMetrics);
}
}  // namespace Data

// LoadDramaData runs this before it touches the archive, so the record class and the drama classes
// inside it are registered before a stored record is read or a new one written. It runs again at
// every load, so Register has to accept classes it already knows.
void RegisterDramaRecordTypes() {
    using Drama = Player::Drama::DramaData;
    Common::Register<Data::DramaData, Drama, Drama::Episode, Drama::Chapter>();
}

// Keeps the order of the list. LoadDramaFile passes a list of one, the drama file alone, and the
// remap loader passes the whole resources list.
std::vector<ResourceEntry> ResourceEntriesOf(const std::vector<ResourceInfo>& list) {
    std::vector<ResourceEntry> entries;
    entries.reserve(list.size());
    for (const auto& info : list) {
        ResourceEntry entry;
        entry.name = info.name;
        entry.hash = info.hash;
        entry.url = info.url;
        entry.encryptionKey = info.encryptionKey;
        entry.sizeKb = info.sizeKb;
        entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

constexpr std::string_view kMaleNameKey = "DEFAULT_MALE_NAME";
constexpr std::string_view kFemaleNameKey = "DEFAULT_FEMALE_NAME";

// The refusal of the first address of the list that breaks the address rule, if any.
std::optional<std::string> RefusedContentAddress(const std::vector<ResourceInfo>& list) {
    for (const ResourceInfo& info : list) {
        // An empty address is no refusal here, so an entry without one does not fail the list.
        if (info.url.empty() || Platform::IsAllowedAddress(info.url)) continue;
        // The name, not the address, picks the wording: "intro.mp4" gives "the video address of
        // intro.mp4", "ch1.bin" gives "the content address of ch1.bin".
        const bool video = info.name.ends_with(".mp4");
        return Platform::RefusedAddress((video ? "the video address of " : "the content address of ") + info.name,
                                        info.url);
    }
    return std::nullopt;
}

// The drama file as the closed registry reads it: only registered classes, the description's
// older stored names mapped to the present classes, nothing else made by name.
Common::Result<std::shared_ptr<Player::Drama::DramaData>> DecodeDramaFile(std::span<const std::uint8_t> bytes) {
    using Drama = Player::Drama::DramaData;
    Common::ContentLoader::Types types;
    types.drama = &Common::ClassOf<Drama>();
    types.episode = &Common::ClassOf<Drama::Episode>();
    types.chapter = &Common::ClassOf<Drama::Chapter>();
    const Common::ContentLoader loader(types);
    try {
        return Common::BinarySerializer::Deserialize<Drama>(bytes, loader.ChapterOptions());
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary failed result, so the caller still reaches the
        // line that releases the downloaded bytes.
        return Common::Fail(std::string(Common::ContentLoader::kOutOfMemory));
    } catch (const std::length_error&) {
        // Standard containers throw length_error when asked for more elements than they can ever
        // hold, so it counts as the same failure.
        return Common::Fail(std::string(Common::ContentLoader::kOutOfMemory));
    }
}

}  // namespace

// A missing file gives none silently, an unreadable one gives none with a warning. LoadDramaData
// treats both alike and goes on to download.
std::optional<Data::DramaData> ServerClient::ReadStoredDramaRecord() {
    auto bytes = archive_.LoadBytes(kDramaFile);
    if (!bytes) return std::nullopt;
    Common::ReadOptions options;
    // Reports made through this handler are dropped. A failed read is logged once below, with the
    // reason from the result or the exception.
    options.onError = [](std::string_view) {};
    std::string reason;
    try {
        auto stored = Common::BinarySerializer::Deserialize<Data::DramaData>(*bytes, options);
        // The first star opens the result, the second follows the pointer inside it, and the
        // record is copied out.
        if (stored) return **stored;
        reason = stored.error();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    log_.Warning("The stored drama data could not be read: " + reason);
    return std::nullopt;
}

// The provider is shared so that the load callbacks can capture it and keep it alive until their
// answer comes.
std::shared_ptr<WebResourceProvider> ServerClient::OneOffProvider(std::vector<ResourceEntry> entries) {
    // Works on a copy, because the log is filled in and the options are then moved away, while
    // downloadOptions_ must stay whole for the next provider.
    WebResourceProviderOptions options = downloadOptions_;
    if (!options.log) options.log = &log_;
    return std::make_shared<WebResourceProvider>(std::move(entries), true, std::filesystem::path(),
                                                 std::filesystem::path(), std::move(options));
}

// False only for a package on the exceptions list. Without a configured list that list is the
// app's own package; a configured but empty list excepts nobody, so every package keeps its
// metrics.
bool ServerClient::KeepsChoiceMetrics() const {
    // A named local, because the reference below may point at it until the search is done.
    const std::vector<std::string> own{appPackage_};
    const auto& exceptions = dramaSettings_.choiceMetricsExceptions ? *dramaSettings_.choiceMetricsExceptions : own;
    return std::find(exceptions.begin(), exceptions.end(), packageName_) == exceptions.end();
}

// Either sign is enough for the male name: a package that starts with the configured prefix, or
// the hero gender. i18n_ is used without a test, so callers check it first, as FinishDramaData
// does. None means the texts lack the key.
std::optional<std::string> ServerClient::DefaultPlayerName() const {
    const auto& prefix = dramaSettings_.maleNamePackagePrefix;
    // The empty prefix is ruled out first, since every string starts with it and every package
    // would count as male.
    const bool male = (!prefix.empty() && packageName_.starts_with(prefix)) ||
                      heroGender_ == static_cast<int32_t>(Records::DramaSex::Male);
    auto it = i18n_->data.find(std::string(male ? kMaleNameKey : kFemaleNameKey));
    if (it == i18n_->data.end()) return std::nullopt;
    return it->second;
}

// Uses the stored record when it fits the manifest; otherwise downloads the manifest text, starts
// a new record from it and lets LoadDramaFile and FinishDramaData complete it. onSuccess may be
// empty, but onFailure is called without a test and must be set.
void ServerClient::LoadDramaData(const Records::ManifestInfo& manifest, DramaSuccess onSuccess, Failure onFailure) {
    RegisterDramaRecordTypes();
    const std::string hash = manifest.hash.value_or("");
    // The hash ties the stored record to this manifest. Both parts are needed as well: the drama
    // is what callers get, and DownloadResourcesList cannot ask for anything without the assets.
    if (auto stored = ReadStoredDramaRecord(); stored && stored->hash == hash && stored->assets && stored->drama) {
        dramaRecord_ = std::move(*stored);
        // Reads the drama from dramaRecord_, because stored was moved from on the line before.
        SetDramaData(dramaRecord_->drama);
        // One loader serves later dramas too: it holds no list of its own but calls
        // DownloadResourcesList each time it is used.
        if (!remapLoader_) remapLoader_ = ResourcesRemapLoader();
        if (onSuccess) onSuccess(GetDramaData());
        return;
    }

    ResourceEntry entry;
    // The hash doubles as the entry's name, and LoadText below asks the provider for that same
    // name.
    entry.name = hash;
    entry.hash = hash;
    entry.url = manifest.url.value_or("");
    // Tested before the provider exists, so nothing is requested from a refused address. An empty
    // address is let through to the load.
    if (!entry.url.empty() && !Platform::IsAllowedAddress(entry.url)) {
        onFailure(Platform::RefusedAddress("the content address of the manifest", entry.url));
        return;
    }
    entry.encryptionKey = manifest.key.value_or("");
    auto provider = OneOffProvider({std::move(entry)});
    // The callbacks hold alive_ weakly and test it before they use this, so an answer that comes
    // after the client is gone touches none of its members.
    std::weak_ptr<bool> alive = alive_;
    // The callback captures the provider, which would otherwise be destroyed when this method
    // returns, before the text arrives.
    Resources::LoadText(provider.get(), hash,
                        [this, alive, provider, hash, onSuccess, onFailure](std::optional<std::string> text) {
                            if (alive.expired()) return;
                            if (!text || text->empty()) {
                                onFailure("CDN_ERROR");
                                return;
                            }
                            Common::Result<Manifest> parsed = Manifest::Parse(*text);
                            if (!parsed) {
                                log_.Error("Manifest: " + parsed.error());
                                onFailure("Unable to parse manifest");
                                return;
                            }
                            Data::DramaData record;
                            record.hash = hash;
                            // Set even when the manifest lists no assets, since
                            // DownloadResourcesList takes a missing map for drama data that was
                            // never loaded.
                            record.assets.emplace();
                            // A path listed twice keeps the hash of its last entry.
                            for (const auto& asset : parsed->GetAssets())
                                record.assets->insert_or_assign(asset.path, asset.hash);
                            // An empty map that is present tells FinishDramaData to collect the
                            // metrics; a missing one tells it to skip them.
                            if (KeepsChoiceMetrics()) record.choiceMetrics.emplace();
                            // Must come before LoadDramaFile, whose resources request is built
                            // from this record's assets. The drama itself is still missing until
                            // FinishDramaData adds it.
                            dramaRecord_ = std::move(record);
                            if (parsed->data.empty()) {
                                onFailure("Drama data must be converted first.");
                                return;
                            }
                            LoadDramaFile(*parsed, onSuccess, onFailure);
                        });
}

// Finds the drama file by name in the resources list, downloads that one file and decodes it. The
// manifest is copied into both callbacks, because the caller's object ends before they run.
void ServerClient::LoadDramaFile(const Manifest& manifest, DramaSuccess onSuccess, Failure onFailure) {
    std::weak_ptr<bool> alive = alive_;
    DownloadResourcesList(
        [this, alive, manifest, onSuccess, onFailure](const std::vector<ResourceInfo>& list) {
            if (alive.expired()) return;
            auto found = std::find_if(list.begin(), list.end(),
                                      [&](const ResourceInfo& info) { return info.name == manifest.data; });
            if (found == list.end()) {
                onFailure("Unable to find drama data asset.");
                return;
            }
            // The provider knows the found entry alone, so this load can fetch nothing else from
            // the list.
            auto provider = OneOffProvider(ResourceEntriesOf({*found}));
            provider->LoadData(manifest.data,
                               [this, alive, provider, manifest, onSuccess, onFailure](
                                   const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
                                   std::shared_ptr<Player::Drama::DramaData> drama;
                                   // Stays as the reason when there are no bytes to decode; a
                                   // failed decode replaces it.
                                   std::string reason = "no data";
                                   if (data && size >= 0) {
                                       Common::Result<std::shared_ptr<Player::Drama::DramaData>> decoded =
                                           DecodeDramaFile(std::span(data, static_cast<std::size_t>(size)));
                                       if (decoded) {
                                           drama = std::move(*decoded);
                                       } else {
                                           reason = decoded.error();
                                       }
                                   }
                                   // The bytes are borrowed, so they are decoded before this call
                                   // and not read after it. It also comes before the alive test,
                                   // so that the buffer is given back even when the client is
                                   // gone.
                                   if (release) release();
                                   if (alive.expired()) return;
                                   // Only the pointer is compared here. No bytes at all counts as
                                   // a download failure, bytes that could not be decoded as a
                                   // parse failure.
                                   if (!data) {
                                       onFailure("CDN_ERROR");
                                       return;
                                   }
                                   if (!drama) {
                                       log_.Warning("The drama data could not be read: " + reason);
                                       onFailure("Unable to parse drama data");
                                       return;
                                   }
                                   FinishDramaData(manifest, std::move(drama), onSuccess);
                               });
        },
        onFailure);
}

// Completes the record that LoadDramaData began, stores it and hands out the drama. dramaRecord_
// must already be set, as it is used without a test.
void ServerClient::FinishDramaData(const Manifest& manifest, std::shared_ptr<Player::Drama::DramaData> drama,
                                   DramaSuccess onSuccess) {
    // A name the drama brings itself is kept. The default is filled in before the record is
    // written, so the stored copy carries it too.
    if (drama->defaultPlayerName.empty() && i18n_) drama->defaultPlayerName = DefaultPlayerName().value_or("");
    Data::DramaData& record = *dramaRecord_;
    record.drama = drama;
    if (record.choiceMetrics) {
        // The n-th manifest episode and its m-th chapter stand for the drama's; the walk ends
        // at the first one the drama does not have.
        for (std::size_t e = 0; e < manifest.episodes.size(); ++e) {
            if (e >= drama->episodes.size()) break;
            const auto& chapters = manifest.episodes[e].chapters;
            const auto& dramaChapters = drama->episodes[e].chapters;
            // A break in the inner loop leaves only the chapters, so this flag carries the end of
            // the walk to the episode loop.
            bool ended = false;
            // With three manifest chapters against two in the drama, chapters 0 and 1 are paired,
            // chapter 2 ends the walk, and the following episodes are not visited.
            for (std::size_t c = 0; c < chapters.size(); ++c) {
                if (c >= dramaChapters.size()) {
                    ended = true;
                    break;
                }
                // A chapter without metrics gets no entry, while one with an empty metrics list
                // gets an empty map.
                if (!chapters[c].metrics) continue;
                MetricMap pairs;
                for (const auto& metric : *chapters[c].metrics) pairs.insert_or_assign(metric.k, metric.v);
                // Keyed by the drama's chapter id; the manifest's chapter gives only its position
                // and its metrics.
                record.choiceMetrics->insert_or_assign(dramaChapters[c].id, std::move(pairs));
            }
            if (ended) break;
        }
    }
    Common::WriteOptions options;
    options.compression = Common::Compression::DeflateCompression;
    std::optional<std::vector<std::uint8_t>> bytes;
    // A record that cannot be written does not fail the load: the drama is still handed out below,
    // and a later load without a fitting stored record downloads it again.
    try {
        bytes = Common::BinarySerializer::Serialize(record, options);
    } catch (const std::exception& e) {
        log_.Debug(std::string("The drama data is not encoded: ") + e.what());
    }
    if (!bytes || !archive_.SaveBytes(kDramaFile, *bytes)) log_.Warning("The drama data could not be stored");
    SetDramaData(drama);
    if (!remapLoader_) remapLoader_ = ResourcesRemapLoader();
    if (onSuccess) onSuccess(GetDramaData());
}

// Answers from the kept list when there is one, otherwise asks the server for the hashes of the
// current record's assets and keeps the answer. onFailure must be set.
void ServerClient::DownloadResourcesList(ResourcesSuccess onSuccess, Failure onFailure) {
    // The flag only marks the list as outdated; it is dropped here, at the next request, and then
    // fetched anew.
    if (resourcesForgotten_) {
        resources_.reset();
        resourcesForgotten_ = false;
    }
    if (resources_) {
        // Answered later, like every other outcome.
        auto list = *resources_;
        // If the task is not accepted, the answer is given at once, so that the caller is not left
        // waiting.
        if (!TaskRunner::After(0.0f, [onSuccess, list] { onSuccess(list); })) onSuccess(list);
        return;
    }
    if (!dramaRecord_ || !dramaRecord_->assets) {
        onFailure("Unable to download resources list: drama data is not loaded");
        return;
    }
    Records::ResourceListRequest request;
    request.SetDramaId(dramaId_);
    request.SetPackageName(packageName_);
    const std::vector<std::string> hashes = DistinctHashes(*dramaRecord_->assets);
    request.SetHashList(std::vector<Records::String>(hashes.begin(), hashes.end()));
    std::weak_ptr<bool> alive = alive_;
    sender_.Send<Records::ResourceListApi>(
        std::move(request),
        [this, alive, onSuccess, onFailure](Records::ResourceListResponse answer) {
            if (alive.expired()) return;
            // The record is tested again, because it may have changed while the request was out.
            if (!answer.resources || !dramaRecord_ || !dramaRecord_->assets) {
                onFailure("Unable to download resources list");
                return;
            }
            std::vector<ResourceInfo> list = BuildResourcesList(*dramaRecord_->assets, answer);
            // One refused address fails the whole list, and it does so before resources_ is set,
            // so a refused list is never kept for later calls.
            if (std::optional<std::string> refused = RefusedContentAddress(list)) {
                onFailure(std::move(*refused));
                return;
            }
            resources_ = std::move(list);
            onSuccess(*resources_);
        },
        onFailure);
}

RemapLoader ServerClient::ResourcesRemapLoader() {
    std::weak_ptr<bool> alive = alive_;
    return [this, alive](const std::string& remapPath, std::function<void(std::optional<std::vector<uint8_t>>)> onBytes,
                         std::function<void()> onListFailed) {
        // The returned function can outlive the client. A call made after that reports a failed
        // list and does not touch this.
        if (alive.expired()) {
            onListFailed();
            return;
        }
        DownloadResourcesList(
            [this, alive, remapPath, onBytes](const std::vector<ResourceInfo>& list) {
                if (alive.expired()) return;
                // Holds the whole list, so remapPath may name any entry. The bytes callback
                // captures the provider to keep it alive during the load.
                auto provider = OneOffProvider(ResourceEntriesOf(list));
                Resources::LoadData(
                    provider.get(), remapPath,
                    OwnedBytesCallback([provider, onBytes](std::optional<Bytes> bytes) { onBytes(std::move(bytes)); }));
            },
            [onListFailed](std::string) { onListFailed(); });
    };
}

}  // namespace Taleweave::App
