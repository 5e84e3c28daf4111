/*
 * Turns grouping descriptions into live nodes and runs them: a node keeps one engine transform per
 * layer name and passes scene-wide calls on to its children. Setters store the value in the node
 * before pushing it to the transforms that exist, so that GetOrAdd can start a later one from the
 * same values. Walks over children are counted in a state shared by the tree, and a child taken
 * out meanwhile is parked there until the count is back at 0. Update follows a flat plan, built
 * again when the shared epoch has moved on; a change halfway through hands the rest of the frame
 * to ResumeWalk.
 */
#include "player/scene/transform_node.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "platform/core/world.h"
#include "player/scene/object_node.h"

namespace Taleweave::Player::Scene2DNodes {

// ---- the factory ----

std::optional<Scene2D::DescriptionList> TransformNode::Expand(const Scene2D::DescriptionPtr& description,
                                                              const Scene2D::Variables*) {
    // A null description fails the cast just as another kind does, so both end in the same answer.
    const auto* transform = dynamic_cast<const Description*>(description.get());
    if (transform == nullptr) return std::nullopt;
    // A copy of the list. A description without a list gives none here too, while one with an
    // empty list gives an empty list.
    return transform->children;
}

void TransformNode::Preload(IResourcePreloader&, const Scene2D::DescriptionPtr&) {}

std::shared_ptr<Scene2D::Node> TransformNode::Create(IResourceSource*, const Scene2D::DescriptionPtr& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    const auto* transform = dynamic_cast<const Description*>(description.get());
    if (transform == nullptr) return nullptr;
    // The node is already in the parent's list, and its OnAttached has run, before it gets its
    // place and scale. A layer transform made that early still gets them, as the setters push to
    // the transforms that exist.
    auto node = TransformNodeInstance::Create(transform->id, parent);
    node->SetX(transform->x);
    node->SetY(transform->y);
    node->SetScale(transform->scale);
    return node;
}

bool TransformNode::NeedsUnclampedBlend(const Scene2D::NodeDescription& description) {
    const auto* transform = dynamic_cast<const Description*>(&description);
    return transform != nullptr && Scene2D::NeedsUnclampedBlend(transform->children);
}

// The registration lasts while the component is enabled. Both calls name this component, so
// disabling one that came second for the same description type leaves the first in place.
void TransformNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void TransformNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

void TransformNode::Description::AddChild(Scene2D::DescriptionPtr child) {
    if (!children) children.emplace();
    children->push_back(std::move(child));
}

// ---- the live node ----

struct TransformNodeInstance::WalkState {
    // Goes above 1 when walks nest. While it is above 0, DropChildren parks what it takes out in
    // `retired`, and the guard that brings it back to 0 lets go of that list.
    int walks = 0;
    ChildList retired;
    // Raised by every change that a plan went through: plans made before are stale.
    std::uint64_t planEpoch = 1;
    // The nodes whose plan is being followed (a plan in use is not made anew under it).
    std::vector<const TransformNodeInstance*> following;
    // The states of subtrees that joined this tree while one of their walks ran, kept for it.
    std::vector<std::shared_ptr<WalkState>> joined;
};

// Links upward only; Attach puts the node in the parent's list. The parent link is weak, so
// `hasParent_` remembers that there was one: a node whose parent has been freed is not taken for a
// top node by GetOrAdd.
TransformNodeInstance::TransformNodeInstance(std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent)
    : Scene2D::Node(id),
      parent_(parent),
      hasParent_(parent != nullptr),
      walk_(parent ? parent->walk_ : std::make_shared<WalkState>()) {
    firstChildRoom_.reserve(1);
}

TransformNodeInstance::~TransformNodeInstance() = default;

std::shared_ptr<TransformNodeInstance> TransformNodeInstance::Create(
    std::string_view id, const std::shared_ptr<TransformNodeInstance>& parent) {
    return Attach(std::make_shared<TransformNodeInstance>(id, parent), parent);
}

void TransformNodeInstance::ThrowChildrenChanged() {
    throw std::logic_error("the children of a scene node changed while they were walked");
}

void TransformNodeInstance::SetX(float x) {
    position_.x = x;
    ApplyPosition();
}

void TransformNodeInstance::SetY(float y) {
    position_.y = y;
    ApplyPosition();
}

void TransformNodeInstance::SetPosition(Platform::Vector2 position) {
    position_.x = position.x;
    position_.y = position.y;
    ApplyPosition();
}

void TransformNodeInstance::SetRotation(float degrees) {
    rotation_.z = degrees;
    for (const auto& [name, handle] : layers_) {
        // A handle whose transform has been destroyed gives null and is passed over.
        if (SceneTransform* t = handle.Get()) t->SetLocalEulerAngles(rotation_);
    }
}

void TransformNodeInstance::SetScale(float scale) {
    scale_.y = scale;
    ApplyScale();
}

void TransformNodeInstance::SetFlip(bool flip) {
    flip_ = flip;
    ApplyScale();
}

void TransformNodeInstance::ApplyPosition() {
    for (const auto& [name, handle] : layers_) {
        if (SceneTransform* t = handle.Get()) t->SetLocalPosition(position_);
    }
}

void TransformNodeInstance::ApplyScale() {
    // y keeps the plain size and x carries the mirroring: scale 2 with flip on gives (-2, 2, 1),
    // and Scale() still answers 2 from y.
    scale_.x = flip_ ? -scale_.y : scale_.y;
    scale_.z = 1.0f;
    for (const auto& [name, handle] : layers_) {
        if (SceneTransform* t = handle.Get()) t->SetLocalScale(scale_);
    }
}

void TransformNodeInstance::SetZ(float z) {
    position_.z = z;
    ApplyPosition();
}

void TransformNodeInstance::SetActive(bool active) {
    // Only a real change makes plans stale. Setting the same state every frame would otherwise
    // cost a new plan every frame.
    if (active_ != active) ChangedForPlans();
    active_ = active;
    for (const auto& [name, handle] : layers_) {
        if (SceneTransform* t = handle.Get()) t->SetActive(active);
    }
}

void TransformNodeInstance::ResetTransform() {
    position_.x = 0.0f;
    position_.y = 0.0f;
    ApplyPosition();
    SetRotation(0.0f);
    // With mirroring on, this first pass pushes (-1, 1, 1); the pass after `flip_` is cleared
    // leaves (1, 1, 1).
    scale_.y = 1.0f;
    ApplyScale();
    flip_ = false;
    ApplyScale();
}

const TransformNodeInstance::ChildList& TransformNodeInstance::Children() const {
    // One empty list for all nodes without children, so that a reference can be returned. For
    // other nodes the reference is to the live list, which later additions and removals change.
    static const ChildList kEmpty;
    return children_ ? *children_ : kEmpty;
}

void TransformNodeInstance::AddChild(const std::shared_ptr<Scene2D::Node>& child) {
    // Moves the reserved buffer into the list, so the first child needs no allocation of its own.
    if (!children_) children_.emplace(std::move(firstChildRoom_));
    // A group built with this node as its parent took over `walk_` in its constructor and has
    // nothing to join. One made alone or in another tree still counts its walks elsewhere. Leaves
    // and null entries fail the cast and are just appended.
    if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get()); group != nullptr && group->walk_ != walk_) {
        group->JoinWalkState(walk_);
    }
    children_->push_back(child);
    // Tells a walk in progress that its list changed: it noted version 2, finds 3 before its next
    // child, and throws.
    ++childrenVersion_;
    ChangedForPlans();
}

