/*
 * Gathers SDL events, or scripted calls, into a running frame and hands it out as one
 * InputSnapshot each time TakeFrame is called. Handle scales mouse and finger positions to
 * drawable pixels with y upwards, then to the picture's pixels, and passes them on. Positions are
 * converted as events arrive, so SetViewSize and SetPicture must be up to date before Handle is
 * called. Held buttons, held keys and touches live outside the running frame and carry over, while
 * presses, releases, text and scrolling are cleared by TakeFrame.
 */
#include "platform/host/input_collector.h"

#include <algorithm>
#include <cstring>

namespace Taleweave::Platform {

namespace {

// Keeps the order of first arrival. A key pressed, released and pressed again within one frame is
// listed once.
void AddOnce(std::vector<int>& keys, int key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        keys.push_back(key);
    }
}

// SDL's button number to the snapshot's index: 0 left, 1 right, 2 middle; -1 for others.
int ButtonIndex(uint8_t button) {
    // SDL numbers the middle button 2 and the right one 3, so subtracting one from its number
    // would swap them.
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

// Sizes below 1 are raised to 1, because the window size is a divisor when pointer positions are
// scaled.
void InputCollector::SetViewSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowWidth_ = std::max(1, windowWidth);
    windowHeight_ = std::max(1, windowHeight);
    drawableWidth_ = std::max(1, drawableWidth);
    drawableHeight_ = std::max(1, drawableHeight);
}

void InputCollector::SetPicture(float x, float y, float width, float height, int pictureWidth, int pictureHeight) {
    // An empty rectangle or picture switches the mapping off, and positions stay in drawable
    // pixels. This also keeps the shown size, a divisor, above zero.
    picture_ = width > 0.0f && height > 0.0f && pictureWidth > 0 && pictureHeight > 0;
    if (!picture_) return;
    pictureX_ = x;
    pictureY_ = y;
    pictureShownWidth_ = width;
    pictureShownHeight_ = height;
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
}

float InputCollector::ToPictureX(float drawableX) const {
    if (!picture_) return drawableX;
    // For a 540-wide picture shown 405 wide from x = 437, drawable x 639.5 becomes 202.5 * 540 /
    // 405 = 270. A position over a bar is not clamped: it comes out negative or beyond the
    // picture's width.
    return (drawableX - pictureX_) * static_cast<float>(pictureWidth_) / pictureShownWidth_;
}

float InputCollector::ToPictureY(float drawableY) const {
    if (!picture_) return drawableY;
    return (drawableY - pictureY_) * static_cast<float>(pictureHeight_) / pictureShownHeight_;
}

void InputCollector::SetPointerPresent(bool present) { frame_.pointerPresent = present; }

// Window units are whole pixels of the window; the pointer is taken at the centre of the one
// it is on, so that truncating the result gives that pixel back when both sizes agree.
float InputCollector::ToPixelsX(float windowX) const {
    return ToPictureX((windowX + 0.5f) * static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_));
}

float InputCollector::ToPixelsY(float windowY) const {
    // SDL counts y from the top and the snapshot from the bottom. With window and drawable both 32
    // high, y = 0 gives 31.5 and y = 31 gives 0.5.
    const float fromTop = (windowY + 0.5f) * static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
    return ToPictureY(static_cast<float>(drawableHeight_) - fromTop);
}

void InputCollector::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            PointerMove(ToPixelsX(static_cast<float>(event.motion.x)), ToPixelsY(static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The move must come first, since Button copies the pointer's position. A click with
            // no motion event before it then still lands in the right place.
            PointerMove(ToPixelsX(static_cast<float>(event.button.x)), ToPixelsY(static_cast<float>(event.button.y)));
            const int index = ButtonIndex(event.button.button);
            if (index >= 0) {
                Button(index, event.type == SDL_MOUSEBUTTONDOWN);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            float amount = event.wheel.preciseY;
            // SDL reports reversed values when the system's scroll direction is flipped; negating
            // them gives the same sign for both settings. Several wheel events in one frame add
            // up.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                amount = -amount;
            }
            frame_.scrollY += amount;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(event.tfinger, event.type); break;
        case SDL_KEYDOWN:
            // KeyPress ignores a key that is already held, but a repeat for a key whose first
            // press was not seen would otherwise count as a press.
            if (event.key.repeat == 0) {
                KeyPress(KeyCode(event.key.keysym.sym), true);
            }
            break;
        case SDL_KEYUP: KeyPress(KeyCode(event.key.keysym.sym), false); break;
        case SDL_TEXTINPUT: {
            const size_t length = strnlen(event.text.text, sizeof(event.text.text));
            // Text that would pass the limit is dropped as a whole event, so no UTF-8 character is
            // cut in two here.
            if (frame_.textInput.size() + length <= kMaxTextPerFrame) {
                frame_.textInput.append(event.text.text, length);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_ENTER) {
                frame_.pointerPresent = true;
            } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                frame_.pointerPresent = false;
            }
            break;
        default: break;
    }
}

void InputCollector::PointerMove(float x, float y) {
    frame_.pointerX = x;
    frame_.pointerY = y;
    frame_.pointerPresent = true;
}

// Button indexes its arrays unchecked, so an index from outside is tested here.
void InputCollector::PointerButton(int button, bool down) {
    if (button >= 0 && button < static_cast<int>(buttonHeld_.size())) {
        Button(button, down);
    }
}

