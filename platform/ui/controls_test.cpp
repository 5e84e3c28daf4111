// Controls and events driven through the headless driver: clicks go through real hit testing;
// and the screen check of what a reader meets, what is covered on purpose and what is in the way.

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/recycling_list.h"
#include "platform/ui/screen_check.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_test_driver.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {
namespace {

// Exercises the UI through a headless world: tests build controls in code, let a driver step
// frames and send clicks, drags, keys and wheel turns by object path or point, then compare
// listener calls and control state. A fixture owns the log, the world, the driver and a 400 x 300
// root canvas, so each test starts from an empty screen. Helpers place controls by their lower
// left corner and build a scrolling list whose rows write their own index. The later tests step a
// frame, run the screen check and compare its problem texts, because the check reads positions
// that layout has to bring up to date first. Two small component types stand in for a list row and
// for a scene drawn beneath the canvases.
class TestList;

// The canvas reference size, the driver's screen and the size given to the screen check are all
// 400 x 300, and the scale mode is constant pixel size. That makes canvas units and screen pixels
// the same, so a position passed to a helper can be used directly as a click point.
class ControlsTest : public ::testing::Test {
protected:
    // The font is set before any control exists, so texts are measured with the fake metric and
    // their sizes do not depend on an installed font. The closing step gives the new canvas a
    // first frame before a test adds to it.
    void SetUp() override {
        UiWorld::Of(world_).defaultFont = FakeFontMetric::Instance();
        canvas_ = &Build::MakeCanvas(world_, "Canvas", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize);
        driver_.Step();
    }
    Object& Root() { return canvas_->GetObject(); }
    // Both anchors sit at the parent's lower left corner, so `pos` is the offset of the control's
    // own lower left corner and y grows upwards. For example, {150, 10} with the default size
    // covers x 150 to 250 and y 10 to 40, with its centre at (200, 25).
    static RectTransform& At(Component& c, Vector2 pos, Vector2 size = {100, 30}) {
        RectTransform& rt = RectTransform::Of(c.GetObject());
        rt.Place({0, 0}, pos, size);
        return rt;
    }

    // A button (no label) at `pos`, for the screen check.
    static Button& Control(Object& parent, std::string name, Vector2 pos, Vector2 size = {100, 30}) {
        Button& button = Build::MakeButton(parent, std::move(name), "", 10);
        At(button, pos, size);
        return button;
    }
    // A list of 100 rows, 20 high, in a scroll view of 220 x 200 on the canvas, its views made.
    TestList& BuiltList(std::string name);
    // Stepping first matters: tests move, recolour or switch off objects just before calling this,
    // and the check should see the frame that results from those changes.
    std::vector<std::string> CheckedScreen() {
        driver_.Step();
        return CheckScreen(world_, 400, 300);
    }
    // The check finds one problem, the one that starts with `problem`; none when it is null.
    void ExpectScreenProblem(const char* problem) {
        // The failure message calls front(), which would be invalid on an empty list, but gtest
        // evaluates the streamed part only when the expectation fails, and then there is at least
        // one problem.
        const std::vector<std::string> problems = CheckedScreen();
        if (problem == nullptr) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            // ASSERT leaves this helper only, not the test that called it, so a loop over cases
            // goes on with the next one. It also protects the index on the following line.
            ASSERT_EQ(problems.size(), 1u);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a "starts with" test. The rest of the message may hold measured positions that
            // the caller does not want to spell out.
            EXPECT_EQ(problems[0].rfind(problem, 0), 0u) << problems[0];
        }
    }

    // Declaration order is part of the setup: the world is constructed from the log and the driver
    // from the world, and destruction runs the other way round. Keep these members in this order.
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
    World world_{log_};
    UiTestDriver driver_{world_, 400, 300};
    // Borrowed from the world, which owns the canvas object. It is null until SetUp has run.
    Canvas* canvas_ = nullptr;
};

TEST_F(ControlsTest, ButtonKeepsScreenListenersWhenRuntimeOnesAreRemoved) {
    Button& button = Build::MakeButton(Root(), "BtnOk", "OK");
    At(button, {10, 10});
    std::vector<std::string> calls;
    button.OnClick().AddPersistentListener([&] { calls.push_back("screen"); });
    // The id is kept because a lambda cannot be compared; it is the handle by which this one
    // listener is removed later.
    const uint64_t id = button.OnClick().AddListener([&] { calls.push_back("first"); });
    button.OnClick().AddListener([&] { calls.push_back("second"); });

    ASSERT_TRUE(driver_.Click("Canvas/BtnOk")) << driver_.LastError();
    EXPECT_EQ(calls, (std::vector<std::string>{"screen", "first", "second"}));

    calls.clear();
    button.OnClick().RemoveListener(id);
    driver_.Click("Canvas/BtnOk");
    EXPECT_EQ(calls, (std::vector<std::string>{"screen", "second"}));

    calls.clear();
    // This clears the listeners added with AddListener and leaves the persistent one in place, so
    // code can bind a screen again without losing what the screen itself wired up.
    button.OnClick().RemoveAllListeners();
    button.OnClick().AddListener([&] { calls.push_back("bound"); });
    driver_.Click("Canvas/BtnOk");
    EXPECT_EQ(calls, (std::vector<std::string>{"screen", "bound"}));

    calls.clear();
    // The button is still on the canvas and still has both listeners, so an empty call list shows
    // that the interactable flag alone stops the dispatch.
    button.SetInteractable(false);
    driver_.Click("Canvas/BtnOk");
    EXPECT_TRUE(calls.empty());
}

