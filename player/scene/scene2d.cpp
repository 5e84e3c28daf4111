/*
 * Runs a 2D scene: it builds the layers and their camera node, ranks and colours the objects,
 * updates them each frame and turns pointer input into drags and story jumps. The static calls
 * find the running scene through SceneServices::Current(), which also holds the canvas size.
 * BringToFront only marks the order as pending; UpdateModule settles it before and after the
 * objects' updates and then serves the drag. Objects passed to Retire during that update pass stay
 * alive until the outermost pass ends.
 */
#include "player/scene/scene2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeindex>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/shader.h"
#include "player/scene/camera_node.h"
#include "player/scene/engine_link.h"
#include "player/scene/imposter.h"
#include "player/scene/layer.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/object_transition_shaders.h"
#include "player/scene/renderer_imposter.h"
#include "player/scene/scene_camera.h"
#include "player/scene/scene_object.h"
#include "player/scene/scene_services.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player {

namespace {

// Description class to the node type that builds it. One table for the process: node kinds are
// the program's, the same for every story (each component registers while it is enabled).
std::unordered_map<std::type_index, Scene2D::INodeType*>& NodeTypes() {
    // The pointers are not owned: a node type has to unregister before it is destroyed, or lookups
    // would hand out a dangling pointer.
    static std::unordered_map<std::type_index, Scene2D::INodeType*> types;
    return types;
}

constexpr float kSmallestPositiveFloat = std::numeric_limits<float>::denorm_min();

}  // namespace

Scene2D::Scene2D() {
    SceneServices& story = SceneServices::Current();
    // The first scene made for a story becomes its instance; another one made while that is still
    // set, such as a copy from Clone, does not replace it.
    if (!story.scene) story.scene = this;
    RegisterObjectTransitionShaders();
    _objectFadeShader = Platform::Shader::Find(kObjectFadeShader);
    imposterRenderer = std::make_shared<RendererImposterRenderer>();
}

Scene2D::~Scene2D() = default;

Scene2D* Scene2D::Instance() { return SceneServices::Current().scene.Get(); }

std::unique_ptr<Platform::Component> Scene2D::Clone() const {
    auto copy = std::make_unique<Scene2D>();
    // Copies just the Scene2DSettings base; whatever lies outside it stays as the constructor left
    // it.
    static_cast<Scene2DSettings&>(*copy) = *this;
    return copy;
}

void Scene2D::RemapReferences(const Platform::ReferenceMap& map) { map.Remap(_root); }

// ---- node-type registry ----

void Scene2D::RegisterNodeType(const std::type_info& descriptionType, INodeType* type) {
    if (type == nullptr) return;
    NodeTypes().try_emplace(std::type_index(descriptionType), type);
}

void Scene2D::UnregisterNodeType(const std::type_info& descriptionType, INodeType* type) {
    auto& types = NodeTypes();
    auto it = types.find(std::type_index(descriptionType));
    // Registration keeps the first type given for a class and ignores later ones; comparing the
    // pointer stops an ignored type from removing the one in use when it unregisters.
    if (it != types.end() && it->second == type) types.erase(it);
}

Scene2D::INodeType* Scene2D::FindNodeType(const NodeDescription* description) {
    return description == nullptr ? nullptr : FindNodeType(typeid(*description));
}

Scene2D::INodeType* Scene2D::FindNodeType(const std::type_info& descriptionType) {
    auto& types = NodeTypes();
    // Matches the exact class: a description class derived from a registered one finds nothing
    // unless it is registered itself.
    auto it = types.find(std::type_index(descriptionType));
    return it == types.end() ? nullptr : it->second;
}

// ---- blending ----

