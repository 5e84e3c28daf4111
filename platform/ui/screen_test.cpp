// A test screen with every control, drawn headless in the real fonts (Latin, Cyrillic,
// Japanese), clicked and typed into by path, and compared with its expected picture.
// TW_UPDATE_EXPECTED=1 writes the expected picture anew.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_test_driver.h"

namespace Taleweave::Platform::UI {
namespace {

// Draws whole interfaces into an offscreen target, works them through UiTestDriver and judges the
// result by pixels, batch counts and quads. Three tests share the screen from BuildTestScreen, and
// the others build a small canvas for one question. The usual order is world, driver, target,
// canvas, a step or two so that layout and drawing catch up, then a screenshot. Canvas positions
// count y upwards from the bottom while pictures count rows from the top, so many numbers are
// converted between the two.
constexpr int kWidth = 360;
constexpr int kHeight = 480;

class ScreenTest : public Testing::RenderTest {
protected:
    // The texts take their world's default chain.
    void SetUp() override {
        Testing::RenderTest::SetUp();
        auto chain = FontChain::Default();
        // A fatal failure in SetUp keeps the test body from running, so a missing font is reported
        // as such and not as a puzzling picture difference. One hiragana letter stands for the
        // Japanese font.
        ASSERT_TRUE(chain && chain->HasCharacter(U'\u3042')) << "the Japanese UI font is missing";
    }
};

// Builds the screen: every control once, placed from the top.
Canvas& BuildTestScreen(World& world) {
    // The reference size equals the size of the screen the tests use, so the scale is 1 and a
    // canvas unit is a pixel.
    Canvas& canvas = Build::MakeCanvas(world, "TestScreen", {kWidth, kHeight});
    Object& root = canvas.GetObject();
    Build::Panel(root, "Background", {0.86f, 0.88f, 0.92f, 1.0f});
    // Takes top as a distance down from the canvas's upper edge and negates it, since y grows
    // upwards. BtnOk with top 80 and height 36 thus fills picture rows 80 to 115, which lets tests
    // use these numbers directly as pixel rows.
    const auto place = [](Component& c, float top, Vector2 size, float left = 10.0f) {
        RectTransform::Of(c.GetObject()).Place({0, 1}, {left, -top}, size);
        RectTransform::Of(c.GetObject()).SetPivot({0, 1});
    };
    Text& title = Build::Label(root, "Title", "<b>Hello</b>, <color=#C02020>Привет</color>!", 22);
    place(title, 10, {340, 30});
    Text& japanese = Build::Label(root, "Japanese", "こんにちは、世界。物語を読む", 20);
    place(japanese, 44, {340, 30});
    Button& ok = Build::MakeButton(root, "BtnOk", "OK");
    place(ok, 80, {120, 36});
    Toggle& toggle = Build::MakeToggle(root, "ToggleSound", "Sound");
    place(toggle, 80, {120, 30}, 150);
    Slider& slider = Build::MakeSlider(root, "SliderVolume", 0, 100);
    place(slider, 126, {200, 30});
    slider.SetValueWithoutNotify(30);
    Dropdown& dropdown = Build::MakeDropdown(root, "DropdownLanguage", {"English", "Русский", "日本語"});
    place(dropdown, 166, {160, 32});
    InputField& input = Build::MakeInputField(root, "InputName", "Your name");
    place(input, 208, {200, 32});
    // The limit has to count characters, not bytes: the name typed later, "Taro 太郎", is 7
    // characters but 11 bytes in UTF-8, and the test expects all of it to be kept.
    input.SetCharacterLimit(10);
    ScrollRect& scroll = Build::MakeScrollView(root, "ScrollList");
    place(scroll, 250, {220, 120});
    Object& content = scroll.Content()->GetObject();
    auto& group = content.AddComponent<VerticalLayoutGroup>();
    group.SetPadding({6, 6, 4, 4});
    group.SetSpacing(2);
    group.SetChildForceExpand(true, false);
    // The content takes its height from its rows. Eight rows of at least 16 with seven gaps of 2
    // need 142 or more, which is over the view's 120, so there is something to scroll and to clip.
    content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < 8; ++i)
        Build::Label(content, "Row" + std::to_string(i), "Line " + std::to_string(i) + " 行", 16);
    Scrollbar& bar = Build::MakeScrollbar(root, "ScrollbarSide");
    place(bar, 250, {16, 120}, 240);
    bar.SetValueWithoutNotify(0.5f);

