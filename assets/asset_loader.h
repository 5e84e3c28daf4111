#pragma once
// AssetLoader: the contract of a loader of one resource (texture, audio clip, skeletal data,
// particle bundle, video) that the resource cache drives without knowing its kind.
// TypedAssetLoader<T> adds the slot holding the loaded asset. Concrete loaders need a public
// constructor without arguments: the cache creates them from the loader type alone (one per
// distinct list of names) and adds no other virtual operation to this contract.
//
// Ownership: the cache owns its loaders; a loader owns its asset and is the only party that
// frees it, in Release. Code that takes the asset from the cache uses it while the entry lives
// and never frees it. A failed load is told by an empty asset only, and still completes.

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Taleweave::App {

class AssetLoader {
public:
    virtual ~AssetLoader() = default;
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    // Starts loading the resource named by `names`; when loading has ended, successfully or
    // not, stores the result and calls `onComplete` exactly once (possibly before returning).
    virtual void Load(const std::vector<std::string>& names, std::function<void()> onComplete) = 0;
    // Gives back what the last load produced; harmless after a failed load, before any load
    // and when called again.
    virtual void Release() = 0;
    // The kind of asset the loader produces, known before any load.
    virtual const std::type_info& AssetType() const = 0;

protected:
    AssetLoader() = default;
};

template <class T>
class TypedAssetLoader : public AssetLoader {
public:
    const std::type_info& AssetType() const override { return typeid(T); }

    std::shared_ptr<T> asset;  // the loaded asset; empty until a load completes, or on failure

protected:
    TypedAssetLoader() = default;
};

}  // namespace Taleweave::App
