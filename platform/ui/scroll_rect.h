#pragma once
// ScrollRect: moves its content rectangle inside its viewport (its own rectangle unless set)
// by dragging and by the wheel, kept within the content's bounds (no elastic overshoot).
// verticalNormalizedPosition is 0 with the content's bottom at the viewport's bottom and 1
// with its top at the viewport's top; a content no taller than the viewport reads 0. A linked
// vertical scrollbar follows the position (and sets it when the reader moves the bar).

#include "platform/core/component.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace Taleweave::Platform::UI {

class ScrollRect final : public Cloneable<ScrollRect>,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* content) { content_ = content; }
    RectTransform* Viewport() const { return viewport_.Get(); }
    void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
    Scrollbar* VerticalScrollbar() const { return verticalBar_.Get(); }
    void SetVerticalScrollbar(Scrollbar* bar) { verticalBar_ = bar; }
    void SetHorizontal(bool on) { horizontal_ = on; }

    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    // Moves the content by a canvas-unit delta (clamped), as a drag does.
    void MoveContent(Vector2 canvasDelta);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

protected:
    void RemapReferences(const ReferenceMap& map) override;
    void LateUpdate() override;

private:
    const RectTransform& ViewRect() const;
    float NormalizedOnAxis(int axis) const;
    void SetNormalizedOnAxis(int axis, float value);
    void Clamp();

    Handle<RectTransform> content_;
    Handle<RectTransform> viewport_;
    Handle<Scrollbar> verticalBar_;
    bool horizontal_ = false;
    bool vertical_ = true;
    float sensitivity_ = 20.0f;
    float lastBarValue_ = -1.0f;
};

}  // namespace Taleweave::Platform::UI
