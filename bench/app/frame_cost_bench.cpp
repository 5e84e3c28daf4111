// The demo drama's content scene played in this process as `taleweave --headless --content`
// plays it (headless host, render device, stored scene and chapter, the stage's draw each
// frame), timing the process's CPU per frame over the 100 frames from frame 100 and from
// frame 6,000 (counters "cpu_ms_at_100", "cpu_ms_at_6000" and their ratio "late_over_early").
// A frame's cost stays flat: the draws a frame submits end with it, so a long run draws no
// more per frame than a short one.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <memory>

#include "apps/taleweave/content_scene.h"
#include "apps/taleweave/story_services.h"
#include "bench/support/smoke.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/render_device.h"

namespace {

using namespace Taleweave;

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

constexpr std::int64_t kWindow = 100;
constexpr std::int64_t kEarly = 100;
// From the 6,000th frame (the 300th in the smoke run).
const std::int64_t kLate = Bench::UnlessSmoke<std::int64_t>(6000, 300);

void FrameCost(benchmark::State& state) {
    double early = 0.0;
    double late = 0.0;
    for (auto _ : state) {
        Common::Result<App::ContentScene::Content> read = App::ContentScene::Read(TW_DEMO_CONTENT);
        if (!read) {
            state.SkipWithError(read.error().c_str());
            return;
        }
        const App::ContentScene::Content& content = *read;
        // The story, made before the world so that the world's components end in it.
        const App::StoryServices::Scope storyScope;
        Platform::World world;
        world.SetVSyncCount(-1);
        world.SetTargetFrameRate(30);
        Platform::HostOptions hostOptions;
        hostOptions.headless = true;
        Platform::Host::Created created = Platform::Host::Create(hostOptions, &world.Log());
        if (!created.host) {
            state.SkipWithError(created.error.c_str());
            return;
        }
        Platform::Host& host = *created.host;
        Platform::RenderDevice::Created render = Platform::RenderDevice::Create({}, &world.Log());
        if (!render.device) {
            state.SkipWithError(render.error.c_str());
            return;
        }
        App::ContentScene::Created started = App::ContentScene::Start(
            content, storyScope.Shared(), world, *render.device, host.DrawableWidth(), host.DrawableHeight());
        if (!started.scene) {
            state.SkipWithError(started.error.c_str());
            return;
        }
        std::int64_t frame = 0;
        double windowStart = 0.0;
        Platform::RunOptions run;
        run.maxFrames = kLate + kWindow + 1;
        run.draw = [&](const Platform::FrameInfo& info) {
            started.scene->Draw(info.width, info.height);
            ++frame;
            // From the end of frame N's draw to the end of frame N + kWindow's: whole frames.
            if (frame == kEarly || frame == kLate) windowStart = ProcessCpuMs();
            if (frame == kEarly + kWindow) early = (ProcessCpuMs() - windowStart) / kWindow;
            if (frame == kLate + kWindow) late = (ProcessCpuMs() - windowStart) / kWindow;
        };
        host.Run(world, run);
        started.scene.reset();
    }
    state.counters["cpu_ms_at_100"] = early;
    state.counters["cpu_ms_at_6000"] = late;
    state.counters["late_over_early"] = early > 0.0 ? late / early : 0.0;
}
BENCHMARK(FrameCost)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
