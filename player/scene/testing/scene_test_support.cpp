/*
 * Runs a Scene2D by hand in a repeatable world, with leaf nodes that record the calls they
 * receive. SceneWorld makes the world and its node types; SceneFixture adds a scene, a camera and
 * layers. A test hands over descriptions, starts commands with RunBatch, moves time on with Tick,
 * and then inspects the leaves found through Object and Leaves. The loader's hold flag, held
 * completions and load count are static, so they carry over from one test to the next unless
 * reset.
 */
#include "player/scene/testing/scene_test_support.h"

#include <stdexcept>

#include "platform/core/guid.h"
#include "platform/core/random.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_object.h"

namespace Taleweave::Player::Testing {

TestLeafNode::TestLeafNode(std::string_view id, std::string layerName, SceneTransform& drawing, float w, float h)
    : Scene2D::Node(id), layer(std::move(layerName)), drawing_(&drawing), w_(w), h_(h) {}

std::shared_ptr<TestLeafNode> TestLeafNode::Create(std::string_view id,
                                                   const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent,
                                                   std::string layerName, float w, float h) {
    if (!parent) return nullptr;
    // Both refusals come before the engine object is made, so a failed call leaves no stray
    // transform of the leaf's own.
    SceneTransform* under = parent->GetOrAdd(layerName);
    if (under == nullptr) return nullptr;
    SceneTransform& drawing = SceneTransform::Create(under->GetWorld(), std::string(id), under);
    drawing.SetRenderLayer(under->RenderLayer());
    return Scene2DNodes::TransformNodeInstance::Attach(
        std::make_shared<TestLeafNode>(id, std::move(layerName), drawing, w, h), parent);
}

// Looks at the transforms above as well: a leaf that is active itself still counts as hidden under
// an inactive parent.
bool TestLeafNode::Shown() const {
    const SceneTransform* d = drawing_.Get();
    return d != nullptr && d->ActiveInHierarchy();
}

void TestLeafNode::SetZ(float value) {
    // The value is recorded even when the drawing is gone; otherwise only the depth changes, and x
    // and y stay as they were.
    z = value;
    if (SceneTransform* d = drawing_.Get()) {
        Platform::Vector3 p = d->LocalPosition();
        p.z = value;
        d->SetLocalPosition(p);
    }
}

void TestLeafNode::SetActive(bool active) {
    if (SceneTransform* d = drawing_.Get()) d->SetActive(active);
}

void TestLeafNode::SetLayerColor(const std::string& name, Platform::Color value, float saturation) {
    // Tints for other layers are dropped, so `color` stays empty until the leaf's own layer is
    // tinted.
    if (name != layer) return;
    color = value;
    saturationValue = saturation;
}

void TestLeafNode::Animate(const std::string& animation, float t) { animations.emplace_back(animation, t); }

void TestLeafNode::SetVariables(const Scene2D::Variables& values) { variables = values; }

bool TestLeafNode::GetBounds(Platform::Bounds& bounds) {
    bounds = Platform::Bounds{};
    const SceneTransform* d = drawing_.Get();
    // `boundsWhenHidden` lifts only the visibility condition; without a drawing there are no
    // bounds at all.
    if (d == nullptr || (!boundsWhenHidden && !Shown())) return false;
    const Platform::Vector3 low = d->TransformPoint({0.0f, 0.0f, 0.0f});
    const Platform::Vector3 high = d->TransformPoint({w_, h_, 0.0f});
    bounds.center = (low + high) * 0.5f;
    const Platform::Vector3 half = (high - low) * 0.5f;
    // A mirroring scale puts the far corner on the other side of the origin. With width 2 and x
    // scale -1 at the origin, low.x is 0 and high.x is -2, so half.x is -1 and is stored as 1.
    // Negative extents would swap the minimum and maximum that HitTest compares with.
    bounds.extents = {half.x < 0 ? -half.x : half.x, half.y < 0 ? -half.y : half.y, 0.0f};
    return true;
}

// Points on the edge count as hits, depth is ignored, and a leaf that reports no bounds cannot be
// hit.
bool TestLeafNode::HitTest(Platform::Vector2 point) {
    Platform::Bounds b;
    if (!GetBounds(b)) return false;
    return point.x >= b.Min().x && point.x <= b.Max().x && point.y >= b.Min().y && point.y <= b.Max().y;
}

std::optional<std::vector<std::string>> TestLeafNode::GetLayers() { return std::vector<std::string>{layer}; }

void TestLeafNode::Update(float dt) {
    ++updates;
    updatedTime += dt;
    if (onUpdate) onUpdate();
}

void TestLeafNode::Destroy() {
    // Counted on each call, even when the drawing is already gone, so a test can notice a node
    // destroyed twice.
    ++destroyed;
    if (SceneTransform* d = drawing_.Get()) d->DestroyObject();
}

std::optional<Scene2D::DescriptionList> TestLeafType::Expand(const Scene2D::DescriptionPtr&,
                                                             const Scene2D::Variables*) {
    return std::nullopt;
}

void TestLeafType::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    // Counts calls, not requests: a leaf with an empty path or another kind of description raises
    // it too, but asks for nothing.
    ++preloaded;
    const auto* leaf = dynamic_cast<const TestLeafDescription*>(description.get());
    if (leaf != nullptr && !leaf->path.empty()) preloader.Request<TestAssetLoader>({leaf->path});
}