void TransformNodeInstance::RemoveChild(const std::shared_ptr<Scene2D::Node>& child) {
    if (!children_) return;
    auto it = std::find(children_->begin(), children_->end(), child);
    // Nothing was removed, so neither version nor epoch moves and a walk in progress goes on.
    if (it == children_->end()) return;
    DropChildren(it, it + 1);
}

void TransformNodeInstance::JoinWalkState(const std::shared_ptr<WalkState>& state) {
    if (walk_ == state) return;
    // The guards of walks still running hold a plain reference to the old state. Once the nodes
    // have moved over, nothing else might own it, so the new state keeps it alive.
    if (walk_ && walk_->walks > 0) state->joined.push_back(walk_);
    walk_ = state;
    // Both trees count from 1, so an old plan of epoch 1 could pass for a current one in a new
    // tree that is also at 1.
    plan_.epoch = 0;  // made under the other tree's epochs
    if (children_) {
        for (const auto& child : *children_) {
            if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) group->JoinWalkState(state);
        }
    }
}

namespace {
// Grouping nodes whose Update is the plain walk over the children, and so can be flattened.
bool IsPlainGroup(const Scene2D::Node& node) {
    // Compares the exact type. A dynamic_cast would also accept subclasses, whose Update or child
    // handling may differ from the plain walk.
    const std::type_info& type = typeid(node);
    return type == typeid(TransformNodeInstance) || type == typeid(Scene2D::ObjectNode);
}
}  // namespace

