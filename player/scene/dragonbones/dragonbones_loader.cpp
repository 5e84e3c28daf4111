/*
 * Loads a character as a chain of callbacks: the skeleton document, then its atlas documents, then
 * one picture for each usable atlas. The static Load settles the paths, empties the caches if the
 * resource source has changed and starts the chain; a shared LoadState carries the result and the
 * number of atlases still open. Each atlas reports to AtlasComplete whether it worked or not, and
 * the last report hands over the result. Parsed documents may come from the caches, while pictures
 * are requested on every load. Answers can arrive before a call returns, so state is set up before
 * each request.
 */
#include "player/scene/dragonbones/dragonbones_loader.h"

#include <algorithm>

#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "common/safe_path.h"
#include "platform/core/log.h"
#include "player/scene/dragonbones/dragonbones_node.h"
#include "player/scene/nodes/texture_loader.h"
#include "player/scene/scene2d.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

constexpr std::string_view kSkeletonSuffix = "_ske.json";
constexpr std::string_view kAtlasSuffix = "_tex.json";

// Reads a text resource; paths that would leave the content are refused (logged) as missing.
void LoadText(const std::shared_ptr<Common::IResourceSource>& source, const std::string& path,
              std::function<void(std::optional<std::string>)> onText) {
    // The refusal is answered at once, within this call.
    if (!Common::IsSafeRelativePath(path)) {
        Platform::ProcessLog().Error("Refused resource path: " + path);
        onText(std::nullopt);
        return;
    }
    Common::IResourceSource::LoadData(
        source.get(), path,
        [onText = std::move(onText)](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            // The bytes are copied before release gives them back. Null data stays "no text",
            // which differs from an empty text, though ParseJson turns both into none without a
            // warning.
            std::optional<std::string> text;
            if (data != nullptr && size >= 0)
                text.emplace(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
            if (release) release();
            onText(std::move(text));
        });
}

// Also true for an empty text. ParseJson uses it to stay quiet about files that hold only white
// space.
bool Blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Used when a picture is refused or does not load, so that its atlas still gets an entry in the
// result.
std::shared_ptr<Platform::Texture2D> Placeholder() {
    Platform::Texture2D::Created created = Platform::Texture2D::Create(2, 2, Platform::PixelFormat::Argb32, false);
    return created.texture;
}

// The working state of one load.
struct LoadState {
    std::string path;
    std::vector<std::string> atlases;
    // True when the caller listed the atlases. An "imagePath" is then the picture's path as it
    // stands; otherwise ImagePath builds it from the atlas's folder and ".png" is added.
    bool absolutePath = false;
    DragonbonesLoader::Callback onLoaded;
    std::shared_ptr<DragonBonesData> result;
    // Atlases that have not reported yet, failed ones included once they do.
    int count = 0;
    std::vector<std::unique_ptr<TextureLoader>> textures;  // kept until their pictures arrive

    void AtlasComplete() {
        if (--count <= 0 && onLoaded) {
            // The callback is moved out and the member cleared before the call, so it cannot run a
            // second time.
            DragonbonesLoader::Callback done = std::move(onLoaded);
            onLoaded = nullptr;
            done(result);
        }
    }

    void LoadAtlas(const std::shared_ptr<LoadState>& self, const std::string& atlasPath, const JsonDocument& document) {
        const Common::JsonValue* image = document->Find("imagePath");
        // A missing "imagePath", or one that is no string, counts as an empty name.
        const std::string* name = image != nullptr ? image->AsString() : nullptr;
        std::string texturePath = name != nullptr ? *name : std::string();
        if (!absolutePath) texturePath = DragonbonesLoader::ImagePath(atlasPath, texturePath) + ".png";
        // Holds the state by shared pointer, which keeps the result and the texture loaders alive
        // until the picture has arrived.
        auto finish = [self, document, atlasPath](std::shared_ptr<Platform::Texture2D> texture) {
            if (!texture) texture = Placeholder();
            self->result->atlases.push_back({document, std::move(texture), atlasPath});
            self->AtlasComplete();
        };
        // Checked on the finished path, since part of it comes from the document. A refused
        // picture still goes through finish, or the count would never reach zero.
        if (!Common::IsSafeRelativePath(texturePath)) {
            Platform::ProcessLog().Error("Refused resource path: " + texturePath);
            finish(nullptr);
            return;
        }
        auto loader = std::make_unique<TextureLoader>();
        TextureLoader* raw = loader.get();
        // The state owns the loader before Load starts, so the raw pointer in the callback stays
        // valid even for a late answer.
        textures.push_back(std::move(loader));
        raw->Load({texturePath}, [raw, finish]() { finish(raw->asset); });
    }
};

}  // namespace

