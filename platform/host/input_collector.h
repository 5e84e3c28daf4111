#pragma once
// InputCollector: turns SDL's pointer, touch, wheel, key and text events into one
// InputSnapshot per frame, in the pixels of the app's picture with the origin at the bottom
// left (the drawable's pixels when the picture fills it).

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/input.h"

namespace Taleweave::Platform {

class InputCollector {
public:
    // Most UTF-8 bytes of typed text kept for one frame; the rest of that frame's text is dropped.
    static constexpr size_t kMaxTextPerFrame = 4096;
    // Most fingers tracked at once; further fingers are ignored until one lifts.
    static constexpr size_t kMaxTouches = 32;

    // Window size in window units and drawable size in pixels; they differ on high-density
    // displays. Pointer positions are scaled from the first to the second.
    void SetViewSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    // Where the app's picture shows in the drawable (pixels, origin bottom left) and its own
    // size: positions are given in the picture's pixels. Until set, the picture is the drawable.
    void SetPicture(float x, float y, float width, float height, int pictureWidth, int pictureHeight);
    void SetPointerPresent(bool present);

    void Handle(const SDL_Event& event);

    // Synthetic input in drawable pixels, origin bottom left (scripted input).
    void PointerMove(float x, float y);
    void PointerButton(int button, bool down);
    void KeyPress(int key, bool down);

    // The snapshot of the frame that ends now; starts the next frame.
    InputSnapshot TakeFrame();

    // The key code of an SDL key, or 0 for keys the app does not use.
    static int KeyCode(SDL_Keycode key);

private:
    struct ActiveTouch {
        int64_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
        bool began = false;  // went down this frame
        bool moved = false;  // moved this frame
        bool ended = false;  // lifted; reported as Ended in the first frame after its Began
    };

    float ToPixelsX(float windowX) const;
    float ToPixelsY(float windowY) const;
    // A drawable pixel position (origin bottom left) in the picture's pixels.
    float ToPictureX(float drawableX) const;
    float ToPictureY(float drawableY) const;
    void Button(int index, bool down);
    void Finger(const SDL_TouchFingerEvent& finger, uint32_t type);

    int windowWidth_ = 1;
    int windowHeight_ = 1;
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    bool picture_ = false;  // SetPicture was called
    float pictureX_ = 0.0f;
    float pictureY_ = 0.0f;
    float pictureShownWidth_ = 1.0f;
    float pictureShownHeight_ = 1.0f;
    int pictureWidth_ = 1;
    int pictureHeight_ = 1;
    InputSnapshot frame_;
    std::array<bool, 3> buttonHeld_{};
    std::vector<int> keysHeld_;
    std::vector<ActiveTouch> touches_;
};

}  // namespace Taleweave::Platform
