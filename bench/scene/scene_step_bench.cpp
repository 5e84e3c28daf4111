// The scene's per-frame step for 200 objects of 5 nodes each (a group and four drawing
// nodes in two layers) with 50 moves running: the batch timeline's tick plus the scene's
// UpdateModule, as the engine runs them every frame.

#include <benchmark/benchmark.h>

#include "bench/support/threaded_process.h"
#include "player/scene/scene2d.h"
#include "player/scene/testing/scene_test_support.h"

namespace {

using namespace Taleweave::Player;
using namespace Taleweave::Player::Commands::Scene2D;

constexpr int kObjects = 200;
constexpr int kMoves = 50;

void SceneStep(benchmark::State& state) {
    Testing::SceneFixture f;
    Scene2D::DescriptionList descriptions;
    Scene2D::CommandList commands;
    for (int i = 0; i < kObjects; ++i) {
        const std::string id = "object" + std::to_string(i);
        auto root = Testing::MakeTransform(id, static_cast<float>(i % 20) * 50.0f, static_cast<float>(i / 20) * 100.0f);
        for (int j = 0; j < 4; ++j) {
            root->AddChild(Testing::MakeLeaf(id + "." + std::to_string(j), j % 2 == 0 ? "bg" : "fg", 40, 80));
        }
        descriptions.push_back(root);
        auto add = std::make_shared<AddObject>();
        add->objectID = id;
        add->descriptionID = id;
        commands.push_back(add);
        if (i < kMoves) {
            auto move = std::make_shared<MoveObjectXY>();
            move->objectID = id;
            move->x = 500;
            move->y = 900;
            move->scale = 2;
            move->time = 1.0e6f;  // runs for the whole benchmark
            move->easing = Taleweave::Player::Easing::EaseInOutQuad;
            commands.push_back(move);
        }
    }
    f.SetDescriptions(descriptions);
    f.RunBatch(commands);
    for (auto _ : state) f.Tick(1.0f / 60.0f);
    state.counters["objects"] = kObjects;
    state.counters["nodes"] = kObjects * 5;
}
BENCHMARK(SceneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
