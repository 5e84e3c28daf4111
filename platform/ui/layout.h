#pragma once
// Layout: sizes that UI elements ask for and the components that arrange them.
//   ILayoutElement        minimum, preferred and flexible sizes of an element (Text, Image,
//                         layout groups and LayoutElement provide them; -1 means "no say")
//   LayoutElement         explicit sizes that win over the others, or leaves the element out
//   HorizontalLayoutGroup / VerticalLayoutGroup  place the active children in a row or column
//                         with padding and spacing; optionally control their sizes and expand
//                         them into the free space. Children are pinned at the group's top-left.
//   ContentSizeFitter     sizes its own rectangle to the minimum or preferred size, per axis
//   LayoutRebuilder       runs the layout of a subtree now: horizontal sizes bottom-up, then
//                         placed top-down, then the same vertically (a text's height needs its
//                         width). Canvases run it before drawing when something changed.

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_arena.h"
#include "platform/render/vector_math.h"
#include "platform/ui/rect_transform.h"

namespace Taleweave::Platform::UI {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float MinWidth() const { return 0.0f; }
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float FlexibleWidth() const { return -1.0f; }
    virtual float MinHeight() const { return 0.0f; }
    virtual float PreferredHeight() const { return -1.0f; }
    virtual float FlexibleHeight() const { return -1.0f; }
    // Higher priority answers win; LayoutElement answers with 1, the others with 0.
    virtual int LayoutPriority() const { return 0; }

    // The three answers along one axis (0 x, 1 y) and the priority in one call, as a layout
    // reads every element: the same as the single answers.
    struct Answer {
        float min = 0.0f;
        float preferred = -1.0f;
        float flexible = -1.0f;
        int priority = 0;
    };
    virtual Answer LayoutAnswer(int axis) const { return AnswerOf(*this, axis); }

protected:
    // The answer from the single ones; called with a final class, it reads them without a
    // virtual call each.
    template <class E>
    static Answer AnswerOf(const E& e, int axis) {
        return axis == 0 ? Answer{e.MinWidth(), e.PreferredWidth(), e.FlexibleWidth(), e.LayoutPriority()}
                         : Answer{e.MinHeight(), e.PreferredHeight(), e.FlexibleHeight(), e.LayoutPriority()};
    }
};

class LayoutElement final : public Cloneable<LayoutElement>, public ILayoutElement {
public:
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool ignore);
    // Negative: not set.
    void SetMinHeight(float v) { Set(minHeight_, v); }
    void SetPreferredWidth(float v) { Set(preferredWidth_, v); }
    void SetPreferredHeight(float v) { Set(preferredHeight_, v); }
    void SetFlexibleWidth(float v) { Set(flexibleWidth_, v); }

    float MinWidth() const override { return minWidth_; }
    float PreferredWidth() const override { return preferredWidth_; }
    float FlexibleWidth() const override { return flexibleWidth_; }
    float MinHeight() const override { return minHeight_; }
    float PreferredHeight() const override { return preferredHeight_; }
    float FlexibleHeight() const override { return flexibleHeight_; }
    int LayoutPriority() const override { return 1; }
    Answer LayoutAnswer(int axis) const override { return AnswerOf(*this, axis); }

protected:
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }

private:
    void Set(float& field, float v) {
        if (field == v) return;
        field = v;
        MarkUiChanged(GetWorld());
    }
    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1, flexibleWidth_ = -1,
          flexibleHeight_ = -1;
};

// Read the combined layout answers of an object (0 x, 1 y).
namespace LayoutUtility {
float GetPreferredSize(const RectTransform& rect, int axis);
// The three at once (preferred at least min), asking each element once.
struct Sizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};
Sizes GetSizes(const RectTransform& rect, int axis);
// The same from a rect's layout elements (RectTransform::Parts::layoutElements).
using Element = std::pair<Component*, ILayoutElement*>;
Sizes GetSizes(std::span<const Element> elements, int axis);
}  // namespace LayoutUtility

struct RectPadding {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component, public ILayoutElement {
public:
    const RectPadding& Padding() const { return padding_; }
    void SetPadding(RectPadding padding);
    void SetSpacing(float spacing);
    // Where the children sit in free space: fractions (0, 0) top-left .. (1, 1) bottom-right.
    void SetChildAlignment(Vector2 alignment);
    void SetChildControlSize(bool width, bool height);
    void SetChildForceExpand(bool width, bool height);

    // Computes the group's own sizes along `axis` from its children (bottom-up pass).
    void CalculateLayoutInput(int axis);
    // Asks for the memory that CalculateLayoutInput reads, in three steps a few groups apart
    // (see PrefetchAhead): the group (0), the list of its children's layout elements (1), the
    // elements (2).
    void PrefetchSizing(int stage) const;
    // Places and sizes the children along `axis` (top-down pass).
    void SetLayout(int axis);