bool Scene2D::NeedsUnclampedBlend(const DescriptionPtr& description) {
    // The walk goes through the node types, which ask again for the descriptions below theirs:
    // the depth of the walk under way cuts off a cycle in damaged scene data.
    static int depth = 0;
    // Tested before the count goes up, so a limit of 2 would let depths 0, 1 and 2 ask their node
    // type and answer false for the next level.
    if (!description || depth > kMaxDescriptionDepth) return false;
    INodeType* type = FindNodeType(description.get());
    if (type == nullptr) return false;
    // Counts down in a destructor so that a node type that throws leaves the count right; as it is
    // static, a count left too high would cut later walks short.
    struct Deeper {
        Deeper() { ++depth; }
        ~Deeper() { --depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
    } deeper;
    return type->NeedsUnclampedBlend(*description);
}

bool Scene2D::NeedsUnclampedBlend(const std::optional<DescriptionList>& descriptions) {
    if (!descriptions) return false;
    return std::any_of(descriptions->begin(), descriptions->end(),
                       [](const DescriptionPtr& description) { return NeedsUnclampedBlend(description); });
}

void Scene2D::TakeDescriptions(std::shared_ptr<DescriptionMap> table) {
    descriptions_ = std::move(table);
    unclampedBlend_ = false;
    if (!descriptions_) return;
    for (const auto& [id, description] : *descriptions_) {
        if (NeedsUnclampedBlend(description)) {
            unclampedBlend_ = true;
            break;
        }
    }
}

// ---- set-up ----

void Scene2D::SetCanvasSize(int width, int height) {
    SceneServices& story = SceneServices::Current();
    story.canvasWidth = width;
    story.canvasHeight = height;
    if (Scene2D* scene = story.scene.Get()) scene->FitLayers();
}

int Scene2D::CanvasWidth() { return SceneServices::Current().canvasWidth; }
int Scene2D::CanvasHeight() { return SceneServices::Current().canvasHeight; }

void Scene2D::SetSceneLayers(const std::optional<LayerDescriptionList>& layers) {
    if (Scene2D* scene = Instance()) scene->BuildLayers(layers);
}

void Scene2D::BuildLayers(const std::optional<LayerDescriptionList>& layers) {
    if (objects_ && !objects_->empty()) {
        // Walks a copy, because Destroy may change the live table, which would break the
        // iteration; the copy also keeps each object alive through its own Destroy.
        for (const auto& [id, object] : ObjectMap(*objects_)) {
            try {
                object->Destroy();
            } catch (const std::exception& e) {
                // one object's failure does not stop the others
                Platform::ProcessLog().Debug("Scene2D: object " + id + " failed to be destroyed (" + e.what() +
                                             "); the other objects are destroyed all the same");
            }
        }
        // Retire comes before clear: when this runs from inside an object's Update, the table may
        // hold the last reference to the object whose code is still executing.
        for (auto& [id, object] : *objects_) Retire(std::move(object));
        objects_->clear();
    }
    if (layers_) {
        for (const auto& layer : LayerList(*layers_)) {
            try {
                layer->Destroy();
            } catch (const std::exception& e) {
                Platform::ProcessLog().Debug("Scene2D: layer " + layer->Name() + " failed to be destroyed (" +
                                             e.what() + "); the other layers are destroyed all the same");
            }
        }
    }
    layers_ = std::make_shared<LayerList>();
    layerDescriptions_ = layers;
    if (cameraNode_) cameraNode_->Destroy();
    cameraNode_ = CameraNode::Create(layers_);
    if (!layers) return;
    for (const auto& description : *layers) {
        if (!description || description->name.empty()) continue;
        layers_->push_back(std::make_shared<Layer>(description->name, _mainCamera, _root.Get()));
        // An influence within 0.01 of 1 is not passed on: 1.005 is skipped, 0.5 is set.
        if (std::fabs(description->influence - 1.0f) > 0.01f) {
            cameraNode_->SetInfluence(description->name, description->influence);
        }
    }
    FitLayers();
}

void Scene2D::FitLayers() {
    if (CanvasHeight() == 0 || !layers_) return;
    for (const auto& layer : *layers_) layer->FitToCamera();
}

// ---- lookups ----

std::shared_ptr<Scene2D::SceneObject> Scene2D::FindObject(std::string_view objectId) const {
    if (!objects_) return nullptr;
    auto it = objects_->find(objectId);
    return it == objects_->end() ? nullptr : it->second;
}

Scene2D::DescriptionPtr Scene2D::FindDescription(std::string_view id) const {
    if (!descriptions_) return nullptr;
    auto it = descriptions_->find(id);
    return it == descriptions_->end() ? nullptr : it->second;
}

// ---- order and colour ----

void Scene2D::UpdateDrawOrder() {
    if (!objects_) return;
    // Layers are spaced by the whole object count to keep their depth ranges apart. With 3 layers,
    // 10 objects and a spacing of 1 the layers get z 30, 20 and 10; the objects' own z runs from 0
    // to -9, so as offsets from layer 0 they end at 21, short of layer 1 at 20.
    const int n = layers_ ? static_cast<int>(layers_->size()) : 0;
    const int m = static_cast<int>(objects_->size());
    for (int i = 0; i < n; ++i) {
        (*layers_)[static_cast<size_t>(i)]->SetZ(_objectZSpacing * static_cast<float>(m * (n - i)));
    }
    std::vector<std::shared_ptr<SceneObject>> ranked;
    ranked.reserve(objects_->size());
    for (const auto& [id, object] : *objects_) ranked.push_back(object);
    // Stable, so that equal orders keep the table's sequence. The loop below then closes the gaps:
    // orders 5, 2 and 9 become 1, 0 and 2.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    for (size_t rank = 0; rank < ranked.size(); ++rank) {
        ranked[rank]->order = static_cast<int>(rank);
        ranked[rank]->SetZ(-_objectZSpacing * static_cast<float>(rank));
    }
    drawOrderPending_ = false;
    nextFrontOrder_ = m;
}

