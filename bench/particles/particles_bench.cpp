// CPU time per frame to simulate and submit a steady population of live particles spread over
// 20 emitters, and the heap allocations each frame makes once the population is steady.
//
// Each emitter bursts every 0.02 s and its particles live 1 s, so a population of N needs
// N / 1000 particles per burst. The particles use the costly options: an eased distance path,
// tint, alpha with a fade-in, spin, and a scale-in before an eased scale.
//   Simulate:         effects, particles, removal of the dead ones.
//   SimulateAndDraw:  the same plus the shader-uniform renderer filling its arrays and
//                     submitting one draw per 170 particles to a sink that copies each draw's
//                     three arrays into storage kept from frame to frame.
// Counters: particles (live, at the end), allocs (heap allocations per frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "player/particles/particle_simulation.h"
#include "player/particles/record_json.h"
#include "player/particles/testing/particle_fixtures.h"
#include "player/scene/particles/shader_uniform_renderer.h"
#include "player/scene/scene_transform.h"
namespace Taleweave::Player::Particles {
namespace {

constexpr int kEmitters = 20;
constexpr float kFrame = 1.0f / 60.0f;

std::string BundleText(int perBurst) {
    std::string emitters;
    for (int id = 1; id <= kEmitters; ++id) {
        if (!emitters.empty()) emitters += ",";
        emitters += R"({"id": )" + std::to_string(id) + R"(, "name": "e)" + std::to_string(id) +
                    R"(", "infinite": true, "spawnFrequencyMin": 0.02, "spawnFrequencyMax": 0.02,
            "spawnCountMin": )" +
                    std::to_string(perBurst) + R"(, "spawnCountMax": )" + std::to_string(perBurst) +
                    R"(, "autoRotation": 0.01, "core": {"type": "circle", "params": {"radius": 40, "radial": true}},
            "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 1, "durationMax": 1,
                "componentParams": {"anchorX": 0.5, "anchorY": 0.5},
                "useMotion": true, "distanceMin": 50, "distanceMax": 150, "distanceEase": "easeOutQuad",
                "useTint": true, "tintStart": 16744448, "tintEnd": 255, "tintEase": "easeInOutSine",
                "useAlpha": true, "alphaStartMin": 0.8, "alphaStartMax": 1, "alphaEase": "easeInCubic",
                "fadeIn": true, "fadeInDurationFac": 0.1,
                "useRotation": true, "rotationSpeedMin": -0.1, "rotationSpeedMax": 0.1, "randomRotationDirection": true,
                "useScale": true, "uniformScale": true, "scaleStartMin": 0.5, "scaleStartMax": 1,
                "scaleEndMin": 0, "scaleEndMax": 0.2, "scaleEase": "easeInBack",
                "scaleIn": true, "scaleInDurationFac": 0.1},
            "childs": []})";
    }
    return "{\"emitters\": [" + emitters + "]}";
}

// Keeps a copy of each draw's arrays, as the render device does, in storage reused per frame.
class CopyingSink final : public IParticleDrawSink {
public:
    void DrawMesh(const std::shared_ptr<Platform::Mesh>&, const Platform::Matrix4x4&,
                  const std::shared_ptr<Platform::Material>&, int, int,
                  const Platform::MaterialPropertyBlock& properties) override {
        if (used_ == groups_.size()) groups_.emplace_back();
        std::vector<Platform::Vector4>& copy = groups_[used_++];
        copy.clear();
        for (const auto& entry : properties.Sheet().Entries()) {
            if (const auto* array = std::get_if<std::vector<Platform::Vector4>>(&entry.value)) {
                copy.insert(copy.end(), array->begin(), array->end());
            }
        }
    }
    void NewFrame() { used_ = 0; }

private:
    std::vector<std::vector<Platform::Vector4>> groups_;
    std::size_t used_ = 0;
};

void Run(benchmark::State& state, bool draw) {
    const int population = static_cast<int>(state.range(0));
    const int perBurst = population / 1000;
    Platform::SeededRandom source(1234);
    EngineParticleRandom random(source);
    auto bundle = std::make_shared<const BundleData>(*ReadBundleData(BundleText(perBurst)));
    AtlasData atlas;
    atlas.frames["dot"] = Testing::SquareFrame(16.0f);
    ParticleSimulation simulation(bundle, std::make_shared<const AtlasData>(atlas), random);
    simulation.Reserve(static_cast<std::size_t>(population) * 2);
    for (int id = 1; id <= kEmitters; ++id) simulation.SpawnEmitter(id);

    Platform::World world;
    SceneTransform& object = SceneTransform::Create(world, "particles", nullptr);
    auto& renderer = object.GetObject().AddComponent<ShaderUniformRendrer>();
    CopyingSink sink;
    renderer.SetDrawSink(&sink);
    renderer.Init(nullptr);

    const auto frame = [&] {
        simulation.Step(kFrame);
        if (draw) {
            sink.NewFrame();
            renderer.UpdateParticles(simulation.Particles());
        }
    };
    for (int i = 0; i < 120; ++i) frame();  // two seconds: the population is steady

    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = Taleweave::Bench::AllocationCount();
        frame();
        allocations += Taleweave::Bench::AllocationCount() - before;
        ++frames;
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = static_cast<double>(simulation.Particles().size());
    state.counters["allocs"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

void Simulate(benchmark::State& state) { Run(state, false); }
void SimulateAndDraw(benchmark::State& state) { Run(state, true); }

BENCHMARK(Simulate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulateAndDraw)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Taleweave::Player::Particles

BENCHMARK_MAIN();
