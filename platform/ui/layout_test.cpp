// Rect transform placement, layout groups, the content size fitter and canvas scaling.

#include "platform/ui/layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_world.h"

namespace Taleweave::Platform::UI {
namespace {

// All four sides are checked with EXPECT, so one failure shows the whole difference. The tolerance
// of 1e-3 covers rounding in scaled sizes and in widths split into thirds.
void ExpectRect(const Rect& actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// Every test gets its own world and a 400 by 300 canvas. Canvas rectangles are measured from the
// bottom left with y upwards, so something 20 high at the top edge has y = 280, and a box pinned
// to the top grows by losing y.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any label is built, so that text sizes come from fixed metrics and the tests
        // can expect exact widths and heights.
        UiWorld::Of(world_).defaultFont = FakeFontMetric::Instance();
        canvas_ = &Build::MakeCanvas(world_, "Canvas", {400.0f, 300.0f}, CanvasScaler::ScaleMode::ConstantPixelSize);
        canvas_->SetScreenSize(400, 300);
        canvas_->Rebuild();
    }
    Object& Root() { return canvas_->GetObject(); }
    // Lays out on request. Tests of change tracking go through EnsureUpToDate or World::Tick
    // instead.
    void Layout() { canvas_->Rebuild(); }
    // A column 200 wide at the top left, its children stacked 5 apart, as tall as they are.
    Object& FittedColumn() {
        Object& column = Build::UiObject(Root(), "Column");
        // The height of 10 is only a start value: the fitter replaces it in the first layout.
        // Being pinned at the top left, the column then grows downwards.
        RectTransform::Of(column).Place({0, 1}, {0, 0}, {200, 10});
        auto& group = column.AddComponent<VerticalLayoutGroup>();
        group.SetSpacing(5);
        // Width expands so that each text fills the 200 units; height does not, so the texts keep
        // their own heights.
        group.SetChildForceExpand(true, false);
        column.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        return column;
    }