void Scene2D::BringToFront(SceneObject& object) {
    if (!objects_) return;
    // Ranks are 0 to m - 1 once settled, so the first key given out is m, and each later one
    // is above every key before it: sorting by key then ranks exactly as settling after each
    // call would, ties included (there are none among keys given here).
    nextFrontOrder_ = std::max(nextFrontOrder_, static_cast<int>(objects_->size()));
    // With three objects ranked 0, 1 and 2, bringing the first and then the second forward gives
    // them 3 and 4; settling turns the orders into 1, 2 and 0.
    object.order = nextFrontOrder_++;
    drawOrderPending_ = true;
}

void Scene2D::SettleDrawOrder() {
    if (drawOrderPending_) UpdateDrawOrder();
}

void Scene2D::ApplyColor(const Layer& layer, const SceneObject& object) {
    object.root->SetLayerColor(layer.Name(), layer.color * object.color, object.saturation * layer.saturation);
}

void Scene2D::ApplyColor(const Layer& layer) {
    if (!objects_) return;
    for (const auto& [id, object] : *objects_) ApplyColor(layer, *object);
}

void Scene2D::ApplyColor(const SceneObject& object) {
    if (!layers_) return;
    for (const auto& layer : *layers_) ApplyColor(*layer, object);
}

Platform::Color Scene2D::Saturate(Platform::Color c, float amount) {
    // Amount 0 gives opaque grey, 1 the colour itself, and more than 1 moves away from grey
    // without clamping. Pure red at 0.5 has grey 0.299 and becomes (0.6495, 0.1495, 0.1495).
    const float grey = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {grey + (c.r - grey) * amount, grey + (c.g - grey) * amount, grey + (c.b - grey) * amount,
            1.0f + (c.a - 1.0f) * amount};
}

// ---- camera ----

void Scene2D::SetCamera(Platform::Vector2 p, float s) {
    if (s < kSmallestPositiveFloat || !cameraNode_) return;
    const float w = static_cast<float>(CanvasWidth());
    const float h = static_cast<float>(CanvasHeight());
    // Zooms about the canvas centre and brings the point that lies p away from it to the middle.
    // On a 1000 by 500 canvas with p (100, 0) and s 2 the position is (-700, -250), so canvas x
    // 600 lands on 600 * 2 - 700 = 500.
    cameraNode_->SetPosition({(1.0f - s) / 2.0f * w - p.x * s, (1.0f - s) / 2.0f * h - p.y * s});
    cameraNode_->SetScale(s);
}

