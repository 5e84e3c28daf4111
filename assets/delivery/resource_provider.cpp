/*
 * Carries loads, listings and address lookups between callers and content providers, and adapts
 * between the two shapes a loaded resource can take, a lent view and an owned array. Calls on a
 * provider enter through the final methods, which hand over to the overridable Implementation
 * methods. App-wide calls look up the current source each time and hold a reference to it while
 * they run. The copying and text loads are built on the view load: they finish reading the bytes,
 * give the buffer back, then answer the caller.
 */
#include "assets/delivery/resource_provider.h"

#include <algorithm>
#include <utility>

#include "common/utf8.h"

namespace Taleweave::App {

namespace {

// Gives an empty resource an address to point at: an empty vector's data() may be null, and
// readers take null to mean no resource.
const std::uint8_t kNoBytes = 0;

// The app's current source is common's one, shared with every reader below the player.
std::shared_ptr<Common::IResourceSource> DefaultProvider() { return Common::IResourceSource::Current(); }

}  // namespace

void ResourceProvider::LoadDataImplementation(std::string_view name, BytesCallback onLoaded) {
    LoadDataImplementation(name, OwnedBytesCallback([onLoaded = std::move(onLoaded)](std::optional<Bytes> data) {
                               if (!data) {
                                   onLoaded(nullptr, 0, {});
                                   return;
                               }
                               // The bytes belong to `data`, so the view ends when this callback
                               // returns and there is no release action to pass.
                               onLoaded(data->empty() ? &kNoBytes : data->data(),
                                        static_cast<std::int32_t>(data->size()), {});
                           }));
}

// The defaults are the interface's own.
bool ResourceProvider::ListImplementation(std::string_view subPath, ListCallback onReady) {
    // The qualified name skips virtual dispatch. A plain List would land in the final override,
    // which calls this method again without end.
    return Common::IResourceSource::List(subPath, std::move(onReady));
}

bool ResourceProvider::GetUrlImplementation(std::string_view name, std::string& url) {
    return Common::IResourceSource::GetUrl(name, url);
}

void ResourceProvider::LoadData(std::string_view name, BytesCallback onLoaded) {
    LoadDataImplementation(name, std::move(onLoaded));
}

bool ResourceProvider::List(std::string_view subPath, ListCallback onReady) {
    return ListImplementation(subPath, std::move(onReady));
}

bool ResourceProvider::GetUrl(std::string_view name, std::string& url) { return GetUrlImplementation(name, url); }

std::shared_ptr<Common::IResourceSource> Resources::Provider() { return DefaultProvider(); }

void Resources::LoadData(Source* source, std::string_view name, Source::BytesCallback onLoaded) {
    Common::IResourceSource::LoadData(source, name, std::move(onLoaded));
}

void Resources::LoadData(std::string_view name, Source::BytesCallback onLoaded) {
    const auto provider = DefaultProvider();  // kept alive for the call
    LoadData(provider.get(), name, std::move(onLoaded));
}

void Resources::LoadData(Source* source, std::string_view name, OwnedBytesCallback onLoaded) {
    LoadData(source, name,
             Source::BytesCallback([onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size,
                                                                    std::function<void()> release) {
                 if (!data) {
                     if (release) release();
                     onLoaded(std::nullopt);
                     return;
                 }
                 // Copied before the release, after which the lender may reuse the buffer. A
                 // non-null pointer with size 0 gives an empty array, not none.
                 Bytes copy(data, data + (size > 0 ? size : 0));
                 if (release) release();
                 onLoaded(std::move(copy));
             }));
}

void Resources::LoadData(std::string_view name, OwnedBytesCallback onLoaded) {
    const auto provider = DefaultProvider();
    LoadData(provider.get(), name, std::move(onLoaded));
}

void Resources::LoadText(Source* source, std::string_view name, TextCallback onLoaded) {
    LoadData(source, name,
             Source::BytesCallback([onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size,
                                                                    std::function<void()> release) {
                 // Decoding reads the lent bytes, so it has to finish before the release; the text
                 // no longer depends on them.
                 auto text = DecodeText(data, size);
                 if (release) release();
                 onLoaded(std::move(text));
             }));
}

void Resources::LoadText(std::string_view name, TextCallback onLoaded) {
    const auto provider = DefaultProvider();
    LoadText(provider.get(), name, std::move(onLoaded));
}

bool Resources::List(std::string_view subPath, Source::ListCallback onReady, bool prefixWithSubPath) {
    const auto provider = DefaultProvider();
    if (!provider) {
        onReady(std::nullopt);
        return false;
    }
    if (!prefixWithSubPath || subPath.empty()) return provider->List(subPath, std::move(onReady));
    // The listing may arrive after this call has returned, so the callback keeps its own copy of
    // the sub-path, not the caller's view.
    return provider->List(subPath, [prefix = std::string(subPath),
                                    onReady = std::move(onReady)](std::optional<std::vector<std::string>> names) {
        if (names) {
            for (auto& name : *names) name = JoinPath(prefix, name);
        }
        onReady(std::move(names));
    });
}

bool Resources::GetUrl(std::string_view name, std::string& url) {
    const auto provider = DefaultProvider();
    if (!provider || name.empty()) {
        // Cleared so that a caller reusing the string doesn't take an old address for this answer.
        url.clear();
        return false;
    }
    return provider->GetUrl(name, url);
}

std::optional<std::string> Resources::DecodeText(const std::uint8_t* data, std::int32_t size) {
    // A negative size counts as 0; cast directly, it would wrap to a huge length.
    return Common::DecodeResourceText(data, size > 0 ? static_cast<std::size_t>(size) : 0);
}

std::string Resources::JoinPath(std::string_view base, std::string_view name) {
    // With base "a", "b.png" gives "a/b.png" and "/b.png" stays as it is. An empty base is ruled
    // out here, which back() below relies on.
    if (base.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    if (name.empty()) return std::string(base);
    std::string joined(base);
    if (joined.back() != '/') joined.push_back('/');
    joined.append(name);
    return joined;
}

}  // namespace Taleweave::App
