/*
 * Places UI rectangles inside their parents and converts them to canvas coordinates, working a
 * result out only when it is asked for. Setters store a value and raise a per-world change
 * counter; reads go through ComputeFrame, which climbs the parents and caches each frame against
 * that counter and the world's tree version. The parent lookup and the lists of UI components are
 * cached apart, under a stamp of the structure counter and the tree version. Code that alters what
 * these caches depend on must raise the matching counter, or later reads return old results.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {

// A world with no UiWorld reads as generation 1, not 0, because a cache stamped 0 means nothing
// has been worked out yet.
uint64_t UiGeneration(const World& world) {
    const UiWorld* ui = UiWorld::Find(world);
    return ui != nullptr ? ui->generation : 1;
}
void MarkUiChanged(World& world) { ++UiWorld::Of(world).generation; }
uint64_t UiStructureGeneration(const World& world) {
    const UiWorld* ui = UiWorld::Find(world);
    return ui != nullptr ? ui->structure : 1;
}
// Raises both counters: cached frames compare the general one, TreeStamp the structure one.
void MarkUiStructureChanged(World& world) {
    UiWorld& ui = UiWorld::Of(world);
    ++ui.structure;
    ++ui.generation;
}

bool TreeStamp::Holds(const World& world) const {
    return structure == UiStructureGeneration(world) && tree == world.TreeVersion();
}

void TreeStamp::Take(const World& world) {
    structure = UiStructureGeneration(world);
    tree = world.TreeVersion();
}

// Rectangles that do not meet give a zero width or height, never a negative one: x spans 0 to 10
// and 20 to 25 give x 20, width 0.
Rect IntersectRects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RectTransform::Changed() {
    hasChanged_ = true;
    MarkUiChanged(GetWorld());
}

// The reference point already lies at the pivot fractions of the anchors, so the parent's size
// plays no part. Position 10, size delta 100 and pivot 0.5 give -40 here and 60 from OffsetMax.
Vector2 RectTransform::OffsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::OffsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1.0f - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1.0f - pivot_.y)};
}

// As in the other setters, storing an equal value leaves the counter alone, so writing the same
// layout again does not invalidate every cached frame in the world.
void RectTransform::SetAnchorMin(Vector2 v) {
    if (anchorMin_ == v) return;
    anchorMin_ = v;
    Changed();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (anchorMax_ == v) return;
    anchorMax_ = v;
    Changed();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}
void RectTransform::SetPivot(Vector2 v) {
    if (pivot_ == v) return;
    pivot_ = v;
    Changed();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    if (anchoredPosition_ == v) return;
    anchoredPosition_ = v;
    Changed();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (sizeDelta_ == v) return;
    sizeDelta_ = v;
    Changed();
}
void RectTransform::SetLocalScale(Vector3 v) {
    if (localScale_ == v) return;
    localScale_ = v;
    Changed();
}

// Moves one corner and keeps the opposite one, by sharing the shift between size and position.
// With pivot 0.5, position 0 and size delta 100 the offsets are -50 and 50; setting -30 gives a
// shift of 20, size delta 80 and position 10, so the upper offset is still 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - OffsetMin();
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(
        {anchoredPosition_.x + offset.x * (1.0f - pivot_.x), anchoredPosition_.y + offset.y * (1.0f - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - OffsetMax();
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition({anchoredPosition_.x + offset.x * pivot_.x, anchoredPosition_.y + offset.y * pivot_.y});
}

// Solves size = anchor span + size delta for the delta. In a parent 800 wide with anchors 0 to 1,
// a width of 700 stores -100. The position is kept, so the rectangle grows or shrinks about its
// pivot.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    const RectTransform* parent = ParentRect();
    const Rect pr = parent != nullptr ? parent->GetRect() : Rect{};
    Vector2 delta = sizeDelta_;
    if (axis == 0) delta.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else delta.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

void RectTransform::Stretch() {
    SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    SetSizeDelta({0.0f, 0.0f});
    SetAnchoredPosition({0.0f, 0.0f});
}

// With anchor (1, 1), position (-10, -10) puts the upper right corner 10 units in from the
// parent's upper right corner.
void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size) {
    SetAnchors(anchor, anchor);
    SetPivot(anchor);
    SetAnchoredPosition(position);
    SetSizeDelta(size);
}

// Has two levels: an unchanged stamp returns the stored pointer at once; otherwise the parent
// object, its component count and the structure counter decide whether GetComponent must run
// again. A move elsewhere in the tree thus costs only the comparison.
RectTransform* RectTransform::ParentRect() const {
    if (cache_.parentChecked.Holds(GetWorld())) return cache_.parent;  // the same tree: the same parent
    const Object* parent = GetObject().Parent();
    const bool known = cache_.parentChecked.structure != 0;  // checked before
    // Must be read before Take overwrites the stamp, as must the line above.
    const bool sameStructure = cache_.parentChecked.structure == UiStructureGeneration(GetWorld());
    cache_.parentChecked.Take(GetWorld());
    if (!known || parent != cache_.parentObject || !sameStructure ||
        (parent != nullptr && parent->ComponentCount() != cache_.parentComponents)) {
        cache_.parentObject = parent;
        cache_.parentComponents = parent != nullptr ? parent->ComponentCount() : 0;
        cache_.parentRect = parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
    }
    cache_.parent = cache_.parentRect.Get();
    return cache_.parent;
}

bool RectTransform::FrameValid() const {
    // Every move in the tree changes the world's tree version; within one UI generation and
    // one tree, the parents' frames (made with this one, or before it) hold too.
    const World& world = GetWorld();
    return cache_.frameGeneration == UiGeneration(world) && cache_.frameTree == world.TreeVersion();
}

// Recursion fills the caches of the ancestors too, so siblings computed later stop at their
// parent. The returned reference points into the cache and is overwritten by the next
// recomputation; callers here copy what they need.
const RectTransform::Frame& RectTransform::ComputeFrame() const {
    if (FrameValid()) return cache_.frame;
    const RectTransform* parent = ParentRect();
    Frame pf{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    if (parent != nullptr) pf = parent->ComputeFrame();
    const Rect& pr = pf.rect;
    // The parent's rect has its pivot at the origin, so pr.x is usually negative. For a centred
    // 800 wide parent, anchors 0 and 1 land at -400 and 400; a size delta of -20 then gives a
    // width of 780.
    const Vector2 aMin{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
    const Vector2 aMax{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
    const Vector2 size{aMax.x - aMin.x + sizeDelta_.x, aMax.y - aMin.y + sizeDelta_.y};
    const Vector2 pivotInParent{aMin.x + (aMax.x - aMin.x) * pivot_.x + anchoredPosition_.x,
                                aMin.y + (aMax.y - aMin.y) * pivot_.y + anchoredPosition_.y};
    Frame f;
    // The parent's scale applies to the pivot's position, but this rectangle's own scale does not:
    // it acts about the pivot, which therefore stays put.
    f.origin = {pf.origin.x + pf.scale.x * pivotInParent.x, pf.origin.y + pf.scale.y * pivotInParent.y};
    f.scale = {pf.scale.x * localScale_.x, pf.scale.y * localScale_.y};
    f.rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    cache_.frame = f;
    cache_.frameGeneration = UiGeneration(GetWorld());
    cache_.frameTree = GetWorld().TreeVersion();
    return cache_.frame;
}

// Lists disabled components as well, so callers must test them with InUse.
const RectTransform::Parts& RectTransform::UiParts() const {
    // The same tree: the same components, read without the object.
    if (cache_.partsChecked.Holds(GetWorld())) return cache_.parts;
    const Object& object = GetObject();
    // The tree changed somewhere, but not this object's components: renew the stamp and keep the
    // lists.
    if (cache_.partsChecked.structure == UiStructureGeneration(GetWorld()) &&
        cache_.partsComponents == object.ComponentsVersion()) {
        cache_.partsChecked.Take(GetWorld());
        return cache_.parts;
    }
    Parts parts;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        if (c == nullptr || c->IsDestroyed()) continue;
        // The tests are independent, so one component may enter several lists. Of several masks
        // the last one found is kept.
        if (auto* e = dynamic_cast<ILayoutElement*>(c)) parts.layoutElements.emplace_back(c, e);
        if (auto* g = dynamic_cast<LayoutGroup*>(c)) parts.groups.emplace_back(g);
        if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) parts.fitters.emplace_back(f);
        if (auto* g = dynamic_cast<Graphic*>(c)) parts.graphics.emplace_back(g);
        if (auto* m = dynamic_cast<RectMask*>(c)) parts.mask = m;
    }
    cache_.parts = std::move(parts);
    cache_.partsChecked.Take(GetWorld());
    cache_.partsComponents = object.ComponentsVersion();
    return cache_.parts;
}

Rect RectTransform::GetRect() const { return ComputeFrame().rect; }

Rect RectTransform::CanvasRect() const {
    const Frame f = ComputeFrame();
    Rect r{f.origin.x + f.scale.x * f.rect.x, f.origin.y + f.scale.y * f.rect.y, f.scale.x * f.rect.width,
           f.scale.y * f.rect.height};
    // A negative scale mirrors the rectangle. Origin 10, pivot 0, scale -1 and width 50 give x 10
    // and width -50, turned here into x -40 and width 50.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

float RectTransform::CanvasScale() const { return ComputeFrame().scale.x; }

bool SetUiParent(Object& object, Object* parent, int index) {
    // A refused move leaves the tree as it was, so no counter is raised.
    if (!object.SetParent(parent, index)) return false;
    MarkUiStructureChanged(object.GetWorld());
    return true;
}

// Reordering changes neither parents nor components, so the general counter is enough.
void SetUiSiblingIndex(Object& object, int index) {
    object.SetSiblingIndex(index);
    MarkUiChanged(object.GetWorld());
}

RectTransform& RectTransform::Of(Object& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

}  // namespace Taleweave::Platform::UI