    // An image from a 4 x 4 checker texture, and a raw image of the same texture.
    auto checker = Texture2D::FromImage(Testing::MakeImage(4, 4, [](int x, int y) {
        return (x + y) % 2 == 0 ? Testing::Rgba{40, 40, 40, 255} : Testing::Rgba{250, 200, 40, 255};
    }));
    // Each texel is stretched to 20 x 20 pixels in the 80 x 80 icon; point filtering keeps the
    // squares hard-edged instead of blending neighbours.
    checker.texture->SetFilterMode(FilterMode::Point);
    Image& image = Build::Panel(root, "Icon", Color::White());
    place(image, 250, {80, 80}, 270);
    image.SetSprite(CreateSprite(checker.texture));
    auto& raw = Build::UiObject(root, "Raw").AddComponent<RawImage>();
    raw.SetTexture(checker.texture);
    // A quarter of the texture, 2 x 2 texels, fills the same 80 x 80, so its squares are 40 pixels
    // wide, twice those of the icon. A raw image that ignored its UV rectangle would look just
    // like the icon.
    raw.SetUvRect({0.0f, 0.0f, 0.5f, 0.5f});
    place(raw, 380, {80, 80}, 270);
    return canvas;
}

// Counts the pixels whose red, green and blue are all below 100, in columns x0 to x1 - 1 and rows
// y0 to y1 - 1 from the top. Strongly coloured ink does not count: the title's red, #C02020, has a
// red of 192. Coordinates are not clamped, so callers must stay inside the picture.
int64_t CountDark(const PixelImage& image, int x0, int y0, int x1, int y1) {
    int64_t n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto p = image.At(x, y);
            if (p[0] < 100 && p[1] < 100 && p[2] < 100) ++n;
        }
    }
    return n;
}

TEST_F(ScreenTest, EveryControlDrawsAndReactsByPath) {
    World world(logSink_);
    UiTestDriver driver(world, kWidth, kHeight);
    driver.SetTarget(Target(kWidth, kHeight));
    Canvas& canvas = BuildTestScreen(world);
    const std::vector<std::string> names = {"Background",
                                            "Title",
                                            "Japanese",
                                            "BtnOk/Text",
                                            "ToggleSound/Background/Checkmark",
                                            "ToggleSound/Label",
                                            "SliderVolume/Handle Slide Area/Handle",
                                            "DropdownLanguage/Label",
                                            "InputName/Placeholder",
                                            "InputName/Text",
                                            "ScrollList/Viewport/Content",
                                            "ScrollbarSide/Sliding Area/Handle",
                                            "Icon",
                                            "Raw"};
    // Clicks and lookups below go by path, so a renamed child is best caught here, before it shows
    // up as a failed click or a null object.
    EXPECT_TRUE(Build::CheckNamedChildren(canvas.GetObject(), names).empty());

    Button& ok = *world.Find("TestScreen/BtnOk")->GetComponent<Button>();
    int presses = 0;
    // The listener changes both the label and the colour, so that the press can be seen in the
    // picture as well as in the counter.
    ok.OnClick().AddListener([&] {
        ++presses;
        ok.GetObject().FindChild("Text")->GetComponent<Text>()->SetText("Done");
        ok.GetComponent<Image>()->SetColor(Build::kAccentColor);
    });
    driver.Step(2);
    ASSERT_TRUE(driver.Click("TestScreen/BtnOk")) << driver.LastError();
    ASSERT_TRUE(driver.Click("TestScreen/ToggleSound")) << driver.LastError();
    // Type names no field: its text goes to whatever has the focus, so this click must come right
    // before it and the dropdown's click only after it.
    ASSERT_TRUE(driver.Click("TestScreen/InputName")) << driver.LastError();
    driver.Type("Taro 太郎");
    ASSERT_TRUE(driver.Click("TestScreen/DropdownLanguage")) << driver.LastError();
    // The list exists only once the click before has opened it, and it hangs under the canvas, not
    // under the dropdown. Items are numbered from 0, so "Item 2" is the third option and gives the
    // value 2 checked below.
    ASSERT_TRUE(driver.Click("TestScreen/Dropdown List/Item 2: 日本語")) << driver.LastError();
    driver.Step(2);

    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(world.Find("TestScreen/ToggleSound")->GetComponent<Toggle>()->IsOn());
    EXPECT_EQ(world.Find("TestScreen/InputName")->GetComponent<InputField>()->GetText(), "Taro 太郎");
    EXPECT_EQ(world.Find("TestScreen/DropdownLanguage")->GetComponent<Dropdown>()->Value(), 2);

    const PixelImage shot = driver.Screenshot();
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    // The Japanese line has ink (its font was found and drawn); the pressed button is blue.
    EXPECT_GT(CountDark(shot, 10, 44, 350, 74), 200);
    // BtnOk covers columns 10 to 129 and rows 80 to 115, so this point is 10 pixels in from its
    // left edge and halfway down, on the button's face.
    const auto button = shot.At(20, 98);
    EXPECT_LT(button[0], 100);
    EXPECT_GT(button[2], 180);

    // The full comparison comes after the narrow checks, which tell more plainly what broke when
    // both fail.
    EXPECT_TRUE(Testing::MatchesExpectedPicture(shot, "ui_test_screen.png"));
}

