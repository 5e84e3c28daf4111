// The screen check on a small screen: what a reader meets, what is covered on purpose and what
// is in the way.

#include "platform/ui/screen_check.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_test_driver.h"

namespace Taleweave::Platform::UI {
namespace {

// Each test puts controls and texts on a 400 x 300 canvas and compares the problem lines that
// CheckScreen returns with the expected ones, in order. The canvas scales by constant pixel size,
// so the numbers given to Place can be read straight off the expected messages. SetUp puts a fake
// font in place before anything is laid out, which makes text sizes independent of the machine's
// fonts. Tests change the world and then call Check, which runs a frame first.
class ScreenCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Text::SetDefaultFont(FakeFontMetric::Shared());
        canvas_ = &Build::MakeCanvas(world_, "Canvas", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize);
        driver_.Step();
    }
    Object& Root() { return canvas_->GetObject(); }
    // Anchor {0, 0} makes pos the lower-left corner in the parent: {150, 10} with the default 100
    // x 30 has its centre at (200, 25), the point named in the messages below.
    static Button& ButtonAt(Object& parent, std::string name, Vector2 pos, Vector2 size = {100, 30}) {
        Button& button = Build::MakeButton(parent, std::move(name), "", 10);
        RectTransform::Of(button.GetObject()).Place({0, 0}, pos, size);
        return button;
    }
    // The step has to come first, because the check judges the last frame and would otherwise miss
    // what the test has just placed, hidden or added.
    std::vector<std::string> Check() {
        driver_.Step();
        return CheckScreen(world_, 400, 300);
    }

    // Declaration order matters: the world is built with the log and the driver with the world,
    // and they are destroyed in reverse. canvas_ only points at a component that lives in world_.
    std::shared_ptr<CaptureSink> log_ = std::make_shared<CaptureSink>();
    World world_{log_};
    UiTestDriver driver_{world_, 400, 300};
    Canvas* canvas_ = nullptr;
};

TEST_F(ScreenCheckTest, ControlsInTheWayAreProblemsAndLayersOverTheWholeScreenCoverOnPurpose) {
    ButtonAt(Root(), "Ok", {10, 10});
    ButtonAt(Root(), "Under", {150, 10});
    // Covered too, but a control that takes no taps is not looked at.
    ButtonAt(Root(), "Off", {160, 12}).SetInteractable(false);
    // Spans x 140 to 260 and y 5 to 45, so it takes the tap at (200, 25) but leaves the centre of
    // "Ok", (60, 25), free.
    ButtonAt(Root(), "Over", {140, 5}, {120, 40});
    // Only x 380 to 400 is on the screen. A tap at the centre of that strip still reaches the
    // button, hence one line about its place and none about a tap.
    Button& shown = ButtonAt(Root(), "Outside", {380, 250});
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "a tap at the centre (200, 25) of \"Canvas/Under\" reaches \"Canvas/Over\" instead",
                           "\"Canvas/Outside\" is partly off the screen, at (380, 250) 100x30"}));
    RectTransform::Of(shown.GetObject()).Place({0, 0}, {500, 10}, {100, 30});
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "a tap at the centre (200, 25) of \"Canvas/Under\" reaches \"Canvas/Over\" instead",
                           "\"Canvas/Outside\" is off the screen, at (500, 10) 100x30"}));
    shown.GetObject().SetActive(false);

    // A modal layer over everything: its own button is what the reader meets.
    Canvas& modals = Build::MakeCanvas(world_, "Modals", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 5);
    // Half transparent, yet it takes taps over the whole screen, so even the "Under" problem from
    // before goes away.
    Image& dim = Build::Panel(modals.GetObject(), "Layer", {0, 0, 0, 0.5f});
    RectTransform::Of(dim.GetObject()).Stretch();
    ButtonAt(dim.GetObject(), "BtnOk", {150, 130});
    EXPECT_TRUE(Check().empty());

    // A panel that covers only part of the screen is in the way, modal or not.
    dim.GetObject().SetActive(false);
    Image& note = Build::Panel(modals.GetObject(), "Note", {1, 1, 1, 1});
    // The centre of "Ok", x = 60, lies exactly on this panel's right edge, and the expected line
    // counts the edge as a hit.
    RectTransform::Of(note.GetObject()).Place({0, 0}, {0, 0}, {60, 60});
    EXPECT_EQ(Check(), (std::vector<std::string>{
                           "a tap at the centre (60, 25) of \"Canvas/Ok\" reaches \"Modals/Note\" instead",
                           "a tap at the centre (200, 25) of \"Canvas/Under\" reaches \"Canvas/Over\" instead"}));
}