    World world_{std::make_shared<CaptureSink>()};
    // Borrowed: the canvas is built inside world_, so the pointer is good only as long as that
    // member lives.
    Canvas* canvas_ = nullptr;
};

TEST_F(LayoutTest, AnchorsPivotOffsetsAndScalePlaceRectangles) {
    ExpectRect(RectTransform::Of(Root()).CanvasRect(), {0, 0, 400, 300});

    RectTransform& a = RectTransform::Of(Build::UiObject(Root(), "A"));
    a.Stretch();
    a.SetOffsetMin({10, 20});
    // The offsets are measured from the parent's lower left and upper right corners: x runs from
    // 10 to 400 - 30 = 370 and y from 20 to 300 - 40 = 260, which gives 360 by 240.
    a.SetOffsetMax({-30, -40});
    RectTransform& b = RectTransform::Of(Build::UiObject(Root(), "B"));
    // Pinned by its own top right corner, 5 inside the parent's: the corner is at (395, 295), so
    // the rectangle starts at (345, 275).
    b.Place({1, 1}, {-5, -5}, {50, 20});
    RectTransform& c = RectTransform::Of(Build::UiObject(a.GetObject(), "C"));
    c.SetPivot({0, 0});
    c.SetSizeDelta({10, 10});
    // Scaling works about the pivot. With the pivot at the lower left, C keeps its corner at the
    // centre of A, (10 + 180, 20 + 120), and only its size doubles to 20.
    c.SetLocalScale({2, 2, 1});
    Layout();

    ExpectRect(a.CanvasRect(), {10, 20, 360, 240});
    EXPECT_EQ(a.OffsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(a.OffsetMax(), (Vector2{-30, -40}));
    // GetRect is relative to the element's own pivot, here the centre, so it starts at minus half
    // the size.
    ExpectRect(a.GetRect(), {-180, -120, 360, 240});
    ExpectRect(b.CanvasRect(), {345, 275, 50, 20});
    ExpectRect(c.CanvasRect(), {190, 140, 20, 20});

    a.SetHasChanged(false);
    a.SetAnchoredPosition(a.AnchoredPosition());
    EXPECT_FALSE(a.HasChanged());  // no change, no flag
    // The stretched rectangle had a size delta of (-40, -60), so zero is a real change and must
    // raise the flag.
    a.SetSizeDelta({0, 0});
    EXPECT_TRUE(a.HasChanged());
}

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenWithPaddingSpacingAndAlignment) {
    Object& row = Build::UiObject(Root(), "Row");
    RectTransform::Of(row).Place({0, 1}, {0, 0}, {300, 50});
    auto& group = row.AddComponent<HorizontalLayoutGroup>();
    group.SetPadding({10, 10, 5, 5});
    group.SetSpacing(10);
    group.SetChildForceExpand(false, false);
    std::vector<RectTransform*> cells;
    for (float w : {50.0f, 60.0f, 70.0f}) {
        Object& cell = Build::UiObject(row, "Cell");
        auto& element = cell.AddComponent<LayoutElement>();
        element.SetPreferredWidth(w);
        element.SetPreferredHeight(20);
        cells.push_back(&RectTransform::Of(cell));
    }
    Layout();
    // 50 + 60 + 70 for the cells, two gaps of 10 and 20 of side padding make 220. Across the row
    // it is the tallest cell plus padding: 20 + 10.
    EXPECT_FLOAT_EQ(group.PreferredWidth(), 220);
    EXPECT_FLOAT_EQ(group.PreferredHeight(), 30);
    // The row's top edge is at 300; 5 of padding and a height of 20 put the cells at y = 275.
    ExpectRect(cells[0]->CanvasRect(), {10, 275, 50, 20});
    ExpectRect(cells[1]->CanvasRect(), {70, 275, 60, 20});
    ExpectRect(cells[2]->CanvasRect(), {140, 275, 70, 20});

    group.SetChildAlignment({0.5f, 0.5f});
    Layout();
    // The cells and gaps need 200 of the 280 units inside the padding; half of the spare 80 moves
    // the first cell from 10 to 50. Vertically half of the spare 20 lowers it from 275 to 265.
    ExpectRect(cells[0]->CanvasRect(), {50, 265, 50, 20});

    group.SetChildForceExpand(true, true);
    Layout();
    // 80 spare units shared by three flexible cells; the height fills the padded row.
    ExpectRect(cells[0]->CanvasRect(), {10, 255, 50 + 80.0f / 3, 40});
    // The second cell is 10 wider than the first, hence the extra 10 beside the two gaps.
    // Alignment no longer matters, as expanding leaves no free space.
    ExpectRect(cells[2]->CanvasRect(), {10 + 2 * (50 + 80.0f / 3) + 20 + 10.0f, 255, 70 + 80.0f / 3, 40});

    cells[1]->GetObject().SetActive(false);  // inactive children take no place
    group.SetChildForceExpand(false, false);
    group.SetChildAlignment({0, 0});
    Layout();
    // With the middle cell gone, its gap goes too: 10 + 50 + 10 = 70.
    ExpectRect(cells[2]->CanvasRect(), {70, 275, 70, 20});
}

// An object's layout elements are all read, however many it has: the largest preferred width
// wins, of those enabled.
TEST_F(LayoutTest, EveryLayoutElementOfAnObjectCounts) {
    Object& cell = Build::UiObject(Root(), "Cell");
    LayoutElement* last = nullptr;
    for (float w : {10.0f, 30.0f, 20.0f, 25.0f, 40.0f}) {
        last = &cell.AddComponent<LayoutElement>();
        last->SetPreferredWidth(w);
    }
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(RectTransform::Of(cell), 0), 40);
    last->SetEnabled(false);
    // Of the remaining 10, 30, 20 and 25 the largest is neither first nor last, so reading only
    // one end of the list would fail here.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredSize(RectTransform::Of(cell), 0), 30);
}

// An element of a kind the toolkit does not know, answering only through the single sizes.
class FixedSize final : public Cloneable<FixedSize>, public ILayoutElement {
public:
    float PreferredWidth() const override { return 70.0f; }
    float MinHeight() const override { return 12.0f; }
    // Above LayoutElement's 1. Through the base LayoutAnswer this class gives min 0, preferred 70,
    // flexible -1 on x and 12, -1, -1 on y; each -1 leaves that size to a lower priority.
    int LayoutPriority() const override { return 2; }
};

TEST_F(LayoutTest, OnEachAxisTheHighestPriorityWithASayWins) {
    Text& text = Build::Label(Root(), "Cell", "A label", 14);
    Object& cell = text.GetObject();
    auto& element = cell.AddComponent<LayoutElement>();
    element.SetPreferredWidth(5);
    element.SetFlexibleWidth(2);
    const RectTransform& rect = RectTransform::Of(cell);
    // The text must be wider than 5, or the check below could not tell priority from taking the
    // larger value.
    ASSERT_GT(text.PreferredWidth(), 5.0f);
    ASSERT_GT(text.PreferredHeight(), 0.0f);
    // The element's smaller width wins over the text's; where it has no say, the text answers.
    LayoutUtility::Sizes x = LayoutUtility::GetSizes(rect, 0);
    EXPECT_FLOAT_EQ(x.preferred, 5);
    EXPECT_FLOAT_EQ(x.flexible, 2);
    LayoutUtility::Sizes y = LayoutUtility::GetSizes(rect, 1);
    EXPECT_FLOAT_EQ(y.preferred, text.PreferredHeight());
    // The -1 for "no say" does not come out of GetSizes: an unanswered flexible size is 0.
    EXPECT_FLOAT_EQ(y.flexible, 0);
    // A higher priority still, answering some sizes only.
    cell.AddComponent<FixedSize>();
    x = LayoutUtility::GetSizes(rect, 0);
    EXPECT_FLOAT_EQ(x.preferred, 70);
    // FixedSize has no say in flexible width, so LayoutElement's 2 still stands although its
    // preferred width has lost.
    EXPECT_FLOAT_EQ(x.flexible, 2);
    y = LayoutUtility::GetSizes(rect, 1);
    EXPECT_FLOAT_EQ(y.min, 12);
    // The preferred height still comes from the text, but is raised to the minimum of 12 if it is
    // smaller.
    EXPECT_FLOAT_EQ(y.preferred, std::max(12.0f, text.PreferredHeight()));
}