TEST_F(ScreenTest, ClippingAndBatchesOfAScrolledList) {
    World world(logSink_);
    UiTestDriver driver(world, kWidth, kHeight);
    driver.SetTarget(Target(kWidth, kHeight));
    Canvas& canvas = BuildTestScreen(world);
    driver.Step(2);
    ScrollRect& scroll = *world.Find("TestScreen/ScrollList")->GetComponent<ScrollRect>();
    // Position 0 is the end of the list, which pushes the first rows up past the viewport's top
    // edge. Without clipping they would leave ink there.
    scroll.SetVerticalNormalizedPosition(0.0f);
    driver.Step(2);
    const PixelImage shot = driver.Screenshot({1, 0, 1, 1});
    // Nothing of the list is drawn above its viewport (y from the top 250 .. 370).
    const Rect view = scroll.Viewport()->CanvasRect();
    // Turns the viewport's upper edge, measured from the bottom, into a picture row: an edge at
    // 230 gives 480 - 230 = 250.
    const int top = kHeight - static_cast<int>(view.y + view.height);
    EXPECT_GT(top, 240);
    // With top at 250 this looks at rows 238 to 248, leaving out the row that touches the edge.
    // The count inside the viewport on the next line shows that the list was drawn at all, so that
    // a blank list cannot pass.
    EXPECT_EQ(CountDark(shot, 16, top - 12, 200, top - 1), 0);
    EXPECT_GT(CountDark(shot, 16, top + 2, 200, top + 110), 50);
    EXPECT_GT(canvas.BatchCount(), 1u);

    // The whole list moved down, nothing else changed: the clipping moves with it.
    RectTransform& list = RectTransform::Of(scroll.GetObject());
    // y grows upwards, so -40 moves the list down and its upper edge 40 rows further down the
    // picture.
    list.SetAnchoredPosition(list.AnchoredPosition() + Vector2{0, -40});
    driver.Step(2);
    const Rect moved = scroll.Viewport()->CanvasRect();
    ASSERT_FLOAT_EQ(moved.y, view.y - 40);
    // Counted so that the loop cannot pass by finding no clipped entry. An entry that kept its
    // clip from before the move would still hold the old viewport and fail the comparison.
    int clipped = 0;
    for (const DrawEntry& entry : canvas.DrawList()) {
        if (!entry.clipped) continue;
        ++clipped;
        EXPECT_EQ(entry.clip, moved);
    }
    EXPECT_GT(clipped, 8);  // the rows' texts at least
    // The same strip as before, 40 rows lower: rows 278 to 288 when top is 250.
    EXPECT_EQ(CountDark(driver.Screenshot({1, 0, 1, 1}), 16, top + 40 - 12, 200, top + 40 - 1), 0);
}

