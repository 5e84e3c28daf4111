/*
 * Runs a world frame by frame with made-up input, as a person at the screen would, and reads the
 * picture back. Each action first turns a path into a screen point through ScreenCenter, which
 * lays the canvases out, then stores that point in pointer_ and sends one or more input snapshots
 * through Frame. pointer_ is shared by the actions and stays where the last one left it, so later
 * frames keep hovering there.
 */
#include "platform/ui/ui_test_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/render/render_device.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_generator.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {

UiTestDriver::UiTestDriver(World& world, int screenWidth, int screenHeight)
    : world_(world), width_(screenWidth), height_(screenHeight) {
    // The size is stored in the world's own UI record. Writing the field raises no counter, so
    // MarkUiChanged has to follow for canvases to notice it.
    UiWorld::Of(world_).defaultScreenSize = {screenWidth, screenHeight};
    MarkUiChanged(world_);
    if (RenderDevice* device = RenderDevice::Current()) device->SetScreenSize(screenWidth, screenHeight);
    EventSystem::Ensure(world_);
}

UiTestDriver::~UiTestDriver() {
    // A size of 0 by 0 hands the canvases back to the render device's size.
    UiWorld::Of(world_).defaultScreenSize = {};
    MarkUiChanged(world_);
}

// The pointer fields of `input` are overwritten here, so callers must set pointer_ before the
// call.
void UiTestDriver::Frame(InputSnapshot input) {
    input.pointerX = pointer_.x;
    input.pointerY = pointer_.y;
    input.pointerPresent = true;
    world_.SetInput(std::move(input));
    world_.Tick(1.0f / 60.0f);
    if (RenderDevice* device = RenderDevice::Current()) device->EndFrame();
}

// Zero or negative `frames` runs nothing. `delta` is the time step of each frame, not of the whole
// run.
void UiTestDriver::Step(int frames, float delta) {
    for (int i = 0; i < frames; ++i) {
        InputSnapshot input;
        input.pointerX = pointer_.x;
        input.pointerY = pointer_.y;
        input.pointerPresent = true;
        world_.SetInput(std::move(input));
        world_.Tick(delta);
        if (RenderDevice* device = RenderDevice::Current()) device->EndFrame();
    }
}

Object* UiTestDriver::Find(std::string_view path) const { return world_.Find(path); }

std::optional<Rect> ScreenRectOf(const World& world, Object& object) {
    if (!object.ActiveInHierarchy()) return std::nullopt;
    auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) return std::nullopt;
    Canvas::ForceUpdateCanvases(world);
    Canvas* canvas = nullptr;
    for (Object* o = &object; o != nullptr; o = o->Parent()) {
        // The walk goes on to the root, so the outermost canvas wins over nested ones; its mapping
        // to the screen is the one used.
        if (auto* c = o->GetComponent<Canvas>()) canvas = c;
    }
    const Rect r = rect->CanvasRect();
    if (canvas == nullptr) return r;
    const Vector2 low = canvas->CanvasToScreen({r.x, r.y});
    const Vector2 high = canvas->CanvasToScreen({r.x + r.width, r.y + r.height});
    // Taking the minimum and the absolute difference keeps the size positive even if the mapping
    // swaps the corners.
    return Rect{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x), std::abs(high.y - low.y)};
}

bool PressReaches(World& world, const Object& target, Vector2 screen, Object** hit) {
    Object* found = EventSystem::Ensure(world).RaycastObject(screen);
    if (hit != nullptr) *hit = found;
    // Walking up from the hit object lets a label inside a button count as the button. With no hit
    // the loop never runs and the answer is false.
    for (Object* o = found; o != nullptr; o = o->Parent()) {
        if (o == &target) return true;
    }
    return false;
}

std::optional<Vector2> UiTestDriver::ScreenCenter(std::string_view path) const {
    Object* object = Find(path);
    if (object == nullptr) return std::nullopt;
    const std::optional<Rect> r = ScreenRectOf(world_, *object);
    if (!r) return std::nullopt;
    return Vector2{r->x + r->width * 0.5f, r->y + r->height * 0.5f};
}

