#pragma once
// Per-frame input snapshot: what the pointer, touches and keys did during one frame.
// The host fills one snapshot per frame and installs it with World::SetInput; components
// read it through their world (World::Input()). Coordinates are pixels, origin bottom-left.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Taleweave::Platform {

// One pointer button: went down this frame, is held, went up this frame; where it was.
struct PointerState {
    bool down = false;
    bool held = false;
    bool up = false;
    float x = 0.0f;
    float y = 0.0f;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during this frame.
struct Touch {
    int64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f;
    float y = 0.0f;
};

// Key codes. Printable ASCII keys use their lower-case character (Key::Letter('a') == 'a').
namespace Key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kEscape = 27;
inline constexpr int kBack = kEscape;  // the device's back button arrives as Escape
inline constexpr int kSpace = 32;
inline constexpr int kDelete = 127;
inline constexpr int kUp = 0x100;
inline constexpr int kDown = 0x101;
inline constexpr int kLeft = 0x102;
inline constexpr int kRight = 0x103;
inline constexpr int kHome = 0x104;
inline constexpr int kEnd = 0x105;
inline constexpr int kPageUp = 0x106;
inline constexpr int kPageDown = 0x107;

// Code of a printable key given by its character; letters map to lower case.
constexpr int Letter(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c); }
}  // namespace Key

// Everything the host saw of input during one frame.
struct InputSnapshot {
    std::array<PointerState, 3> buttons{};  // 0 left/primary, 1 right, 2 middle
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    bool pointerPresent = false;  // false when the pointer is outside the window
    std::vector<Touch> touches;
    std::vector<int> keysDown;  // went down this frame
    std::vector<int> keysHeld;  // held during this frame (includes keys that went down)
    std::vector<int> keysUp;    // went up this frame
    std::string textInput;      // UTF-8 text typed this frame
    float scrollY = 0.0f;       // wheel movement this frame, positive away from the user

    bool KeyDown(int key) const { return Has(keysDown, key); }
    bool KeyHeld(int key) const { return Has(keysHeld, key); }
    bool KeyUp(int key) const { return Has(keysUp, key); }

private:
    static bool Has(const std::vector<int>& keys, int key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

}  // namespace Taleweave::Platform