// A rebuild in which nothing moved keeps each batch's mesh as it was; once the list has
// scrolled, the screen is what a screen built scrolled draws.
TEST_F(ScreenTest, ARebuildRedrawsWhatMovedAndKeepsWhatDidNot) {
    const auto scrollList = [](World& world) {
        world.Find("TestScreen/ScrollList")->GetComponent<ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
    };
    // Another picture for the icon, in the same place: the same quads, another texture.
    auto blue = Texture2D::FromImage(Testing::SolidImage(4, 4, {40, 60, 220, 255}));
    const auto reskin = [&blue](World& world) {
        world.Find("TestScreen/Icon")->GetComponent<Image>()->SetSprite(CreateSprite(blue.texture));
    };
    // Kept outside the block, because the first world is gone by the time the second screen is
    // compared with it.
    PixelImage scrolled;
    {
        World world(logSink_);
        UiTestDriver driver(world, kWidth, kHeight);
        driver.SetTarget(Target(kWidth, kHeight));
        BuildTestScreen(world);
        driver.Step(2);
        const PixelImage before = driver.Screenshot();
        // Forces a rebuild although nothing has changed. The tolerance of 0 means that the reused
        // meshes must give exactly the same pixels.
        MarkUiChanged(world);
        driver.Step(1);
        EXPECT_TRUE(Testing::ImagesNear(driver.Screenshot(), before, 0));
        reskin(world);
        driver.Step(1);
        // Guards against reuse that looks at the quads alone: their places are the same as before,
        // so a batch kept for that reason would go on showing the checker.
        EXPECT_FALSE(Testing::ImagesNear(driver.Screenshot(), before, 0));
        scrollList(world);
        driver.Step(2);
        scrolled = driver.Screenshot();
    }
    World world(logSink_);
    UiTestDriver driver(world, kWidth, kHeight);
    driver.SetTarget(Target(kWidth, kHeight));
    BuildTestScreen(world).Layout();  // laid out, nothing drawn yet
    reskin(world);
    // Comes after Layout because the content gets its height from its rows there, and the scroll
    // position is a share of that height.
    scrollList(world);
    driver.Step(2);
    // The first picture came through kept meshes and several partial changes, the second from a
    // screen drawn for the first time in its final state. Any stale batch shows up as a
    // difference.
    EXPECT_TRUE(Testing::ImagesNear(scrolled, driver.Screenshot(), 0));
}

TEST_F(ScreenTest, BatchesWhollyOffTheScreenAreNotHandedToTheDevice) {
    World world(logSink_);
    UiTestDriver driver(world, kWidth, kHeight);
    driver.SetTarget(Target(kWidth, kHeight));
    Canvas& canvas = Build::MakeCanvas(world, "Long", {kWidth, kHeight});
    // A background, then texts (a batch each): one inside, one across the lower edge, two
    // wholly below the screen and one wholly above it.
    Build::Panel(canvas.GetObject(), "Background", {0.9f, 0.9f, 0.9f, 1.0f});
    // Distances from the top, each label 30 high on a 480 high screen: rows 40 to 70 are inside,
    // 470 to 500 show their first 10 rows, 530 and 880 start below the screen, and -60 ends at
    // -30, above it.
    const float tops[] = {40.0f, kHeight - 10.0f, kHeight + 50.0f, kHeight + 400.0f, -60.0f};
    for (int i = 0; i < 5; ++i) {
        Text& label = Build::Label(canvas.GetObject(), "Label" + std::to_string(i), "Line " + std::to_string(i), 20);
        RectTransform::Of(label.GetObject()).Place({0, 1}, {10, -tops[i]}, {200, 30});
        RectTransform::Of(label.GetObject()).SetPivot({0, 1});
    }
    driver.Step(2);
    // All six batches are still built, the background and five texts. Leaving some out happens
    // only when they are drawn, which is why the draws are counted separately.
    ASSERT_EQ(canvas.BatchCount(), 6u);
    // Reset after the steps, so that the count below covers this screenshot alone.
    Device().ResetStats();
    const PixelImage shot = driver.Screenshot({1, 1, 1, 1});
    EXPECT_EQ(Device().Stats().meshDraws, 3);  // the background and the two texts on screen
    EXPECT_GT(CountDark(shot, 10, 40, 120, 70), 20);
    // The label across the lower edge has only rows 470 to 479 to show; ink there proves that a
    // batch partly off the screen is still drawn.
    EXPECT_GT(CountDark(shot, 10, kHeight - 10, 120, kHeight), 5);
}