namespace {
bool g_hold = false;
std::vector<std::function<void()>>& HeldCompletions() {
    static std::vector<std::function<void()>> held;
    return held;
}
}  // namespace

int TestAssetLoader::loads = 0;

void TestAssetLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    ++loads;
    // The asset is set before the completion runs, so the callback finds it ready. It is just the
    // first requested name, or an empty string when there are no names. Holding delays only the
    // completion; the asset and the load count change at once.
    asset = std::make_shared<std::string>(names.empty() ? std::string() : names.front());
    if (g_hold) {
        HeldCompletions().push_back(std::move(onComplete));
    } else {
        onComplete();
    }
}

// Switching the hold off affects later loads only; completions already held still wait for
// ReleaseHeld.
void TestAssetLoader::Hold(bool hold) { g_hold = hold; }

int TestAssetLoader::ReleaseHeld() {
    // The list is emptied before any callback runs. A completion that starts another held load
    // then adds to the fresh list, not to the one being walked; that load waits for the next call
    // and is not in this count.
    auto held = std::move(HeldCompletions());
    HeldCompletions().clear();
    for (auto& complete : held) complete();
    return static_cast<int>(held.size());
}

std::shared_ptr<Scene2D::Node> TestLeafType::Create(
    IResourceSource*, const Scene2D::DescriptionPtr& description,
    const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent) {
    const auto* leaf = dynamic_cast<const TestLeafDescription*>(description.get());
    if (leaf == nullptr) return nullptr;
    // Thrown before the leaf or its transform is made, so a refused description leaves nothing
    // behind and `created` unchanged.
    if (!failFor.empty() && leaf->id == failFor) throw std::runtime_error("test leaf refused");
    auto node = TestLeafNode::Create(leaf->id, parent, leaf->layer, leaf->w, leaf->h);
    if (node) ++created;
    return node;
}

void TestLeafType::OnEnable() { Scene2D::RegisterNodeType<TestLeafDescription>(this); }
void TestLeafType::OnDisable() { Scene2D::UnregisterNodeType<TestLeafDescription>(this); }