TEST_F(ControlsTest, HandlerMayDestroyItsOwnScreen) {
    Object& screen = Build::UiObject(Root(), "Screen");
    RectTransform::Of(screen).Stretch();
    Button& close = Build::MakeButton(screen, "BtnClose", "Close");
    At(close, {10, 10});
    int later = 0;
    // The handler goes on using `close` after destroying the screen that holds it, so the button
    // has to stay valid until the dispatch is over. The second listener checks the same from
    // outside: it was registered before the click and must run once even though the first one
    // removed it.
    close.OnClick().AddListener([&] {
        world_.Destroy(&screen);
        // Listeners added or removed now do not change this dispatch.
        close.OnClick().RemoveAllListeners();
    });
    close.OnClick().AddListener([&] { ++later; });
    // A handle can be asked about its object after that object is destroyed, which a raw pointer
    // or reference cannot. It already reads as empty before the next frame, while the parent's
    // child list is looked at only after a step.
    Handle<Object> handle = &screen;
    ASSERT_TRUE(driver_.Click("Canvas/Screen/BtnClose"));
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(handle);
    driver_.Step();
    EXPECT_EQ(Root().FindChild("Screen"), nullptr);
    EXPECT_FALSE(driver_.Click("Canvas/Screen/BtnClose"));
}

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOn) {
    Object& tabs = Build::UiObject(Root(), "Tabs");
    RectTransform::Of(tabs).Stretch();
    auto& group = tabs.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        Toggle& t = Build::MakeToggle(tabs, "Tab" + std::to_string(i), "Tab", &group);
        // Steps of 110 for toggles 100 wide put them at x 10, 120 and 230 with gaps of 10, so a
        // click on one cannot land on its neighbour.
        At(t, {10.0f + 110.0f * static_cast<float>(i), 10});
        // The index is captured by value because the loop variable is gone when the listener runs;
        // the log is captured by reference and has to outlive the clicks.
        t.OnValueChanged().AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(&t);
    }
    toggles[0]->SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<std::string>{"0+"}));

    changes.clear();
    ASSERT_TRUE(driver_.Click("Canvas/Tabs/Tab2"));
    // The order is part of the contract: the toggle that goes off reports before the one that
    // comes on. A listener that hides one page and shows another can rely on it.
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    // The check mark is shown by enabling the toggle's graphic, so its enabled state has to follow
    // the toggle's own state on both sides of the switch.
    EXPECT_FALSE(toggles[0]->GetGraphic()->Enabled());
    EXPECT_TRUE(toggles[2]->GetGraphic()->Enabled());

    changes.clear();
    driver_.Click("Canvas/Tabs/Tab2");  // the one that is on stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(changes.empty());

    // Setting without notice still applies the group's rule: toggle 2 goes off as toggle 1 comes
    // on, and neither of them reports it.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{toggles[1]}));

    // Once switching off is allowed, a click on the toggle that is on turns it off and the group
    // may be left with none.
    group.SetAllowSwitchOff(true);
    driver_.Click("Canvas/Tabs/Tab1");
    EXPECT_FALSE(group.AnyTogglesOn());

    // Without a group a toggle simply flips.
    Toggle& star = Build::MakeToggle(Root(), "Star", "");
    At(star, {10, 200});
    // Three flips from off run on, off, on, so an odd number ends on.
    driver_.Click("Canvas/Star");
    driver_.Click("Canvas/Star");
    driver_.Click("Canvas/Star");
    EXPECT_TRUE(star.IsOn());
}

TEST_F(ControlsTest, SliderClampsAndNotifiesWhenSet) {
    Slider& slider = Build::MakeSlider(Root(), "SliderVolume", 0, 10);
    At(slider, {0, 100}, {200, 30});
    slider.SetWholeNumbers(true);
    std::vector<float> values;
    slider.OnValueChanged().AddListener([&](float v) { values.push_back(v); });

    // Traced against the range 0 to 10 with whole numbers: 15 is clamped to 10 and reported, 10
    // again is no change, 2.4 is rounded to 2 and reported, 7 is stored silently, and the new
    // maximum pulls 7 down to 5 and reports that. The 7 is therefore missing from the expected
    // list.
    slider.SetValue(15);
    slider.SetValue(10);  // unchanged: no call
    slider.SetValue(2.4f);
    slider.SetValueWithoutNotify(7);
    slider.SetMaxValue(5);  // the value is clamped into the new range, and that notifies
    EXPECT_EQ(values, (std::vector<float>{10, 2, 5}));
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
    // The slider shows its value by moving anchors, so at the maximum both the handle and the end
    // of the fill sit at 1 along the x axis.
    EXPECT_FLOAT_EQ(slider.HandleRect()->AnchorMin().x, 1.0f);
    EXPECT_FLOAT_EQ(slider.FillRect()->AnchorMax().x, 1.0f);

    // Pressing sets the value from the pointer: a fifth of the way along is 1 of 0..5.
    values.clear();
    driver_.ClickAt({40, 115});
    EXPECT_EQ(values, (std::vector<float>{1}));
    ASSERT_TRUE(driver_.Drag("Canvas/SliderVolume", {100, 0}));
    EXPECT_FLOAT_EQ(slider.Value(), 5);
}

TEST_F(ControlsTest, ModalLayerBlocksClicksBelowIt) {
    Button& below = Build::MakeButton(Root(), "BtnShop", "Shop");
    At(below, {10, 10});
    int presses = 0;
    below.OnClick().AddListener([&] { ++presses; });

    // The sorting order of 10 puts this canvas above the fixture's one, so its graphics are hit
    // first. The shade is not placed by hand; the test relies on the panel filling its canvas and
    // so covering the shop button.
    Canvas& modalCanvas =
        Build::MakeCanvas(world_, "Modal", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 10);
    Image& shade = Build::Panel(modalCanvas.GetObject(), "Shade", {0, 0, 0, 0.5f});
    Button& ok = Build::MakeButton(shade.GetObject(), "BtnOk", "OK");
    At(ok, {200, 200});
    driver_.Step();

    // A click goes to whatever the hit test finds at the target. When that is something else the
    // driver returns false and names the obstacle in its error, which is why the shade's name is
    // searched for.
    EXPECT_FALSE(driver_.Click("Canvas/BtnShop"));
    EXPECT_NE(driver_.LastError().find("Shade"), std::string::npos) << driver_.LastError();
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(driver_.Click("Modal/Shade/BtnOk"));

    // A shade that is no raycast target lets the click through; so does a closed modal.
    shade.SetRaycastTarget(false);
    EXPECT_TRUE(driver_.Click("Canvas/BtnShop"));
    shade.SetRaycastTarget(true);
    modalCanvas.GetObject().SetActive(false);
    EXPECT_TRUE(driver_.Click("Canvas/BtnShop"));
    EXPECT_EQ(presses, 2);

    // Within one canvas a later sibling covers an earlier one.
    Build::Panel(Root(), "Cover", {1, 1, 1, 1});
    // Both are on the same canvas, so sorting order plays no part; the panel wins because it was
    // added after the button. The unchanged count shows that the blocked click did not reach the
    // listener either.
    EXPECT_FALSE(driver_.Click("Canvas/BtnShop"));
    EXPECT_EQ(presses, 2);
}

