#pragma once
// The loading side of DragonBones characters: DragonBonesData (one character's parsed
// skeleton document with its atlas documents and pictures), its resource loader for the
// batches' resource cache, and the story's two caches of parsed documents (LruCache), which
// spare re-reading and re-parsing while the resource source stays the same.
//
// Textures are shared by reference: Release drops the loader's hold on the data, and
// whatever was built from it (a character's materials, a skin node) keeps what it uses.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_reader.h"
#include "common/resource_source.h"
#include "platform/render/texture.h"
#include "player/engine/resource_cache.h"

namespace Taleweave::Player::Scene2DNodes {

using JsonDocument = std::shared_ptr<const Common::JsonObject>;

struct DragonBonesData {
    // One atlas document with its picture, and the document's path (named in log lines).
    struct Atlas {
        JsonDocument document;
        std::shared_ptr<Platform::Texture2D> texture;
        std::string path;
    };
    JsonDocument armature;
    std::string path;  // the skeleton document's, named in log lines
    // In the order the pictures arrived.
    std::vector<Atlas> atlases;
};

// The resource key parts of a character: its skeleton document's path, then its atlas paths.
std::vector<std::string> CharacterPaths(const std::optional<std::string>& path,
                                        const std::optional<std::vector<std::string>>& atlasPaths);

// Keyed values, most recently used first; a limit below 1 keeps everything.
template <class T>
class LruCache {
public:
    explicit LruCache(int limit) : limit_(limit) {}

    void Add(const std::string& key, T value) {
        Remove(key);
        entries_.insert(entries_.begin(), {key, std::move(value)});
        if (limit_ >= 1 && entries_.size() > static_cast<std::size_t>(limit_)) {
            entries_.resize(static_cast<std::size_t>(limit_));
        }
    }
    std::optional<T> Get(const std::string& key) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first != key) continue;
            if (i != 0) {
                auto entry = std::move(entries_[i]);
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                entries_.insert(entries_.begin(), std::move(entry));
            }
            return entries_.front().second;
        }
        return std::nullopt;
    }
    void Clear() { entries_.clear(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    int Limit() const { return limit_; }

private:
    void Remove(const std::string& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.erase(it);
                return;
            }
        }
    }
    std::vector<std::pair<std::string, T>> entries_;
    int limit_;
};

// The parsed documents a character node type keeps (DragonbonesNode::Documents): skeleton and
// atlas documents by path, both for the resource source they were read from.
struct DragonBonesDocuments {
    static constexpr int kArmatureCacheLimit = 8;
    static constexpr int kAtlasCacheLimit = 32;

    LruCache<JsonDocument> armatures{kArmatureCacheLimit};
    LruCache<JsonDocument> atlases{kAtlasCacheLimit};
    std::weak_ptr<Common::IResourceSource> source;
};

class DragonbonesLoader final : public TypedAssetLoader<DragonBonesData> {
public:
    using Callback = std::function<void(std::shared_ptr<DragonBonesData>)>;

    DragonbonesLoader() = default;

    // `names`: the skeleton document's path, then the atlas documents' paths. `asset` is the
    // data, or none when the skeleton document could not be read. The documents are kept in
    // those of the character node type registered in the scene (none: nothing is kept).
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // Drops the loader's hold on the data; the textures go once nothing else uses them.
    void Release() override;

    // One load through the current resource source (App::DefaultResourceSource), finding and
    // keeping what it parses in `documents` (which the load keeps while it runs); `onLoaded`
    // is called exactly once.
    static void Load(const std::vector<std::string>& paths, std::shared_ptr<DragonBonesDocuments> documents,
                     Callback onLoaded);
    // A JSON object, or none (a warning "JSON parse exception " with the file `path`, when
    // given, and the reason when the text holds something that is no JSON object).
    static JsonDocument ParseJson(const std::optional<std::string>& text, std::string_view path = {});
    // The texture path of an atlas found at `atlasPath` whose "imagePath" is `imageName`
    // (without the ".png" the loader adds).
    static std::string ImagePath(std::string_view atlasPath, std::string_view imageName);

private:
    std::shared_ptr<DragonbonesLoader*> self_ = std::make_shared<DragonbonesLoader*>(this);
};

}  // namespace Taleweave::Player::Scene2DNodes