void Describe(Common::ClassBuilder<TestLeafDescription>& b) {
    b.Name("Taleweave.Player.Tests.TestLeaf+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("layer", &TestLeafDescription::layer)
        .Field("w", &TestLeafDescription::w)
        .Field("h", &TestLeafDescription::h)
        .Field("path", &TestLeafDescription::path);
}

SceneWorld::SceneWorld() : log_(std::make_shared<Platform::CaptureSink>()) {
    Platform::WorldOptions options;
    options.logSink = log_;
    // Fixed seeds make random numbers and guids come out the same in each run.
    options.random = std::make_shared<Platform::SeededRandom>(7);
    options.guids = std::make_shared<Platform::SeededGuidSource>(7);
    world_ = std::make_unique<Platform::World>(std::move(options));
    RegisterScene2DTypes();
    Common::Register<TestLeafDescription>();
    types_ = &world_->CreateObject("node types");
    AddScene2DNodeTypes(*types_);
    leaf_ = &types_->AddComponent<TestLeafType>();
    // The table is static and outlives a world, so it is cleared at both ends: entries from
    // earlier nodes do not reach this world, and its own do not stay behind.
    Scene2D::Node::ClearRidTable();
}

SceneWorld::~SceneWorld() {
    // Done here and not left to member destruction, so that the table is cleared after the last
    // node is gone. `story_`, declared first, is destroyed last and still covers this teardown.
    world_.reset();  // components unregister their node types as they are disabled
    Scene2D::Node::ClearRidTable();
}

SceneFixture::SceneFixture(std::vector<std::pair<std::string, float>> layers)
    : camera(std::make_shared<OrthographicSceneCamera>()) {
    camera->SetOrthographicSize(9.6f);
    camera->SetPixelSize(1080, 1920);
    Platform::Object& holder = scene.World().CreateObject("scene");
    root = &SceneTransform::Create(scene.World(), "root", nullptr);
    scene2d = &holder.AddComponent<Scene2D>();
    scene2d->_root = root;
    scene2d->_mainCamera = camera;
    // Canvas size, layers and descriptions go through static functions of Scene2D, so they are not
    // passed to `scene2d` itself.
    Scene2D::SetCanvasSize(1080, 1920);
    Scene2D::LayerDescriptionList list;
    // The list keeps the order of the constructor's argument: by default "bg", then "fg".
    for (auto& [name, influence] : layers) {
        auto description = std::make_shared<Scene2D::LayerDescription>();
        description->name = name;
        description->influence = influence;
        list.push_back(description);
    }
    Scene2D::SetSceneLayers(list);
}

void SceneFixture::SetDescriptions(const Scene2D::DescriptionList& descriptions, std::function<void()> onFinish) {
    Scene2D::SetDescriptions(descriptions, std::move(onFinish));
}

Animator& SceneFixture::RunBatch(const Scene2D::CommandList& commands, IResourceSource* resources) {
    // Replaces the timeline of the previous batch, so later Ticks no longer advance that one.
    animator = std::make_shared<Animator>();
    Scene2D* module = scene2d;
    Animator* timeline = animator.get();
    IResourceSource& source = resources != nullptr ? *resources : this->resources;
    // The event holds the timeline by plain pointer, because a shared pointer inside the
    // animator's own event would keep the animator alive for ever. Commands are copied, but the
    // source is held by reference, so a test's own `resources` must outlive this event.
    animator->AddEvent(std::nullopt, 0.0f, [module, timeline, commands, &source](float) {
        module->BeginBatch(*timeline, commands, source);
    });
    // Applying happens now, whereas BeginBatch waits for the tick below.
    for (const auto& command : commands) scene2d->Apply(*animator, command, source);
    animator->Tick(0.0f);
    return *animator;
}

void SceneFixture::Tick(float dt) {
    if (animator) animator->Tick(dt);
    scene2d->UpdateModule(*animator, dt);
}

std::shared_ptr<Scene2D::SceneObject> SceneFixture::Object(const std::string& id) const {
    scene2d->SettleDrawOrder();  // ranks as a frame would show them
    return scene2d->FindObject(id);
}

namespace {
// Walks depth first and appends in child order, so a group's leaves appear where the group stands:
// children a, group (b, c), d give a, b, c, d. Nodes that are neither leaves nor transform nodes
// are passed over.
void CollectLeaves(const Scene2DNodes::TransformNodeInstance& node, std::vector<std::shared_ptr<TestLeafNode>>& out) {
    for (const auto& child : node.Children()) {
        if (auto leaf = std::dynamic_pointer_cast<TestLeafNode>(child)) out.push_back(leaf);
        if (auto group = std::dynamic_pointer_cast<Scene2DNodes::TransformNodeInstance>(child))
            CollectLeaves(*group, out);
    }
}
}  // namespace

// An unknown object id gives an empty list, the same as an object without leaves.
std::vector<std::shared_ptr<TestLeafNode>> SceneFixture::Leaves(const std::string& objectId) const {
    std::vector<std::shared_ptr<TestLeafNode>> out;
    if (auto object = Object(objectId)) CollectLeaves(*object->root, out);
    return out;
}

std::shared_ptr<Scene2DNodes::TransformNode::Description> MakeTransform(std::string id, float x, float y, float scale) {
    auto d = std::make_shared<Scene2DNodes::TransformNode::Description>();
    d->id = std::move(id);
    d->x = x;
    d->y = y;
    d->scale = scale;
    return d;
}

// `path` stays empty, so the leaf asks for no resource until a test sets one.
std::shared_ptr<TestLeafDescription> MakeLeaf(std::string id, std::string layer, float w, float h) {
    auto d = std::make_shared<TestLeafDescription>();
    d->id = std::move(id);
    d->layer = std::move(layer);
    d->w = w;
    d->h = h;
    return d;
}

}  // namespace Taleweave::Player::Testing
