// How the scene's costs grow with the number of objects (200, 2,000 and 20,000 objects of one
// leaf each): building them with one batch of AddObject commands, the per-frame step with all
// of them on stage, and tearing the scene down. Each should grow no faster than n log n; the
// "per_object" counters (time / n) stay nearly flat when it does. TeardownFloor is what the
// teardown's memory costs with no work: the least any teardown of it can cost;
// TeardownPackedFloor the same bytes in the best layout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/support/memory_floor.h"
#include "bench/support/per_item.h"
#include "bench/support/threaded_process.h"
#include "player/scene/scene2d.h"
#include "player/scene/testing/scene_test_support.h"

namespace {

using namespace Taleweave::Player;
using namespace Taleweave::Player::Commands::Scene2D;

struct Stage {
    Scene2D::DescriptionList descriptions;
    Scene2D::CommandList commands;
};

Stage MakeStage(int n) {
    Stage stage;
    for (int i = 0; i < n; ++i) {
        const std::string id = "object" + std::to_string(i);
        auto root = Testing::MakeTransform(id, static_cast<float>(i % 20) * 50.0f, static_cast<float>(i / 20) * 10.0f);
        root->AddChild(Testing::MakeLeaf(id + ".leaf", i % 2 == 0 ? "bg" : "fg", 40, 80));
        stage.descriptions.push_back(root);
        auto add = std::make_shared<AddObject>();
        add->objectID = id;
        add->descriptionID = id;
        stage.commands.push_back(add);
    }
    return stage;
}

// The timed teardown, a function of its own so that scripts/bench_work.sh can count its work.
[[gnu::noinline]] void TearDown(std::unique_ptr<Testing::SceneFixture>& fixture) { fixture.reset(); }

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Build(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Stage stage = MakeStage(n);
    for (auto _ : state) {
        auto f = std::make_unique<Testing::SceneFixture>();
        f->SetDescriptions(stage.descriptions);
        const auto start = std::chrono::steady_clock::now();
        f->RunBatch(stage.commands);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    Taleweave::Bench::PerItem(state, "per_object");
}
BENCHMARK(Build)->Arg(200)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void Teardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Stage stage = MakeStage(n);
    for (auto _ : state) {
        auto f = std::make_unique<Testing::SceneFixture>();
        f->SetDescriptions(stage.descriptions);
        f->RunBatch(stage.commands);
        const auto start = std::chrono::steady_clock::now();
        TearDown(f);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
    Taleweave::Bench::PerItem(state, "per_object");
}
BENCHMARK(Teardown)->Arg(200)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The blocks a scene object of one leaf leaves to its teardown (counted with an interposed
// free over the teardown of 2,000 objects): eleven heap blocks (the scene object, its three
// nodes, their lists, names and timeline events) and, in the world's arena, two engine
// objects and their two transforms. Touched once and freed in the order they were made.
constexpr std::size_t kObjectBlocks[] = {24, 24, 40, 56, 56, 56, 88, 248, 280, 280, 296, 313, 313, 288, 288};

using Taleweave::Bench::MemoryFloor;

void TimeFloor(benchmark::State& state, MemoryFloor::Layout layout) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MemoryFloor memory(n, kObjectBlocks, layout);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(memory.Touch());
        if (layout == MemoryFloor::Layout::Heap) memory.Free();
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    }
    Taleweave::Bench::PerItem(state, "per_object");
}
void TeardownFloor(benchmark::State& state) { TimeFloor(state, MemoryFloor::Layout::Heap); }
BENCHMARK(TeardownFloor)->Arg(200)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
// The same bytes packed in large chunks and read in order, their chunks kept for later use (not
// timed): what the teardown's memory would cost here in the best layout it could have.
void TeardownPackedFloor(benchmark::State& state) { TimeFloor(state, MemoryFloor::Layout::Packed); }
BENCHMARK(TeardownPackedFloor)->Arg(200)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The end of a chapter: a batch that adds no object removes every object at its start, and
// the frame's end frees their engine objects.
void RemoveAll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Stage stage = MakeStage(n);
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Testing::SceneFixture>();
        f->SetDescriptions(stage.descriptions);
        f->RunBatch(stage.commands);
        f->scene.World().Tick(1.0f / 60.0f);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        f->RunBatch({});
        f->scene.World().Tick(1.0f / 60.0f);
        state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    Taleweave::Bench::PerItem(state, "per_object");
}
BENCHMARK(RemoveAll)->Arg(200)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void Step(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Stage stage = MakeStage(n);
    Testing::SceneFixture f;
    f.SetDescriptions(stage.descriptions);
    f.RunBatch(stage.commands);
    for (auto _ : state) f.Tick(1.0f / 60.0f);
    Taleweave::Bench::PerItem(state, "per_object");
}
BENCHMARK(Step)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