void Scene2D::LerpCamera(Platform::Vector2 p0, float s0, Platform::Vector2 p1, float s1, float t) {
    if (s0 < kSmallestPositiveFloat || s1 < kSmallestPositiveFloat) return;
    float s = 0.0f;
    float u = 0.0f;
    // Nearly equal scales blend linearly, since the division by s1 - s0 would be by zero or by a
    // very small number.
    if (std::fabs(s0 - s1) < 0.01f) {
        s = s0 + (s1 - s0) * t;
        u = t;
    } else {
        const float l0 = std::log10(s0);
        const float l1 = std::log10(s1);
        s = std::pow(10.0f, l0 + (l1 - l0) * t);
        // The scale s grows by equal factors, and d is the same curve run backwards, equal to s0 *
        // s1 / s. From 1 to 4 at t = 0.5 both are 2 and u is (4 - 2) / 3, about 0.67. This makes u
        // * s linear in s, so the node's position moves in step with its scale and one canvas
        // point stays fixed on screen during the zoom.
        const float d = std::pow(10.0f, l1 + (l0 - l1) * t);
        u = (s1 - d) / (s1 - s0);
    }
    SetCamera({p0.x + (p1.x - p0.x) * u, p0.y + (p1.y - p0.y) * u}, s);
}

// ---- per frame and input ----

void Scene2D::UpdateModule(Animator&, float dt) {
    if (_mainCamera) {
        const int width = _mainCamera->PixelWidth();
        const int height = _mainCamera->PixelHeight();
        if (width != renderWidth_ || height != renderHeight_) {
            renderWidth_ = width;
            renderHeight_ = height;
            FitLayers();
        }
    }
    SettleDrawOrder();
    if (objects_) {
        // By index over the live table: an update that changes the table cannot leave the
        // walk on a stale entry, and the table is not copied every frame. An object the table
        // drops meanwhile is kept alive until the walk has ended (Retire).
        const ObjectPass pass(*this);
        try {
            for (size_t i = 0; objects_ && i < objects_->size(); ++i) {
                (objects_->begin() + static_cast<std::ptrdiff_t>(i))->second->Update(dt);
            }
        } catch (const std::exception& e) {
            // the remaining objects wait for the next frame
            Platform::ProcessLog().Debug(std::string("Scene2D: an object's update failed (") + e.what() +
                                         "); the remaining objects wait for the next frame");
        }
    }
    // The updates may have brought objects forward, and ServeDrag sorts by the order.
    SettleDrawOrder();
    if (dragEnabled_) ServeDrag();
}

Scene2D::ObjectPass::ObjectPass(Scene2D& scene) : scene_(scene) { ++scene_.objectPasses_; }

Scene2D::ObjectPass::~ObjectPass() {
    // Passes can nest; only the outermost one to end frees the retired objects.
    if (--scene_.objectPasses_ > 0 || scene_.retiredObjects_.empty()) return;
    // Freeing an object may run node code that reaches the scene again: free a moved-out list.
    std::vector<std::shared_ptr<SceneObject>> released = std::move(scene_.retiredObjects_);
    scene_.retiredObjects_.clear();
}

void Scene2D::Retire(std::shared_ptr<SceneObject> object) {
    if (objectPasses_ > 0 && object) retiredObjects_.push_back(std::move(object));
}