TEST_F(ControlsTest, PointerOverUiAndBackKey) {
    Button& button = Build::MakeButton(Root(), "Btn", "B");
    At(button, {10, 10});
    driver_.Step();
    EventSystem& events = EventSystem::Ensure(world_);
    // The button covers x 10 to 110 and y 10 to 40, so (20, 20) is over it and (300, 20) is over
    // bare canvas, which does not count as UI. The answers are read directly after SetInput, with
    // no frame in between.
    InputSnapshot over;
    over.pointerPresent = true;
    over.pointerX = 20;
    over.pointerY = 20;
    world_.SetInput(over);
    EXPECT_TRUE(events.IsPointerOverUIObject());
    InputSnapshot away = over;
    away.pointerX = 300;
    world_.SetInput(away);
    EXPECT_FALSE(events.IsPointerOverUIObject());
    // This snapshot does not report a pointer, just a touch at the same point, so touches have to
    // be hit-tested in their own right.
    InputSnapshot touch;
    touch.touches.push_back({1, TouchPhase::Began, 20, 20});
    world_.SetInput(touch);
    EXPECT_TRUE(events.IsPointerOverUIObject());
    EXPECT_TRUE(EventSystem::PointerOverUI(world_));
    // A fresh snapshot has neither a pointer nor a touch. The back key is reported while nothing
    // counts as being over the UI, and the touch from the previous snapshot must not linger.
    InputSnapshot back;
    back.keysDown.push_back(Key::kBack);
    world_.SetInput(back);
    EXPECT_TRUE(events.BackPressed());
    EXPECT_FALSE(EventSystem::PointerOverUI(world_));
}

// Two worlds alive at once keep their UI apart: each lists its own canvases and event
// systems, selects and hit-tests on its own, and counts its own changes, so that a change in
// one never makes the other's canvases lay out and build again.
TEST(UiWorldsTest, TwoWorldsDoNotSeeEachOthersCanvasesEventSystemsOrChanges) {
    auto log = std::make_shared<CaptureSink>();
    World a(log);
    World b(log);
    UiWorld::Of(a).defaultFont = FakeFontMetric::Instance();
    UiWorld::Of(b).defaultFont = FakeFontMetric::Instance();
    struct Ui {
        Canvas* canvas;
        Button* button;
        EventSystem* events;
    };
    // Both worlds get the same names, sizes and positions on purpose. Anything looked up by path
    // or by point across worlds would find a match in the wrong one and show up as a failure.
    auto build = [](World& world) {
        Canvas& canvas = Build::MakeCanvas(world, "Canvas", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize);
        Button& button = Build::MakeButton(canvas.GetObject(), "Btn", "", 10);
        RectTransform::Of(button.GetObject()).Place({0, 0}, {10, 10}, {100, 30});
        return Ui{&canvas, &button, &EventSystem::Ensure(world)};
    };
    const Ui ua = build(a);
    const Ui ub = build(b);
    // Both worlds run some frames before anything is compared, so the first builds of their
    // canvases are not counted as reactions to the changes made further down.
    for (int frame = 0; frame < 2; ++frame) {
        a.Tick(0.016f);
        b.Tick(0.016f);
    }

    EXPECT_NE(ua.events, ub.events);
    EXPECT_EQ(EventSystem::Current(a), ua.events);
    EXPECT_EQ(EventSystem::Current(b), ub.events);
    // Ensure has to hand back the event system that already exists; a second one would make the
    // current one ambiguous.
    EXPECT_EQ(&EventSystem::Ensure(a), ua.events);
    EXPECT_EQ(Canvas::RootCanvases(a), std::vector<Canvas*>{ua.canvas});
    EXPECT_EQ(Canvas::RootCanvases(b), std::vector<Canvas*>{ub.canvas});

    // What one world's event system selects is selected there only.
    ua.events->SetSelected(&ua.button->GetObject());
    EXPECT_TRUE(ua.button->IsSelected());
    EXPECT_FALSE(ub.button->IsSelected());

    // The pointer over a's button is over a's UI, not b's (whose input has no pointer).
    InputSnapshot over;
    over.pointerPresent = true;
    over.pointerX = 20;
    over.pointerY = 20;
    a.SetInput(over);
    EXPECT_TRUE(EventSystem::PointerOverUI(a));
    EXPECT_FALSE(EventSystem::PointerOverUI(b));

    // A change in b is b's alone.
    const uint64_t generationA = UiGeneration(a);
    const uint64_t structureA = UiStructureGeneration(a);
    const int64_t rebuildsA = ua.canvas->RebuildCount();
    const int64_t rebuildsB = ub.canvas->RebuildCount();
    RectTransform::Of(ub.button->GetObject()).SetAnchoredPosition({60, 60});
    Build::Panel(ub.canvas->GetObject(), "Added", Build::kAccentColor);
    EXPECT_EQ(UiGeneration(a), generationA);
    EXPECT_EQ(UiStructureGeneration(a), structureA);
    a.Tick(0.016f);
    b.Tick(0.016f);
    EXPECT_EQ(ua.canvas->RebuildCount(), rebuildsA);
    // Only growth is required, since how many rebuilds a change takes is not what this test fixes.
    EXPECT_GT(ub.canvas->RebuildCount(), rebuildsB);

    // A canvas enabled in b is not a's either, and b's event system going leaves a's current.
    Canvas& second = Build::MakeCanvas(b, "Second", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 1);
    EXPECT_EQ(Canvas::RootCanvases(a), std::vector<Canvas*>{ua.canvas});
    EXPECT_EQ(Canvas::RootCanvases(b), (std::vector<Canvas*>{ub.canvas, &second}));
    // This was b's sole event system, so b is left with none, while a keeps both its current one
    // and the selection made earlier.
    ub.events->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(b), nullptr);
    EXPECT_EQ(EventSystem::Current(a), ua.events);
    EXPECT_TRUE(ua.button->IsSelected());
}