bool TransformNodeInstance::PlainGroup() const {
    // Comparing types compares their names: once per node, not once per frame.
    if (plainGroup_ < 0) plainGroup_ = IsPlainGroup(*this) ? 1 : 0;
    // Found on first use and not in the constructor, where typeid would still name the base class.
    return plainGroup_ == 1;
}

void TransformNodeInstance::ChangedForPlans() const {
    // A node no plan has gone through cannot make one wrong, so building a scene before its first
    // Update leaves the epoch alone.
    if (planned_) ++walk_->planEpoch;
}

TransformNodeInstance::WalkGuard::WalkGuard(WalkState& state) : state_(state) { ++state_.walks; }

TransformNodeInstance::WalkGuard::~WalkGuard() {
    // Only the outermost guard goes on: of three nested walks the inner two leave with 2 and 1
    // still counted.
    if (--state_.walks > 0 || state_.retired.empty()) return;
    // Freeing a node may run code that walks again (and may free this state with the last
    // node of its tree): let go of a moved-out list, touching the state no more.
    ChildList released = std::move(state_.retired);
    // A moved-from vector may hold anything; this makes it surely empty before `released` frees
    // the nodes at the end of the scope.
    state_.retired.clear();
}

void TransformNodeInstance::DropChildren(ChildList::iterator first, ChildList::iterator last) {
    if (first == last) return;
    if (walk_->walks > 0) {
        // Moving the pointers out leaves null entries for erase to remove, so the nodes themselves
        // live on. Without this a node that takes itself out in its own Update would be freed
        // while that Update is still on the stack.
        walk_->retired.insert(walk_->retired.end(), std::make_move_iterator(first), std::make_move_iterator(last));
    }
    children_->erase(first, last);
    ++childrenVersion_;
    ChangedForPlans();
}

std::shared_ptr<TransformNodeInstance> TransformNodeInstance::Root() {
    auto current = std::static_pointer_cast<TransformNodeInstance>(shared_from_this());
    while (true) {
        auto parent = current->Parent();
        // For top > child > grandchild, grandchild moves up to child, whose parent is the top, and
        // child is the answer.
        if (!parent || !parent->Parent()) return current;
        current = std::move(parent);
    }
}

