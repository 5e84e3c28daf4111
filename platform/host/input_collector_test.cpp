/*
 * Feeds hand-built SDL events to InputCollector and checks the snapshots that come out. The
 * helpers fill a zeroed SDL_Event with just the fields a case needs. A test sets the view size
 * where positions matter, passes events to Handle and then calls TakeFrame, which returns the
 * state and also starts the next frame. Since taking a frame uses up edges and per-frame amounts,
 * the order of these calls matters, and a second TakeFrame with no event in between shows what
 * survives.
 */
#include "platform/host/input_collector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Taleweave::Platform {
namespace {

// x and y are window units from the top left, as SDL reports them; the flip and the scaling are
// left to the collector.
SDL_Event MouseButton(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event KeyEvent(uint32_t type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

// x and y are fractions of the window from 0 to 1, which is how SDL reports touches, so 0.25 in a
// view 200 wide comes out as 50.
SDL_Event FingerEvent(uint32_t type, int64_t finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// Expected values name the centre of a window unit, hence the halves. At double density x is (10 +
// 0.5) * 2 = 21, and y is (20 + 0.5) * 2 = 41 down from the top, so 1920 - 41 = 1879 up from the
// bottom.
TEST(InputCollector, PointerIsInDrawablePixelsFromTheBottomLeft) {
    struct Case {
        const char* label;
        int windowW, windowH, drawableW, drawableH;
        int x, y;
        float expectX, expectY;
    } cases[] = {
        {"top-left pixel", 540, 960, 540, 960, 0, 0, 0.5f, 959.5f},
        {"bottom-right pixel", 540, 960, 540, 960, 539, 959, 539.5f, 0.5f},
        {"double density", 540, 960, 1080, 1920, 10, 20, 21.0f, 1920.0f - 41.0f},
    };
    for (const Case& c : cases) {
        InputCollector input;
        input.SetViewSize(c.windowW, c.windowH, c.drawableW, c.drawableH);
        input.Handle(Motion(c.x, c.y));
        const InputSnapshot frame = input.TakeFrame();
        EXPECT_FLOAT_EQ(frame.pointerX, c.expectX) << c.label;
        EXPECT_FLOAT_EQ(frame.pointerY, c.expectY) << c.label;
        EXPECT_TRUE(frame.pointerPresent) << c.label;
        // Truncated, the position names a pixel inside the screen.
        EXPECT_GE(static_cast<int>(frame.pointerY), 0) << c.label;
        // The top row is the tight case: 959.5 truncates to 959, the last of 960 rows, where a
        // position without the half would give 960, one past the end.
        EXPECT_LT(static_cast<int>(frame.pointerY), c.drawableH) << c.label;
    }
}

TEST(InputCollector, AFittedPictureTakesPositionsInItsOwnPixels) {
    // A 540 x 960 picture in a 1280 x 720 window: shown 405 x 720 from x = 437.
    InputCollector input;
    input.SetViewSize(1280, 720, 1280, 720);
    // The first four numbers say where the picture is shown and the last two give its own size, so
    // one shown unit is worth 540 / 405 = 960 / 720 = 4/3 picture pixels.
    input.SetPicture(437, 0, 405, 720, 540, 960);
    struct Case {
        int x, y;  // window units, from the top left
        float expectX, expectY;
    } cases[] = {
        {437, 719, 0.5f * 540.0f / 405.0f, 0.5f * 960.0f / 720.0f},  // the picture's bottom-left pixel
        {639, 359, 202.5f * 540.0f / 405.0f, 360.5f * 960.0f / 720.0f},
        {10, 100, -426.5f * 540.0f / 405.0f, 619.5f * 960.0f / 720.0f},  // on the bar: outside the picture
    };
    for (const Case& c : cases) {
        input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y));
        const InputSnapshot frame = input.TakeFrame();
        // A press on the bar is not clamped to the picture: (10.5 - 437) * 4/3 is about -568.7,
        // and the negative value tells a reader that it missed.
        EXPECT_FLOAT_EQ(frame.buttons[0].x, c.expectX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(frame.buttons[0].y, c.expectY) << c.x << "," << c.y;
        // The release and the extra frame clear the button, so that the next case starts with a
        // new press.
        input.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.x, c.y));
        input.TakeFrame();
    }
    // A finger in the middle of the window touches the middle of the picture.
    input.Handle(FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    const InputSnapshot touched = input.TakeFrame();
    ASSERT_EQ(touched.touches.size(), 1u);
    // A touch gets no half unit, unlike the mouse: 0.5 * 1280 is exactly 640, and (640 - 437) *
    // 4/3 is about 270.67.
    EXPECT_FLOAT_EQ(touched.touches[0].x, (640.0f - 437.0f) * 540.0f / 405.0f);
    EXPECT_FLOAT_EQ(touched.touches[0].y, 480.0f);
}

TEST(InputCollector, ButtonEdgesLastOneFrameAndAClickInOneFrameShowsBoth) {
    InputCollector input;
    input.SetViewSize(100, 100, 100, 100);

    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 90));
    InputSnapshot frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[0].down);
    EXPECT_TRUE(frame.buttons[0].held);
    EXPECT_FALSE(frame.buttons[0].up);
    // Window row 90 has its centre 90.5 from the top, so 100 - 90.5 = 9.5 from the bottom.
    EXPECT_FLOAT_EQ(frame.buttons[0].y, 9.5f);

    frame = input.TakeFrame();
    EXPECT_FALSE(frame.buttons[0].down);
    EXPECT_TRUE(frame.buttons[0].held);

    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 90));
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[0].up);
    EXPECT_FALSE(frame.buttons[0].held);

    // Down and up between two frames: the press is not lost.
    input.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 50));
    input.Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 50, 50));
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.buttons[1].down);
    EXPECT_TRUE(frame.buttons[1].up);
    // held is true although the button is up again by the end of the frame, so code that looks at
    // held alone still sees the click. After the plain release above, where the press came in an
    // earlier frame, held is false while up is true.
    EXPECT_TRUE(frame.buttons[1].held);
    EXPECT_FALSE(frame.buttons[0].down);
    frame = input.TakeFrame();
    EXPECT_FALSE(frame.buttons[1].down || frame.buttons[1].up || frame.buttons[1].held);
}

