// CPU time per frame to submit 2,000 textured sprites in 20 materials, headless.
//
// Each iteration renders one camera into a 540x960 render texture. The time is the submitting
// thread's own CPU time for the camera's render (collecting, sorting, batching, vertex
// streaming and GL calls); Mesa's rasteriser threads are left out, and the GL queue is drained
// outside the timed part with glFinish.
//   Layered:  each material's 100 sprites share one depth (as scene objects and layers do).
//   Shuffled: every sprite has its own depth and materials alternate (the worst case for
//             batching: nearly every sprite is a draw of its own).
//   Moving:   Layered, with all 2,000 matrices changed every frame.
//   Tiny:     Layered into a 54x96 target (the same world, a tenth of the pixels), which leaves
//             out most of Mesa's per-pixel binning and shows the renderer's own part better.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/host/gl.h"
#include "platform/host/host.h"
#include "platform/render/render_device.h"
#include "platform/render/sprite.h"

namespace Taleweave::Platform {
namespace {

constexpr int kSprites = 2000;
constexpr int kMaterials = 20;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Scene {
    std::unique_ptr<Host> host;
    std::unique_ptr<RenderDevice> device;
    std::shared_ptr<RenderTexture> target;
    std::shared_ptr<RenderTexture> tinyTarget;
    std::unique_ptr<Camera> camera;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<std::unique_ptr<SpriteRenderer>> renderers;

    bool Open() {
        HostOptions options;
        options.width = 64;
        options.height = 64;
        options.headless = true;
        Host::Created created = Host::Create(options);
        if (!created.host) {
            std::fprintf(stderr, "no headless host: %s\n", created.error.c_str());
            return false;
        }
        host = std::move(created.host);
        RenderDevice::Created made = RenderDevice::Create();
        if (!made.device) {
            std::fprintf(stderr, "no render device: %s\n", made.error.c_str());
            return false;
        }
        device = std::move(made.device);
        target = RenderTexture::Create(540, 960).texture;
        tinyTarget = RenderTexture::Create(54, 96).texture;
        camera = std::make_unique<Camera>();
        camera->SetTargetTexture(target);
        camera->SetOrthographicSize(480.0f);
        camera->SetPosition({270.0f, 480.0f, -10.0f});
        for (int m = 0; m < kMaterials; ++m) {
            PixelImage image;
            image.width = 32;
            image.height = 32;
            image.rgba.assign(32 * 32 * 4, static_cast<uint8_t>(40 + m * 10));
            auto texture = Texture2D::FromImage(image).texture;
            sprites.push_back(Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 1.0f));
            auto material = std::make_shared<Material>(Shader::Find("Taleweave/Sprite"));
            material->SetMainColor({1.0f, 1.0f, 1.0f, 0.9f});
            materials.push_back(std::move(material));
        }
        return true;
    }

    void Build(bool shuffled) {
        renderers.clear();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0.0f, 540.0f);
        std::uniform_real_distribution<float> y(0.0f, 960.0f);
        for (int i = 0; i < kSprites; ++i) {
            const int m = i % kMaterials;
            auto r = std::make_unique<SpriteRenderer>();
            r->SetSprite(sprites[static_cast<size_t>(m)]);
            r->SetSharedMaterial(materials[static_cast<size_t>(m)]);
            const float z = shuffled ? static_cast<float>(i) * 0.01f : static_cast<float>(m);
            r->SetLocalToWorld(Matrix4x4::TRS({x(random), y(random), z}, 0.0f, {1.0f, 1.0f, 1.0f}));
            renderers.push_back(std::move(r));
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    static const bool kOpen = scene.Open();
    if (!kOpen) std::abort();
    return scene;
}

void Submit(benchmark::State& state, bool shuffled, bool moving, bool tiny = false) {
    Scene& scene = TheScene();
    scene.camera->SetTargetTexture(tiny ? scene.tinyTarget : scene.target);
    scene.Build(shuffled);
    scene.camera->Render();  // compile the variant outside the timing
    glFinish();
    int frame = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        if (moving) {
            ++frame;
            for (size_t i = 0; i < scene.renderers.size(); ++i) {
                const auto f = static_cast<float>((static_cast<int>(i) + frame) % 500);
                scene.renderers[i]->SetLocalToWorld(Matrix4x4::TRS({f, f * 1.8f, static_cast<float>(i % kMaterials)},
                                                                   static_cast<float>(frame % 360),
                                                                   {1.0f, 1.0f, 1.0f}));
            }
        }
        scene.device->ResetStats();
        scene.camera->Render();
        const double elapsed = ThreadCpuSeconds() - start;
        state.SetIterationTime(elapsed);
        glFinish();
        scene.device->EndFrame();
    }
    const RenderStats& stats = scene.device->Stats();
    state.counters["sprites"] = static_cast<double>(stats.spritesDrawn);
    state.counters["draws"] = static_cast<double>(stats.drawCalls);
    state.counters["materialBinds"] = static_cast<double>(stats.materialBinds);
    scene.renderers.clear();
}

void BM_Submit2000SpritesLayered(benchmark::State& state) { Submit(state, false, false); }
void BM_Submit2000SpritesShuffled(benchmark::State& state) { Submit(state, true, false); }
void BM_Submit2000SpritesMoving(benchmark::State& state) { Submit(state, false, true); }
void BM_Submit2000SpritesTiny(benchmark::State& state) { Submit(state, false, false, true); }

BENCHMARK(BM_Submit2000SpritesLayered)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit2000SpritesShuffled)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit2000SpritesMoving)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit2000SpritesTiny)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Taleweave::Platform

BENCHMARK_MAIN();