TEST_F(ControlsTest, InputFieldAppliesLimitAndFilterToTypingAndPaste) {
    InputField& field = Build::MakeInputField(Root(), "InputCode", "Code");
    At(field, {10, 10}, {200, 30});
    field.SetCharacterLimit(5);
    // The validator sees one character at a time and returns the character to insert; returning 0
    // drops it. This one lets digits through.
    field.SetOnValidateInput(
        [](const std::u16string&, int, char16_t c) -> char16_t { return c >= u'0' && c <= u'9' ? c : 0; });
    std::vector<std::string> changes;
    std::vector<std::string> ended;
    field.OnValueChanged().AddListener([&](const std::string& s) { changes.push_back(s); });
    field.OnEndEdit().AddListener([&](const std::string& s) { ended.push_back(s); });
    // The builder makes the typed text and the hint as separate children. They are fetched once
    // here, and the hint is expected to be enabled just while the field is empty.
    Text& shown = *Root().FindChild("InputCode/Text")->GetComponent<Text>();
    Graphic& hint = *Root().FindChild("InputCode/Placeholder")->GetComponent<Graphic>();
    EXPECT_TRUE(hint.Enabled());

    driver_.Type("12");  // not focused: ignored
    EXPECT_EQ(field.GetText(), "");
    ASSERT_TRUE(driver_.Click("Canvas/InputCode"));
    EXPECT_TRUE(field.IsFocused());
    // Traced: "1a2" loses the letter and leaves "12", then "34567" fills up to the limit of 5 and
    // gives "12345", with 6 and 7 dropped. Input over the limit is cut, not refused as a whole.
    driver_.Type("1a2");
    driver_.Type("34567");
    EXPECT_EQ(field.GetText(), "12345");
    EXPECT_EQ(shown.GetText(), "12345");
    EXPECT_FALSE(hint.Enabled());
    driver_.PressKey(Key::kBackspace);
    EXPECT_EQ(field.GetText(), "1234");
    // The text is "1234" by now. The x is filtered out, 9 takes the last free place and 8 is over
    // the limit, so a paste that is taken only in part still returns true.
    EXPECT_TRUE(field.Paste("x98"));
    EXPECT_EQ(field.GetText(), "12349");
    // Return takes the focus away and reports the final text once to the end-of-edit listeners.
    driver_.PressKey(Key::kReturn);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"12349"}));
    EXPECT_EQ(changes.back(), "12349");

    field.SetText("7b8");  // from code: the same filter and limit
    EXPECT_EQ(field.GetText(), "78");
    // Clicking elsewhere ends the edit too.
    driver_.Click("Canvas/InputCode");
    // The point lies far outside the field, which covers x 10 to 210 and y 10 to 40. The end of
    // the edit is reported with the current text although nothing was typed since the click.
    driver_.ClickAt({390, 290});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended.back(), "78");
}

TEST_F(ControlsTest, DropdownChoosesAnOptionThroughItsList) {
    Dropdown& dropdown = Build::MakeDropdown(Root(), "DropdownLanguage", {"English", "Deutsch", "日本語"});
    At(dropdown, {10, 200}, {150, 30});
    std::vector<int> values;
    dropdown.OnValueChanged().AddListener([&](int v) { values.push_back(v); });
    EXPECT_EQ(dropdown.CaptionText()->GetText(), "English");

    ASSERT_TRUE(driver_.Click("Canvas/DropdownLanguage"));
    ASSERT_TRUE(dropdown.IsExpanded());
    // The open list hangs directly under the root canvas rather than under the dropdown, and its
    // items carry their zero-based index and label in their names. The third option is therefore
    // item 2.
    ASSERT_TRUE(driver_.Click("Canvas/Dropdown List/Item 2: 日本語")) << driver_.LastError();
    EXPECT_EQ(values, (std::vector<int>{2}));
    EXPECT_EQ(dropdown.CaptionText()->GetText(), "日本語");
    // The list object is looked for only after a frame has passed since the choice closed it.
    driver_.Step();
    EXPECT_EQ(Root().FindChild("Dropdown List"), nullptr);

    // A click beside the open list closes it and changes nothing.
    driver_.Click("Canvas/DropdownLanguage");
    driver_.ClickAt({390, 10});
    driver_.Step();
    EXPECT_FALSE(dropdown.IsExpanded());
    // An index past the end is clamped to the last option, 2. That is already the value, so no
    // listener runs, and the next call is what adds the 0 to the list.
    dropdown.SetValue(9);
    EXPECT_EQ(dropdown.Value(), 2);
    dropdown.SetValue(0);
    EXPECT_EQ(values, (std::vector<int>{2, 0}));
}

TEST_F(ControlsTest, ScrollViewNormalizedPositionRunsFromBottomToTop) {
    ScrollRect& scroll = Build::MakeScrollView(Root(), "Scroll");
    At(scroll, {0, 0}, {200, 200});
    RectTransform& content = *scroll.Content();
    // Content 600 high in a view of 200 leaves a range of 400 to scroll. The normalized position
    // is 1 with the top showing and 0 with the bottom showing; at 0 the content has been pushed up
    // by the whole 400 and its lower edge meets y 0.
    content.SetSizeDelta({0, 600});
    driver_.Step();
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);
    scroll.SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(content.CanvasRect().y, 0.0f);
    EXPECT_FLOAT_EQ(content.AnchoredPosition().y, 400.0f);
    scroll.SetVerticalNormalizedPosition(0.5f);
    driver_.Step();
    EXPECT_NEAR(scroll.VerticalScrollbar()->Value(), 0.5f, 1e-5f);
    // The bar's handle shows the visible share of the content, 200 of 600.
    EXPECT_NEAR(scroll.VerticalScrollbar()->Size(), 1.0f / 3.0f, 1e-5f);

    // The wheel away from the reader scrolls up; dragging is clamped at the ends.
    driver_.Scroll("Canvas/Scroll", 2.0f);
    // Two wheel steps move the content by 40 units, which is a tenth of the 400 range, so 0.5
    // becomes 0.6.
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.5f + 40.0f / 400.0f, 1e-4f);
    // Pulling the content down by 1000 goes far beyond the range, so the position stops at the top
    // instead of overshooting.
    driver_.Drag("Canvas/Scroll/Viewport", {0, -1000});
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1.0f);

    // Moving the bar moves the content.
    scroll.VerticalScrollbar()->SetValue(0.25f);
    driver_.Step();
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.25f, 1e-4f);
}