TEST(InputCollector, KeysIgnoreRepeatsAndMapToAppCodes) {
    InputCollector input;
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_a));
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_F7));  // not used by the app
    InputSnapshot frame = input.TakeFrame();
    EXPECT_TRUE(frame.KeyDown(Key::kSpace));
    EXPECT_TRUE(frame.KeyDown(Key::Letter('A')));
    EXPECT_TRUE(frame.KeyHeld(Key::kSpace));
    // Two, not three: F7 has no app code, so it is dropped and not recorded under some default
    // code.
    EXPECT_EQ(frame.keysDown.size(), 2u);

    // A key kept down arrives as further key downs with the repeat flag set; these must not look
    // like new presses, yet the key has to stay held.
    input.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, true));
    frame = input.TakeFrame();
    EXPECT_FALSE(frame.KeyDown(Key::kSpace));
    EXPECT_TRUE(frame.KeyHeld(Key::kSpace));

    input.Handle(KeyEvent(SDL_KEYUP, SDLK_SPACE));
    frame = input.TakeFrame();
    EXPECT_TRUE(frame.KeyUp(Key::kSpace));
    EXPECT_FALSE(frame.KeyHeld(Key::kSpace));
    // Letter gives one code for both cases, so the key checked as 'A' above is found as 'a' here.
    EXPECT_TRUE(frame.KeyHeld(Key::Letter('a')));

    EXPECT_EQ(InputCollector::KeyCode(SDLK_AC_BACK), Key::kBack);
    EXPECT_EQ(InputCollector::KeyCode(SDLK_RETURN), Key::kReturn);
    EXPECT_EQ(InputCollector::KeyCode(SDLK_KP_ENTER), Key::kReturn);
    EXPECT_EQ(InputCollector::KeyCode(SDLK_PAGEDOWN), Key::kPageDown);
    EXPECT_EQ(InputCollector::KeyCode(SDLK_BACKSPACE), Key::kBackspace);
}