    float MinWidth() const final { return min_[0]; }
    float PreferredWidth() const final { return preferred_[0]; }
    float FlexibleWidth() const final { return flexible_[0]; }
    float MinHeight() const final { return min_[1]; }
    float PreferredHeight() const final { return preferred_[1]; }
    float FlexibleHeight() const final { return flexible_[1]; }
    Answer LayoutAnswer(int axis) const final {
        const auto a = static_cast<size_t>(axis);
        return {min_[a], preferred_[a], flexible_[a], LayoutPriority()};
    }

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }

private:
    // The active children with a rectangle that take part, found again after the tree or the
    // UI's components changed (and with them the group's own rectangle, ownRect_).
    const Detail::ArenaVector<RectTransform*>& LayoutChildren() const;
    // The sizes the group works with for its `index`th child along `axis`. The placing pass
    // takes those its sizing pass asked the child for (they cannot have changed in between).
    LayoutUtility::Sizes ChildSizes(size_t index, RectTransform& child, int axis, bool sizing);
    std::span<const LayoutUtility::Element> ChildElements(size_t index) const {
        return {childElements_.data() + childElementStart_[index],
                childElements_.data() + childElementStart_[index + 1]};
    }
    static void PrefetchElements(std::span<const LayoutUtility::Element> elements);
    void Place(int axis);
    // Where the children start along `axis` in `available` units of the group's own size.
    float StartOffset(int axis, float requiredSpaceWithoutPadding, float available) const;
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    float PaddingAlong(int axis) const {
        return axis == 0 ? static_cast<float>(padding_.left + padding_.right)
                         : static_cast<float>(padding_.top + padding_.bottom);
    }

    bool vertical_;
    RectPadding padding_;
    float spacing_ = 0.0f;
    Vector2 alignment_{0.0f, 0.0f};
    bool controlWidth_ = true;
    bool controlHeight_ = true;
    bool expandWidth_ = true;
    bool expandHeight_ = true;
    std::array<float, 2> min_{0, 0}, preferred_{0, 0}, flexible_{0, 0};
    mutable Detail::ArenaVector<RectTransform*> children_ = Detail::ArenaVectorInScope<RectTransform*>();
    mutable RectTransform* ownRect_ = nullptr;  // its object's, found with the children
    // The children's layout elements side by side, found with the children (child i's from
    // childElementStart_[i] to childElementStart_[i + 1]): the sizing reads them without
    // going through each child's rect, and can ask for them a few children ahead.
    mutable Detail::ArenaVector<LayoutUtility::Element> childElements_ =
        Detail::ArenaVectorInScope<LayoutUtility::Element>();
    mutable Detail::ArenaVector<uint32_t> childElementStart_ = Detail::ArenaVectorInScope<uint32_t>();
    // The children's own sizes along `sizesAxis_` from the last sizing pass (-1: none kept).
    Detail::ArenaVector<LayoutUtility::Sizes> childSizes_ = Detail::ArenaVectorInScope<LayoutUtility::Sizes>();
    mutable int sizesAxis_ = -1;
    mutable TreeStamp childrenFound_;
};

class HorizontalLayoutGroup final : public Cloneable<HorizontalLayoutGroup, LayoutGroup> {
public:
    HorizontalLayoutGroup() : Cloneable(false) {}
};

class VerticalLayoutGroup final : public Cloneable<VerticalLayoutGroup, LayoutGroup> {
public:
    VerticalLayoutGroup() : Cloneable(true) {}
};

class ContentSizeFitter final : public Cloneable<ContentSizeFitter> {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    void SetHorizontalFit(FitMode mode);
    void SetVerticalFit(FitMode mode);
    // Sizes the rectangle along `axis` as the mode says.
    void SetLayout(int axis);

protected:
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }

private:
    std::array<FitMode, 2> fit_{FitMode::Unconstrained, FitMode::Unconstrained};
};

namespace LayoutRebuilder {
// Lays out `root` and everything below it now.
void ForceRebuildLayoutImmediate(RectTransform& root);
}  // namespace LayoutRebuilder

// The order in which a subtree's layout runs, found once and kept until the tree or the UI's
// structure changes: the rects that hold layout groups (sizes, children first) and the rects
// that hold groups or fitters (placing, parents first). Running it reads only those rects and
// the children their groups arrange, not the branches that have no layout.
class LayoutPlan {
public:
    void Run(RectTransform& root);

private:
    void Make(RectTransform& root);
    bool Current(const RectTransform& root) const;

    const RectTransform* root_ = nullptr;
    TreeStamp made_;
    std::vector<LayoutGroup*> sizeOrder_;
    std::vector<RectTransform*> placeOrder_;
};

}  // namespace Taleweave::Platform::UI
