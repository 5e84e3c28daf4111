// Scene2D: the preparation of a batch and its start, which decides which objects live on.

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "platform/core/type_dispatch.h"
#include "player/scene/camera_node.h"
#include "player/scene/effect_support.h"
#include "player/scene/imposter.h"
#include "player/scene/layer.h"
#include "player/scene/node_description.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene_object.h"

namespace Taleweave::Player {

using namespace Commands::Scene2D;

namespace {

// The supports installed now. One of each for the process: node kinds are the program's, the
// same for every story, as the node types are.
Scene2D::IParticleSupport*& InstalledParticles() {
    // The slot is handed out by reference, so installing, removing and looking up all work on this
    // one static. Null means that no support is installed.
    static Scene2D::IParticleSupport* support = nullptr;
    return support;
}

Scene2D::IVideoSupport*& InstalledVideo() {
    static Scene2D::IVideoSupport* support = nullptr;
    return support;
}

}  // namespace

// The first support installed keeps the slot: a second call is ignored until the first is removed.
// Only the bare pointer is stored, so the support must stay alive until then.
void Scene2D::InstallParticleSupport(IParticleSupport* support) {
    if (InstalledParticles() == nullptr) InstalledParticles() = support;
}

// Clears the slot only for the support that holds it, so removing one whose install was ignored
// does not unseat the one in use.
void Scene2D::RemoveParticleSupport(IParticleSupport* support) {
    if (InstalledParticles() == support) InstalledParticles() = nullptr;
}

Scene2D::IParticleSupport* Scene2D::ParticleSupport() { return InstalledParticles(); }

void Scene2D::InstallVideoSupport(IVideoSupport* support) {
    if (InstalledVideo() == nullptr) InstalledVideo() = support;
}

void Scene2D::RemoveVideoSupport(IVideoSupport* support) {
    if (InstalledVideo() == support) InstalledVideo() = nullptr;
}

Scene2D::IVideoSupport* Scene2D::VideoSupport() { return InstalledVideo(); }

// Replays the commands in list order into a map of what each object will need, leaving the live
// object table alone. BeginBatch passes no preloader and uses the map to decide which objects
// survive; PrepareResources passes one and wants only the requests.
std::optional<Scene2D::PreparedMap> Scene2D::PrepareObjects(const CommandList& commands,
                                                            IResourcePreloader* preloader) {
    using Table = Platform::TypeDispatch<Scene2D, const std::shared_ptr<Command>&, std::optional<PreparedMap>&,
                                         IResourcePreloader*>;
    static const Table kTable{Table::On<AddObject, &Scene2D::PrepareAddObject>(),
                              Table::On<SetObjectVars, &Scene2D::PrepareSetObjectVars>()};
    std::optional<PreparedMap> prepared(std::in_place);
    for (const auto& command : commands) {
        kTable(*this, command, prepared, preloader);
        // PrepareSetObjectVars uses the map unchecked, so the loop must stop as soon as
        // PrepareAddObject has emptied it for want of a scene.
        if (!prepared) break;
    }
    return prepared;
}

void Scene2D::PrepareAddObject(const std::shared_ptr<AddObject>& add, std::optional<PreparedMap>& prepared,
                               IResourcePreloader* preloader) {
    if (!HasScene()) {
        prepared.reset();
        return;
    }
    if (add->objectID.empty()) return;
    PreparedObject entry;
    entry.description = FindDescription(add->descriptionID);
    if (entry.description) {
        Preload(preloader, &entry.nodeIndices, entry.description, entry.variables);
    } else {
        // The entry is made even without a description, so the object still counts as wanted by
        // the batch; its index set stays empty.
        entry.description = std::make_shared<PlaceholderDescription>(add->descriptionID);
    }
    // A repeated AddObject replaces the whole entry: variables and indices start afresh, and only
    // the SetObjectVars after the last add stay pending.
    prepared->insert_or_assign(add->objectID, std::move(entry));
}

void Scene2D::PrepareSetObjectVars(const std::shared_ptr<SetObjectVars>& vars, std::optional<PreparedMap>& prepared,
                                   IResourcePreloader* preloader) {
    auto it = prepared->find(vars->objectID);
    if (it == prepared->end()) return;
    PreparedObject& entry = it->second;
    for (const auto& [name, value] : vars->variables) entry.variables.insert_or_assign(name, value);
    entry.pendingVars.push_back(vars);
    // Walks the tree again with the merged variables and adds to the same index set. If the add
    // expands to child A and these variables choose child B, both A and B are spared by the
    // pruning.
    Preload(preloader, &entry.nodeIndices, entry.description, entry.variables);
}

void Scene2D::PrepareResources(const CommandList& commands, IResourcePreloader& preloader) {
    using Table = Platform::TypeDispatch<Scene2D, const Command&, IResourcePreloader&>;
    static const Table kTable{Table::On<Particles, &Scene2D::RequestParticles>(),
                              Table::On<Video, &Scene2D::RequestVideo>()};
    // Called for its preload requests alone; the map is discarded, and the effects below are
    // requested whatever came of it.
    PrepareObjects(commands, &preloader);
    for (const auto& command : commands) {
        if (command) kTable(*this, *command, preloader);
    }
}

void Scene2D::RequestParticles(const Particles& particles, IResourcePreloader& preloader) {
    if (IParticleSupport* support = ParticleSupport()) support->Request(preloader, particles.path, particles.atlasPath);
}

void Scene2D::RequestVideo(const Video& video, IResourcePreloader& preloader) {
    if (IVideoSupport* support = VideoSupport()) support->Request(preloader, video.path);
}

void Scene2D::DropObjects(const std::vector<std::string>& ids) {
    if (ids.empty() || !objects_) return;
    // The set holds views into `ids`, which outlives it here, so no string is copied.
    const std::unordered_set<std::string_view> drop(ids.begin(), ids.end());
    ObjectMap kept;
    // The min keeps the unsigned subtraction from wrapping: with 3 objects and 5 ids it reserves
    // 0.
    kept.reserve(objects_->size() - std::min(objects_->size(), drop.size()));
    for (auto& entry : *objects_) {
        if (drop.count(entry.first) != 0) {
            Retire(std::move(entry.second));
        } else {
            kept.insert(std::move(entry));
        }
    }
    objects_->swap(kept);
}

void Scene2D::BeginBatch(Animator&, const CommandList& commands, IResourceSource& resources) {
    resources_ = &resources;
    if (!HasScene()) return;
    if (!objects_) objects_.emplace();
    SettleDrawOrder();  // what the last batch brought forward, before this one changes the table
    if (layers_) {
        for (const auto& layer : *layers_) {
            layer->color = layer->fromColor = Platform::Color::White();
            layer->saturation = layer->fromSaturation = 1.0f;
            ApplyColor(*layer);
        }
    }
    const std::optional<PreparedMap> prepared = PrepareObjects(commands, nullptr);
    // A copy that shares ownership, so the loop does not depend on the table staying unchanged
    // while objects are destroyed. Removal waits for DropObjects.
    const std::vector<std::pair<std::string, std::shared_ptr<SceneObject>>> current(objects_->begin(), objects_->end());
    std::vector<std::string> dropped;
    for (const auto& [id, object] : current) {
        const PreparedObject* entry = nullptr;
        if (prepared) {
            auto found = prepared->find(id);
            if (found != prepared->end()) entry = &found->second;
        }
        if (entry == nullptr) {
            object->Destroy();
            dropped.push_back(id);
            continue;
        }
        // A survivor is hidden until its AddObject step runs, and keeps just the children whose
        // indices the batch can use.
        object->SetActive(false);
        object->root->PruneChildren(entry->nodeIndices);
        if (object->imposter) {
            object->imposter->Destroy();
            object->imposter.reset();
        }
    }
    DropObjects(dropped);
    if (prepared) {
        for (const auto& [id, entry] : *prepared) {
            auto it = objects_->find(id);
            if (it == objects_->end()) {
                // Objects are registered before the timeline starts, because AddObjectStep looks
                // its object up and does nothing when it is not in the table.
                auto object = std::make_shared<SceneObject>(id, cameraNode_);
                object->SetActive(false);
                it = objects_->insert_or_assign(id, std::move(object)).first;
            }
            it->second->variableCommands = entry.pendingVars;
        }
    }
    UpdateDrawOrder();
    // Camera moves interpolate from `cameraTarget_`, so it is reset together with the camera
    // itself.
    cameraTarget_ = Placement{};
    SetCamera({0.0f, 0.0f}, 1.0f);
}

}  // namespace Taleweave::Player