TEST(InputCollector, TouchPhasesAcrossFrames) {
    InputCollector input;
    input.SetViewSize(200, 400, 200, 400);

    input.Handle(FingerEvent(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    InputSnapshot frame = input.TakeFrame();
    ASSERT_EQ(frame.touches.size(), 1u);
    EXPECT_EQ(frame.touches[0].id, 7);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(frame.touches[0].x, 50.0f);
    // y is flipped as for the mouse: (1 - 0.25) * 400 = 300.
    EXPECT_FLOAT_EQ(frame.touches[0].y, 300.0f);

    frame = input.TakeFrame();
    ASSERT_EQ(frame.touches.size(), 1u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Stationary);

    input.Handle(FingerEvent(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    input.Handle(FingerEvent(SDL_FINGERDOWN, 8, 1.0f, 0.0f));
    frame = input.TakeFrame();
    ASSERT_EQ(frame.touches.size(), 2u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(frame.touches[0].y, 200.0f);
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Began);

    input.Handle(FingerEvent(SDL_FINGERUP, 7, 0.5f, 0.5f));
    frame = input.TakeFrame();
    // A lifted finger stays in the list for one frame so that its end can be seen, and the next
    // frame drops it.
    ASSERT_EQ(frame.touches.size(), 2u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Stationary);

    frame = input.TakeFrame();
    ASSERT_EQ(frame.touches.size(), 1u);
    // Finger 8 moves from index 1 to index 0 once finger 7 has gone, so a touch has to be followed
    // by its id, not by its index.
    EXPECT_EQ(frame.touches[0].id, 8);
}

TEST(InputCollector, QuickTapShowsBeganThenEndedAndUnknownFingersAreIgnored) {
    InputCollector input;
    input.SetViewSize(100, 100, 100, 100);
    input.Handle(FingerEvent(SDL_FINGERMOTION, 3, 0.5f, 0.5f));  // never went down
    input.Handle(FingerEvent(SDL_FINGERUP, 4, 0.5f, 0.5f));
    EXPECT_TRUE(input.TakeFrame().touches.empty());

    input.Handle(FingerEvent(SDL_FINGERDOWN, 5, 0.1f, 0.9f));
    input.Handle(FingerEvent(SDL_FINGERUP, 5, 0.1f, 0.9f));
    // The same finger id may go down again in the same frame; it is a new touch.
    input.Handle(FingerEvent(SDL_FINGERDOWN, 5, 0.2f, 0.9f));
    // Both touches come from finger 5. A touch has a single phase per frame, so the first one
    // shows Began now and its end waits for the next frame, where the second is already
    // Stationary. The lift must stay with the touch it ended, not with the newer one of the same
    // finger.
    InputSnapshot frame = input.TakeFrame();
    ASSERT_EQ(frame.touches.size(), 2u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Began);
    frame = input.TakeFrame();
    ASSERT_EQ(frame.touches.size(), 2u);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Stationary);
}

TEST(InputCollector, PerFrameAmountsResetAndTextIsBounded) {
    InputCollector input;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.5f;
    // A flipped wheel reports the opposite sign, so 1.5 has to come out as -1.5.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    input.Handle(wheel);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // One plain letter and one two-byte UTF-8 character make three bytes, so the 10000 events
    // below offer 30000 bytes to a single frame.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "h\xC3\xA9");
    for (int i = 0; i < 10000; ++i) {
        input.Handle(text);
    }
    InputSnapshot frame = input.TakeFrame();
    EXPECT_FLOAT_EQ(frame.scrollY, -1.5f);
    EXPECT_LE(frame.textInput.size(), InputCollector::kMaxTextPerFrame);
    EXPECT_EQ(frame.textInput.substr(0, 6), "h\xC3\xA9h\xC3\xA9");
    // A multiple of 3 means that only whole events were kept; a cut at a raw byte limit could
    // split the two-byte character and leave invalid UTF-8.
    EXPECT_EQ(frame.textInput.size() % 3, 0u) << "no event is cut in the middle";

    frame = input.TakeFrame();
    EXPECT_FLOAT_EQ(frame.scrollY, 0.0f);
    EXPECT_TRUE(frame.textInput.empty());
}

}  // namespace
}  // namespace Taleweave::Platform