TEST_F(ScreenTest, TextIsDrawnAtThePixelDensityAndAgainWhenItsColourChanges) {
    World world(logSink_);
    UiTestDriver driver(world, kWidth, kHeight);
    driver.SetTarget(Target(kWidth, kHeight));
    // Half the screen's size in each direction, so the scale is 360 / 180 = 2 and the 100 x 20
    // label needs a texture of 200 x 40 pixels to stay sharp.
    Canvas& canvas = Build::MakeCanvas(world, "Half", {kWidth / 2.0f, kHeight / 2.0f});
    Text& label = Build::Label(canvas.GetObject(), "Label", "Sharp 文字", 12);
    RectTransform::Of(label.GetObject()).SetSizeDelta({100, 20});
    driver.Step(2);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);
    auto texture = label.MainTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 200);
    EXPECT_EQ(texture->Height(), 40);
    driver.Step();
    EXPECT_EQ(label.MainTexture(), texture);  // nothing changed: the same picture
    // The colour is part of the text's picture, so changing it has to produce another texture,
    // even though the words and the size stay the same.
    label.SetColor({1, 0, 0, 1});
    driver.Step();
    EXPECT_NE(label.MainTexture(), texture);

    // Image with a real sprite keeps the sprite's aspect inside its rectangle.
    auto wide = Texture2D::FromImage(Testing::SolidImage(40, 10, {255, 255, 255, 255}));
    Image& image = Build::Panel(canvas.GetObject(), "Wide", Color::White());
    // A 40 x 10 sprite in a 40 x 40 rectangle already has the full width, so it keeps its size and
    // 30 units of height stay free. The pivot decides where they go: at y 0 the picture sits on
    // the lower edge, at 0.5 it starts at -20 + 15 = -5.
    RectTransform::Of(image.GetObject()).Place({0, 0}, {0, 0}, {40, 40});
    image.SetSprite(CreateSprite(wide.texture));
    image.SetPreserveAspect(true);
    std::vector<UIQuad> quads;
    image.PopulateQuads(quads, 1.0f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].rect, (Rect{0, 0, 40, 10}));  // placed by the pivot: the lower-left corner here
    RectTransform::Of(image.GetObject()).SetPivot({0.5f, 0.5f});
    // Emptied first, so that the quad at index 0 comes from the call after the pivot changed.
    quads.clear();
    image.PopulateQuads(quads, 1.0f);
    EXPECT_EQ(quads[0].rect, (Rect{-20, -5, 40, 10}));
    EXPECT_FLOAT_EQ(image.PreferredWidth(), 40);
}

