/*
 * Sizes and places rectangles for groups and fitters, one axis after the other. On an axis,
 * LayoutPlan::Run first has the groups add up their children's sizes, children before parents,
 * then lets fitters and groups set rectangles, parents before children. CalculateLayoutInput
 * leaves its totals and the children's sizes in the group, and Place reads them, so a placing
 * relies on a sizing of the same axis before it. Width is finished before height starts, because
 * the height of wrapped text depends on its final width. The child list and the plan are kept
 * until the world they were taken from changes.
 */
#include "platform/ui/layout.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/prefetch.h"
#include "platform/core/world.h"

namespace Taleweave::Platform::UI {

namespace {

// How many children ahead a group's sizing asks for their layout elements' memory.
constexpr size_t kAhead = 4;

// One element in use that asks to be ignored is enough, whatever the other elements on the object
// say.
bool Ignored(const RectTransform& rect) {
    for (const auto& [c, element] : rect.UiParts().layoutElements) {
        if (!RectTransform::InUse(c)) continue;
        if (const auto* e = dynamic_cast<const LayoutElement*>(c); e != nullptr && e->IgnoreLayout()) return true;
    }
    return false;
}

}  // namespace

namespace LayoutUtility {
Sizes GetSizes(const RectTransform& rect, int axis) {
    const auto& elements = rect.UiParts().layoutElements;
    return GetSizes(std::span<const Element>(elements.begin(), elements.size()), axis);
}

Sizes GetSizes(std::span<const Element> elements, int axis) {
    // The winning answer of the layout elements, for each of the three: the highest priority
    // that has a say (>= 0), the largest value among those.
    float values[3] = {0.0f, 0.0f, 0.0f};
    // Minimum, preferred and flexible are won separately. If A (priority 1) answers preferred 50
    // and no minimum, and B (priority 0) answers minimum 20 and preferred 80, the result is
    // minimum 20, preferred 50.
    int priorities[3] = {-1000000, -1000000, -1000000};
    for (const auto& [c, element] : elements) {
        if (!RectTransform::InUse(c)) continue;
        const ILayoutElement::Answer answer = element->LayoutAnswer(axis);
        const float asked[3] = {answer.min, answer.preferred, answer.flexible};
        for (int k = 0; k < 3; ++k) {
            const float v = asked[k];
            // A negative value means no opinion and leaves that size to other elements; if none
            // answers, it stays 0.
            if (v < 0.0f) continue;
            if (answer.priority > priorities[k]) {
                priorities[k] = answer.priority;
                values[k] = v;
            } else if (answer.priority == priorities[k] && v > values[k]) {
                values[k] = v;
            }
        }
    }
    // The two may come from different elements, so preferred is raised to the minimum where it is
    // lower.
    return {values[0], std::max(values[0], values[1]), values[2]};
}

float GetPreferredSize(const RectTransform& rect, int axis) { return GetSizes(rect, axis).preferred; }
}  // namespace LayoutUtility

void LayoutElement::SetIgnoreLayout(bool ignore) {
    if (ignoreLayout_ == ignore) return;
    ignoreLayout_ = ignore;
    MarkUiStructureChanged(GetWorld());  // which children take part in their group changes
}

// ---- LayoutGroup ----

void LayoutGroup::SetPadding(RectPadding padding) {
    padding_ = padding;
    MarkUiChanged(GetWorld());
}
void LayoutGroup::SetSpacing(float spacing) {
    spacing_ = spacing;
    MarkUiChanged(GetWorld());
}
void LayoutGroup::SetChildAlignment(Vector2 alignment) {
    alignment_ = alignment;
    MarkUiChanged(GetWorld());
}
void LayoutGroup::SetChildControlSize(bool width, bool height) {
    controlWidth_ = width;
    controlHeight_ = height;
    MarkUiChanged(GetWorld());
}
void LayoutGroup::SetChildForceExpand(bool width, bool height) {
    expandWidth_ = width;
    expandHeight_ = height;
    MarkUiChanged(GetWorld());
}

const Detail::ArenaVector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    const Object& object = GetObject();
    if (childrenFound_.Holds(GetWorld())) return children_;
    // Everything from here is rebuilt together, since children_, childElements_ and
    // childElementStart_ share their indexes.
    children_.clear();
    ownRect_ = object.GetComponent<RectTransform>();
    childElements_.clear();
    // Offsets into the flat element list, one more than there are children: children with 2, 0 and
    // 3 elements give 0, 2, 2, 5.
    childElementStart_.assign(1, 0);
    sizesAxis_ = -1;  // kept for the children there were
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Object* child = object.Child(i);
        if (child == nullptr || child->IsDestroyed() || !child->ActiveSelf()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        // A child left out here takes up no room and no spacing.
        if (rect == nullptr || Ignored(*rect)) continue;
        children_.push_back(rect);
        // Found at the same tree as the children: they hold as long as the list does.
        const auto& elements = rect->UiParts().layoutElements;
        childElements_.insert(childElements_.end(), elements.begin(), elements.end());
        childElementStart_.push_back(static_cast<uint32_t>(childElements_.size()));
    }
    childrenFound_.Take(GetWorld());
    return children_;
}

