// CPU time of the UI toolkit for a screen of 200, 2,000 and 20,000 controls (rows of a text,
// an image and a button with its label, four controls a row, in layout groups inside a list
// sized to its rows, as in a scroll view), headless with the real fonts.
//   FullRebuild:        layout of the whole screen, quads and meshes rebuilt, submitted
//                       (text pictures cached: nothing about the texts changed)
//   OneTextChanged:     one label's text changes: that text laid out and drawn again, then
//                       the whole screen laid out, rebuilt and submitted
//   UnchangedFrame:     a frame in which nothing changed: the cached meshes on screen are
//                       submitted
// Each iteration is one World::Tick (event system, canvases) plus the device's end of frame;
// no GL drawing is timed. Goals: the rebuild grows linearly with the controls (the
// "per_control" counter stays flat) and an unchanged frame of 2,000 controls takes at most
// 50 us.
//   ReadFloor:          what reading the screen's components once costs with no work done on
//                       them (each line of each, in the order they were made): how much of
//                       the rebuild's growth the caches alone cause
//   PackedReadFloor:    the same bytes packed one after the other in large chunks: the best
//                       layout that much memory could have
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/memory_floor.h"
#include "bench/support/per_item.h"
#include "bench/ui/headless_screen.h"
#include "platform/ui/ui_builder.h"

namespace Taleweave::Platform::UI {
namespace {

constexpr int kControlsPerRow = 4;  // label, icon, button, the button's label

struct Screen : Bench::HeadlessScreen {
    Canvas* canvas = nullptr;
    std::vector<Text*> labels;

    explicit Screen(int controls) {
        if (!world) return;
        canvas = &Build::MakeCanvas(*world, "Bench", {540, 960});
        Object& list = Build::UiObject(canvas->GetObject(), "List");
        RectTransform& listRect = RectTransform::Of(list);
        listRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        listRect.SetPivot({0.5f, 1.0f});
        listRect.SetAnchoredPosition({0.0f, 0.0f});
        listRect.SetSizeDelta({0.0f, 0.0f});
        list.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        auto& column = list.AddComponent<VerticalLayoutGroup>();
        column.SetSpacing(2);
        column.SetChildForceExpand(true, false);
        const int rows = controls / kControlsPerRow;
        for (int i = 0; i < rows; ++i) {
            Object& row = Build::UiObject(list, "Row" + std::to_string(i), {540, 17});
            row.AddComponent<LayoutElement>().SetPreferredHeight(17);
            auto& group = row.AddComponent<HorizontalLayoutGroup>();
            group.SetSpacing(4);
            group.SetChildForceExpand(false, true);
            Text& label =
                Build::Label(row, "Label", "Chapter " + std::to_string(i) + " — 第" + std::to_string(i) + "話", 14);
            label.GetObject().AddComponent<LayoutElement>().SetPreferredWidth(300);
            labels.push_back(&label);
            Image& icon = Build::Panel(row, "Icon", {0.8f, 0.3f, 0.3f, 1.0f});
            icon.GetObject().AddComponent<LayoutElement>().SetPreferredWidth(17);
            Button& button = Build::MakeButton(row, "BtnPlay", "Play", 12);
            button.GetObject().AddComponent<LayoutElement>().SetPreferredWidth(80);
        }
        Frames(2);
    }
    void Frame() { Frames(1); }
};

// One screen at a time: a new size replaces the last (its texts' pictures are large).
Screen& ScreenOf(int controls) {
    static std::unique_ptr<Screen> screen;
    static int built = -1;
    if (built != controls) {
        screen.reset();
        screen = std::make_unique<Screen>(controls);
        built = controls;
    }
    return *screen;
}

// One full rebuild, a function of its own so that scripts/bench_work.sh can count its work.
[[gnu::noinline]] void Rebuild(Screen& screen) {
    MarkUiChanged(*screen.world);
    screen.Frame();
}

void BM_FullRebuild(benchmark::State& state) {
    Screen& s = ScreenOf(static_cast<int>(state.range(0)));
    if (!s.canvas) return state.SkipWithError("no headless GL");
    for (auto _ : state) Rebuild(s);
    state.counters["batches"] = static_cast<double>(s.canvas->BatchCount());
    Taleweave::Bench::PerItem(state, "per_control");
}
BENCHMARK(BM_FullRebuild)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_OneTextChanged(benchmark::State& state) {
    Screen& s = ScreenOf(static_cast<int>(state.range(0)));
    if (!s.canvas) return state.SkipWithError("no headless GL");
    Text& label = *s.labels[s.labels.size() / 2];
    int n = 0;
    for (auto _ : state) {
        label.SetText("Chapter 25 — read " + std::to_string(++n % 2) + " times");
        s.Frame();
    }
    Taleweave::Bench::PerItem(state, "per_control");
}
BENCHMARK(BM_OneTextChanged)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_UnchangedFrame(benchmark::State& state) {
    Screen& s = ScreenOf(static_cast<int>(state.range(0)));
    if (!s.canvas) return state.SkipWithError("no headless GL");
    s.Frame();
    const int64_t before = s.canvas->RebuildCount();
    for (auto _ : state) s.Frame();
    state.counters["rebuilds"] = static_cast<double>(s.canvas->RebuildCount() - before);
    Taleweave::Bench::PerItem(state, "per_control");
}
BENCHMARK(BM_UnchangedFrame)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The components of one row of the screen, in the order they are made: the row (object, rect,
// layout element, horizontal group), the label (object, rect, text, layout element), the icon
// (object, rect, image, layout element), the button (object, rect, image, button, layout
// element) and the button's label (object, rect, text). The rebuild reads each of them.
constexpr std::size_t kObject = sizeof(Object), kRect = sizeof(RectTransform), kElement = sizeof(LayoutElement);
// clang-format off
constexpr std::size_t kRowBlocks[] = {
    kObject, kRect, kElement, sizeof(HorizontalLayoutGroup),
    kObject, kRect, sizeof(Text), kElement,
    kObject, kRect, sizeof(Image), kElement,
    kObject, kRect, sizeof(Image), sizeof(Button), kElement,
    kObject, kRect, sizeof(Text)};
// clang-format on

using Taleweave::Bench::MemoryFloor;

void ReadFloor(benchmark::State& state, MemoryFloor::Layout layout) {
    MemoryFloor memory(static_cast<int>(state.range(0)) / kControlsPerRow, kRowBlocks, layout);
    for (auto _ : state) benchmark::DoNotOptimize(memory.Touch());
    Taleweave::Bench::PerItem(state, "per_control");
}
void BM_ReadFloor(benchmark::State& state) { ReadFloor(state, MemoryFloor::Layout::Heap); }
BENCHMARK(BM_ReadFloor)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
void BM_PackedReadFloor(benchmark::State& state) { ReadFloor(state, MemoryFloor::Layout::Packed); }
BENCHMARK(BM_PackedReadFloor)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Taleweave::Platform::UI

BENCHMARK_MAIN();
