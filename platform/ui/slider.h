#pragma once
// Value controls.
//   Slider     a value in [min, max] (whole numbers when asked); setting it clamps and
//              notifies onValueChanged when the value changes (SetValueWithoutNotify does
//              not); changing the range clamps the value the same way. The fill rectangle
//              is stretched to the value and the handle placed at it; pressing or dragging
//              sets the value from the pointer's place along the handle's area.
//   Scrollbar  a value in [0, 1] and a handle size in [0, 1]; bottom-to-top by default, so
//              0 is the bottom. Pressing or dragging sets the value from the pointer.

#include "platform/core/component.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Taleweave::Platform::UI {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// What a slider and a scrollbar share: a value along a direction, its handle, its listeners,
// and setting the value from where the pointer presses or drags along the handle's area.
class SlidingControl : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    float Value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    UiEvent<float>& OnValueChanged() { return onValueChanged_; }
    RectTransform* HandleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* handle);

    void OnPointerDown(PointerEventData& data) override { FromPointer(data); }
    void OnDrag(PointerEventData& data) override { FromPointer(data); }

protected:
    explicit SlidingControl(SlideDirection direction) : direction_(direction) {}
    void RemapReferences(const ReferenceMap& map) override;
    // The value allowed for `value`.
    virtual float Clamp(float value) const = 0;
    // The value meant by a place `along` the handle's area (0 at its start, 1 at its end).
    virtual float ValueAt(float along) const = 0;
    virtual void UpdateVisuals() = 0;
    void Set(float value, bool notify);
    // Anchors `rect` along the direction from `lo` to `hi` (fractions).
    void AnchorAlong(RectTransform& rect, float lo, float hi) const;

    float value_ = 0.0f;

private:
    void FromPointer(const PointerEventData& data);

    SlideDirection direction_;
    Handle<RectTransform> handle_;
    UiEvent<float> onValueChanged_;
};

class Slider final : public Cloneable<Slider, SlidingControl> {
public:
    Slider() : Cloneable(SlideDirection::LeftToRight) {}
    void SetMinValue(float min);
    void SetMaxValue(float max);
    void SetWholeNumbers(bool whole);
    float NormalizedValue() const;

    RectTransform* FillRect() const { return fill_.Get(); }
    void SetFillRect(RectTransform* fill);

protected:
    void RemapReferences(const ReferenceMap& map) override;
    float Clamp(float value) const override;
    float ValueAt(float along) const override { return min_ + (max_ - min_) * along; }
    void UpdateVisuals() override;

private:
    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    Handle<RectTransform> fill_;
};

class Scrollbar final : public Cloneable<Scrollbar, SlidingControl> {
public:
    Scrollbar() : Cloneable(SlideDirection::BottomToTop) {}
    float Size() const { return size_; }
    void SetSize(float size);

protected:
    float Clamp(float value) const override;
    // The pointer holds the handle by its middle.
    float ValueAt(float along) const override;
    void UpdateVisuals() override;

private:
    float size_ = 0.2f;
};

}  // namespace Taleweave::Platform::UI