// Writes the row index it was given into the text beside it, so a test can compare what a view
// shows with the row the list says it holds. The row object needs a Text as well, because the
// lookup is dereferenced without a check.
class RowLabel final : public Cloneable<RowLabel>, public IDynamicListItem {
public:
    void UpdateItem(int index, RecyclingList& /*list*/) override {
        GetComponent<Text>()->SetText("row " + std::to_string(index));
        ++updates;
    }
    int updates = 0;
};

// Adds no behaviour of its own; it gives the list a concrete type that can be attached to an
// object, cloned with it and found again on the copy.
class TestList final : public Cloneable<TestList, RecyclingList> {};

// Defined down here because the body needs the complete list type, which the fixture knows only by
// its forward declaration. The template is complete with text and label before the list gets it,
// and the frame comes before Rebuild so that the view's height is laid out when the number of row
// views is worked out.
TestList& ControlsTest::BuiltList(std::string name) {
    ScrollRect& scroll = Build::MakeScrollView(Root(), std::move(name));
    At(scroll, {0, 0}, {220, 200});
    TestList& list = scroll.GetObject().AddComponent<TestList>();
    Object& row = Build::UiObject(scroll.Content()->GetObject(), "Row", {200, 20});
    row.AddComponent<Text>();
    row.AddComponent<RowLabel>();
    list.SetRowTemplate(&row);
    list.SetRowCount(100);
    driver_.Step();
    list.Rebuild();
    return list;
}

