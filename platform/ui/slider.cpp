/*
 * Maps a value to handle and fill anchors, and a pointer position back to a value. FromPointer
 * measures the pointer along the handle's area, ValueAt turns that fraction into a value, and Set
 * clamps it, redraws and notifies. The derived controls supply Clamp, ValueAt and UpdateVisuals,
 * while direction and mirroring stay in the helpers, so the controls work in fractions along the
 * direction.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"

namespace Taleweave::Platform::UI {

namespace {

int Axis(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1; }
// True where the direction runs against growing canvas coordinates; y grows upwards, so
// BottomToTop is not reversed.
bool Reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

// Where a pointer lies along `area` (0..1) on the axis of `d`.
float Along(const RectTransform& area, const PointerEventData& data, SlideDirection d) {
    const Rect r = area.CanvasRect();
    const Vector2 p = data.CanvasPosition(area.GetObject());
    // An area without extent gives 0 here, which avoids a division by zero.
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
        // Mirrors the interval and swaps its ends so that lo stays the smaller: [0, 0.3] becomes
        // [0.7, 1].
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

// The area is the handle's parent, because the handle's anchors are fractions of that rectangle.
// Without a handle or a parent the control's own rectangle serves.
const RectTransform& AreaOf(const RectTransform* handle, const Component& self) {
    if (handle != nullptr) {
        if (const RectTransform* parent = handle->ParentRect(); parent != nullptr) return *parent;
    }
    return RectTransform::Of(self.GetObject());
}

}  // namespace

// ---- SlidingControl ----

void SlidingControl::RemapReferences(const ReferenceMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(handle_);
}

void SlidingControl::SetHandleRect(RectTransform* handle) {
    handle_ = handle;
    UpdateVisuals();
}

void SlidingControl::Set(float value, bool notify) {
    const float v = Clamp(value);
    // Compared after clamping, so pushing past an end that is already reached neither redraws nor
    // notifies.
    if (value_ == v) return;
    value_ = v;
    // Visuals are brought up to date first, so listeners see the control in its new state.
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(v);
}

void SlidingControl::AnchorAlong(RectTransform& rect, float lo, float hi) const {
    SetAnchorsAlong(rect, direction_, lo, hi);
}

void SlidingControl::FromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    SetValue(ValueAt(Along(AreaOf(handle_.Get(), *this), data, direction_)));
}

// ---- Slider ----

void Slider::RemapReferences(const ReferenceMap& map) {
    SlidingControl::RemapReferences(map);
    map.Remap(fill_);
}

float Slider::Clamp(float value) const {
    // The bounds are sorted because std::clamp requires the lower one first and the range may be
    // given backwards.
    float v = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (whole_) v = std::round(v);
    return v;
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
    // Set returns early when the value itself is unchanged, yet its place moves with the range: 5
    // goes from 0.5 to 0.25 when the maximum rises from 10 to 20.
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
    // Also works for a backwards range: 8 between 10 and 0 gives -2 / -10 = 0.2.
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetFillRect(RectTransform* fill) {
    fill_ = fill;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (RectTransform* fill = fill_.Get()) AnchorAlong(*fill, 0.0f, n);
    if (RectTransform* handle = HandleRect()) AnchorAlong(*handle, n, n);
    MarkUiChanged(GetWorld());
}

// ---- Scrollbar ----

float Scrollbar::Clamp(float value) const {
    float v = std::clamp(value, 0.0f, 1.0f);
    return v;
}

float Scrollbar::ValueAt(float along) const {
    const float free = 1.0f - size_;
    // Inverse of UpdateVisuals for the handle's middle. With size 0.2, a pointer at 0.5 gives (0.5
    // - 0.1) / 0.8 = 0.5, and one at 0.05 gives a negative value that Set clamps to 0. A handle
    // filling the area has no room to move and yields 0.
    return free > 0.0f ? (along - size_ * 0.5f) / free : 0.0f;
}

void Scrollbar::SetSize(float size) {
    size = std::clamp(size, 0.0f, 1.0f);
    if (size_ == size) return;
    size_ = size;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    if (RectTransform* handle = HandleRect()) {
        // The handle's start travels only over the free part: value 0.5 with size 0.2 spans 0.4 to
        // 0.6, and value 1 ends exactly at 1.
        const float lo = value_ * (1.0f - size_);
        AnchorAlong(*handle, lo, lo + size_);
    }
    MarkUiChanged(GetWorld());
}

}  // namespace Taleweave::Platform::UI