void InputCollector::Button(int index, bool down) {
    PointerState& state = frame_.buttons[static_cast<size_t>(index)];
    bool& held = buttonHeld_[static_cast<size_t>(index)];
    state.x = frame_.pointerX;
    state.y = frame_.pointerY;
    // An edge is recorded only when the held state changes, so a repeated press or a stray release
    // just updates the position. A quick click sets both down and up in the same frame.
    if (down && !held) {
        state.down = true;
        held = true;
    } else if (!down && held) {
        state.up = true;
        held = false;
    }
}

void InputCollector::KeyPress(int key, bool down) {
    // KeyCode returns 0 for keys that are not used; they stop here.
    if (key == 0) {
        return;
    }
    const auto at = std::find(keysHeld_.begin(), keysHeld_.end(), key);
    if (down && at == keysHeld_.end()) {
        keysHeld_.push_back(key);
        AddOnce(frame_.keysDown, key);
    } else if (!down && at != keysHeld_.end()) {
        keysHeld_.erase(at);
        AddOnce(frame_.keysUp, key);
    }
}

void InputCollector::Finger(const SDL_TouchFingerEvent& finger, uint32_t type) {
    const int64_t id = static_cast<int64_t>(finger.fingerId);
    // SDL gives finger positions as fractions of the window, from 0 to 1 with y downwards. At a
    // drawable height of 720, y = 0.25 becomes 540 from the bottom.
    const float x = ToPictureX(std::clamp(finger.x, 0.0f, 1.0f) * static_cast<float>(drawableWidth_));
    const float y = ToPictureY((1.0f - std::clamp(finger.y, 0.0f, 1.0f)) * static_cast<float>(drawableHeight_));
    // Lifted touches still waiting to be reported are skipped, so a new finger that reuses their
    // id starts a touch of its own.
    auto at =
        std::find_if(touches_.begin(), touches_.end(), [id](const ActiveTouch& t) { return t.id == id && !t.ended; });
    if (type == SDL_FINGERDOWN) {
        // Lifted touches count towards the limit until TakeFrame has reported their end.
        if (at != touches_.end() || touches_.size() >= kMaxTouches) {
            return;
        }
        touches_.push_back(ActiveTouch{id, x, y, true, false, false});
        return;
    }
    if (at == touches_.end()) {
        return;  // a finger we never saw go down (or one beyond the limit)
    }
    at->x = x;
    at->y = y;
    if (type == SDL_FINGERUP) {
        at->ended = true;
    } else {
        at->moved = true;
    }
}

InputSnapshot InputCollector::TakeFrame() {
    InputSnapshot out = frame_;
    for (size_t i = 0; i < out.buttons.size(); ++i) {
        // A click that began and ended within the frame has already left buttonHeld_. Adding the
        // down edge shows it as held for this one frame; keys get the same treatment below.
        out.buttons[i].held = buttonHeld_[i] || out.buttons[i].down;
    }
    out.keysHeld = keysHeld_;
    for (int key : out.keysDown) {
        AddOnce(out.keysHeld, key);
    }
    out.touches.clear();
    out.touches.reserve(touches_.size());
    std::vector<ActiveTouch> kept;
    kept.reserve(touches_.size());
    // A touch reports one phase per frame, with Began before Ended before Moved. A finger that
    // goes down, moves and lifts in one frame gives Began at its last position, then Ended in the
    // next frame, after which it is dropped. The loop works on a copy, whose flags are reset for
    // the next frame.
    for (ActiveTouch touch : touches_) {
        TouchPhase phase = TouchPhase::Stationary;
        if (touch.began) {
            phase = TouchPhase::Began;
        } else if (touch.ended) {
            phase = TouchPhase::Ended;
        } else if (touch.moved) {
            phase = TouchPhase::Moved;
        }
        out.touches.push_back(Platform::Touch{touch.id, phase, touch.x, touch.y});
        // A finger that went down and up within one frame still shows its Began; its Ended
        // follows in the next frame.
        if (phase != TouchPhase::Ended) {
            touch.began = false;
            touch.moved = false;
            kept.push_back(touch);
        }
    }
    touches_ = std::move(kept);

    // Start the next frame: edges and per-frame amounts clear, positions and presence stay.
    for (PointerState& button : frame_.buttons) {
        button.down = false;
        button.up = false;
    }
    frame_.keysDown.clear();
    frame_.keysUp.clear();
    frame_.textInput.clear();
    frame_.scrollY = 0.0f;
    return out;
}

int InputCollector::KeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return Key::kUp;
        case SDLK_DOWN: return Key::kDown;
        case SDLK_LEFT: return Key::kLeft;
        case SDLK_RIGHT: return Key::kRight;
        case SDLK_HOME: return Key::kHome;
        case SDLK_END: return Key::kEnd;
        case SDLK_PAGEUP: return Key::kPageUp;
        case SDLK_PAGEDOWN: return Key::kPageDown;
        case SDLK_AC_BACK: return Key::kBack;
        // Both Enter keys share one code, so they also share one held state: releasing either ends
        // it.
        case SDLK_KP_ENTER: return Key::kReturn;
        default: break;
    }
    // SDL gives printable keys, Backspace, Tab, Return, Escape, Space and Delete their ASCII code.
    if (key > 0 && key < 128) {
        // SDL's key codes do not depend on Shift, so a letter key gives its lower-case code either
        // way.
        return Key::Letter(static_cast<char>(key));
    }
    return 0;
}

}  // namespace Taleweave::Platform