std::vector<std::string> CharacterPaths(const std::optional<std::string>& path,
                                        const std::optional<std::vector<std::string>>& atlasPaths) {
    std::vector<std::string> paths;
    if (path) paths.push_back(*path);
    if (atlasPaths) paths.insert(paths.end(), atlasPaths->begin(), atlasPaths->end());
    return paths;
}

void DragonbonesLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    // The load can outlive this loader. The weak pointer expires with it, and a late answer is
    // then dropped without calling onComplete.
    std::weak_ptr<DragonbonesLoader*> self = self_;
    const DragonbonesNode* type = Scene2D::RegisteredNodeType<DragonbonesNode>();
    std::shared_ptr<DragonBonesDocuments> documents =
        type != nullptr ? type->Documents() : std::make_shared<DragonBonesDocuments>();
    Load(names, std::move(documents),
         [self, onComplete = std::move(onComplete)](std::shared_ptr<DragonBonesData> data) {
             const std::shared_ptr<DragonbonesLoader*> alive = self.lock();
             if (!alive) return;
             (*alive)->asset = std::move(data);
             if (onComplete) onComplete();
         });
}

void DragonbonesLoader::Release() { asset.reset(); }

// Keeps the atlas's folder, counted from after the last "Resources/", and swaps the file name for
// the image's. For "x/Resources/chars/h_tex.json" and "h.png" the word is at 2, the cut at 12
// leaves "chars/h_tex.json", and the result is "chars/h".
std::string DragonbonesLoader::ImagePath(std::string_view atlasPath, std::string_view imageName) {
    std::string rest(atlasPath);
    const std::size_t resources = rest.rfind("Resources");
    if (resources != std::string::npos && resources >= 1) {
        // The word and the one character after it go; a path ending there keeps nothing.
        rest = rest.substr(std::min(rest.size(), resources + 10));
    }
    std::string image;
    const std::size_t slash = rest.rfind('/');
    // A slash at position 0 does not count as a folder: "/hero_tex.json" with "a.png" gives "a".
    if (slash != std::string::npos && slash >= 1) {
        image = rest.substr(0, slash + 1) + std::string(imageName);
    } else {
        image = std::string(imageName);
    }
    // The last dot of the whole path is taken, even one in a folder name: "a.b/h" becomes "a". A
    // dot at position 0 is kept.
    const std::size_t dot = image.rfind('.');
    if (dot != std::string::npos && dot >= 1) image.resize(dot);
    return image;
}

JsonDocument DragonbonesLoader::ParseJson(const std::optional<std::string>& text, std::string_view path) {
    if (!text || text->empty()) return nullptr;
    const std::string where = path.empty() ? std::string() : "in " + std::string(path) + ": ";
    Common::Result<Common::JsonValue> value = Common::JsonReader::Parse(*text);
    if (!value) {
        // The parser rejects blank text too, but that gives none without a warning.
        if (!Blank(*text)) {
            Platform::ProcessLog().Warning("JSON parse exception " + where +
                                           "the text is no readable JSON: " + value.error());
        }
        return nullptr;
    }
    Common::JsonObject* object = value->AsObject();
    if (object == nullptr) {
        Platform::ProcessLog().Warning("JSON parse exception " + where + "the document is not a JSON object");
        return nullptr;
    }
    // The object lies inside `value`, which ends with this call, so its contents are moved into
    // the shared document.
    return std::make_shared<const Common::JsonObject>(std::move(*object));
}

