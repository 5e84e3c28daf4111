/*
 * Reduces touches or the mouse to one pointer per frame and turns its changes into handler calls.
 * A press looks up the handlers for pointer down, click and drag once and keeps them in handles;
 * later frames use those handles until the release clears them, wherever the pointer has moved.
 * Scrolling and the click test at release do a fresh raycast instead. Update lays out the canvases
 * first, then handles the pointer, then feeds the selected object, so each step sees the result of
 * the one before.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {

namespace {

// Where the pointer is this frame and what its button did.
struct Pointer {
    bool present = false;
    bool down = false;
    bool held = false;
    bool up = false;
    Vector2 position;
};

// A touch takes precedence over the mouse, and only the first touch is read. A touch counts as
// held from its first frame until the frame it ends or is canceled, so down and held are both true
// when it begins.
Pointer ReadPointer(const InputSnapshot& input) {
    Pointer p;
    if (!input.touches.empty()) {
        const Touch& t = input.touches.front();
        p.present = true;
        p.position = {t.x, t.y};
        p.down = t.phase == TouchPhase::Began;
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        p.held = !p.up;
        return p;
    }
    const PointerState& b = input.buttons[0];
    // Button activity alone makes the pointer present, even if the snapshot does not report one.
    p.present = input.pointerPresent || b.down || b.held || b.up;
    p.position = {input.pointerX, input.pointerY};
    p.down = b.down;
    p.held = b.held;
    p.up = b.up;
    return p;
}

}  // namespace

// The walk goes on to the top so that the outermost canvas wins. With no canvas above the target,
// the screen position comes back unchanged.
Vector2 PointerEventData::CanvasPosition(const Object& target) const {
    // The root canvas decides the scale.
    Canvas* canvas = nullptr;
    for (const Object* o = &target; o != nullptr; o = o->Parent()) {
        if (auto* c = o->GetComponent<Canvas>()) canvas = c;
    }
    return canvas != nullptr ? canvas->ScreenToCanvas(position) : position;
}

EventSystem* EventSystem::Current(const World& world) {
    const UiWorld* ui = UiWorld::Find(world);
    if (ui == nullptr) return nullptr;
    // Systems are listed in the order they were enabled, so the reverse walk meets the latest
    // first. Disabling and enabling a system again moves it to the end and makes it current.
    for (auto it = ui->eventSystems.rbegin(); it != ui->eventSystems.rend(); ++it) {
        if (!(*it)->IsDestroyed()) return *it;
    }
    return nullptr;
}

EventSystem& EventSystem::Ensure(World& world) {
    for (EventSystem* s : UiWorld::Of(world).eventSystems) {
        if (!s->IsDestroyed()) return *s;
    }
    return world.CreateObject("EventSystem").AddComponent<EventSystem>();
}

void EventSystem::OnEnable() { UiWorld::Of(GetWorld()).eventSystems.push_back(this); }

void EventSystem::OnDisable() { UiWorld::Remove(UiWorld::Of(GetWorld()).eventSystems, this); }

Graphic* EventSystem::RaycastGraphic(Vector2 screen) const {
    const std::vector<Canvas*> canvases = Canvas::RootCanvases(GetWorld());
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        // The hit test depends on layout, and callers may ask outside Update, so each canvas is
        // refreshed before it is tested.
        canvas->EnsureUpToDate();
        if (Graphic* g = canvas->RaycastTop(canvas->ScreenToCanvas(screen))) return g;
    }
    return nullptr;
}

Object* EventSystem::RaycastObject(Vector2 screen) const {
    Graphic* g = RaycastGraphic(screen);
    return g != nullptr ? &g->GetObject() : nullptr;
}

bool EventSystem::IsPointerOverUIObject() const {
    const InputSnapshot& input = GetWorld().Input();
    // Every touch that began this frame is tested, not just the first, so a second finger landing
    // on a button counts while the first rests elsewhere.
    for (const Touch& t : input.touches) {
        if (t.phase == TouchPhase::Began && RaycastObject({t.x, t.y}) != nullptr) return true;
    }
    const Pointer p = ReadPointer(input);
    return p.present && RaycastObject(p.position) != nullptr;
}

bool EventSystem::PointerOverUI(const World& world) {
    const EventSystem* current = Current(world);
    return current != nullptr && current->IsPointerOverUIObject();
}

void EventSystem::SetSelected(Object* object) {
    if (selected_.Get() == object) return;
    if (Object* old = selected_.Get()) {
        // Cleared before the callback, so OnDeselect sees no selection; likewise the new object is
        // stored before OnSelect runs. Both handlers are searched upward from the object and may
        // sit on an ancestor.
        selected_.Reset();
        if (auto* h = FindHandler<ISelectHandler>(old)) h->OnDeselect();
    }
    selected_ = object;
    if (object != nullptr) {
        if (auto* h = FindHandler<ISelectHandler>(object)) h->OnSelect();
    }
}

bool EventSystem::BackPressed() const { return GetWorld().Input().KeyDown(Key::kBack); }

void EventSystem::Update() {
    const InputSnapshot& input = GetWorld().Input();
    Canvas::ForceUpdateCanvases(GetWorld());
    ProcessPointer(input);
    if (Object* selected = selected_.Get()) {
        // A selected object that has been deactivated is deselected here instead of receiving
        // further input.
        if (!selected->ActiveInHierarchy()) {
            SetSelected(nullptr);
        } else if (auto* h = FindHandler<IUpdateSelectedHandler>(selected)) {
            h->OnUpdateSelected(input);
        }
    }
}

// The stages run in the order press, drag, release, scroll. They are separate tests, so a mouse
// button that goes down and up within one frame still gives a full click.
void EventSystem::ProcessPointer(const InputSnapshot& input) {
    const Pointer p = ReadPointer(input);
    PointerEventData data;
    data.position = p.position;
    data.delta = p.position - lastPosition_;
    data.pressPosition = pressPosition_;

    if (p.down) {
        Object* hit = RaycastObject(p.position);
        pressed_ = hit;
        pointerHeld_ = true;
        dragging_ = false;
        pressPosition_ = p.position;
        data.pressPosition = p.position;
        Component* owner = nullptr;
        // The lookups below assign only on success, so handlers from an earlier press must be
        // cleared first.
        downHandler_.Reset();
        clickHandler_.Reset();
        dragHandler_.Reset();
        if (FindHandler<IPointerDownHandler>(hit, &owner) != nullptr) downHandler_ = owner;
        if (FindHandler<IPointerClickHandler>(hit, &owner) != nullptr) clickHandler_ = owner;
        if (FindHandler<IDragHandler>(hit, &owner) != nullptr) dragHandler_ = owner;
        Component* selectable = nullptr;
        // The owner stays null when nothing selectable is at or above the hit object, so pressing
        // empty space clears the selection.
        FindHandler<ISelectHandler>(hit, &selectable);
        SetSelected(selectable != nullptr ? &selectable->GetObject() : nullptr);
        // Sent last, when the press state and the selection are already in place for the handler
        // to read.
        if (auto* h = dynamic_cast<IPointerDownHandler*>(downHandler_.Get())) h->OnPointerDown(data);
    }

    if (pointerHeld_ && p.held && !p.down) {
        if (Component* drag = dragHandler_.Get()) {
            const Vector2 moved = p.position - pressPosition_;
            // The distance is measured from the press point, not from the last frame, so slow
            // movement adds up. With the threshold at 5, an offset of (3, 4) starts the drag;
            // moving back afterwards does not end it.
            if (!dragging_ && std::sqrt(moved.x * moved.x + moved.y * moved.y) >= dragThreshold_) {
                dragging_ = true;
                data.dragging = true;
                if (auto* h = dynamic_cast<IBeginDragHandler*>(drag)) h->OnBeginDrag(data);
            }
            if (dragging_ && !(data.delta == Vector2{0.0f, 0.0f})) {
                data.dragging = true;
                // The handle is read again because OnBeginDrag may have destroyed the component.
                if (auto* h = dynamic_cast<IDragHandler*>(dragHandler_.Get())) h->OnDrag(data);
            }
        }
    }

    if (p.up && pointerHeld_) {
        pointerHeld_ = false;
        data.dragging = dragging_;
        // A touch is no longer held in its release frame, so its last movement is delivered here
        // rather than above.
        if (dragging_ && !(data.delta == Vector2{0.0f, 0.0f})) {
            if (auto* h = dynamic_cast<IDragHandler*>(dragHandler_.Get())) h->OnDrag(data);
        }
        // Pointer up goes to the component that took pointer down, provided it implements this
        // interface too.
        if (auto* h = dynamic_cast<IPointerUpHandler*>(downHandler_.Get())) h->OnPointerUp(data);
        Component* releasedOver = nullptr;
        FindHandler<IPointerClickHandler>(RaycastObject(p.position), &releasedOver);
        // Handler components are compared, not hit objects: pressing a button's label and
        // releasing on its background is still a click.
        if (!dragging_ && clickHandler_.Get() != nullptr && releasedOver == clickHandler_.Get()) {
            if (auto* h = dynamic_cast<IPointerClickHandler*>(clickHandler_.Get())) h->OnPointerClick(data);
        }
        if (dragging_) {
            if (auto* h = dynamic_cast<IEndDragHandler*>(dragHandler_.Get())) h->OnEndDrag(data);
        }
        dragging_ = false;
        pressed_.Reset();
        downHandler_.Reset();
        clickHandler_.Reset();
        dragHandler_.Reset();
    }

    if (input.scrollY != 0.0f && p.present) {
        data.scrollDelta = input.scrollY;
        if (auto* h = FindHandler<IScrollHandler>(RaycastObject(p.position))) h->OnScroll(data);
    }
    // Stored last, since the delta of the next call is measured from it.
    lastPosition_ = p.position;
}

}  // namespace Taleweave::Platform::UI
