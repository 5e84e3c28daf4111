#pragma once
// TransformNode: the node component that builds grouping nodes. A TransformNode::Description
// in the scene data becomes a TransformNode::Instance that only places, scales and groups the
// nodes built from its `children`.
//
// TransformNode::Instance (TransformNodeInstance) is the live grouping node of the scene tree
// and the base of every grouping node: object roots, the camera node, sequences, anchors. It
// owns one engine transform per layer name that something below it asked for, each under the
// parent node's transform of that name, so the node tree is mirrored once per layer and every
// copy carries the same position, rotation, scale, mirroring and shown state. Scene-wide
// operations (variables, animations, the per-frame update, layer colours, bounds, hit tests,
// destruction) reach the drawing nodes by being passed on through grouping nodes.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "platform/core/handle.h"
#include "player/scene/node_description.h"
#include "player/scene/node_type.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"

namespace Taleweave::Player::Scene2DNodes {

class TransformNodeInstance;

class TransformNode final : public Platform::Cloneable<TransformNode>, public Scene2D::INodeType {
public:
    class Description;
    using Instance = TransformNodeInstance;

    // The description's `children` when it is a TransformNode::Description, else none.
    std::optional<Scene2D::DescriptionList> Expand(const Scene2D::DescriptionPtr& description,
                                                   const Scene2D::Variables* variables) override;
    // A transform needs no resources.
    void Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) override;
    // A new node with the description's id under `parent`, at its `x`, `y` and `scale`; none
    // for another kind of description.
    std::shared_ptr<Scene2D::Node> Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
    // Whether a child needs it.
    bool NeedsUnclampedBlend(const Scene2D::NodeDescription& description) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class TransformNode::Description : public Scene2D::NodeDescription {
public:
    // Appends `child`, making the list first when there is none.
    void AddChild(Scene2D::DescriptionPtr child);

    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    std::optional<Scene2D::DescriptionList> children;
};

class TransformNodeInstance : public Scene2D::Node {
public:
    using ChildList = std::vector<std::shared_ptr<Scene2D::Node>>;
    using LayerMap = Common::OrderedMap<std::string, Platform::Handle<SceneTransform>>;

    // Made through Create (or a subclass's), which appends the finished node to `parent`.
    TransformNodeInstance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent);
    ~TransformNodeInstance() override;

    static std::shared_ptr<TransformNodeInstance> Create(std::string_view id,
                                                         const std::shared_ptr<TransformNodeInstance>& parent);
    // The second step of making any node: appends it to `parent` (through the parent's virtual
    // AddChild, so a parent of a subclass reacts to its new child) and runs its OnAttached.
    template <class T>
    static std::shared_ptr<T> Attach(std::shared_ptr<T> node, const std::shared_ptr<TransformNodeInstance>& parent) {
        if (parent) parent->AddChild(node);
        node->OnAttached();
        return node;
    }

    // ---- transform: the setters apply to every layer transform at once ----
    float X() const { return position_.x; }
    void SetX(float x);
    float Y() const { return position_.y; }
    void SetY(float y);
    Platform::Vector2 Position() const { return {position_.x, position_.y}; }
    void SetPosition(Platform::Vector2 position);
    float Z() const { return position_.z; }
    float Rotation() const { return rotation_.z; }  // degrees about the view axis
    void SetRotation(float degrees);
    float Scale() const { return scale_.y; }  // never negated by mirroring
    void SetScale(float scale);
    bool Flip() const { return flip_; }
    void SetFlip(bool flip);
    bool Active() const { return active_; }
    // None for a node without a parent.
    std::shared_ptr<TransformNodeInstance> Parent() const { return parent_.lock(); }
    // The world in which a node without a parent makes its layer transforms (the camera node
    // takes that of its layers); a top node without one makes none. `world` outlives the node.
    void SetTopWorld(Platform::World* world) { topWorld_ = world; }

    // ---- tree ----
    // The children in list order; empty when the node has no list.
    const ChildList& Children() const;
    // The ancestor directly below the top of the tree (the node itself when it is the top or
    // directly below it): in the scene, the root node of the node's scene object.
    std::shared_ptr<TransformNodeInstance> Root();
    // The first node with that id in this subtree (this node included), depth first, parents
    // before children; leaf nodes are not looked into. None for an id never registered.
    std::shared_ptr<Scene2D::Node> FindNode(std::string_view id);
    // The first direct child with that id, or none.
    std::shared_ptr<Scene2D::Node> FindChild(std::string_view id) const;
    // This node's existing transform for the layer, or none; never makes one.
    SceneTransform* FindLayerTransform(std::string_view layer) const;
    const LayerMap& LayerTransforms() const { return layers_; }
    // Destroys and removes, from the last child to the first, every child whose rid is not
    // in `keep`; kept grouping children are pruned with the same set.
    void PruneChildren(const std::set<int>& keep);