namespace {

std::shared_ptr<Scene2D::Node> FindByRid(const std::shared_ptr<Scene2D::Node>& node, int rid) {
    // Lists may hold null entries, as AddChild accepts them.
    if (!node) return nullptr;
    if (node->rid == rid) return node;
    const auto* group = dynamic_cast<const TransformNodeInstance*>(node.get());
    if (group == nullptr) return nullptr;
    for (const auto& child : group->Children()) {
        if (auto found = FindByRid(child, rid)) return found;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<Scene2D::Node> TransformNodeInstance::FindNode(std::string_view id) {
    // With false an unknown id is not entered in the table but answered with a negative number,
    // which spares the search.
    const int wanted = Scene2D::Node::GetRid(id, false);
    if (wanted < 0) return nullptr;
    return FindByRid(shared_from_this(), wanted);
}

std::shared_ptr<Scene2D::Node> TransformNodeInstance::FindChild(std::string_view id) const {
    if (!children_) return nullptr;
    const int wanted = Scene2D::Node::GetRid(id, false);
    if (wanted < 0) return nullptr;
    for (const auto& child : *children_) {
        if (child && child->rid == wanted) return child;
    }
    return nullptr;
}

SceneTransform* TransformNodeInstance::FindLayerTransform(std::string_view layer) const {
    if (layer.empty()) return nullptr;
    auto it = layers_.find(layer);
    return it == layers_.end() ? nullptr : it->second.Get();
}

void TransformNodeInstance::PruneChildren(const std::set<int>& keep) {
    if (!children_) return;
    // Counts down, 2, 1, 0 for three children, so that taking one out moves none of those still to
    // be looked at.
    for (std::size_t i = children_->size(); i-- > 0;) {
        if (i >= children_->size()) continue;  // a destroyed child shortened the list
        // An own reference, since Destroy may run code that takes the child out of the list.
        const std::shared_ptr<Scene2D::Node> child = (*children_)[i];
        // A listed node below an unlisted one goes with its parent, because only kept groups are
        // looked into.
        if (child && keep.count(child->rid) != 0) {
            if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) group->PruneChildren(keep);
            continue;
        }
        if (child) child->Destroy();
        // Destroy may have changed the list, so the entry is removed only if the child is still at
        // this place. Null entries match as well and are dropped.
        if (i < children_->size() && (*children_)[i] == child) {
            const auto at = children_->begin() + static_cast<std::ptrdiff_t>(i);
            DropChildren(at, at + 1);
        }
    }
}

SceneTransform* TransformNodeInstance::GetOrAdd(const std::string& layer) {
    if (layer.empty()) return nullptr;
    if (auto it = layers_.find(layer); it != layers_.end()) return it->second.Get();

    SceneTransform* parentTransform = nullptr;
    Platform::World* world = nullptr;
    if (hasParent_) {
        auto parent = parent_.lock();
        if (!parent) return nullptr;
        // Climbs to the top and makes the transforms on the way back down, parents first. If an
        // ancestor cannot supply the layer, no entry is stored on the way, so a later request
        // tries again.
        parentTransform = parent->GetOrAdd(layer);
        if (parentTransform == nullptr) return nullptr;
        world = &parentTransform->GetWorld();
    } else {
        world = topWorld_;
        if (world == nullptr) return nullptr;
    }

    SceneTransform& made = SceneTransform::Create(*world, std::string(), parentTransform);
    if (parentTransform != nullptr) made.SetRenderLayer(parentTransform->RenderLayer());
    // Gives the new transform what the setters stored so far; otherwise it would differ from the
    // node's other layers until the next setter call.
    made.SetActive(active_);
    made.SetLocalPosition(position_);
    made.SetLocalEulerAngles(rotation_);
    made.SetLocalScale(scale_);
    layers_.insert_or_assign(layer, Platform::Handle<SceneTransform>(&made));
    return &made;
}

void TransformNodeInstance::SetLayerColor(const std::string& layer, Platform::Color color, float saturation) {
    // Passed on and not kept, as are animations and variables below: a child added later does not
    // learn of earlier calls. Hidden groups pass them on too.
    ForEachChild([&](Scene2D::Node& child) { child.SetLayerColor(layer, color, saturation); });
}

void TransformNodeInstance::Animate(const std::string& animation, float t) {
    ForEachChild([&](Scene2D::Node& child) { child.Animate(animation, t); });
}

void TransformNodeInstance::SetVariables(const Scene2D::Variables& variables) {
    ForEachChild([&](Scene2D::Node& child) { child.SetVariables(variables); });
}

void TransformNodeInstance::Update(float dt) {
    if (!active_) return;
    // Only plain groups follow plans (so that what other kinds change below themselves, as
    // often as every frame, makes no plan stale); and a node reached again from a node its
    // own plan calls walks as usual.
    WalkState& walk = *walk_;
    if (!PlainGroup() || std::find(walk.following.begin(), walk.following.end(), this) != walk.following.end()) {
        ForEachChild([&](Scene2D::Node& child) { child.Update(dt); });
        return;
    }
    // `planEpoch` starts at 1 and grows, so the 0 of a plan never made, or given up, does not
    // match it.
    if (plan_.epoch != walk.planEpoch) BuildPlan();
    // Following a plan counts as a walk, which keeps the plain pointers in the entries valid: a
    // node taken out on the way is parked, not freed.
    const WalkGuard guard(walk);
    walk.following.push_back(this);
    // Declared after the guard and so run before it: the guard may free nodes and, with the last
    // of them, the state that holds `following`. It also runs when a target throws.
    struct Done {
        WalkState& walk;
        ~Done() { walk.following.pop_back(); }
    } done{walk};
    const std::uint64_t epoch = plan_.epoch;
    const PlanEntry* entries = plan_.entries.data();
    const std::size_t size = plan_.entries.size();
    bool idleFound = false;
    for (std::size_t i = 0; i < size; ++i) {
        Scene2D::Node* target = entries[i].target;
        // Entries without a target are the outer loops of a path, there for ResumeWalk.
        if (target == nullptr) continue;
        target->Update(dt);
        if (walk.planEpoch != epoch) {
            // Something on the way changed: the ordinary walk goes on from here.
            ResumeWalk(entries + i, dt);
            return;
        }
        idleFound = idleFound || target->IdleUpdate();
    }
    // A node left out as idle gets no Update from this plan for as long as the plan holds, so
    // IdleUpdate may answer true only for a node that can do without it.
    if (idleFound) plan_.epoch = 0;  // made again without the nodes that do nothing
}

void TransformNodeInstance::BuildPlan() {
    plan_.entries.clear();
    planned_ = true;
    std::vector<PlanEntry> path;
    CollectPlan(path, plan_.entries);
    plan_.epoch = walk_->planEpoch;
}

void TransformNodeInstance::CollectPlan(std::vector<PlanEntry>& path, std::vector<PlanEntry>& out) {
    if (!children_) return;
    const auto count = static_cast<std::uint32_t>(children_->size());
    for (std::uint32_t i = 0; i < count; ++i) {
        Scene2D::Node* child = (*children_)[i].get();
        if (child == nullptr) continue;
        // The path mirrors the loops open at this point, one entry for each group on the way down.
        path.push_back({nullptr, this, i, count, 0, childrenVersion_});
        if (IsPlainGroup(*child)) {
            auto& group = static_cast<TransformNodeInstance&>(*child);
            // Marked even when hidden and so not entered; otherwise showing the group later would
            // not make this plan stale.
            group.planned_ = true;
            if (group.active_) group.CollectPlan(path, out);
        } else if (!child->IdleUpdate()) {
            // The whole path is stored for each target. With top holding [a, y] and a holding [x],
            // the entries are (top, 0), (a, 0, x with depth 2), (top, 1, y with depth 1).
            out.insert(out.end(), path.begin(), path.end());
            out.back().target = child;
            out.back().depth = static_cast<std::uint32_t>(path.size());
        }
        path.pop_back();
    }
}

void TransformNodeInstance::ResumeWalk(const PlanEntry* last, float dt) {
    // The loops of the path, innermost first, each from the child after the one it was on,
    // as the ordinary walk would go on.
    for (std::uint32_t level = 0; level < last->depth; ++level) {
        // Stepping back from the target climbs the path: after x of depth 2 in the example above,
        // a goes on from index 1, then top from index 1, which is y.
        const PlanEntry& loop = *(last - level);
        const TransformNodeInstance& group = *loop.group;
        for (std::uint32_t i = loop.index + 1; i < loop.count; ++i) {
            // Checked only before a further child, as in AnyChild: a change made by the last child
            // of a list raises no error. Whether the group is still shown is not asked, since the
            // ordinary walk reads that only on entering.
            if (group.childrenVersion_ != loop.version) ThrowChildrenChanged();
            if (Scene2D::Node* child = (*group.children_)[i].get()) child->Update(dt);
        }
    }
}

bool TransformNodeInstance::GetBounds(Platform::Bounds& bounds) {
    bounds = Platform::Bounds{};
    bool any = false;
    ForEachChild([&](Scene2D::Node& child) {
        Platform::Bounds box;
        if (!child.GetBounds(box)) return;
        // The first box is taken as it is. Merged with the empty start value, a lone box from 10
        // to 11 would stretch back to 0.
        bounds = any ? Encapsulate(bounds, box) : box;
        any = true;
    });
    return any;
}

bool TransformNodeInstance::HitTest(Platform::Vector2 point) {
    return AnyChild([point](Scene2D::Node& child) { return child.HitTest(point); });
}

std::optional<std::vector<std::string>> TransformNodeInstance::GetLayers() {
    std::optional<std::vector<std::string>> result;
    ForEachChild([&](Scene2D::Node& child) {
        auto names = child.GetLayers();
        if (!names) return;
        if (!result) result.emplace();
        for (auto& name : *names) {
            // Keeps the first appearance of a name, so the order is that of the children.
            if (std::find(result->begin(), result->end(), name) == result->end()) result->push_back(std::move(name));
        }
    });
    return result;
}

void TransformNodeInstance::Destroy() {
    // The hidden state is also stored, so a transform made after Destroy starts hidden. The node
    // stays in its parent's list; taking it out is up to the caller.
    SetActive(false);
    ForEachChild([](Scene2D::Node& child) { child.Destroy(); });
    // Emptied only after the walk: a change during it would end it with an error.
    if (children_) DropChildren(children_->begin(), children_->end());
    for (const auto& [name, handle] : layers_) {
        if (SceneTransform* t = handle.Get()) {
            t->SetActive(false);
            t->DestroyObject();
        }
    }
    // Without this GetOrAdd would find the old entries and answer with their dead handles instead
    // of making new transforms.
    layers_.clear();
}

void Describe(Common::ClassBuilder<TransformNode::Description>& b) {
    b.Name("Taleweave.Player.Scene2DNodes.TransformNode+Description")
        .Alias("Taleweave.Player.TransformNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("x", &TransformNode::Description::x)
        .Field("y", &TransformNode::Description::y)
        .Field("scale", &TransformNode::Description::scale)
        .Field("children", &TransformNode::Description::children);
}

}  // namespace Taleweave::Player::Scene2DNodes
