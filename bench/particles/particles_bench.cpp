// The cost of one particle effect's frame.
//
// Simulate / SimulateAndDraw: CPU time per frame to simulate (and submit) a steady population
// of live particles spread over 20 emitters, and the heap allocations each frame makes once
// the population is steady. Each emitter bursts every 0.02 s and its particles live 1 s, so a
// population of N needs N / 1000 particles per burst. The particles use the costly options: an
// eased distance path, tint, alpha with a fade-in, spin, and a scale-in before an eased scale.
//   Simulate:         effects, particles, removal of the dead ones.
//   SimulateAndDraw:  the same plus the shader-uniform renderer filling its arrays and
//                     submitting one draw per 170 particles to a sink that copies each draw's
//                     three arrays into storage kept from frame to frame.
//   .../hostile:      the test data's hostile petals (bursts of 100,000,000 particles as often
//                     as the emitters may, lifetimes of 1e9 s): held at the live-particle bound.
//   SimulateAndDraw/crowd: emitters that start each other (2^20 had nothing stopped them), each
//                     bursting long-lived particles as often as it may: the running effects,
//                     the bursts of a step and the live particles all at their bounds.
// Frame/petals, Frame/hostile: the whole frame of the demo's petals and of the hostile petals,
// headless on the render device: the world's update, its draws into a 540x960 target as the
// app shows the demo, and Mesa's rasterising up to glFinish (wall time, manual timing).
// Counters: particles (live, at the end), allocs (heap allocations per frame), draws.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/host/gl.h"
#include "platform/host/host.h"
#include "platform/host/png_file.h"
#include "platform/render/camera.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "player/particles/particle_simulation.h"
#include "player/particles/record_json.h"
#include "player/particles/testing/particle_fixtures.h"
#include "player/scene/particles/particle_world.h"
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