TEST_F(ScreenCheckTest, TextsMustFitTheirRectangleAndStayOnTheirPanel) {
    Text& fits = Build::Label(Root(), "Fits", "Short", 10);
    RectTransform::Of(fits.GetObject()).Place({0, 0}, {10, 260}, {200, 20});
    Text& cut = Build::Label(Root(), "Cut", "Far too long for this box", 10);
    RectTransform::Of(cut.GetObject()).Place({0, 0}, {10, 200}, {60, 12});
    Image& panel = Build::Panel(Root(), "Panel", {1, 1, 1, 1});
    RectTransform::Of(panel.GetObject()).Place({0, 0}, {10, 100}, {80, 40});
    Text& spills = Build::Label(panel.GetObject(), "Spills", "Out", 10);
    // The panel ends at x = 90, while this text runs from 10 + 60 = 70 to 110.
    RectTransform::Of(spills.GetObject()).Place({0, 0}, {60, 10}, {40, 20});
    // Empty and invisible texts are nothing to read.
    Build::Label(Root(), "Empty", "", 10);
    // Same words and size as "Cut"; only the alpha of 0 keeps it out of the list.
    Text& clear = Build::Label(Root(), "Clear", "Far too long for this box", 10, {1, 1, 1, 0});
    RectTransform::Of(clear.GetObject()).Place({0, 0}, {200, 200}, {60, 12});

    const std::vector<std::string> problems = Check();
    ASSERT_EQ(problems.size(), 2u);
    // rfind with position 0 tests for a prefix; the size after it depends on the font's measures.
    EXPECT_EQ(problems[0].rfind("\"Canvas/Cut\" (\"Far too long for this box\") does not fit its "
                                "rectangle: it needs ",
                                0),
              0u)
        << problems[0];
    EXPECT_EQ(problems[1], "\"Canvas/Panel/Spills\" (\"Out\") spills out of \"Canvas/Panel\": (70, 110) 40x20 is not "
                           "inside (10, 100) 80x40");

    // Behind an opaque picture over the whole screen, nothing of it is seen.
    Canvas& cover = Build::MakeCanvas(world_, "Cover", {400, 300}, CanvasScaler::ScaleMode::ConstantPixelSize, 5);
    Image& background = Build::Panel(cover.GetObject(), "Background", {0.2f, 0.2f, 0.2f, 1});
    RectTransform::Of(background.GetObject()).Stretch();
    EXPECT_TRUE(Check().empty());
}

TEST_F(ScreenCheckTest, WhatAListScrolledOutOfItsViewIsNotLookedAt) {
    ScrollRect& scroll = Build::MakeScrollView(Root(), "Scroll");
    RectTransform::Of(scroll.GetObject()).Place({0, 0}, {10, 10}, {200, 100});
    Object& content = scroll.Content()->GetObject();
    ButtonAt(content, "Seen", {0, -40});
    ButtonAt(content, "Below", {0, -400});
    // The words and size that made "Cut" a problem, so the empty result shows that the view's mask
    // was taken into account.
    Text& far = Build::Label(content, "Far", "Far too long for this box", 10);
    RectTransform::Of(far.GetObject()).Place({0, 0}, {0, -600}, {60, 12});
    EXPECT_TRUE(Check().empty());
}

}  // namespace
}  // namespace Taleweave::Platform::UI
