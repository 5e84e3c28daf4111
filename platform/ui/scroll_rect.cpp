/*
 * Scrolls a content rectangle by changing its anchored position, with the measuring done in canvas
 * rectangles. Drags and the wheel go through MoveContent, which shifts first and then lets Clamp
 * pull the content back into bounds. The scrollbar works in both directions through LateUpdate: a
 * changed bar value moves the content, and the resulting position is written back to the bar.
 * lastBarValue_ is what tells a move of the bar from LateUpdate's own write.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>

#include "platform/core/object.h"

namespace Taleweave::Platform::UI {

namespace {
float Min(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
float Size(const Rect& r, int axis) { return axis == 0 ? r.width : r.height; }
}  // namespace

void ScrollRect::RemapReferences(const ReferenceMap& map) {
    map.Remap(content_);
    map.Remap(viewport_);
    map.Remap(verticalBar_);
}

const RectTransform& ScrollRect::ViewRect() const {
    if (const RectTransform* v = viewport_.Get()) return *v;
    return RectTransform::Of(GetObject());
}

// The hidden length is what the content has beyond the view. With a view at y 0 of height 100 and
// a content at y -50 of height 300, 200 is hidden and the result is 50 / 200 = 0.25. The result is
// not clamped, and Clamp relies on that to notice a content out of bounds.
float ScrollRect::NormalizedOnAxis(int axis) const {
    const RectTransform* content = content_.Get();
    if (content == nullptr) return 0.0f;
    const Rect view = ViewRect().CanvasRect();
    const Rect c = content->CanvasRect();
    const float hidden = Size(c, axis) - Size(view, axis);
    // Nothing is hidden, so there is no length to divide by; only the side on which the content
    // starts decides.
    if (hidden <= 0.0f) return Min(view, axis) > Min(c, axis) ? 1.0f : 0.0f;
    return (Min(view, axis) - Min(c, axis)) / hidden;
}

void ScrollRect::SetNormalizedOnAxis(int axis, float value) {
    RectTransform* content = content_.Get();
    if (content == nullptr) return;
    const Rect view = ViewRect().CanvasRect();
    const Rect c = content->CanvasRect();
    const float hidden = Size(c, axis) - Size(view, axis);
    if (hidden <= 0.0f) return;
    // Inverts NormalizedOnAxis: at 0 the minimum edges meet, at 1 the content starts `hidden`
    // before the view.
    const float wantedMin = Min(view, axis) - std::clamp(value, 0.0f, 1.0f) * hidden;
    const float shift = wantedMin - Min(c, axis);
    const RectTransform* parent = content->ParentRect();
    // Shifts are measured in canvas units but the anchored position is in the parent's units,
    // hence the division by its scale.
    const float scale = parent != nullptr ? parent->CanvasScale() : 1.0f;
    Vector2 pos = content->AnchoredPosition();
    if (axis == 0) pos.x += shift / scale;
    else pos.y += shift / scale;
    content->SetAnchoredPosition(pos);
}

float ScrollRect::VerticalNormalizedPosition() const { return NormalizedOnAxis(1); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedOnAxis(1, value); }

void ScrollRect::Clamp() {
    RectTransform* content = content_.Get();
    if (content == nullptr) return;
    const Rect view = ViewRect().CanvasRect();
    const Rect c = content->CanvasRect();
    for (int axis = 0; axis < 2; ++axis) {
        if (Size(c, axis) <= Size(view, axis)) {
            // A short content keeps its top (or left) edge at the viewport's.
            const float want = axis == 0 ? view.x : view.y + view.height - c.height;
            const float have = axis == 0 ? c.x : c.y;
            if (want != have) {
                const RectTransform* parent = content->ParentRect();
                const float scale = parent != nullptr ? parent->CanvasScale() : 1.0f;
                Vector2 pos = content->AnchoredPosition();
                if (axis == 0) pos.x += (want - have) / scale;
                else pos.y += (want - have) / scale;
                content->SetAnchoredPosition(pos);
            }
        } else {
            const float n = NormalizedOnAxis(axis);
            // Only an out-of-range position is written back, so a content already within bounds is
            // not touched.
            if (n < 0.0f || n > 1.0f) SetNormalizedOnAxis(axis, std::clamp(n, 0.0f, 1.0f));
        }
    }
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* content = content_.Get();
    if (content == nullptr) return;
    const RectTransform* parent = content->ParentRect();
    const float scale = parent != nullptr ? parent->CanvasScale() : 1.0f;
    Vector2 pos = content->AnchoredPosition();
    if (horizontal_) pos.x += delta.x / scale;
    if (vertical_) pos.y += delta.y / scale;
    content->SetAnchoredPosition(pos);
    // Clamp handles both axes, even one whose dragging is switched off.
    Clamp();
}

void ScrollRect::OnBeginDrag(PointerEventData& /*data*/) {}

void ScrollRect::OnDrag(PointerEventData& data) {
    const Vector2 a = data.CanvasPosition(GetObject());
    // The delta is found by converting both pointer positions to canvas space and subtracting. The
    // copy keeps the caller's event unchanged.
    PointerEventData before = data;
    before.position = data.position - data.delta;
    const Vector2 b = before.CanvasPosition(GetObject());
    MoveContent(a - b);
}

void ScrollRect::OnEndDrag(PointerEventData& /*data*/) {}

void ScrollRect::OnScroll(PointerEventData& data) {
    // Wheel away from the reader shows what is above: the content moves down.
    MoveContent({0.0f, -data.scrollDelta * sensitivity_});
}

void ScrollRect::LateUpdate() {
    if (Scrollbar* bar = verticalBar_.Get()) {
        // The initial -1 marks a bar not yet synchronised, so on the first pass the content sets
        // the bar and not the reverse.
        if (lastBarValue_ >= 0.0f && bar->Value() != lastBarValue_) SetVerticalNormalizedPosition(bar->Value());
        const RectTransform* content = content_.Get();
        if (content != nullptr) {
            const float contentHeight = content->CanvasRect().height;
            const float viewHeight = ViewRect().CanvasRect().height;
            // The handle shows the visible share: a view of 100 over a content of 400 gives 0.25.
            bar->SetSize(contentHeight > 0.0f ? std::clamp(viewHeight / contentHeight, 0.0f, 1.0f) : 1.0f);
        }
        bar->SetValueWithoutNotify(VerticalNormalizedPosition());
        // Read back from the bar, since its own clamping may have altered the value; storing the
        // unclamped position could look like a move by the reader next time.
        lastBarValue_ = bar->Value();
    }
}

}  // namespace Taleweave::Platform::UI
