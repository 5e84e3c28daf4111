#pragma once
// UiTestDriver: drives a world's UI the way a reader would, frame by frame, for tests and the
// headless app. Clicks go to the centre of an object's rectangle through the event system's
// real hit testing (a press frame, then a release frame), so that whatever covers the object
// — a modal layer, another control — gets the click instead, as it would on a phone.
// Paths are World::Find paths ("Canvas/Panel/BtnOk").

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/world.h"
#include "platform/host/pixel_image.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/ui/event_system.h"

namespace Taleweave::Platform::UI {

// The object's rectangle in screen pixels (origin bottom left), after laying out every
// canvas; none when it is inactive or has no RectTransform. Its centre is where the driver
// and UiScriptTarget press.
std::optional<Rect> ScreenRectOf(const World& world, Object& object);
// Whether a press at `screen` reaches `target`: the event system's hit testing finds it or
// one of its children there. `hit` (when given) gets what it finds (null: nothing).
bool PressReaches(World& world, const Object& target, Vector2 screen, Object** hit = nullptr);

class UiTestDriver {
public:
    // Canvases of the world take this screen size (its UiWorld::defaultScreenSize, until the
    // driver ends; also the render device's, when one exists).
    UiTestDriver(World& world, int screenWidth, int screenHeight);
    ~UiTestDriver();
    UiTestDriver(const UiTestDriver&) = delete;
    UiTestDriver& operator=(const UiTestDriver&) = delete;

    World& GetWorld() { return world_; }
    // Runs frames with no input.
    void Step(int frames = 1, float delta = 1.0f / 60.0f);

    Object* Find(std::string_view path) const;
    // The screen point at the centre of the object's rectangle; none when it is missing,
    // inactive or has no RectTransform.
    std::optional<Vector2> ScreenCenter(std::string_view path) const;
    // Presses and releases at the object's centre. False (see LastError) when the object is
    // missing or inactive, or when the hit testing found something else there (the click is
    // then delivered to that).
    bool Click(std::string_view path);
    void ClickAt(Vector2 screen);
    // Presses on the object, moves by `delta` screen pixels in `steps` frames, releases.
    bool Drag(std::string_view path, Vector2 delta, int steps = 5);
    // Wheel over the object (positive: away from the reader).
    bool Scroll(std::string_view path, float amount);
    void PressKey(int key);
    void Type(std::string_view utf8);
    const std::string& LastError() const { return error_; }

    // Draws a frame with the render device and reads the screen (or the target, when set)
    // back; empty without a device. The picture is cleared to `background` first.
    PixelImage Screenshot(Color background = Color::Black());
    // Canvases draw into this texture instead of the screen (tests on a small host).
    void SetTarget(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

private:
    void Frame(InputSnapshot input);

    World& world_;
    int width_;
    int height_;
    Vector2 pointer_;
    std::string error_;
    std::unique_ptr<Camera> clear_;
    std::shared_ptr<RenderTexture> target_;
};

}  // namespace Taleweave::Platform::UI
