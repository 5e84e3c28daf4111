#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/world.h"

namespace Taleweave::Platform {

Object::~Object() = default;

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
    world_->RefreshSubtree(*this);
}

bool Object::SetParent(Object* parent, int index) {
    Object* target = parent != nullptr ? parent : world_->root_.get();
    if (IsDestroyed() || parent_ == nullptr || target->IsDestroyed() || target->world_ != world_) return false;
    for (const Object* o = target; o != nullptr; o = o->parent_) {
        if (o == this) return false;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    std::unique_ptr<Object> self = std::move(*it);
    siblings.erase(it);
    auto& into = target->children_;
    const size_t at = index < 0 ? into.size() : std::min(static_cast<size_t>(index), into.size());
    into.insert(into.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
    parent_ = target;
    world_->RefreshSubtree(*this);
    return true;
}

std::vector<Object*> Object::Children() const {
    std::vector<Object*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

Object* Object::FindChild(std::string_view path) const {
    const Object* at = this;
    while (true) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty()) return nullptr;
        const Object* next = nullptr;
        for (const auto& c : at->children_) {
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
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void Object::SetSiblingIndex(int index) {
    const int from = SiblingIndex();
    if (from < 0) return;
    auto& siblings = parent_->children_;
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (to == from) return;
    auto first = siblings.begin();
    if (to < from) std::rotate(first + to, first + from, first + from + 1);
    else std::rotate(first + from, first + from + 1, first + to + 1);
}

void Object::SetAsLastSibling() {
    if (parent_ != nullptr) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

Component& Object::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    if (IsDestroyed()) {
        c.MarkDestroyed();
    } else {
        world_->RefreshComponent(c);
    }
    return c;
}

RoutineHandle Object::StartRoutine(Routine routine) { return world_->StartRoutine(*this, nullptr, std::move(routine)); }

void Object::StopRoutine(const RoutineHandle& routine) { world_->StopRoutine(routine); }

void Object::StopAllRoutines() { world_->StopRoutinesOf(*this); }

}  // namespace Taleweave::Platform