TEST_F(ControlsTest, RecyclingListReusesRowViews) {
    TestList& list = BuiltList("Backlog");
    const Object& row = *list.RowTemplate();
    const ScrollRect& scroll = *list.GetComponent<ScrollRect>();
    EXPECT_EQ(list.RowViewsCreated(), 12);  // 200 / 20 rows plus two
    // The template lives inside the content, so it is kept inactive; otherwise it would show as an
    // extra row.
    EXPECT_FALSE(row.ActiveSelf());
    // The content is as high as all rows together, 100 x 20, although just a dozen views exist.
    // That keeps the scroll range right.
    EXPECT_FLOAT_EQ(scroll.Content()->GetRect().height, 2000.0f);

    // Collects the rows on show in ascending order. Reused views are not expected to be in row
    // order, hence the sort, and hidden ones are skipped because their row means nothing to the
    // reader.
    const auto shownRows = [&] {
        std::vector<int> rows;
        for (const auto& view : list.RowViews()) {
            if (view && view->ActiveSelf()) rows.push_back(list.RowOf(*view));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(shownRows().front(), 0);
    // Positions go negative as the list scrolls down. 410 / 20 is 20.5, so row 20 is half visible
    // and comes first, and 12 views reach to row 31 without a new one being made.
    list.SetContentPosition(-410.0f);  // 20.5 rows down
    driver_.Step();
    EXPECT_EQ(shownRows().front(), 20);
    EXPECT_EQ(shownRows().back(), 31);
    EXPECT_EQ(list.RowViewsCreated(), 12);
    // Each reused view has to be both rewritten and moved. Row 31, for instance, must read "row
    // 31" and sit at y -620.
    for (const auto& view : list.RowViews()) {
        const int r = list.RowOf(*view);
        EXPECT_EQ(view->GetComponent<Text>()->GetText(), "row " + std::to_string(r));
        EXPECT_FLOAT_EQ(RectTransform::Of(*view).AnchoredPosition().y, -20.0f * static_cast<float>(r));
    }

    // Fewer rows than views: the rest are hidden. More rows while at the end: stays at the end.
    list.SetRowCount(3);
    list.SetContentPosition(0);
    driver_.Step();
    EXPECT_EQ(shownRows(), (std::vector<int>{0, 1, 2}));
    list.SetRowCount(50);
    // The end for 50 rows is 50 x 20 less the view height of 200, so -800. With 60 rows it moves
    // to -1000, and the list is expected to follow because it stood at the end when the count
    // grew.
    list.SetContentPosition(-(50 * 20 - 200));
    driver_.Step();
    list.SetRowCount(60);
    driver_.Step();
    EXPECT_FLOAT_EQ(list.GetContentPosition(), -(60.0f * 20.0f - 200.0f));
    EXPECT_EQ(shownRows().back(), 59);
}

// A copy takes over what was set on the component and starts what it made and holds as a new
// one: a canvas's build and world camera, a group's toggles, a list's row views.
TEST_F(ControlsTest, CopiesTakeTheSettingsAndNotWhatTheOriginalMade) {
    Canvas& side = Build::MakeCanvas(world_, "Side", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize);
    // The values differ from what a new canvas would be likely to have, and the screen size
    // differs from the driver's 400 x 300, so a copy that fell back to its surroundings would be
    // noticed.
    side.SetSortingOrder(3);
    side.SetDrivesRoot(false);
    side.SetScreenSize(640, 480);
    // The camera is a local while the canvas lives in the fixture's world, so the canvas must let
    // go of it before this test returns. The last statement does that.
    Camera camera;
    side.SetWorldCamera(&camera);

    Object& group = Build::UiObject(Root(), "Group");
    auto& toggles = group.AddComponent<ToggleGroup>();
    toggles.SetAllowSwitchOff(true);
    // The toggles belong to the group by reference but are children of the root, not of the
    // group's object. Copying that object therefore brings no toggles along.
    Build::MakeToggle(Root(), "A", "A", &toggles).SetIsOn(true);
    Build::MakeToggle(Root(), "B", "B", &toggles);

    TestList& list = BuiltList("List");
    // These are preconditions: the originals must have built something, or the zeros expected of
    // the copies would prove nothing. Building the list steps a frame, and that frame also builds
    // the side canvas.
    ASSERT_GT(side.RebuildCount(), 0);
    ASSERT_EQ(list.RowViewsCreated(), 12);

    auto* sideCopy = world_.Instantiate(side.GetObject())->GetComponent<Canvas>();
    EXPECT_EQ(sideCopy->SortingOrder(), 3);
    EXPECT_FALSE(sideCopy->DrivesRoot());
    EXPECT_EQ(sideCopy->ScreenWidth(), 640);
    EXPECT_EQ(sideCopy->ScreenHeight(), 480);
    EXPECT_EQ(sideCopy->WorldCamera(), nullptr);
    // No frame has run since the copy was made, so a count or draw list other than empty could
    // only have come from the original.
    EXPECT_EQ(sideCopy->RebuildCount(), 0);
    EXPECT_TRUE(sideCopy->DrawList().empty());

    auto* togglesCopy = world_.Instantiate(group, &Root())->GetComponent<ToggleGroup>();
    EXPECT_TRUE(togglesCopy->AllowSwitchOff());
    EXPECT_FALSE(togglesCopy->AnyTogglesOn());
    EXPECT_TRUE(toggles.AnyTogglesOn());

    Object* listObject = world_.Instantiate(list.GetObject(), &Root());
    auto* listCopy = listObject->GetComponent<TestList>();
    EXPECT_EQ(listCopy->RowCount(), 100);
    EXPECT_FLOAT_EQ(listCopy->RowHeight(), 20.0f);
    // A reference to something inside the copied object has to point at the matching part of the
    // copy. If it still pointed at the original's row, the copy would depend on another list's
    // template.
    EXPECT_EQ(listCopy->RowTemplate(), listObject->GetComponent<ScrollRect>()->Content()->GetObject().FindChild("Row"));
    EXPECT_EQ(listCopy->RowViewsCreated(), 0);
    EXPECT_TRUE(listCopy->RowViews().empty());
    EXPECT_EQ(list.RowViews().size(), 12u);

    side.SetWorldCamera(nullptr);
}

TEST_F(ControlsTest, CopiesOfATemplateReferToTheirOwnParts) {
    Object& holder = Build::UiObject(Root(), "prototype root");
    // Under an inactive parent the templates are neither shown nor clickable, yet they can be
    // copied. The copies go under an active parent and work there at once.
    holder.SetActive(false);
    Button& tile = Build::MakeButton(holder, "Tile", "Tile");
    int persistent = 0;
    int runtime = 0;
    tile.OnClick().AddPersistentListener([&] { ++persistent; });
    tile.OnClick().AddListener([&] { ++runtime; });
    Toggle& toggle = Build::MakeToggle(holder, "Check", "Check");

    Object& list = Build::UiObject(Root(), "List");
    RectTransform::Of(list).Stretch();
    Object* copy = world_.Instantiate(tile.GetObject(), &list);
    Object* toggleCopy = world_.Instantiate(toggle.GetObject(), &list);
    ASSERT_TRUE(copy && toggleCopy);
    At(*copy->GetComponent<Button>(), {10, 10});
    At(*toggleCopy->GetComponent<Toggle>(), {10, 60});
    auto* copiedButton = copy->GetComponent<Button>();
    // References between a control's parts are moved over to the copy's own parts. Otherwise
    // pressing or switching the copy would recolour or tick the template.
    EXPECT_EQ(copiedButton->TargetGraphic(), copy->GetComponent<Image>());
    EXPECT_EQ(copiedButton->OnClick().RuntimeListenerCount(), 0u);
    EXPECT_EQ(toggleCopy->GetComponent<Toggle>()->GetGraphic(),
              toggleCopy->FindChild("Background/Checkmark")->GetComponent<Image>());

    ASSERT_TRUE(driver_.Click("Canvas/List/Tile")) << driver_.LastError();
    // The copied persistent listener still refers to this test's counter, so a click on the copy
    // shows up here. The runtime listener stays behind with the template.
    EXPECT_EQ(persistent, 1);
    EXPECT_EQ(runtime, 0);
    ASSERT_TRUE(driver_.Click("Canvas/List/Check"));
    EXPECT_TRUE(toggleCopy->GetComponent<Toggle>()->IsOn());
    EXPECT_FALSE(toggle.IsOn());
}

TEST_F(ControlsTest, NamedChildrenCheckReportsMissingOnes) {
    Build::MakeButton(Root(), "BtnOk", "OK");
    // Names are paths relative to the given object, so nested children can be asked for too. Those
    // not found are returned and also written to the log as warnings.
    const auto missing = Build::CheckNamedChildren(Root(), {"BtnOk", "BtnOk/Text", "BtnCancel"}, &world_.Log());
    EXPECT_EQ(missing, (std::vector<std::string>{"BtnCancel"}));
    EXPECT_EQ(log_->Count(LogLevel::Warning, "BtnCancel"), 1u);
}

// ---- the screen check ----

TEST_F(ControlsTest, ScreenCheckControlsInTheWayAreProblemsAndLayersOverTheWholeScreenCoverOnPurpose) {
    Control(Root(), "Ok", {10, 10});
    Control(Root(), "Under", {150, 10});
    // Covered too, but a control that takes no taps is not looked at.
    Control(Root(), "Off", {160, 12}).SetInteractable(false);
    // This spans x 140 to 260 and y 5 to 45 and was added last, so it lies over the centres of
    // both Under and Off. Just Under appears in the result.
    Control(Root(), "Over", {140, 5}, {120, 40});
    Button& shown = Control(Root(), "Outside", {380, 250});
    // The whole list is compared, so an unexpected extra problem fails the test as well. Outside
    // starts at x 380 and is 100 wide, which takes it to 480 on a screen of 400; at x 500 further
    // down no part of it is left on the screen.
    EXPECT_EQ(CheckedScreen(), (std::vector<std::string>{
                                   "a tap at the centre (200, 25) of \"Canvas/Under\" reaches \"Canvas/Over\" instead",
                                   "\"Canvas/Outside\" is partly off the screen, at (380, 250) 100x30"}));
    RectTransform::Of(shown.GetObject()).Place({0, 0}, {500, 10}, {100, 30});
    EXPECT_EQ(CheckedScreen(), (std::vector<std::string>{
                                   "a tap at the centre (200, 25) of \"Canvas/Under\" reaches \"Canvas/Over\" instead",
                                   "\"Canvas/Outside\" is off the screen, at (500, 10) 100x30"}));
    shown.GetObject().SetActive(false);

    // A modal layer over everything: its own button is what the reader meets.
    Canvas& modals = Build::MakeCanvas(world_, "Modals", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 5);
    Image& dim = Build::Panel(modals.GetObject(), "Layer", {0, 0, 0, 0.5f});
    RectTransform::Of(dim.GetObject()).Stretch();
    Control(dim.GetObject(), "BtnOk", {150, 130});
    // The covered button from before is no longer reported either, because everything beneath a
    // layer over the whole screen counts as covered on purpose.
    EXPECT_TRUE(CheckedScreen().empty());

    // A panel that covers only part of the screen is in the way, modal or not.
    dim.GetObject().SetActive(false);
    Image& note = Build::Panel(modals.GetObject(), "Note", {1, 1, 1, 1});
    // The note reaches to x 60, and the centre of Ok is at exactly (60, 25). A point on the edge
    // thus counts as a hit; shrinking the note by a little would change the result.
    RectTransform::Of(note.GetObject()).Place({0, 0}, {0, 0}, {60, 60});
    EXPECT_EQ(CheckedScreen(),
              (std::vector<std::string>{
                  "a tap at the centre (60, 25) of \"Canvas/Ok\" reaches \"Modals/Note\" instead",
                  "a tap at the centre (200, 25) of \"Canvas/Under\" reaches \"Canvas/Over\" instead"}));
}

TEST_F(ControlsTest, ScreenCheckTextsMustFitTheirRectangleAndStayOnTheirPanel) {
    Text& fits = Build::Label(Root(), "Fits", "Short", 10);
    RectTransform::Of(fits.GetObject()).Place({0, 0}, {10, 260}, {200, 20});
    Text& cut = Build::Label(Root(), "Cut", "Far too long for this box", 10);
    RectTransform::Of(cut.GetObject()).Place({0, 0}, {10, 200}, {60, 12});
    Image& panel = Build::Panel(Root(), "Panel", {1, 1, 1, 1});
    RectTransform::Of(panel.GetObject()).Place({0, 0}, {10, 100}, {80, 40});
    // The label is placed relative to its panel, so {60, 10} becomes (70, 110) on the screen. At
    // 40 wide it ends at 110 while the panel ends at 90.
    Text& spills = Build::Label(panel.GetObject(), "Spills", "Out", 10);
    RectTransform::Of(spills.GetObject()).Place({0, 0}, {60, 10}, {40, 20});
    // Empty and invisible texts are nothing to read.
    Build::Label(Root(), "Empty", "", 10);
    Text& clear = Build::Label(Root(), "Clear", "Far too long for this box", 10, {1, 1, 1, 0});
    RectTransform::Of(clear.GetObject()).Place({0, 0}, {200, 200}, {60, 12});

    const std::vector<std::string> problems = CheckedScreen();
    ASSERT_EQ(problems.size(), 2u);
    // Only the start is compared, since the size that the text needs comes from the font metric.
    EXPECT_EQ(problems[0].rfind("\"Canvas/Cut\" (\"Far too long for this box\") does not fit its "
                                "rectangle: it needs ",
                                0),
              0u)
        << problems[0];
    EXPECT_EQ(problems[1],
              "\"Canvas/Panel/Spills\" (\"Out\") spills out of \"Canvas/Panel\": (70, 110) 40x20 is not "
              "inside (10, 100) 80x40");

    // Behind an opaque picture over the whole screen, nothing of it is seen.
    Canvas& cover = Build::MakeCanvas(world_, "Cover", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 5);
    Image& background = Build::Panel(cover.GetObject(), "Background", {0.2f, 0.2f, 0.2f, 1});
    RectTransform::Of(background.GetObject()).Stretch();
    EXPECT_TRUE(CheckedScreen().empty());
}

TEST_F(ControlsTest, ScreenCheckATextHiddenInPartByWhatIsDrawnAfterItIsAProblemUnlessALayerCoversTheScreenBetween) {
    // A row's label, its letters at the left of a wide rectangle, and a notice drawn after it.
    Text& label = Build::Label(Root(), "Volume", "Volume", 10);
    RectTransform::Of(label.GetObject()).Place({0, 0}, {10, 200}, {300, 20});
    Image& notice = Build::Panel(Root(), "Notice", {0.2f, 0.2f, 0.2f, 1});
    struct Case {
        const char* what;
        Vector2 position;
        Color color;
        const char* problem;  // the problem's start; none: no problem
    };
    // The same 80 x 30 notice is moved and recoloured for each case. The label's rectangle runs
    // from x 10 to 310, and a notice at x 200 is inside it but past the letters, so the check has
    // to go by where the letters are rather than by the rectangle.
    const Case cases[] = {
        {"over the letters",
         {20, 195},
         {0.2f, 0.2f, 0.2f, 1},
         "\"Canvas/Volume\" (\"Volume\") is covered by \"Canvas/Notice\" at ("},
        {"faint, the letters show through", {20, 195}, {0.2f, 0.2f, 0.2f, 0.3f}, nullptr},
        {"over the empty end of the rectangle", {200, 195}, {0.2f, 0.2f, 0.2f, 1}, nullptr},
        {"clear of it", {20, 100}, {0.2f, 0.2f, 0.2f, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform::Of(notice.GetObject()).Place({0, 0}, c.position, {80, 30});
        notice.SetColor(c.color);
        ExpectScreenProblem(c.problem);
    }

    // Another text over the letters hides them as well; under a modal's layer over the whole
    // screen, its panel covers them on purpose.
    notice.GetObject().SetActive(false);
    Text& other = Build::Label(Root(), "Other", "Other", 10);
    RectTransform::Of(other.GetObject()).Place({0, 0}, {12, 202}, {100, 20});
    const std::vector<std::string> problems = CheckedScreen();
    // The two texts overlap each other, but one problem is expected: the later one is on top and
    // hides the earlier, not the other way round.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("\"Canvas/Volume\" (\"Volume\") is covered by \"Canvas/Other\" at (", 0), 0u)
        << problems[0];
    other.GetObject().SetActive(false);
    Canvas& modals = Build::MakeCanvas(world_, "Modals", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 5);
    Image& dim = Build::Panel(modals.GetObject(), "Layer", {0, 0, 0, 0.5f});
    RectTransform::Of(dim.GetObject()).Stretch();
    Image& panel = Build::Panel(dim.GetObject(), "Panel", {1, 1, 1, 1});
    // This opaque panel lies over the label's letters and covers only part of the screen. What
    // excuses it is the layer drawn between the two, which spans the whole screen although it is
    // half transparent.
    RectTransform::Of(panel.GetObject()).Place({0, 0}, {0, 150}, {200, 100});
    EXPECT_TRUE(CheckedScreen().empty());
}

// What a world draws under its canvases, as a story's scene lists it.
class ListedScene final : public Component, public IScreenDrawings {
public:
    std::vector<Drawing> drawings;
    std::vector<Drawing> ScreenDrawings(int, int) const override { return drawings; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ListedScene>(*this); }
};

TEST_F(ControlsTest, ScreenCheckATextOfTheSceneUnderTheCanvasesMustNotBeHiddenEither) {
    // A text box along the bottom with its line, and the scene under the canvases.
    Image& box = Build::Panel(Root(), "Box", {0.1f, 0.1f, 0.2f, 0.8f});
    RectTransform::Of(box.GetObject()).Place({0, 0}, {0, 0}, {400, 100});
    Text& line = Build::Label(box.GetObject(), "Line", "Stay close", 10);
    RectTransform::Of(line.GetObject()).Place({0, 0}, {10, 60}, {380, 20});
    // The scene is an object of its own outside any canvas, so the check has to find it by what
    // its component offers and treat its drawings as lying beneath the UI.
    ListedScene& scene = world_.CreateObject("scene").AddComponent<ListedScene>();
    using Drawing = IScreenDrawings::Drawing;
    // An entry holds a name, a rectangle, an opacity and, for a text, the words; without words it
    // is a picture. The sky spans the whole screen and comes first, so it hides nothing.
    const Drawing sky{"scene/sky", {0, 0, 400, 300}, 1.0f, std::nullopt};
    struct Case {
        const char* what;
        std::vector<Drawing> drawings;
        const char* problem;  // the problem's start; none: no problem
    };
    // The cases vary one thing at a time. The plate at 0.8 covers x 100 to 300 and y 190 to 230
    // and so encloses the caption: drawn later it is a problem, drawn earlier it is not. At 0.3
    // the haze lets the words show through, and the film is excused because it spans the whole
    // screen.
    const Case cases[] = {
        {"a caption inside the text box",
         {sky, {"scene/caption", {150, 20, 80, 20}, 1.0f, "Mira"}},
         "\"scene/caption\" (\"Mira\") is covered by \"Canvas/Box\" at (150, 20) 80x20"},
        {"a caption clear of the box, a picture of the scene drawn after it",
         {sky, {"scene/caption", {150, 200, 80, 20}, 1.0f, "Mira"}, {"scene/plate", {100, 190, 200, 40}, 0.8f, {}}},
         "\"scene/caption\" (\"Mira\") is covered by \"scene/plate\" at (150, 200) 80x20"},
        {"the plate under the caption",
         {sky, {"scene/plate", {100, 190, 200, 40}, 0.8f, {}}, {"scene/caption", {150, 200, 80, 20}, 1.0f, "Mira"}},
         nullptr},
        {"a faint picture over the caption",
         {sky, {"scene/caption", {150, 200, 80, 20}, 1.0f, "Mira"}, {"scene/haze", {100, 190, 200, 40}, 0.3f, {}}},
         nullptr},
        {"the scene's pictures under the box's line", {sky, {"scene/figure", {0, 40, 200, 200}, 1.0f, {}}}, nullptr},
        {"a film over the whole screen, drawn after the caption",
         {sky, {"scene/caption", {150, 200, 80, 20}, 1.0f, "Mira"}, {"scene/film", {0, 0, 400, 300}, 1.0f, {}}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.drawings = c.drawings;
        ExpectScreenProblem(c.problem);
    }

    // A scene that is switched off lists nothing; under a modal's layer over the whole screen,
    // its panel covers the caption on purpose.
    scene.drawings = cases[0].drawings;
    scene.SetEnabled(false);
    EXPECT_TRUE(CheckedScreen().empty());
    scene.SetEnabled(true);
    // With the box gone, the panel below takes exactly its place, 400 x 100 along the bottom, over
    // the same caption. The difference is the layer beneath the panel.
    box.GetObject().SetActive(false);
    Canvas& modals = Build::MakeCanvas(world_, "Modals", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 5);
    Image& layer = Build::Panel(modals.GetObject(), "Layer", {0, 0, 0, 0.5f});
    RectTransform::Of(layer.GetObject()).Stretch();
    RectTransform::Of(Build::Panel(layer.GetObject(), "Panel", {1, 1, 1, 1}).GetObject())
        .Place({0, 0}, {0, 0}, {400, 100});
    EXPECT_TRUE(CheckedScreen().empty());
}

TEST_F(ControlsTest, ScreenCheckWhatAListScrolledOutOfItsViewIsNotLookedAt) {
    ScrollRect& scroll = Build::MakeScrollView(Root(), "Scroll");
    RectTransform::Of(scroll.GetObject()).Place({0, 0}, {10, 10}, {200, 100});
    Object& content = scroll.Content()->GetObject();
    // The viewport covers x 10 to 210 and y 10 to 110. The button and the text placed several
    // hundred units further down lie well outside it.
    Control(content, "Seen", {0, -40});
    Control(content, "Below", {0, -400});
    Text& far = Build::Label(content, "Far", "Far too long for this box", 10);
    // The same words in a box of 60 x 12 are reported when they are on show, so the empty result
    // depends on the text being scrolled out of view.
    RectTransform::Of(far.GetObject()).Place({0, 0}, {0, -600}, {60, 12});
    EXPECT_TRUE(CheckedScreen().empty());
}

}  // namespace
}  // namespace Taleweave::Platform::UI