TEST_F(ScreenTest, TextAtAPixelDensityNotAWholeNumberDrawsEveryLine) {
    // The pictures are 480 x 640 and 270 x 360. A 17 unit line becomes 22.67 or 12.75 pixels, so
    // line edges fall between pixels, where rounding could cost the last line its room.
    for (const float scale : {720.0f / 540.0f, 0.75f}) {
        const int w = static_cast<int>(std::lround(kWidth * scale));
        const int h = static_cast<int>(std::lround(kHeight * scale));
        World world(logSink_);
        UiTestDriver driver(world, w, h);
        driver.SetTarget(Target(w, h));
        Canvas& canvas = Build::MakeCanvas(world, "Scaled", {kWidth, kHeight});
        Build::Panel(canvas.GetObject(), "Background", Color::White());
        // Three lines of the fake metric at 17: each 17 high, four advances of 9 wide. The
        // rectangle holds them exactly, as a layout group would size it.
        Text& label = Build::Label(canvas.GetObject(), "Label", "aaaa\nbbbb\ncccc", 17, {0, 0, 0, 1});
        label.SetFont(FakeFontMetric::Instance());
        // No slack on purpose: 4 x 9 = 36 wide and 3 x 17 = 51 high. A larger rectangle would hide
        // a line lost to rounding.
        RectTransform::Of(label.GetObject()).Place({0, 1}, {10, -10}, {36, 51});
        driver.Step(2);
        ASSERT_NEAR(canvas.ScaleFactor(), scale, 1e-4f);
        // Checks that layout kept three lines; the loop below then checks that each was also
        // drawn, since one can hold without the other.
        ASSERT_EQ(label.CachedTextGenerator().Lines().size(), 3u);
        const PixelImage shot = driver.Screenshot({1, 1, 1, 1});
        for (int line = 0; line < 3; ++line) {
            // Canvas units to picture pixels. At a scale of 4/3 the second line, units 27 to 44
            // from the top, is looked for in rows 36 to 58.
            const auto px = [&](float units) { return static_cast<int>(std::lround(units * scale)); };
            EXPECT_GT(CountDark(shot, px(10), px(10.0f + 17.0f * line), px(46), px(10.0f + 17.0f * (line + 1))), 0)
                << "line " << line << " at " << scale;
        }
    }
}

TEST_F(ScreenTest, CanvasInACameraWorldDrawsThereAndTakesClicksThroughIt) {
    World world(logSink_);
    UiTestDriver driver(world, 160, 90);
    auto target = Target(160, 90);
    Camera camera;
    camera.SetTargetTexture(target);
    // Half the height the camera sees, so its view is 10 world units high. The root's scale of 10
    // / 90 fits the canvas's 90 units into that, which makes a canvas unit one pixel of the
    // target.
    camera.SetOrthographicSize(5.0f);
    camera.SetBackgroundColor(Color::Black());
    Canvas& canvas = Build::MakeCanvas(world, "InGame", {160, 90}, CanvasScaler::ScaleMode::ConstantPixelSize);
    canvas.SetWorldCamera(&camera);
    // Sized for its 160 x 90 picture: offsets of half the picture, scale 10 / height.
    RectTransform& root = RectTransform::Of(canvas.GetObject());
    root.SetOffsetMin({-80, -45});
    root.SetOffsetMax({80, 45});
    root.SetLocalScale({10.0f / 90.0f, 10.0f / 90.0f, 0.0f});
    Image& left = Build::Panel(canvas.GetObject(), "Left", {1, 0, 0, 1});
    RectTransform::Of(left.GetObject()).SetAnchors({0, 0}, {0.5f, 1});
    Button& button = Build::MakeButton(canvas.GetObject(), "BtnBacklog", "");
    // Anchored at the lower-right corner, so the button covers x 110 to 150 and y 10 to 30, and
    // its centre is (130, 20), as checked below.
    RectTransform::Of(button.GetObject()).Place({1, 0}, {-10, 10}, {40, 20});
    int presses = 0;
    button.OnClick().AddListener([&] { ++presses; });
    driver.Step(2);
    ASSERT_TRUE(driver.Click("InGame/BtnBacklog")) << driver.LastError();
    EXPECT_EQ(presses, 1);
    const auto centre = driver.ScreenCenter("InGame/BtnBacklog");
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 160 - 10 - 20, 0.5f);
    EXPECT_NEAR(centre->y, 10 + 10, 0.5f);

    // The canvas draws into its camera's texture, so the driver is given that same texture to
    // read. The click above came before this and did not need it.
    driver.SetTarget(target);
    const PixelImage shot = driver.Screenshot();
    EXPECT_TRUE(Testing::PixelNear(shot, 20, 45, {255, 0, 0, 255}, 2));
    // Column 100 is right of the red half, which ends at 80, and left of the button, which starts
    // at 110, so only the camera's black background shows there.
    EXPECT_TRUE(Testing::PixelNear(shot, 100, 45, {0, 0, 0, 255}, 2));
}

}  // namespace
}  // namespace Taleweave::Platform::UI