void Scene2D::ServeDrag() {
    const Platform::InputSnapshot& input = GetWorld().Input();
    const Platform::PointerState& primary = input.buttons[0];
    const Platform::Vector2 pointer{input.pointerX, input.pointerY};
    if (primary.up) {
        draggedObjectID_.reset();
    } else if (draggedObjectID_) {
        auto object = FindObject(*draggedObjectID_);
        if (!object) {
            draggedObjectID_.reset();
        } else {
            // The offset from the press keeps the grabbed point under the pointer: pressed at 120
            // on an object at 100 it is 20, and with the pointer at 150 the object goes to 130.
            object->root->SetPosition(ScreenToCanvas(pointer) - dragOffset_);
            if (onObjectDragged_) onObjectDragged_(*draggedObjectID_, object->root->Position());
        }
    }
    if (!primary.down || !_mainCamera) return;
    if (pointer.x < 0.0f || pointer.x >= static_cast<float>(renderWidth_) || pointer.y < 0.0f ||
        pointer.y >= static_cast<float>(renderHeight_)) {
        return;
    }
    try {
        const Platform::Vector3 world3 = _mainCamera->ScreenToWorldPoint({pointer.x, pointer.y, 0.0f});
        std::vector<std::pair<std::string, std::shared_ptr<SceneObject>>> byOrder;
        if (objects_) {
            for (const auto& entry : *objects_) byOrder.push_back(entry);
        }
        std::stable_sort(byOrder.begin(), byOrder.end(),
                         [](const auto& a, const auto& b) { return a.second->order > b.second->order; });
        for (const auto& [id, object] : byOrder) {
            if (!object->root->HitTest({world3.x, world3.y})) continue;
            draggedObjectID_ = id;
            dragOffset_ = ScreenToCanvas(pointer) - object->root->Position();
            break;
        }
    } catch (const std::exception& e) {
        Platform::ProcessLog().Debug(std::string("Scene2D: the search for a drag target failed (") + e.what() +
                                     "); nothing is dragged");
    }
}

bool Scene2D::OnInput(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
    if (!objects_) return false;
    std::optional<std::string> taken;
    // Walks a copy in the table's order, which need not be the draw order; the first active object
    // with a nextID that is hit takes the input.
    for (const auto& [id, object] : ObjectMap(*objects_)) {
        if (!object->Active() || !object->nextID) continue;
        try {
            if (!_mainCamera) break;
            const Platform::Vector3 world3 =
                _mainCamera->ScreenToWorldPoint({static_cast<float>(x), static_cast<float>(y), 0.0f});
            if (object->root->HitTest({world3.x, world3.y})) {
                taken = std::move(object->nextID);
                // Moving from an optional leaves it holding a moved-from string, so without the
                // reset this object would still count as having a nextID on the next input.
                object->nextID.reset();
                break;
            }
        } catch (const std::exception& e) {
            // the next object is still tested
            Platform::ProcessLog().Debug("Scene2D: hit-testing object " + id + " failed (" + e.what() +
                                         "); the next object is still tested");
        }
    }
    if (!taken) return false;
    // Jumps after the walk and outside its try block, so a failing jump reaches the caller and is
    // not logged as a failed hit test.
    StoryEngine()->Jump(*taken);
    return true;
}

std::shared_ptr<EngineLink> Scene2D::StoryEngine() const { return engineLink ? engineLink : EngineLink::StoryEngine(); }

void Scene2D::SetDragMode(bool enabled, DragCallback onDragged) {
    onObjectDragged_ = std::move(onDragged);
    dragEnabled_ = enabled;
    draggedObjectID_.reset();
}

void Scene2D::SetDragCallback(DragCallback onDragged) {
    if (Scene2D* scene = Instance()) {
        scene->dragEnabled_ = false;
        scene->onObjectDragged_ = std::move(onDragged);
        scene->draggedObjectID_.reset();
    }
}

Platform::Vector2 Scene2D::ScreenToWorld(Platform::Vector2 screen) {
    Scene2D* scene = Instance();
    if (scene == nullptr || !scene->_mainCamera) return screen;
    const Platform::Vector3 w = scene->_mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return {w.x, w.y};
}

Platform::Vector2 Scene2D::ScreenToCanvas(Platform::Vector2 screen) const {
    if (!layers_ || CanvasHeight() == 0) return screen;
    for (const auto& layer : *layers_) {
        const auto& camera = layer->Camera();
        if (!camera) continue;
        const Platform::Vector3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
        // World units per canvas unit, as the orthographic size is half the visible height; the
        // world origin is taken as the canvas centre. With size 5 and a canvas of 1000 by 500, u
        // is 0.02 and world (0, 0) becomes (500, 250).
        const float u = 2.0f * camera->OrthographicSize() / static_cast<float>(CanvasHeight());
        if (u == 0.0f) return screen;
        return {(w.x + u * static_cast<float>(CanvasWidth()) / 2.0f) / u,
                (w.y + u * static_cast<float>(CanvasHeight()) / 2.0f) / u};
    }
    return screen;
}

}  // namespace Taleweave::Player
