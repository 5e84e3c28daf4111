// CPU time of the UI toolkit for a screen of 200 controls (50 rows of a text, an image and a
// button with its label, in layout groups), headless with the real fonts.
//   FullRebuild:        layout of the whole screen, quads and meshes rebuilt, submitted
//                       (text pictures cached: nothing about the texts changed)
//   OneTextChanged:     one label's text changes: that text laid out and drawn again, then
//                       the whole screen laid out, rebuilt and submitted
//   UnchangedFrame:     a frame in which nothing changed: the cached meshes are submitted
// Each iteration is one World::Tick (event system, canvases) plus the device's end of frame;
// no GL drawing is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/host/host.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui_builder.h"

namespace Taleweave::Platform::UI {
namespace {

struct Screen {
    std::unique_ptr<Host> host;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<World> world;
    Canvas* canvas = nullptr;
    std::vector<Text*> labels;

    Screen() {
        HostOptions options;
        options.width = 540;
        options.height = 960;
        options.headless = true;
        host = Host::Create(options).host;
        if (!host) return;
        device = RenderDevice::Create().device;
        if (!device) return;
        device->SetScreenSize(540, 960);
        world = std::make_unique<World>(std::make_shared<CaptureSink>());
        canvas = &Build::MakeCanvas(*world, "Bench", {540, 960});
        Object& list = Build::UiObject(canvas->GetObject(), "List");
        RectTransform::Of(list).Stretch();
        auto& column = list.AddComponent<VerticalLayoutGroup>();
        column.SetSpacing(2);
        column.SetChildForceExpand(true, false);
        for (int i = 0; i < 50; ++i) {
            Object& row = Build::UiObject(list, "Row" + std::to_string(i), {540, 17});
            row.AddComponent<LayoutElement>().SetPreferredHeight(17);
            auto& group = row.AddComponent<HorizontalLayoutGroup>();
            group.SetSpacing(4);
            group.SetChildForceExpand(false, true);
            Text& label = Build::Label(row, "Label", "Chapter " + std::to_string(i) + " — 第" + std::to_string(i) + "話", 14);
            label.GetObject().AddComponent<LayoutElement>().SetPreferredWidth(300);
            labels.push_back(&label);
            Image& icon = Build::Panel(row, "Icon", {0.8f, 0.3f, 0.3f, 1.0f});
            icon.GetObject().AddComponent<LayoutElement>().SetPreferredWidth(17);
            Button& button = Build::MakeButton(row, "BtnPlay", "Play", 12);
            button.GetObject().AddComponent<LayoutElement>().SetPreferredWidth(80);
        }
        Frame();
        Frame();
    }
    void Frame() {
        world->Tick(1.0f / 60.0f);
        device->EndFrame();
    }
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

void BM_FullRebuild(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.canvas) return state.SkipWithError("no headless GL");
    for (auto _ : state) {
        MarkUiChanged();
        s.Frame();
    }
    state.counters["batches"] = static_cast<double>(s.canvas->BatchCount());
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMicrosecond);

void BM_OneTextChanged(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.canvas) return state.SkipWithError("no headless GL");
    int n = 0;
    for (auto _ : state) {
        s.labels[25]->SetText("Chapter 25 — read " + std::to_string(++n % 2) + " times");
        s.Frame();
    }
}
BENCHMARK(BM_OneTextChanged)->Unit(benchmark::kMicrosecond);

void BM_UnchangedFrame(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.canvas) return state.SkipWithError("no headless GL");
    s.Frame();
    const int64_t before = s.canvas->RebuildCount();
    for (auto _ : state) s.Frame();
    state.counters["rebuilds"] = static_cast<double>(s.canvas->RebuildCount() - before);
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Taleweave::Platform::UI

BENCHMARK_MAIN();
