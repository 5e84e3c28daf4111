/*
 * Moves, orders, searches and activates the nodes of the tree, keeping each child's cached index
 * in step with its place in the parent's list. An edit moves the owning pointers in a list without
 * holes, renumbers what shifted and then calls TreeChanged on the world. Where activity may have
 * changed, a refresh follows; it comes last because it can run component callbacks, which may edit
 * the tree again. Roots hang under a hidden root object, so the same code moves and orders them.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace Taleweave::Platform {

Object::Object(World& world, std::string name)
    : children_(Detail::ArenaAllocator<std::unique_ptr<Object>>(world.arena_.Get())),
      components_(Detail::ArenaAllocator<std::unique_ptr<Component>>(world.arena_.Get())),
      world_(&world),
      name_(std::move(name)) {}

Object::~Object() {
    // As the members would go (the components, then the children, each in order), asking
    // for the children's memory ahead.
    components_.clear();
    for (size_t i = 0; i < children_.size(); ++i) {
        PrefetchChildren(i);
        children_[i].reset();
    }
}

Detail::ObjectArena* Object::Arena() const { return world_->arena_.Get(); }

Object* Object::Parent() const { return parent_ == world_->root_.get() ? nullptr : parent_; }

bool Object::ActiveInHierarchy() const {
    if (IsDestroyed()) return false;
    for (const Object* o = this; o != nullptr; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void Object::SetActive(bool active) {
    if (IsDestroyed() || activeSelf_ == active) return;
    activeSelf_ = active;
    world_->TreeChanged();
    world_->RefreshSubtree(*this);
}

bool Object::SetParent(Object* parent, int index) {
    Object* target = parent != nullptr ? parent : world_->root_.get();
    // parent_ is null for the hidden root and for a detached object: neither sits in a list it
    // could be taken from.
    if (IsDestroyed() || parent_ == nullptr || target->IsDestroyed() || target->world_ != world_) return false;
    for (const Object* o = target; o != nullptr; o = o->parent_) {
        if (o == this) return false;
    }
    Object& from = *parent_;
    from.Kids();
    const size_t was = from.IndexOf(*this);
    std::unique_ptr<Object> self = std::move(from.children_[was]);
    from.children_.erase(from.children_.begin() + static_cast<std::ptrdiff_t>(was));
    from.Renumber(was);
    // Read after the removal, so within one parent the index counts the remaining siblings: in [a,
    // b, c], moving a to index 1 gives [b, a, c], and 2 or more puts it last.
    const auto& into = target->Kids();
    const size_t at = index < 0 ? into.size() : std::min(static_cast<size_t>(index), into.size());
    target->children_.insert(target->children_.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
    target->Renumber(at);
    parent_ = target;
    world_->TreeChanged();
    world_->RefreshSubtree(*this);
    return true;
}

void Object::CloseHoles() const {
    std::erase(children_, nullptr);
    holes_ = 0;
    Renumber(0);
}

void Object::Renumber(size_t first) const {
    for (size_t i = first; i < children_.size(); ++i) {
        if (children_[i]) children_[i]->indexInParent_ = i;
    }
}

size_t Object::IndexOf(const Object& child) const {
    const size_t hint = child.indexInParent_;
    // The cached index counts if the entry there is this very child. Otherwise the list is
    // searched, and a result equal to its size means not found.
    if (hint < children_.size() && children_[hint].get() == &child) return hint;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == &child) return i;
    }
    return children_.size();
}

void Object::AppendChild(std::unique_ptr<Object> child) {
    child->indexInParent_ = children_.size();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::vector<Object*> Object::Children() const {
    const auto& kids = Kids();
    std::vector<Object*> out;
    out.reserve(kids.size());
    for (const auto& c : kids) out.push_back(c.get());
    return out;
}

Object* Object::FindChild(std::string_view path) const {
    const Object* at = this;
    while (true) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        // An empty part ends the search, so "", "b//c" and "b/" find nothing.
        if (name.empty()) return nullptr;
        const Object* next = nullptr;
        for (const auto& c : at->Kids()) {
            // The first match is final: if it lacks the rest of the path, a later sibling of the
            // same name is not tried.
            if (c->name_ == name) {
                next = c.get();
                break;
            }
        }
        if (next == nullptr) return nullptr;
        if (slash == std::string_view::npos) return const_cast<Object*>(next);
        at = next;
        path.remove_prefix(slash + 1);
    }
}

int Object::SiblingIndex() const {
    if (parent_ == nullptr) return -1;
    const auto& siblings = parent_->Kids();
    const size_t at = parent_->IndexOf(*this);
    return at < siblings.size() ? static_cast<int>(at) : -1;
}

void Object::SetSiblingIndex(int index) {
    // SiblingIndex goes through Kids, which closes the holes, so children_ can be used directly
    // below.
    const int from = SiblingIndex();
    if (from < 0) return;
    auto& siblings = parent_->children_;
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (to == from) return;
    auto first = siblings.begin();
    // With [a, b, c, d], moving 3 to 1 gives [a, d, b, c] and 0 to 2 gives [b, c, a, d]; the
    // others keep their order.
    if (to < from) std::rotate(first + to, first + from, first + from + 1);
    else std::rotate(first + from, first + from + 1, first + to + 1);
    parent_->Renumber(static_cast<size_t>(std::min(from, to)));
    world_->TreeChanged();
}

Component& Object::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    c.world_ = world_;
    components_.push_back(std::move(component));
    world_->Attached(c);
    ++componentsVersion_;
    world_->TreeChanged();  // even on an inactive object: what it is made of changed
    // A component added to a destroyed object is marked destroyed at once and gets no refresh.
    if (IsDestroyed()) {
        c.MarkDestroyed();
    } else {
        world_->RefreshComponent(c);
    }
    return c;
}

RoutineHandle Object::StartRoutine(Routine routine) { return world_->StartRoutine(*this, nullptr, std::move(routine)); }

}  // namespace Taleweave::Platform
