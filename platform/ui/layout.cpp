#include "platform/ui/layout.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace Taleweave::Platform::UI {

namespace {

bool Ignored(const RectTransform& rect) {
    for (const auto& [c, element] : rect.UiParts().layoutElements) {
        if (!RectTransform::InUse(c)) continue;
        if (const auto* e = dynamic_cast<const LayoutElement*>(c); e != nullptr && e->IgnoreLayout()) return true;
    }
    return false;
}

// The winning answer of the object's layout elements: the highest priority that has a say
// (>= 0), the largest value among those.
float Property(const RectTransform& rect, float (ILayoutElement::*get)() const, float fallback) {
    float value = fallback;
    int priority = -1000000;
    for (const auto& [c, element] : rect.UiParts().layoutElements) {
        if (!RectTransform::InUse(c)) continue;
        const float v = (element->*get)();
        if (v < 0.0f) continue;
        const int p = element->LayoutPriority();
        if (p > priority) {
            priority = p;
            value = v;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

}  // namespace

namespace LayoutUtility {
Sizes GetSizes(const RectTransform& rect, int axis) {
    // Property() for the three at once: each keeps its own winning priority.
    float (ILayoutElement::*const gets[3])()
        const = {axis == 0 ? &ILayoutElement::MinWidth : &ILayoutElement::MinHeight,
                 axis == 0 ? &ILayoutElement::PreferredWidth : &ILayoutElement::PreferredHeight,
                 axis == 0 ? &ILayoutElement::FlexibleWidth : &ILayoutElement::FlexibleHeight};
    float values[3] = {0.0f, 0.0f, 0.0f};
    int priorities[3] = {-1000000, -1000000, -1000000};
    for (const auto& [c, element] : rect.UiParts().layoutElements) {
        if (!RectTransform::InUse(c)) continue;
        const int p = element->LayoutPriority();
        for (int k = 0; k < 3; ++k) {
            const float v = (element->*gets[k])();
            if (v < 0.0f) continue;
            if (p > priorities[k]) {
                priorities[k] = p;
                values[k] = v;
            } else if (p == priorities[k] && v > values[k]) {
                values[k] = v;
            }
        }
    }
    return {values[0], std::max(values[0], values[1]), values[2]};
}

float GetMinSize(const RectTransform& rect, int axis) {
    return Property(rect, axis == 0 ? &ILayoutElement::MinWidth : &ILayoutElement::MinHeight, 0.0f);
}
float GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred =
        Property(rect, axis == 0 ? &ILayoutElement::PreferredWidth : &ILayoutElement::PreferredHeight, 0.0f);
    return std::max(GetMinSize(rect, axis), preferred);
}
float GetFlexibleSize(const RectTransform& rect, int axis) {
    return Property(rect, axis == 0 ? &ILayoutElement::FlexibleWidth : &ILayoutElement::FlexibleHeight, 0.0f);
}
}  // namespace LayoutUtility

void LayoutElement::SetIgnoreLayout(bool ignore) {
    if (ignoreLayout_ == ignore) return;
    ignoreLayout_ = ignore;
    MarkUiStructureChanged();  // which children take part in their group changes
}

// ---- LayoutGroup ----

void LayoutGroup::SetPadding(RectPadding padding) {
    padding_ = padding;
    MarkUiChanged();
}
void LayoutGroup::SetSpacing(float spacing) {
    spacing_ = spacing;
    MarkUiChanged();
}
void LayoutGroup::SetChildAlignment(Vector2 alignment) {
    alignment_ = alignment;
    MarkUiChanged();
}
void LayoutGroup::SetChildControlSize(bool width, bool height) {
    controlWidth_ = width;
    controlHeight_ = height;
    MarkUiChanged();
}
void LayoutGroup::SetChildForceExpand(bool width, bool height) {
    expandWidth_ = width;
    expandHeight_ = height;
    MarkUiChanged();
}

const std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    const Object& object = GetObject();
    const uint64_t tree = object.GetWorld().TreeVersion();
    if (childrenStructure_ == UiStructureGeneration() && childrenTree_ == tree) return children_;
    children_.clear();
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Object* child = object.Child(i);
        if (child == nullptr || child->IsDestroyed() || !child->ActiveSelf()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (rect == nullptr || Ignored(*rect)) continue;
        children_.push_back(rect);
    }
    childrenStructure_ = UiStructureGeneration();
    childrenTree_ = tree;
    return children_;
}

void LayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const {
    const bool control = axis == 0 ? controlWidth_ : controlHeight_;
    const bool expand = axis == 0 ? expandWidth_ : expandHeight_;
    if (!control) {
        const Rect r = child.GetRect();
        min = axis == 0 ? r.width : r.height;
        preferred = min;
        flexible = 0.0f;
    } else {
        const LayoutUtility::Sizes sizes = LayoutUtility::GetSizes(child, axis);
        min = sizes.min;
        preferred = sizes.preferred;
        flexible = sizes.flexible;
    }
    if (expand) flexible = std::max(flexible, 1.0f);
}

void LayoutGroup::CalculateLayoutInput(int axis) {
    const float padding = PaddingAlong(axis);
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    const bool alongOtherAxis = vertical_ != (axis == 1);
    const auto& children = LayoutChildren();
    for (RectTransform* child : children) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(*child, axis, min, preferred, flexible);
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
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    min_[static_cast<size_t>(axis)] = totalMin;
    preferred_[static_cast<size_t>(axis)] = std::max(totalMin, totalPreferred);
    flexible_[static_cast<size_t>(axis)] = totalFlexible;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + PaddingAlong(axis);
    const Rect r = GetComponent<RectTransform>()->GetRect();
    const float available = axis == 0 ? r.width : r.height;
    const float surplus = available - required;
    const float alignment = axis == 0 ? alignment_.x : alignment_.y;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * alignment;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    Vector2 delta = child.SizeDelta();
    Vector2 position = child.AnchoredPosition();
    const Vector2 pivot = child.Pivot();
    if (axis == 0) {
        delta.x = size;
        position.x = pos + size * pivot.x;
    } else {
        delta.y = size;
        position.y = -pos - size * (1.0f - pivot.y);
    }
    child.SetSizeDelta(delta);
    child.SetAnchoredPosition(position);
}

void LayoutGroup::SetLayout(int axis) {
    auto* own = GetComponent<RectTransform>();
    if (own == nullptr) return;
    const Rect r = own->GetRect();
    const float size = axis == 0 ? r.width : r.height;
    const bool control = axis == 0 ? controlWidth_ : controlHeight_;
    const float alignment = axis == 0 ? alignment_.x : alignment_.y;
    const bool alongOtherAxis = vertical_ != (axis == 1);
    const auto& children = LayoutChildren();
    const auto a = static_cast<size_t>(axis);
    if (alongOtherAxis) {
        const float inner = size - PaddingAlong(axis);
        for (RectTransform* child : children) {
            float min = 0, preferred = 0, flexible = 0;
            ChildSizes(*child, axis, min, preferred, flexible);
            const float required = std::clamp(inner, min, flexible > 0.0f ? size : std::max(min, preferred));
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                const Rect cr = child->GetRect();
                const float current = axis == 0 ? cr.width : cr.height;
                SetChildAlongAxis(*child, axis, start + (required - current) * alignment, current);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - preferred_[a];
    if (surplus > 0.0f) {
        if (flexible_[a] == 0.0f) pos = StartOffset(axis, preferred_[a] - PaddingAlong(axis));
        else if (flexible_[a] > 0.0f) flexibleMultiplier = surplus / flexible_[a];
    }
    float lerp = 0.0f;
    if (min_[a] != preferred_[a]) lerp = std::clamp((size - min_[a]) / (preferred_[a] - min_[a]), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(*child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * lerp;
        childSize += flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            const Rect cr = child->GetRect();
            const float current = axis == 0 ? cr.width : cr.height;
            SetChildAlongAxis(*child, axis, pos + (childSize - current) * alignment, current);
        }
        pos += childSize + spacing_;
    }
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (fit_[0] == mode) return;
    fit_[0] = mode;
    MarkUiChanged();
}
void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (fit_[1] == mode) return;
    fit_[1] = mode;
    MarkUiChanged();
}

void ContentSizeFitter::SetLayout(int axis) {
    auto* rect = GetComponent<RectTransform>();
    const FitMode mode = fit_[static_cast<size_t>(axis)];
    if (rect == nullptr || mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                                : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(axis, size);
}

// ---- LayoutRebuilder ----

namespace {

template <class F>
void ForActiveChildren(const Object& object, F&& f) {
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        Object* child = object.Child(i);
        if (child == nullptr || child->IsDestroyed() || !child->ActiveSelf()) continue;
        if (auto* rect = child->GetComponent<RectTransform>()) f(*rect);
    }
}

// Whether a layout component lives in the subtree (most branches have none: skipped).
bool HasLayout(const RectTransform& rect) {
    const RectTransform::Parts& parts = rect.UiParts();
    if (!parts.groups.empty() || !parts.fitters.empty()) return true;
    bool found = false;
    ForActiveChildren(rect.GetObject(), [&found](RectTransform& child) { found = found || HasLayout(child); });
    return found;
}

void CalculateAxis(RectTransform& rect, int axis) {
    ForActiveChildren(rect.GetObject(), [axis](RectTransform& child) {
        if (HasLayout(child)) CalculateAxis(child, axis);
    });
    for (LayoutGroup* group : rect.UiParts().groups) {
        if (RectTransform::InUse(group)) group->CalculateLayoutInput(axis);
    }
}

void SetAxis(RectTransform& rect, int axis) {
    for (ContentSizeFitter* fitter : rect.UiParts().fitters) {
        if (RectTransform::InUse(fitter)) fitter->SetLayout(axis);
    }
    for (LayoutGroup* group : rect.UiParts().groups) {
        if (RectTransform::InUse(group)) group->SetLayout(axis);
    }
    ForActiveChildren(rect.GetObject(), [axis](RectTransform& child) {
        if (HasLayout(child)) SetAxis(child, axis);
    });
}

}  // namespace

namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform& root) {
    if (!HasLayout(root)) return;
    for (int axis = 0; axis < 2; ++axis) {
        CalculateAxis(root, axis);
        SetAxis(root, axis);
    }
}
}  // namespace LayoutRebuilder

}  // namespace Taleweave::Platform::UI
