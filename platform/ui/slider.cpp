#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"

namespace Taleweave::Platform::UI {

namespace {

int Axis(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1; }
bool Reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

// Where a pointer lies along `area` (0..1) on the axis of `d`.
float Along(const RectTransform& area, const PointerEventData& data, SlideDirection d) {
    const Rect r = area.CanvasRect();
    const Vector2 p = data.CanvasPosition(area.GetObject());
    const float t = Axis(d) == 0 ? (r.width > 0.0f ? (p.x - r.x) / r.width : 0.0f)
                                 : (r.height > 0.0f ? (p.y - r.y) / r.height : 0.0f);
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    return Reversed(d) ? 1.0f - clamped : clamped;
}

// Sets the anchors of `rect` on the axis of `d` to [lo, hi] (fractions along the direction).
void SetAnchorsAlong(RectTransform& rect, SlideDirection d, float lo, float hi) {
    Vector2 min = rect.AnchorMin();
    Vector2 max = rect.AnchorMax();
    if (Reversed(d)) {
        const float l = 1.0f - hi;
        hi = 1.0f - lo;
        lo = l;
    }
    if (Axis(d) == 0) {
        min.x = lo;
        max.x = hi;
    } else {
        min.y = lo;
        max.y = hi;
    }
    rect.SetAnchors(min, max);
}

const RectTransform& AreaOf(const RectTransform* handle, const Component& self) {
    if (handle != nullptr) {
        if (const RectTransform* parent = handle->ParentRect(); parent != nullptr) return *parent;
    }
    return RectTransform::Of(self.GetObject());
}

}  // namespace

// ---- Slider ----

void Slider::RemapReferences(const ReferenceMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(fill_);
    map.Remap(handle_);
}

float Slider::Clamp(float value) const {
    float v = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (whole_) v = std::round(v);
    return v;
}

void Slider::Set(float value, bool notify) {
    const float v = Clamp(value);
    if (value_ == v) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(v);
}

void Slider::SetMinValue(float min) {
    if (min_ == min) return;
    min_ = min;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
    if (max_ == max) return;
    max_ = max;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    if (whole_ == whole) return;
    whole_ = whole;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    if (max_ == min_) return 0.0f;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) { SetValue(min_ + (max_ - min_) * std::clamp(normalized, 0.0f, 1.0f)); }

void Slider::SetDirection(SlideDirection direction) {
    direction_ = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* fill) {
    fill_ = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
    handle_ = handle;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (RectTransform* fill = fill_.Get()) SetAnchorsAlong(*fill, direction_, 0.0f, n);
    if (RectTransform* handle = handle_.Get()) SetAnchorsAlong(*handle, direction_, n, n);
    MarkUiChanged();
}

void Slider::FromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    SetNormalizedValue(Along(AreaOf(handle_.Get(), *this), data, direction_));
}

void Slider::OnPointerDown(PointerEventData& data) { FromPointer(data); }
void Slider::OnDrag(PointerEventData& data) { FromPointer(data); }

// ---- Scrollbar ----

void Scrollbar::Set(float value, bool notify) {
    float v = std::clamp(value, 0.0f, 1.0f);
    if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
    if (value_ == v) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(v);
}

void Scrollbar::SetSize(float size) {
    size = std::clamp(size, 0.0f, 1.0f);
    if (size_ == size) return;
    size_ = size;
    UpdateVisuals();
}

void Scrollbar::SetNumberOfSteps(int steps) {
    steps_ = std::max(0, steps);
    Set(value_, true);
}

void Scrollbar::SetDirection(SlideDirection direction) {
    direction_ = direction;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* handle) {
    handle_ = handle;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    if (RectTransform* handle = handle_.Get()) {
        const float lo = value_ * (1.0f - size_);
        SetAnchorsAlong(*handle, direction_, lo, lo + size_);
    }
    MarkUiChanged();
}

void Scrollbar::FromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    const float t = Along(AreaOf(handle_.Get(), *this), data, direction_);
    // The pointer holds the handle by its middle.
    const float free = 1.0f - size_;
    SetValue(free > 0.0f ? (t - size_ * 0.5f) / free : 0.0f);
}

void Scrollbar::OnPointerDown(PointerEventData& data) { FromPointer(data); }
void Scrollbar::OnDrag(PointerEventData& data) { FromPointer(data); }

}  // namespace Taleweave::Platform::UI