TEST_F(LayoutTest, VerticalGroupWithFitterSizesToItsTexts) {
    Object& column = FittedColumn();
    std::vector<Text*> texts;
    for (const char* s : {"one", "two two", "three"}) {
        Text& t = Build::Label(column, s, s, 20);
        texts.push_back(&t);
    }
    Layout();
    // Three lines of 20 and two gaps of 5; every text as wide as the column.
    ExpectRect(RectTransform::Of(column).CanvasRect(), {0, 230, 200, 70});
    // The second text starts one line and one gap below the top: 300 - 20 - 5 - 20 = 255.
    ExpectRect(RectTransform::Of(texts[1]->GetObject()).CanvasRect(), {0, 255, 200, 20});
}

// The canvas keeps the order its layout runs in; what is added to the tree afterwards takes
// part in the next layout: a new child of a group, a layout element on a child it had (and
// the same switched off), and layout put on a branch that had none.
TEST_F(LayoutTest, LayoutAddedAfterTheFirstLayoutTakesPart) {
    Object& column = FittedColumn();
    Text& first = Build::Label(column, "one", "one", 20);
    Build::Label(column, "two", "two", 20);
    Object& box = Build::UiObject(Root(), "Box");
    RectTransform::Of(box).Place({0, 0}, {0, 0}, {10, 10});
    Layout();
    ExpectRect(RectTransform::Of(column).CanvasRect(), {0, 255, 200, 45});
    ExpectRect(RectTransform::Of(box).CanvasRect(), {0, 0, 10, 10});

    Build::Label(column, "three", "three", 20);
    box.AddComponent<LayoutElement>().SetPreferredWidth(123);
    // The fitter reads the sizes of its own object, so the box needs no layout group to become 123
    // wide.
    box.AddComponent<ContentSizeFitter>().SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Layout();
    ExpectRect(RectTransform::Of(column).CanvasRect(), {0, 230, 200, 70});
    EXPECT_FLOAT_EQ(RectTransform::Of(box).CanvasRect().width, 123);

    auto& taller = first.GetObject().AddComponent<LayoutElement>();
    // The element sets no preferred height, so the text's 20 is used and then raised to the
    // minimum: 40 + 20 + 20 and two gaps make 90.
    taller.SetMinHeight(40);
    Layout();
    ExpectRect(RectTransform::Of(column).CanvasRect(), {0, 210, 200, 90});
    // Switching the element off marks the UI structure as changed, which makes the group collect
    // its children's elements again; the first text falls back to 20.
    taller.SetEnabled(false);
    Layout();
    ExpectRect(RectTransform::Of(column).CanvasRect(), {0, 230, 200, 70});
}

TEST_F(LayoutTest, FitterFollowsPreferredWidthOnlyWhileSwitchedOn) {
    Text& label = Build::Label(Root(), "Label", "abcd", 20);
    RectTransform& rect = RectTransform::Of(label.GetObject());
    auto& fitter = label.GetObject().AddComponent<ContentSizeFitter>();
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Layout();
    EXPECT_FLOAT_EQ(rect.GetRect().width, 40);  // four narrow characters of 10
    label.SetText("abcdef");
    canvas_->EnsureUpToDate();
    EXPECT_FLOAT_EQ(rect.GetRect().width, 60);
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::Unconstrained);
    label.SetText("ab");
    canvas_->EnsureUpToDate();
    // Unconstrained leaves the last width in place instead of restoring an earlier one, though
    // "ab" would need only 20.
    EXPECT_FLOAT_EQ(rect.GetRect().width, 60);
    // An immediate rebuild of a subtree sizes it at once.
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    EXPECT_FLOAT_EQ(rect.GetRect().width, 20);
}

