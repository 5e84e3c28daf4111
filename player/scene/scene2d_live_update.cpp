// Scene2D: replacing the description registry while objects are on screen.

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/core/log.h"
#include "player/engine/resource_cache.h"
#include "player/scene/engine_link.h"
#include "player/scene/node_description.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_object.h"

namespace Taleweave::Player {

namespace {

// "a, b and c", the first few of `ids` and how many more.
std::string IdList(const std::vector<std::string>& ids) {
    // Limits the names in one log line. Nine ids give the first eight separated by commas and then
    // "and 1 more"; three give "a, b and c".
    constexpr std::size_t kNamed = 8;
    std::string text;
    const std::size_t named = std::min(ids.size(), kNamed);
    for (std::size_t i = 0; i < named; ++i) {
        // The "and" goes before the last name only when no count follows, since the count brings
        // its own.
        if (i > 0) text += i + 1 == named && ids.size() <= kNamed ? " and " : ", ";
        text += ids[i];
    }
    if (ids.size() > kNamed) text += " and " + std::to_string(ids.size() - kNamed) + " more";
    return text;
}

}  // namespace

// Replaces the whole registry, with the last entry winning for each id. With objects in the scene
// the live update takes over onFinish and may call it later; otherwise it is called before this
// returns, even when there is no scene. An absent list clears the registry.
void Scene2D::SetDescriptions(const std::optional<DescriptionList>& descriptions, std::function<void()> onFinish,
                              std::string source) {
    Scene2D* scene = Instance();
    if (scene != nullptr) {
        scene->descriptionsSource_ = std::move(source);
        // New data gets a fresh start: an id reported as missing from the old data may be reported
        // again.
        scene->missingWarned_.clear();
        if (descriptions) {
            auto table = std::make_shared<DescriptionMap>();
            std::vector<std::string> repeated;
            for (const auto& description : *descriptions) {
                if (!description) continue;
                // Looked up before the insertion below, which would overwrite the earlier entry.
                // The search in repeated keeps an id that occurs three times from being named
                // twice.
                const auto earlier = table->find(description->id);
                // The same description listed twice is no conflict.
                if (earlier != table->end() && earlier->second != description &&
                    std::find(repeated.begin(), repeated.end(), description->id) == repeated.end()) {
                    repeated.push_back(description->id);
                }
                table->insert_or_assign(description->id, description);
            }
            if (!repeated.empty()) {
                const std::string& file = scene->descriptionsSource_;
                Platform::ProcessLog().Warning("Scene2D: " + (file.empty() ? std::string("the scene data") : file) +
                                               " holds more than one description of the id" +
                                               (repeated.size() > 1 ? "s " : " ") + IdList(repeated) +
                                               " (the last of each is used)");
            }
            scene->TakeDescriptions(std::move(table));
        } else {
            scene->TakeDescriptions(nullptr);
        }
        // Comes after the new table is taken, because the live update looks up its replacements
        // there.
        if (scene->objects_ && !scene->objects_->empty()) {
            scene->LiveUpdateDescriptions(std::move(onFinish));
            return;
        }
    }
    Node::ClearRidTable();
    if (onFinish) onFinish();
}

namespace {

// One live update: the objects to rebuild and how to end it.
struct LiveUpdate {
    struct Rebuild {
        std::string objectId;
        // Weak, so that a pending update does not keep an object alive that is removed while
        // resources load.
        std::weak_ptr<Scene2D::SceneObject> object;
        Scene2D::DescriptionPtr description;
    };
    std::vector<Rebuild> rebuilds;
    std::shared_ptr<EngineLink> engine;  // the scene's, at the start of the update
    bool wasPlaying = false;
    // The engine's count of pause changes, read just after this update's own pause. If it was 5
    // then and is 6 at the end, someone else has changed the pause and Finish leaves it alone.
    std::uint64_t pauseMark = 0;
    bool finished = false;
    std::function<void()> onFinish;