// Sizes come from one of three places: the child's rectangle when the group does not control this
// axis, the values kept by the last sizing, or the layout elements. A sizing call appends its
// result, so it has to go through the children in order, starting from an empty childSizes_.
LayoutUtility::Sizes LayoutGroup::ChildSizes(size_t index, RectTransform& child, int axis, bool sizing) {
    const bool control = axis == 0 ? controlWidth_ : controlHeight_;
    const bool expand = axis == 0 ? expandWidth_ : expandHeight_;
    LayoutUtility::Sizes sizes;
    if (!control) {
        // The child's own rectangle, which the placing of the group itself can change.
        const Rect r = child.GetRect();
        sizes.min = axis == 0 ? r.width : r.height;
        sizes.preferred = sizes.min;
    } else if (!sizing && sizesAxis_ == axis && index < childSizes_.size()) {
        sizes = childSizes_[index];
    } else {
        sizes = LayoutUtility::GetSizes(ChildElements(index), axis);
    }
    // Kept before the force-expand below, which is applied again on each read.
    if (sizing) childSizes_.push_back(sizes);
    // Force-expand gives a weight of at least 1: 0 becomes 1, while 3 stays 3.
    if (expand) sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

// Prefetching is only a hint to the processor; results do not depend on it.
void LayoutGroup::PrefetchElements(std::span<const LayoutUtility::Element> elements) {
    for (const auto& [c, element] : elements) {
        Prefetch(c);
        Prefetch(element);
    }
}

void LayoutGroup::PrefetchSizing(int stage) const {
    // Only the first few: a long list asks for its own children while it walks them.
    const std::span<const LayoutUtility::Element> first(childElements_.data(),
                                                        std::min<size_t>(childElements_.size(), 8));
    // The stages follow the pointers: the group itself, then the element list it points to, then
    // the elements in that list. A stage reads what the one before asked for, so their order
    // matters.
    if (stage == 0) {
        PrefetchBlock(this, sizeof(LayoutGroup));
    } else if (stage == 1) {
        PrefetchBlock(first.data(), first.size_bytes());
    } else {
        PrefetchElements(first);
    }
}

void LayoutGroup::CalculateLayoutInput(int axis) {
    const float padding = PaddingAlong(axis);
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    // True when the axis runs across the group's direction: the width of a vertical group or the
    // height of a horizontal one. Across, the largest child counts; along, the children add up.
    const bool alongOtherAxis = vertical_ != (axis == 1);
    const auto& children = LayoutChildren();
    // Comes after LayoutChildren(), which resets sizesAxis_ when it rebuilds the list.
    childSizes_.clear();
    sizesAxis_ = axis;
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size()) PrefetchElements(ChildElements(i + kAhead));
        const auto [min, preferred, flexible] = ChildSizes(i, *children[i], axis, true);
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && !children.empty()) {
        // The loop added a spacing after the last child too. With padding 10, spacing 5 and
        // children of 30 and 40, the sum is 90 and the total 85.
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    min_[static_cast<size_t>(axis)] = totalMin;
    preferred_[static_cast<size_t>(axis)] = std::max(totalMin, totalPreferred);
    flexible_[static_cast<size_t>(axis)] = totalFlexible;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding, float available) const {
    const float required = requiredSpaceWithoutPadding + PaddingAlong(axis);
    // Negative when the content is too big; it then sticks out on both sides in the proportion of
    // the alignment.
    const float surplus = available - required;
    const float alignment = axis == 0 ? alignment_.x : alignment_.y;
    // With 200 available, 100 required and padding of 10 on both sides, the surplus is 80;
    // alignment 0.5 starts the content at 10 + 40 = 50.
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * alignment;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Both anchors sit in the parent's top-left corner, so the size delta is the size itself and
    // positions count from that corner.
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    Vector2 delta = child.SizeDelta();
    Vector2 position = child.AnchoredPosition();
    const Vector2 pivot = child.Pivot();
    if (axis == 0) {
        delta.x = size;
        position.x = pos + size * pivot.x;
    } else {
        delta.y = size;
        // pos grows downwards while y grows upwards. For pos 10, size 40 and pivot.y 0.5 the
        // result is -30, which puts the child between -10 and -50.
        position.y = -pos - size * (1.0f - pivot.y);
    }
    child.SetSizeDelta(delta);
    child.SetAnchoredPosition(position);
}