std::string TestData(const std::string& name) {
    std::ifstream in(std::string(TW_PARTICLE_TESTDATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::shared_ptr<const BundleData> Bundle(const std::string& text) {
    Common::Result<BundleData> read = ReadBundleData(text);
    if (!read) {
        std::fprintf(stderr, "bundle: %s\n", read.error().c_str());
        std::abort();
    }
    return std::make_shared<const BundleData>(*std::move(read));
}

std::shared_ptr<const AtlasData> PetalsAtlas() {
    Common::Result<AtlasData> read = ReadAtlasData(TestData("petals_atlas.json"));
    if (!read) {
        std::fprintf(stderr, "atlas: %s\n", read.error().c_str());
        std::abort();
    }
    return std::make_shared<const AtlasData>(*std::move(read));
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
    std::size_t Draws() const { return used_; }

private:
    std::vector<std::vector<Platform::Vector4>> groups_;
    std::size_t used_ = 0;
};

// `emitters` start one after the other.
void Run(benchmark::State& state, const std::shared_ptr<const BundleData>& bundle,
         const std::shared_ptr<const AtlasData>& atlas, const std::vector<int>& emitters, bool draw) {
    Platform::SeededRandom source(1234);
    EngineParticleRandom random(source);
    ParticleSimulation simulation(bundle, atlas, random);
    simulation.Reserve(ParticleLimits::kMaxLiveParticles);
    for (const int id : emitters) simulation.SpawnEmitter(id);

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
    state.counters["draws"] = static_cast<double>(sink.Draws());
}

void RunSteady(benchmark::State& state, bool draw) {
    AtlasData atlas;
    atlas.frames["dot"] = Testing::SquareFrame(16.0f);
    std::vector<int> emitters;
    for (int id = 1; id <= kEmitters; ++id) emitters.push_back(id);
    Run(state, Bundle(BundleText(static_cast<int>(state.range(0)) / 1000)), std::make_shared<const AtlasData>(atlas),
        emitters, draw);
}

void RunHostile(benchmark::State& state, bool draw) {
    // The petals emitter, whose sequence starts the sparkle emitter twice.
    Run(state, Bundle(TestData("hostile_petals.json")), PetalsAtlas(), {1}, draw);
}

void Simulate(benchmark::State& state) { RunSteady(state, false); }
void SimulateAndDraw(benchmark::State& state) { RunSteady(state, true); }
void SimulateHostile(benchmark::State& state) { RunHostile(state, false); }
void SimulateAndDrawHostile(benchmark::State& state) { RunHostile(state, true); }

BENCHMARK(Simulate)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulateAndDraw)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulateHostile)->Name("Simulate/hostile")->Unit(benchmark::kMicrosecond);
BENCHMARK(SimulateAndDrawHostile)->Name("SimulateAndDraw/hostile")->Unit(benchmark::kMicrosecond);

void SimulateCrowd(benchmark::State& state) {
    // Each emitter starts the next one twice.
    std::string emitters;
    for (int id = 1; id <= 20; ++id) {
        if (id > 1) emitters += ",";
        emitters += R"({"id": )" + std::to_string(id) + R"(, "infinite": true, "spawnCountMin": 5, "spawnCountMax": 5,
            "particleSettings": {"componentType": 0, "componentID": "dot", "durationMin": 1e9, "durationMax": 1e9},
            "childs": [)" +
                    (id < 20 ? R"({"type": 0, "id": )" + std::to_string(id + 1) + R"(}, {"type": 0, "id": )" +
                                   std::to_string(id + 1) + "}"
                             : std::string()) +
                    "]}";
    }
    AtlasData atlas;
    atlas.frames["dot"] = Testing::SquareFrame(16.0f);
    Run(state, Bundle("{\"emitters\": [" + emitters + "]}"), std::make_shared<const AtlasData>(atlas), {1}, true);
}
BENCHMARK(SimulateCrowd)->Name("SimulateAndDraw/crowd")->Unit(benchmark::kMicrosecond);

// The headless host and render device, opened once for the frame benchmarks.
struct Device {
    std::unique_ptr<Platform::Host> host;
    std::unique_ptr<Platform::RenderDevice> device;
    std::shared_ptr<Platform::Texture2D> petals;

    bool Open() {
        Platform::HostOptions options;
        options.width = 64;
        options.height = 64;
        options.headless = true;
        Platform::Host::Created created = Platform::Host::Create(options);
        if (!created.host) {
            std::fprintf(stderr, "no headless host: %s\n", created.error.c_str());
            return false;
        }
        host = std::move(created.host);
        Platform::RenderDevice::Created made = Platform::RenderDevice::Create();
        if (!made.device) {
            std::fprintf(stderr, "no render device: %s\n", made.error.c_str());
            return false;
        }
        device = std::move(made.device);
        const auto image = Platform::ReadPng(std::string(TW_PARTICLE_TESTDATA) + "/petals.png");
        if (!image) {
            std::fprintf(stderr, "%s\n", image.error().c_str());
            return false;
        }
        petals = Platform::Texture2D::FromImage(*image).texture;
        return petals != nullptr;
    }
};

Device& TheDevice() {
    static Device device;
    static const bool kOpen = device.Open();
    if (!kOpen) std::abort();
    return device;
}

void Frame(benchmark::State& state, const std::string& bundleFile) {
    Device& gl = TheDevice();
    auto target = Platform::RenderTexture::Create(540, 960).texture;
    Platform::Camera camera;
    camera.SetTargetTexture(target);
    camera.SetOrthographicSize(480.0f);
    camera.SetPosition({270.0f, 480.0f, -10.0f});

    Platform::World world;
    SceneTransform& layer = SceneTransform::Create(world, "fx", nullptr);
    Platform::SeededRandom source(1234);
    // The demo starts the petals at (300, 1750) at scale 2 on its 1080 x 1920 canvas, which
    // the app shows at half that size.
    ParticleWorld effect(1, Bundle(TestData(bundleFile)), PetalsAtlas(), gl.petals, layer,
                         std::make_shared<EngineParticleRandom>(source));
    effect.SetX(150.0f);
    effect.SetY(875.0f);
    effect.Simulation().Reserve(ParticleLimits::kMaxLiveParticles);
    const auto frame = [&] {
        effect.Update(kFrame);
        camera.Render();
        glFinish();
        gl.device->EndFrame();
    };
    for (int i = 0; i < 120; ++i) frame();  // two seconds: the population is steady

    std::int64_t draws = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        gl.device->ResetStats();
        frame();
        draws = gl.device->Stats().drawCalls;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["particles"] = static_cast<double>(effect.Simulation().Particles().size());
    state.counters["draws"] = static_cast<double>(draws);
    effect.Destroy();
}

void FramePetals(benchmark::State& state) { Frame(state, "petals.json"); }
void FrameHostile(benchmark::State& state) { Frame(state, "hostile_petals.json"); }

BENCHMARK(FramePetals)->Name("Frame/petals")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameHostile)->Name("Frame/hostile")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Taleweave::Player::Particles

BENCHMARK_MAIN();