TEST_F(LayoutTest, ScalerModesGiveTheScaleFactor) {
    struct Case {
        CanvasScaler::ScaleMode mode;
        CanvasScaler::ScreenMatchMode match;
        float matchWeight;
        int width, height;
        float expected;
    };
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // Against the 540 by 960 reference, a 1080 by 960 screen has ratios 2 (width) and 1 (height).
    // Weight 0 takes the width's, 1 the height's, and 0.5 their geometric mean, the root of 2
    // rather than 1.5. Expand takes the smaller ratio, Shrink the larger.
    const Case cases[] = {
        {M::ConstantPixelSize, S::MatchWidthOrHeight, 0, 1080, 1920, 1.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, 1080, 1920, 2.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, 1080, 960, 1.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, 1080, 960, 1.41421356f},
        {M::ScaleWithScreenSize, S::Expand, 0, 1080, 960, 1.0f},
        {M::ScaleWithScreenSize, S::Shrink, 0, 1080, 960, 2.0f},
        {M::ConstantPhysicalSize, S::MatchWidthOrHeight, 0, 100, 100, 2.0f},
    };
    CanvasScaler& scaler = *Root().GetComponent<CanvasScaler>();
    scaler.SetReferenceResolution({540, 960});
    scaler.SetScreenDpi(192);
    for (const Case& c : cases) {
        scaler.SetUiScaleMode(c.mode);
        scaler.SetScreenMatchMode(c.match);
        scaler.SetMatchWidthOrHeight(c.matchWeight);
        canvas_->SetScreenSize(c.width, c.height);
        canvas_->EnsureUpToDate();
        EXPECT_NEAR(canvas_->ScaleFactor(), c.expected, 1e-4f) << c.width << "x" << c.height;
        const Rect root = RectTransform::Of(Root()).CanvasRect();
        // The root measures the screen in canvas units: 1080 pixels at factor 2 are 540 units.
        EXPECT_NEAR(root.width, static_cast<float>(c.width) / c.expected, 1e-2f);
    }
}

TEST_F(LayoutTest, MovingObjectsInTheTreeLaysOutAndDrawsAgain) {
    Object& left = Build::UiObject(Root(), "Left");
    RectTransform::Of(left).Place({0, 0}, {0, 0}, {100, 100});
    Object& right = Build::UiObject(Root(), "Right");
    RectTransform::Of(right).Place({0, 0}, {200, 0}, {100, 100});
    Image& dot = Build::Panel(left, "Dot", Color::White());
    Layout();
    ExpectRect(RectTransform::Of(dot.GetObject()).CanvasRect(), {0, 0, 100, 100});
    const int64_t rebuilds = canvas_->RebuildCount();
    ASSERT_TRUE(SetUiParent(dot.GetObject(), &right));
    canvas_->EnsureUpToDate();
    // Exactly one more: the move must be noticed, and must not cause a second rebuild.
    EXPECT_EQ(canvas_->RebuildCount(), rebuilds + 1);
    ExpectRect(RectTransform::Of(dot.GetObject()).CanvasRect(), {200, 0, 100, 100});
    Image& cover = Build::Panel(Root(), "Cover", Color::White());
    canvas_->EnsureUpToDate();
    // The point lies in both Dot, now at x 200 to 300, and Cover. Later siblings lie on top, so
    // Cover is hit until index 0 puts it beneath the others.
    EXPECT_EQ(canvas_->RaycastTop({250, 50}), &cover);
    SetUiSiblingIndex(cover.GetObject(), 0);
    canvas_->EnsureUpToDate();
    EXPECT_EQ(canvas_->RaycastTop({250, 50}), &dot);
    // Moved without telling the UI: its rectangle is still asked of its new parent.
    ASSERT_TRUE(dot.GetObject().SetParent(&left));
    ExpectRect(RectTransform::Of(dot.GetObject()).CanvasRect(), {0, 0, 100, 100});
}

TEST_F(LayoutTest, UnchangedCanvasIsNotRebuilt) {
    Build::Label(Root(), "Label", "abc");
    canvas_->EnsureUpToDate();
    const int64_t rebuilds = canvas_->RebuildCount();
    // Ticks bring the canvas up to date by themselves, so a change mark that was never cleared
    // would show up here as extra rebuilds.
    for (int i = 0; i < 5; ++i) world_.Tick(1.0f / 60.0f);
    EXPECT_EQ(canvas_->RebuildCount(), rebuilds);
    Root().FindChild("Label")->GetComponent<Text>()->SetText("abcd");
    world_.Tick(1.0f / 60.0f);
    EXPECT_EQ(canvas_->RebuildCount(), rebuilds + 1);
}

}  // namespace
}  // namespace Taleweave::Platform::UI