void LayoutGroup::SetLayout(int axis) {
    Place(axis);
    sizesAxis_ = -1;  // a placing on its own asks the children again
}

void LayoutGroup::Place(int axis) {
    const auto& children = LayoutChildren();
    if (ownRect_ == nullptr) return;
    // Read now rather than at sizing: a parent group or a fitter may have resized this rectangle
    // since.
    const Rect r = ownRect_->GetRect();
    const float size = axis == 0 ? r.width : r.height;
    const bool control = axis == 0 ? controlWidth_ : controlHeight_;
    const float alignment = axis == 0 ? alignment_.x : alignment_.y;
    const bool alongOtherAxis = vertical_ != (axis == 1);
    const auto a = static_cast<size_t>(axis);
    if (alongOtherAxis) {
        const float inner = size - PaddingAlong(axis);
        for (size_t i = 0; i < children.size(); ++i) {
            RectTransform* child = children[i];
            const auto [min, preferred, flexible] = ChildSizes(i, *child, axis, false);
            // A child with a flexible weight fills the inner space, another stops at its preferred
            // size. With 180 inside, minimum 20 and preferred 60, the slot is 180 or 60.
            const float required = std::clamp(inner, min, flexible > 0.0f ? size : std::max(min, preferred));
            const float start = StartOffset(axis, required, size);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                const Rect cr = child->GetRect();
                const float current = axis == 0 ? cr.width : cr.height;
                // A child the group does not control keeps its size and is aligned within its
                // slot: 40 wide in a slot of 100 at alignment 0.5, it moves 30 further.
                SetChildAlongAxis(*child, axis, start + (required - current) * alignment, current);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - preferred_[a];
    if (surplus > 0.0f) {
        // Without flexible children the surplus moves the whole row by the alignment. Otherwise it
        // is divided by weight: 50 spare over a total weight of 2 adds 25 per unit of weight.
        if (flexible_[a] == 0.0f) pos = StartOffset(axis, preferred_[a] - PaddingAlong(axis), size);
        else if (flexible_[a] > 0.0f) flexibleMultiplier = surplus / flexible_[a];
    }
    float lerp = 0.0f;
    // Below the preferred total, children shrink together towards their minimum. With totals 100
    // and 200 and a size of 150, lerp is 0.5, and a child of minimum 40 and preferred 80 gets 60.
    // Equal totals would divide by zero, so lerp stays 0.
    if (min_[a] != preferred_[a]) lerp = std::clamp((size - min_[a]) / (preferred_[a] - min_[a]), 0.0f, 1.0f);
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* child = children[i];
        const auto [min, preferred, flexible] = ChildSizes(i, *child, axis, false);
        float childSize = min + (preferred - min) * lerp;
        childSize += flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const Rect cr = child->GetRect();
            const float current = axis == 0 ? cr.width : cr.height;
            SetChildAlongAxis(*child, axis, pos + (childSize - current) * alignment, current);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child does not
        // shift those after it.
        pos += childSize + spacing_;
    }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (fit_[0] == mode) return;
    fit_[0] = mode;
    MarkUiChanged(GetWorld());
}
void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (fit_[1] == mode) return;
    fit_[1] = mode;
    MarkUiChanged(GetWorld());
}

