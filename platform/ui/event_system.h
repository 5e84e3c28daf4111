#pragma once
// EventSystem: turns the frame's input snapshot into UI events. One per world (the enabled
// one made last is current). Every frame it brings the canvases up to date and then:
//   - finds the object under the pointer: the topmost raycast target over all root canvases,
//     the last-drawn canvas first, within each in reverse draw order; a raycast target with no
//     handler still stops the search, which is how a modal layer blocks what is below it;
//   - on press: pointer down to the nearest IPointerDownHandler at or above the hit object,
//     selection of the nearest Selectable (or none);
//   - while held and moved past the drag threshold: begin drag, drag, and end drag on release,
//     to the nearest IDragHandler found at the press;
//   - on release: pointer up to the pressed handler, then a click when the release is over the
//     same click handler as the press and no drag happened;
//   - wheel: to the nearest IScrollHandler under the pointer;
//   - the selected object gets IUpdateSelectedHandler::OnUpdateSelected every frame (typing).
// The first touch, when there is one, acts as the pointer. Screen points are pixels from the
// lower-left corner, as in the input snapshot.

#include <string>

#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/render/vector_math.h"

namespace Taleweave::Platform::UI {

class Canvas;
class Graphic;

struct PointerEventData {
    Vector2 position;       // screen pixels
    Vector2 delta;          // movement since the last frame
    Vector2 pressPosition;  // where the press began
    float scrollDelta = 0.0f;
    bool dragging = false;
    // Canvas units of `position` in the canvas of the object that gets the event.
    Vector2 CanvasPosition(const Object& target) const;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
};
class IUpdateSelectedHandler {
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(const InputSnapshot& input) = 0;
};

// The nearest enabled component of interface I on `object` or its ancestors.
template <class I>
I* FindHandler(Object* object, Component** owner = nullptr);

class EventSystem final : public Cloneable<EventSystem> {
public:
    // The current event system of `world` (the enabled one made last); null when none.
    static EventSystem* Current(const World& world);
    // The current event system of `world`, made on a new object "EventSystem" when none exists.
    static EventSystem& Ensure(World& world);

    // The object of the topmost raycast target at a screen point; null when none.
    Object* RaycastObject(Vector2 screen) const;
    Graphic* RaycastGraphic(Vector2 screen) const;
    // Whether the pointer, or a touch that began this frame, is over a raycast target (what
    // the story engine asks before taking a tap as its own).
    bool IsPointerOverUIObject() const;
    // The same question of the current event system of `world` (false without one). This is
    // what the app hands the story engine, bound to its world, as the input surface it composes.
    static bool PointerOverUI(const World& world);

    Object* Selected() const { return selected_.Get(); }
    void SetSelected(Object* object);

    // The back key (Escape, the device's back button) went down this frame.
    bool BackPressed() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ProcessPointer(const InputSnapshot& input);

    float dragThreshold_ = 5.0f;
    Handle<Object> selected_;
    Handle<Object> pressed_;  // the object hit at the press
    Handle<Component> downHandler_;
    Handle<Component> clickHandler_;
    Handle<Component> dragHandler_;
    bool pointerHeld_ = false;
    bool dragging_ = false;
    Vector2 pressPosition_;
    Vector2 lastPosition_;
};

template <class I>
I* FindHandler(Object* object, Component** owner) {
    for (Object* o = object; o != nullptr; o = o->Parent()) {
        if (o->IsDestroyed()) return nullptr;
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (c == nullptr || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            if (auto* handler = dynamic_cast<I*>(c)) {
                if (owner != nullptr) *owner = c;
                return handler;
            }
        }
    }
    return nullptr;
}

}  // namespace Taleweave::Platform::UI