void DragonbonesLoader::Load(const std::vector<std::string>& paths, std::shared_ptr<DragonBonesDocuments> documents,
                             Callback onLoaded) {
    if (paths.empty() || paths.front().empty()) {
        onLoaded(nullptr);
        return;
    }
    auto state = std::make_shared<LoadState>();
    state->path = paths.front();
    state->atlases.assign(paths.begin() + 1, paths.end());
    // The first listed path decides for all: if it is empty, the others are ignored and one atlas
    // path is derived.
    if (!state->atlases.empty() && !state->atlases.front().empty()) {
        state->absolutePath = true;
    } else {
        state->absolutePath = false;
        // "x/hero_ske.json" gives "x/hero_tex.json". A path without the suffix leads to no atlas,
        // and the load ends with none.
        const std::size_t at = state->path.rfind(kSkeletonSuffix);
        if (at == std::string::npos) {
            onLoaded(nullptr);
            return;
        }
        state->atlases = {state->path.substr(0, at) + std::string(kAtlasSuffix)};
    }
    // Moved only here, because the early exits above still call it.
    state->onLoaded = std::move(onLoaded);

    const std::shared_ptr<Common::IResourceSource> source = App::DefaultResourceSource();
    // The loads under way keep the documents they add to.
    if (!documents) documents = std::make_shared<DragonBonesDocuments>();
    // Read once, so a load keeps to one choice however late its answers come. It governs adding
    // only; the caches are searched either way.
    const bool retain = static_cast<bool>(ResourceCache::retentionEnabled);
    {
        // Documents are stored by path alone, so those of another source would be mistaken for
        // this one's. The caches are also emptied when the former source no longer exists.
        const std::shared_ptr<Common::IResourceSource> previous = documents->source.lock();
        if (!previous || previous != source) {
            documents->source = source;
            documents->atlases.Clear();
            documents->armatures.Clear();
        }
    }

    auto withArmature = [state, source, documents, retain](const JsonDocument& document) {
        // Created only once there is a skeleton: a failed skeleton yields none, failed atlases
        // yield data with fewer entries.
        state->result = std::make_shared<DragonBonesData>();
        state->result->armature = document;
        state->result->path = state->path;
        // Set in full before the first request. With two atlases answered at once it goes 2, 1, 0,
        // and only the second ends the load. The list holds at least one path here, so the end is
        // always counted down to.
        state->count = static_cast<int>(state->atlases.size());
        const std::vector<std::string> atlases = state->atlases;
        for (const std::string& atlasPath : atlases) {
            if (std::optional<JsonDocument> hit = documents->atlases.Get(atlasPath)) {
                state->LoadAtlas(state, atlasPath, *hit);
                continue;
            }
            LoadText(source, atlasPath, [state, atlasPath, documents, retain](std::optional<std::string> text) {
                JsonDocument atlas = ParseJson(text, atlasPath);
                // Only an atlas that names a picture is cached; a faulty one is read again by the
                // next load.
                if (atlas && atlas->Contains("imagePath")) {
                    if (retain) documents->atlases.Add(atlasPath, atlas);
                    state->LoadAtlas(state, atlasPath, atlas);
                    return;
                }
                if (atlas) {
                    Platform::ProcessLog().Warning("DragonBones atlas " + atlasPath +
                                                   " is left out: it names no picture (\"imagePath\")");
                }
                // An atlas left out still has to be counted, or onLoaded would never be called.
                state->AtlasComplete();
            });
        }
    };

    if (std::optional<JsonDocument> hit = documents->armatures.Get(state->path)) {
        withArmature(*hit);
        return;
    }
    LoadText(source, state->path, [state, withArmature, documents, retain](std::optional<std::string> text) {
        JsonDocument document = ParseJson(text, state->path);
        if (!document) {
            // No atlas has been requested yet, so the load ends here directly and not through
            // AtlasComplete.
            Callback done = std::move(state->onLoaded);
            state->onLoaded = nullptr;
            if (done) done(nullptr);
            return;
        }
        if (retain) documents->armatures.Add(state->path, document);
        withArmature(document);
    });
}

}  // namespace Taleweave::Player::Scene2DNodes