    // ---- the node operations ----
    void SetZ(float z) override;
    void SetActive(bool active) override;
    void SetLayerColor(const std::string& layer, Platform::Color color, float saturation) override;
    void Animate(const std::string& animation, float t) override;
    void SetVariables(const Scene2D::Variables& variables) override;
    bool GetBounds(Platform::Bounds& bounds) override;
    bool HitTest(Platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    void Update(float dt) override;
    void Destroy() override;

    // The node's engine transform for `layer`, made on first request under the parent's
    // transform of that name; none for an empty name or a layer no ancestor can supply.
    virtual SceneTransform* GetOrAdd(const std::string& layer);
    // Position x and y 0 (z kept), rotation 0, scale 1, mirroring off.
    virtual void ResetTransform();
    // Removes the first entry of `child`; the child keeps its parent link and engine objects.
    virtual void RemoveChild(const std::shared_ptr<Scene2D::Node>& child);
    // Appends `child` (duplicates are allowed).
    virtual void AddChild(const std::shared_ptr<Scene2D::Node>& child);

protected:
    virtual void ApplyScale();
    virtual void ApplyPosition();

    // Calls `f` on every child in list order; a change of the list during the walk ends it
    // with a std::logic_error. The children are not copied: a node taken out of any list
    // while a walk runs is kept alive until the outermost walk has ended.
    template <class F>
    void ForEachChild(F&& f) const {
        AnyChild([&f](Scene2D::Node& child) {
            f(child);
            return false;
        });
    }
    // The same walk, ended by the first child for which `f` answers true; whether one did.
    template <class F>
    bool AnyChild(F&& f) const {
        if (!children_) return false;
        const WalkGuard guard(*walk_);
        const std::uint64_t version = childrenVersion_;
        const std::size_t count = children_->size();
        for (std::size_t i = 0; i < count; ++i) {
            if (childrenVersion_ != version) ThrowChildrenChanged();
            if (Scene2D::Node* child = (*children_)[i].get(); child != nullptr && f(*child)) return true;
        }
        return false;
    }
    [[noreturn]] static void ThrowChildrenChanged();

    Platform::Vector3 position_{};
    Platform::Vector3 rotation_{};
    Platform::Vector3 scale_{1.0f, 1.0f, 1.0f};
    bool flip_ = false;
    std::weak_ptr<TransformNodeInstance> parent_;
    bool hasParent_ = false;
    Platform::World* topWorld_ = nullptr;
    bool active_ = true;
    LayerMap layers_;
    std::optional<ChildList> children_;
    std::uint64_t childrenVersion_ = 0;
    // Room for the first child, reserved with the node and taken over by the list when it is
    // made: it lies beside the node in memory, so that a walk finds both together.
    ChildList firstChildRoom_;

private:
    // The per-frame walk of Update made flat: the nodes below whose Update does something,
    // reached through plain grouping nodes that are shown, in the order the walk reaches them,
    // each with the path of loops that leads to it. It holds while no node it went through
    // changed its children or its shown state (which makes every plan stale); a change made
    // during the walk hands the rest of it to the ordinary walk, from the same place.
    struct PlanEntry {
        Scene2D::Node* target = nullptr;  // on the last entry of a node's path
        const TransformNodeInstance* group = nullptr;
        std::uint32_t index = 0;    // of the child taken in `group`'s list
        std::uint32_t count = 0;    // the list's size when the walk entered it
        std::uint32_t depth = 0;    // on the last entry: the entries of the path
        std::uint64_t version = 0;  // the list's version when the walk entered it
    };
    struct Plan {
        std::uint64_t epoch = 0;
        std::vector<PlanEntry> entries;
    };
    void BuildPlan();
    void CollectPlan(std::vector<PlanEntry>& path, std::vector<PlanEntry>& out);
    // The ordinary walk from just after the node that `last` (the end of its path) leads to.
    static void ResumeWalk(const PlanEntry* last, float dt);
    // A change to this node's children or shown state that the plans went through.
    void ChangedForPlans() const;

    // What the walks of one tree share: the walks in progress, the nodes taken out of a list
    // meanwhile, the plans' epoch and the nodes whose plan is being followed. Every node of a
    // tree holds it; a node added under another tree's node joins that tree's, with its subtree.
    struct WalkState;
    // Counts the walks over children in progress in the tree, so that nodes taken out of a
    // list meanwhile stay alive until the last one ends. Nothing is written to the node being
    // walked.
    class WalkGuard {
    public:
        explicit WalkGuard(WalkState& state);
        ~WalkGuard();
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        WalkState& state_;
    };
    // This node and the transform nodes below it take `state` as their tree's.
    void JoinWalkState(const std::shared_ptr<WalkState>& state);
    // Takes children out of the list from `first` to `last`: freed at once, or, while a walk
    // runs, when it has ended.
    void DropChildren(ChildList::iterator first, ChildList::iterator last);

    // Whether this node is a plain group (see Update), found once: its type does not change.
    bool PlainGroup() const;

    std::shared_ptr<WalkState> walk_;
    Plan plan_;
    mutable bool planned_ = false;    // some plan went through this node
    mutable int8_t plainGroup_ = -1;  // not known yet
};

void Describe(Common::ClassBuilder<TransformNode::Description>& b);

}  // namespace Taleweave::Player::Scene2DNodes
