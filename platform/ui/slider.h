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

class Slider final : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    void SetMinValue(float min);
    void SetMaxValue(float max);
    bool WholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool whole);
    float Value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    SlideDirection Direction() const { return direction_; }
    void SetDirection(SlideDirection direction);
    UiEvent<float>& OnValueChanged() { return onValueChanged_; }

    RectTransform* FillRect() const { return fill_.Get(); }
    void SetFillRect(RectTransform* fill);
    RectTransform* HandleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* handle);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    void RemapReferences(const ReferenceMap& map) override;

private:
    float Clamp(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FromPointer(const PointerEventData& data);

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
    SlideDirection direction_ = SlideDirection::LeftToRight;
    Handle<RectTransform> fill_;
    Handle<RectTransform> handle_;
    UiEvent<float> onValueChanged_;
};

class Scrollbar final : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    float Value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float Size() const { return size_; }
    void SetSize(float size);
    // 0: continuous; otherwise the value snaps to that many steps.
    int NumberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int steps);
    SlideDirection Direction() const { return direction_; }
    void SetDirection(SlideDirection direction);
    UiEvent<float>& OnValueChanged() { return onValueChanged_; }

    RectTransform* HandleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* handle);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
    void RemapReferences(const ReferenceMap& map) override {
        Selectable::RemapReferences(map);
        map.Remap(handle_);
    }

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FromPointer(const PointerEventData& data);

    float value_ = 0.0f;
    float size_ = 0.2f;
    int steps_ = 0;
    SlideDirection direction_ = SlideDirection::BottomToTop;
    Handle<RectTransform> handle_;
    UiEvent<float> onValueChanged_;
};

}  // namespace Taleweave::Platform::UI