void ContentSizeFitter::SetLayout(int axis) {
    auto* rect = GetComponent<RectTransform>();
    const FitMode mode = fit_[static_cast<size_t>(axis)];
    if (rect == nullptr || mode == FitMode::Unconstrained) return;
    // Counts the layout elements on the same object, so a text or a group beside the fitter
    // determines its size.
    const LayoutUtility::Sizes sizes = LayoutUtility::GetSizes(*rect, axis);
    const float size = mode == FitMode::MinSize ? sizes.min : sizes.preferred;
    rect->SetSizeWithCurrentAnchors(axis, size);
}

// ---- LayoutRebuilder ----

namespace {

template <class F>
void ForActiveChildren(const Object& object, F&& f) {
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Object* child = object.Child(i);
        // IgnoreLayout is not looked at here: such a child is left out of its parent's group, but
        // its own subtree is still laid out.
        if (child == nullptr || child->IsDestroyed() || !child->ActiveSelf()) continue;
        if (auto* rect = child->GetComponent<RectTransform>()) f(*rect);
    }
}

// The rects of `rect`'s active subtree that a layout pass visits: those with a group or a
// fitter, in the order of the placing pass (parents first); `sizes` gets their groups,
// children first.
void PlanSubtree(RectTransform& rect, std::vector<LayoutGroup*>& sizes, std::vector<RectTransform*>& places) {
    const RectTransform::Parts& parts = rect.UiParts();
    if (!parts.groups.empty() || !parts.fitters.empty()) places.push_back(&rect);
    ForActiveChildren(rect.GetObject(), [&sizes, &places](RectTransform& child) { PlanSubtree(child, sizes, places); });
    // Added after the recursion, which puts children first. For R with child A and grandchild B,
    // each with one group, places is R, A, B and sizes is B, A, R.
    sizes.insert(sizes.end(), parts.groups.begin(), parts.groups.end());
}

// A group's memory is asked for in three steps, three groups of the plan apart.
constexpr PrefetchStep kGroupSteps[] = {{9, 0}, {6, 1}, {3, 2}};

}  // namespace

void LayoutPlan::Make(RectTransform& root) {
    sizeOrder_.clear();
    placeOrder_.clear();
    PlanSubtree(root, sizeOrder_, placeOrder_);
    root_ = &root;
    made_.Take(root.GetWorld());
}

// Another root or a changed world makes the plan stale, so a caller that keeps a LayoutPlan can
// run it repeatedly and pay for the walk only when needed.
bool LayoutPlan::Current(const RectTransform& root) const { return root_ == &root && made_.Holds(root.GetWorld()); }

void LayoutPlan::Run(RectTransform& root) {
    for (int axis = 0; axis < 2; ++axis) {
        // A layout callback that changed the tree is seen by the next axis.
        if (!Current(root)) Make(root);
        // The groups were found with the plan, at the same tree: one destroyed meanwhile is
        // still there (freed at the frame's end) and is skipped.
        for (size_t i = 0; i < sizeOrder_.size(); ++i) {
            // The group at index 9 is asked for at i = 0, 3 and 6, one stage at a time, before its
            // turn comes.
            PrefetchAhead(kGroupSteps, [this, i](size_t distance, int stage) {
                if (i + distance < sizeOrder_.size()) sizeOrder_[i + distance]->PrefetchSizing(stage);
            });
            LayoutGroup* group = sizeOrder_[i];
            if (RectTransform::InUse(group)) group->CalculateLayoutInput(axis);
        }
        for (RectTransform* rect : placeOrder_) {
            const RectTransform::Parts& parts = rect->UiParts();
            // Fitters go before the groups of the same rectangle, because a group divides up the
            // size the fitter has just set.
            for (ContentSizeFitter* fitter : parts.fitters) {
                if (RectTransform::InUse(fitter)) fitter->SetLayout(axis);
            }
            for (LayoutGroup* group : parts.groups) {
                if (RectTransform::InUse(group)) group->SetLayout(axis);
            }
        }
    }
}

namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform& root) {
    // A plan of its own, so this call walks the subtree afresh and leaves plans kept elsewhere
    // alone.
    LayoutPlan plan;
    plan.Run(root);
}
}  // namespace LayoutRebuilder

}  // namespace Taleweave::Platform::UI
