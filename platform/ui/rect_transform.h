#pragma once
// RectTransform: the rectangle of a UI object, placed in its parent's rectangle.
//   anchors (min, max)  fractions of the parent's rectangle; equal anchors pin a point,
//                        different ones stretch between two points
//   pivot                fraction of its own rectangle that is its origin
//   anchoredPosition     the pivot's position from the anchors' reference point
//                        (the anchors' rectangle at the pivot fractions)
//   sizeDelta            its size minus the anchors' rectangle size
//   offsetMin/offsetMax  the lower-left and upper-right corners from the anchors' corners
//   localScale           scales the rectangle about its pivot (children too)
// Rect() is the rectangle in its own units with the pivot at (0, 0); CanvasRect() the same
// rectangle in canvas units (origin at the canvas's lower-left corner, y up). A root
// rectangle (no parent with a RectTransform) is placed in an empty parent at (0, 0), so its
// offsets are its corners; a Canvas drives its own root to the screen.
//
// Every change raises the UI's change counter (so that canvases lay out and draw again only
// after something changed) and sets hasChanged, which stays set until cleared.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform::UI {

class ILayoutElement;
class LayoutGroup;
class ContentSizeFitter;
class Graphic;
class RectMask;

// Raised by every change to UI state of `world` that can move or redraw something (the
// counters are the world's own: see ui_world.h).
uint64_t UiGeneration(const World& world);
void MarkUiChanged(World& world);
// Raised (with the above) when UI components are enabled or disabled, so that cached lists of
// an object's UI components are made again. UI components call it from OnEnable/OnDisable.
uint64_t UiStructureGeneration(const World& world);
void MarkUiStructureChanged(World& world);

// A world's UI structure generation and its tree version at one moment: what was worked
// out from the tree then (lists of components, children, plans) holds while both stay.
struct TreeStamp {
    uint64_t structure = 0;  // none yet: the generations start at 1
    uint64_t tree = 0;
    bool Holds(const World& world) const;
    void Take(const World& world);
};

class RectTransform final : public Cloneable<RectTransform> {
public:
    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 Pivot() const { return pivot_; }
    Vector2 AnchoredPosition() const { return anchoredPosition_; }
    Vector2 SizeDelta() const { return sizeDelta_; }
    // x and y scale the rectangle; z is kept for a canvas placed in a 3D view.
    Vector3 LocalScale() const { return localScale_; }
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetLocalScale(Vector3 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis (0 x, 1 y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // Fills the parent: anchors (0,0)-(1,1), offsets zero.
    void Stretch();
    // Pinned at the point `anchor` of the parent (fractions) with a fixed size; the pivot is
    // the same point of its own rectangle, so `position` moves that point from the parent's.
    void Place(Vector2 anchor, Vector2 position, Vector2 size);

    // The rectangle in its own units, the pivot at the origin.
    Rect GetRect() const;
    // The rectangle in canvas units.
    Rect CanvasRect() const;
    float CanvasScale() const;  // product of the local scales (x) up to the root
    // The parent's RectTransform, if any.
    RectTransform* ParentRect() const;

    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

    // The RectTransform of an object, added when it has none.
    static RectTransform& Of(Object& object);

    // The UI components of its object, found once and kept until components are added,
    // removed, enabled or disabled. The pointers hold until the next call (a component taken
    // off the object makes the list again); one may be destroyed meanwhile: check InUse.
    // A short list kept inside the rect transform, so that walks over many controls read it
    // with the rest; past `N` entries it moves to the heap.
    template <class T, size_t N>
    class ShortList {
    public:
        const T* begin() const { return spill_ ? spill_->data() : local_.data(); }
        const T* end() const { return begin() + size_; }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        template <class... A>
        void emplace_back(A&&... args) {
            if (size_ < N) {
                local_[size_++] = T{std::forward<A>(args)...};
                return;
            }
            if (!spill_) spill_ = std::make_unique<std::vector<T>>(local_.begin(), local_.end());
            spill_->push_back(T{std::forward<A>(args)...});
            ++size_;
        }

    private:
        std::array<T, N> local_{};
        std::unique_ptr<std::vector<T>> spill_;
        size_t size_ = 0;
    };
    struct Parts {
        // What the canvas reads of every rect first, side by side.
        ShortList<Graphic*, 2> graphics;
        RectMask* mask = nullptr;
        ShortList<std::pair<Component*, ILayoutElement*>, 3> layoutElements;
        ShortList<LayoutGroup*, 1> groups;
        ShortList<ContentSizeFitter*, 1> fitters;
    };
    const Parts& UiParts() const;
    // Not destroyed, enabled and on an active object.
    static bool InUse(const Component* c) { return c != nullptr && !c->IsDestroyed() && c->IsActiveAndEnabled(); }

protected:
    void OnEnable() override { MarkUiStructureChanged(GetWorld()); }
    void OnDisable() override { MarkUiStructureChanged(GetWorld()); }

private:
    void Changed();
    struct Frame {
        Vector2 origin;  // canvas position of this rectangle's pivot
        Vector2 scale;
        Rect rect;  // own rect, pivot at origin
    };
    const Frame& ComputeFrame() const;
    // The cached frame still holds: the same UI generation and the same tree.
    bool FrameValid() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    bool hasChanged_ = true;

    // Caches (never copied: a copy finds its own). What a layout and a redraw read of every
    // rect comes first, in the order they read it, so that a walk over many rects reads few
    // lines of each; what is read only after the tree changed comes last.
    struct Cache {
        uint64_t frameGeneration = 0;
        uint64_t frameTree = 0;
        Frame frame;
        TreeStamp parentChecked;  // when the parent was last checked
        // The parent's live rect or none, as found then. No destruction leaves the tree as
        // it was, so it stays valid while parentChecked holds.
        RectTransform* parent = nullptr;
        TreeStamp partsChecked;
        uint64_t partsComponents = ~uint64_t{0};
        Parts parts;
        const Object* parentObject = nullptr;
        size_t parentComponents = 0;
        Handle<RectTransform> parentRect;
        Cache() = default;
        Cache(const Cache&) {}
        Cache& operator=(const Cache&) { return *this; }
    };
    mutable Cache cache_;
};

// Moving UI objects in the tree: Object::SetParent and SetSiblingIndex say nothing to the UI,
// so canvases would keep their old layout and drawing order until the next UI change. These do
// the same and tell the UI. Refused (false) as Object::SetParent refuses.
bool SetUiParent(Object& object, Object* parent, int index = -1);
void SetUiSiblingIndex(Object& object, int index);

// Whether canvas point `p` lies in `r` (edges included).
inline bool RectContains(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}
Rect IntersectRects(const Rect& a, const Rect& b);

}  // namespace Taleweave::Platform::UI