void UiTestDriver::ClickAt(Vector2 screen) {
    pointer_ = screen;
    InputSnapshot press;
    // The three flags are pressed this frame, held, and released this frame; a drag's middle
    // frames set only the second.
    press.buttons[0] = {true, true, false, screen.x, screen.y};
    Frame(press);
    InputSnapshot release;
    release.buttons[0] = {false, false, true, screen.x, screen.y};
    Frame(release);
}

bool UiTestDriver::Click(std::string_view path) {
    error_.clear();
    const std::optional<Vector2> centre = ScreenCenter(path);
    if (!centre) {
        error_ = std::string("no active UI object at ") + std::string(path);
        return false;
    }
    Object* hit = nullptr;
    // The hit test comes before the click, because the click itself may hide, move or destroy what
    // was there.
    const bool onTarget = PressReaches(world_, *Find(path), *centre, &hit);
    if (!onTarget)
        error_ = std::string(path) + " is covered by " + (hit != nullptr ? hit->Name() : std::string("nothing"));
    ClickAt(*centre);
    return onTarget;
}

bool UiTestDriver::Drag(std::string_view path, Vector2 delta, int steps) {
    error_.clear();
    const std::optional<Vector2> centre = ScreenCenter(path);
    if (!centre) {
        error_ = std::string("no active UI object at ") + std::string(path);
        return false;
    }
    steps = steps < 1 ? 1 : steps;
    pointer_ = *centre;
    InputSnapshot press;
    press.buttons[0] = {true, true, false, pointer_.x, pointer_.y};
    Frame(press);
    for (int i = 1; i <= steps; ++i) {
        // Moves are measured from the starting centre, so rounding does not add up. From x = 100
        // with delta.x = 50 and 5 steps, x goes 110, 120, 130, 140, 150; with press and release
        // that makes 7 frames.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        pointer_ = {centre->x + delta.x * t, centre->y + delta.y * t};
        InputSnapshot move;
        move.buttons[0] = {false, true, false, pointer_.x, pointer_.y};
        Frame(move);
    }
    InputSnapshot release;
    release.buttons[0] = {false, false, true, pointer_.x, pointer_.y};
    Frame(release);
    return true;
}

bool UiTestDriver::Scroll(std::string_view path, float amount) {
    const std::optional<Vector2> centre = ScreenCenter(path);
    if (!centre) {
        error_ = std::string("no active UI object at ") + std::string(path);
        return false;
    }
    pointer_ = *centre;
    InputSnapshot input;
    input.scrollY = amount;
    Frame(input);
    return true;
}

void UiTestDriver::PressKey(int key) {
    InputSnapshot down;
    down.keysDown.push_back(key);
    // The key is both down and held in the first frame and only up in the second, so it is not
    // left held.
    down.keysHeld.push_back(key);
    Frame(down);
    InputSnapshot up;
    up.keysUp.push_back(key);
    Frame(up);
}

void UiTestDriver::Type(std::string_view utf8) {
    InputSnapshot input;
    input.textInput = std::string(utf8);
    Frame(input);
}

PixelImage UiTestDriver::Screenshot(Color background) {
    RenderDevice* device = RenderDevice::Current();
    if (device == nullptr) return {};
    device->SetScreenSize(width_, height_);
    if (!clear_) {
        clear_ = std::make_unique<Camera>();
        // With an empty culling mask this camera draws no objects; it only clears, and its low
        // depth puts it before cameras of higher depth.
        clear_->SetCullingMask(0);
        clear_->SetDepth(-1000.0f);
    }
    clear_->SetBackgroundColor(background);
    clear_->SetClearFlags(CameraClearFlags::SolidColor);
    clear_->SetTargetTexture(target_);
    for (Canvas* canvas : Canvas::RootCanvases(world_)) canvas->SetTargetTexture(target_);
    // One frame so that every canvas submits its meshes, then draw it.
    InputSnapshot input;
    input.pointerX = pointer_.x;
    input.pointerY = pointer_.y;
    world_.SetInput(std::move(input));
    // Taking a picture advances the world by one frame, so animations move on by 1/60 s.
    world_.Tick(1.0f / 60.0f);
    device->RenderFrame();
    return device->ReadPixels(target_.get(), 0, 0, width_, height_);
}

}  // namespace Taleweave::Platform::UI