    // Resumes the story when this update paused it and nobody has paused or resumed it since
    // (a menu opened meanwhile keeps it paused); then reports, once.
    void Finish() {
        // Finish can be reached twice, from the load callback and from the outer catch if that
        // callback throws. The flag is set before onFinish runs, so the second call does nothing.
        if (finished) return;
        finished = true;
        if (wasPlaying && engine->PauseChanges() == pauseMark) engine->SetPaused(false);
        if (onFinish) onFinish();
    }
};

}  // namespace

// Objects whose description has a successor with the same id are first updated in place; those
// that PartialUpdate turns down are collected and rebuilt once their resources are loaded, with
// the story paused meanwhile. Objects without a successor keep their nodes.
void Scene2D::LiveUpdateDescriptions(std::function<void()> onFinish) {
    // Shared with the load callback, which may run after this function has returned.
    auto update = std::make_shared<LiveUpdate>();
    update->engine = StoryEngine();
    update->onFinish = std::move(onFinish);
    try {
        if (objects_) {
            // Iterates over a copy of the table, so a change to the table during the updates
            // cannot invalidate the loop.
            for (const auto& [id, object] : ObjectMap(*objects_)) {
                if (!object->description) continue;
                DescriptionPtr replacement = FindDescription(object->description->id);
                if (!replacement) continue;
                const std::shared_ptr<Node> node = object->root->FindChild(replacement->id);
                if (PartialUpdate(node.get(), object->description.get(), replacement)) {
                    object->description = replacement;
                } else {
                    update->rebuilds.push_back({id, object, replacement});
                }
            }
        }
        // Nothing to load, so the story is never paused; wasPlaying is still false and Finish only
        // reports.
        if (update->rebuilds.empty()) {
            update->Finish();
            return;
        }
        EngineLink& engine = *update->engine;
        // Read before the pause: a story that was already paused must not be resumed by Finish.
        update->wasPlaying = engine.IsPlaying();
        if (update->wasPlaying) {
            engine.SetPaused(true);
            update->pauseMark = engine.PauseChanges();
        }
        // The batch's resources, held: the engine's cache when it is the source last applied.
        // (Without an engine, as in tests, the source given to the scene is used as it is.)
        std::shared_ptr<ResourceCache> held;
        ResourceCache* cache = nullptr;
        if (Engine* story = Engine::Instance()) {
            if (story->Resources() && static_cast<IResourceSource*>(story->Resources().get()) == resources_) {
                held = story->Resources();
                cache = held.get();
            }
        } else {
            cache = dynamic_cast<ResourceCache*>(resources_);
        }
        for (const auto& rebuild : update->rebuilds) {
            Variables variables;
            // Loads for no variables first, then again after each command's variables are merged
            // in. With mood set by one command and hat by the next, the sets are none, mood, and
            // mood with hat, so each stage the object can pass through has its resources.
            Preload(cache, nullptr, rebuild.description, variables);
            if (auto object = rebuild.object.lock()) {
                for (const auto& command : object->variableCommands) {
                    if (!command) continue;
                    for (const auto& [name, value] : command->variables) variables.insert_or_assign(name, value);
                    Preload(cache, nullptr, rebuild.description, variables);
                }
            }
        }
        // Caught at the end of this function, which resumes the story and reports; the collected
        // objects keep their old nodes and descriptions.
        if (cache == nullptr) throw std::runtime_error("no batch resources to load new descriptions into");
        const Platform::Handle<Scene2D> self(this);
        // The callback holds the cache through held and the scene only through a handle. If the
        // scene is gone by then, the loop stops at once and Finish still runs.
        cache->Load([self, update, cache, held] {
            try {
                Scene2D* scene = self.Get();
                for (const auto& rebuild : update->rebuilds) {
                    if (scene == nullptr) break;
                    auto object = rebuild.object.lock();
                    // An object removed while the resources loaded is left alone.
                    if (!object || scene->FindObject(rebuild.objectId) != object) continue;
                    object->description = rebuild.description;
                    // Read before the old nodes are destroyed and set again afterwards, so a
                    // hidden object does not appear through its rebuild.
                    const bool shown = object->Active();
                    object->root->Destroy();
                    object->SetActive(shown);
                    // Uses the variables the object has now, which may have changed since the
                    // update began. The new nodes then need the object's depth order and colour
                    // applied again.
                    CreateNodes(cache, rebuild.description, object->root, object->variables);
                    UpdateZORder(object->root, scene->_objectZSpacing);
                    scene->ApplyColor(*object);
                }
            } catch (const std::exception& e) {
                // the remaining objects keep their old nodes
                Platform::ProcessLog().Debug(std::string("Scene2D: a live update's rebuild failed (") + e.what() +
                                             "); the remaining objects keep their old nodes");
            }
            // Outside the inner try, so the story resumes and the caller hears of the end after a
            // failed rebuild too.
            update->Finish();
        });
    } catch (const std::exception&) {
        update->Finish();
    }
}

}  // namespace Taleweave::Player
