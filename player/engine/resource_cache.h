#pragma once
// ResourceCache: the resources one command batch needs, keyed by their path parts joined with
// "@" (a bundle name first). Modules request what their commands will need, the engine loads
// everything at once, and the modules then fetch the loaded assets. The next batch's cache
// takes over the entries it requests again and a bounded number of recently fetched ones per
// loader kind; the rest is released with the old cache.
//
// IResourcePreloader is the request face and IResourceSource the fetch face of the cache.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "assets/asset_loader.h"
#include "common/reflect/ordered_map.h"

namespace Taleweave::Player {

// The loader contract belongs to the content layer; the story code names it as its own.
using AssetLoader = App::AssetLoader;
template <class T>
using TypedAssetLoader = App::TypedAssetLoader<T>;

class IResourcePreloader {
public:
    using LoaderFactory = std::unique_ptr<AssetLoader> (*)();

    virtual ~IResourcePreloader() = default;

    // Asks for the resource named by `paths`, to be loaded by a new L. The first request of a
    // key decides its loader.
    template <class L>
    void Request(const std::vector<std::string>& paths) {
        RequestLoader(paths, &MakeLoader<L>);
    }
    template <class L>
    void Request(std::string_view bundle, const std::vector<std::string>& paths) {
        RequestLoader(BundlePaths(bundle, paths), &MakeLoader<L>);
    }
    // Keeps the `limit` most recently fetched resources of loader kind L for later batches
    // (below 1: all of them).
    template <class L>
    void SetRetention(std::int32_t limit) {
        SetLoaderRetention(typeid(L), limit);
    }

    // The bundle followed by the paths, or the bundle alone when there are no paths.
    static std::vector<std::string> BundlePaths(std::string_view bundle, const std::vector<std::string>& paths);
    static std::string JoinKey(const std::vector<std::string>& paths);

protected:
    virtual void RequestLoader(const std::vector<std::string>& paths, LoaderFactory make) = 0;
    virtual void SetLoaderRetention(std::type_index loader, std::int32_t limit) = 0;

private:
    template <class L>
    static std::unique_ptr<AssetLoader> MakeLoader() {
        return std::make_unique<L>();
    }
};

// Asks a batch's preloader for the resource `name` (bundle, no paths) through one loader: how a
// module is given a loader without knowing it (the modules' setups take one).
using PreloadRequest = void (*)(IResourcePreloader& preloader, std::string_view name);
// The request through loader L.
template <class L>
void PreloadWith(IResourcePreloader& preloader, std::string_view name) {
    preloader.Request<L>(name, {});
}

class IResourceSource {
public:
    virtual ~IResourceSource() = default;

    // The loaded asset named by `paths`, when its loader produces a T; none otherwise, while
    // loading, or for a resource never requested.
    template <class T>
    std::shared_ptr<T> Get(const std::vector<std::string>& paths) {
        auto* typed = dynamic_cast<TypedAssetLoader<T>*>(FetchLoader(paths));
        return typed ? typed->asset : nullptr;
    }
    template <class T>
    std::shared_ptr<T> Get(std::string_view bundle, const std::vector<std::string>& paths) {
        return Get<T>(IResourcePreloader::BundlePaths(bundle, paths));
    }

protected:
    // The loader of the entry, after noting the fetch for retention; null when there is none
    // or while loading.
    virtual AssetLoader* FetchLoader(const std::vector<std::string>& paths) = 0;
};

class ResourceCache final : public IResourcePreloader, public IResourceSource {
public:
    struct Entry {
        std::vector<std::string> paths;
        bool started = false;
        bool retained = false;
        std::unique_ptr<AssetLoader> loader;
    };

    ResourceCache();
    ~ResourceCache() override;
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // Whether the current story context keeps resources past their batch: a switch that reads
    // and writes the context's flag (true in a fresh context).
    class RetentionSwitch {
    public:
        explicit operator bool() const;
        RetentionSwitch& operator=(bool enabled);
    };
    // When false, SetRetention does nothing.
    static RetentionSwitch retentionEnabled;

    // Loads every entry not yet started, then calls `onComplete` (at once when nothing needs
    // loading, so possibly before returning). Loader completions arriving after the cache is
    // gone are ignored.
    void Load(std::function<void()> onComplete);
    // Moves the entries of `previous` that this cache requests again (already loaded) and,
    // with keepRetained, the retained ones with their retention lists, into this cache.
    void TakeOver(ResourceCache* previous, bool keepRetained);
    // Releases every loader and forgets all entries and retention lists; usable again after,
    // also when released during a load, whose completion then never reaches its callback.
    void Release();

    bool Loading() const { return state_->loading; }
    std::size_t Count() const { return entries_.size(); }
    bool Contains(std::string_view key) const { return entries_.contains(key); }
    const Entry* Find(std::string_view key) const;
    bool HasRetention() const { return limits_ != nullptr; }

protected:
    void RequestLoader(const std::vector<std::string>& paths, LoaderFactory make) override;
    void SetLoaderRetention(std::type_index loader, std::int32_t limit) override;
    AssetLoader* FetchLoader(const std::vector<std::string>& paths) override;

private:
    struct RetentionList {
        std::int32_t limit = 0;
        std::vector<std::string> recent;  // most recently fetched first
    };
    using Limits = Common::OrderedMap<std::type_index, RetentionList>;
    // What loader completions may still reach after the cache is gone.
    struct LoadState {
        bool loading = false;
    };

    void Touch(RetentionList& list, const std::string& key);

    Common::OrderedMap<std::string, std::shared_ptr<Entry>> entries_;
    std::unique_ptr<Limits> limits_;
    std::shared_ptr<LoadState> state_;
};

}  // namespace Taleweave::Player
