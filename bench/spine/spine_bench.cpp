// One frame of 50 Spine skeletons of 30 bones each: the animation state advanced by 1/60 s
// with two tracks (a cross-fade on track 0 that never completes, a looping animation on
// track 1), the pose applied, world transforms worked out and the drawn mesh built. The
// counter "allocs_per_frame" counts heap allocations inside the timed loop (goal: 0).
//
// SpineEmblemFrame: the same frame for 50 of the test emblem (player/skeletal/spine/testdata),
// playing its idle: a transform constraint, a path constraint over four bones, a clipping
// window cutting a region to a concave polygon, and a slot in two-colour tint. Goal: 0
// allocations per frame as well.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/atlas.h"
#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/skeleton_mesh.h"

namespace {

using namespace Taleweave::Player::Spine;

constexpr int kSkeletons = 50;
constexpr int kBones = 30;

std::string Atlas() {
    std::string text = "page.png\nsize: 512, 512\n";
    for (int i = 0; i < kBones; ++i) {
        text += "part" + std::to_string(i) + "\nbounds: " + std::to_string((i % 8) * 64) + ", " +
                std::to_string((i / 8) * 64) + ", 60, 20\n";
    }
    return text;
}

// A branching body: bone i hangs from bone (i - 1) / 2; each bone has a slot with a region,
// and bones 1 and 2 carry a weighted mesh between them.
std::string Skeleton() {
    std::string bones = R"({"name": "b0"})";
    std::string slots;
    std::string attachments;
    for (int i = 1; i < kBones; ++i) {
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string((i - 1) / 2) +
                 R"(", "length": 40, "x": 40, "rotation": )" + std::to_string((i % 5) * 15 - 30) + "}";
    }
    for (int i = 0; i < kBones; ++i) {
        if (i > 0) {
            slots += ", ";
            attachments += ", ";
        }
        slots += R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" + std::to_string(i) +
                 R"(", "attachment": "part)" + std::to_string(i) + R"("})";
        if (i == 1) {
            attachments +=
                R"("s1": {"part1": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
              "vertices": [2, 1, 0, -10, 0.5, 2, 0, -10, 0.5, 2, 1, 40, -10, 0.5, 2, 0, -10, 0.5,
                           2, 1, 40, 10, 0.5, 2, 0, 10, 0.5, 2, 1, 0, 10, 0.5, 2, 0, 10, 0.5]}})";
        } else {
            attachments += R"("s)" + std::to_string(i) + R"(": {"part)" + std::to_string(i) +
                           R"(": {"x": 20, "width": 60, "height": 20}})";
        }
    }
    auto rotateAll = [](float amplitude, float period) {
        std::string timelines;
        for (int i = 0; i < kBones; ++i) {
            if (i > 0) timelines += ", ";
            const std::string a = std::to_string(amplitude * static_cast<float>(i % 3 + 1));
            timelines += R"("b)" + std::to_string(i) + R"(": {"rotate": [{"value": 0, "curve": [0.1, 0, 0.2, )" + a +
                         R"(]}, {"time": )" + std::to_string(period / 2) + R"(, "value": )" + a + R"(}, {"time": )" +
                         std::to_string(period) + R"(, "value": 0}], "translate": [{"x": 0}, {"time": )" +
                         std::to_string(period) + R"(, "x": 5, "y": 2}]})";
        }
        return timelines;
    };
    return R"({"skeleton": {"spine": "4.1.24"}, "bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": [{"name": "default", "attachments": {)" + attachments +
           R"(}}], "animations": {"walk": {"bones": {)" + rotateAll(10.0f, 1.0f) + R"(}}, "run": {"bones": {)" +
           rotateAll(25.0f, 0.6f) +
           R"(}}, "wave": {"bones": {"b3": {"rotate": [{"value": 0}, {"time": 0.5, "value": 60}, {"time": 1, "value": 0}]}, "b4": {"scale": [{"x": 1}, {"time": 1, "x": 1.5}]}}}}})";
}

struct Character {
    explicit Character(const std::shared_ptr<const SkeletonData>& data) : skeleton(data), state(data) {}
    Taleweave::Player::Spine::Skeleton skeleton;
    AnimationState state;
    SkeletonMesh mesh;
};

// Times frames of every character: advanced by 1/60 s, posed, its mesh built.
void RunFrames(benchmark::State& bench, const std::vector<std::unique_ptr<Character>>& characters) {
    auto frame = [&characters] {
        for (const auto& c : characters) {
            c->state.Update(1.0f / 60.0f);
            c->state.Apply(c->skeleton);
            c->skeleton.UpdateWorldTransform();
            c->mesh.Build(c->skeleton);
        }
    };
    for (int i = 0; i < 10; ++i) frame();  // warm-up: buffers grow to their size
    const long long before = Taleweave::Bench::AllocationCount();
    long long frames = 0;
    for (auto _ : bench) {
        frame();
        benchmark::DoNotOptimize(characters.front()->mesh.Positions().data());
        ++frames;
    }
    bench.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(Taleweave::Bench::AllocationCount() - before) / static_cast<double>(frames)
                   : 0.0;
    bench.counters["vertices"] = static_cast<double>(characters.front()->mesh.Positions().size() * characters.size());
}

void SpineFrame(benchmark::State& bench) {
    auto atlas =
        std::make_shared<Taleweave::Player::Spine::Atlas>(Taleweave::Player::Spine::Atlas::Parse(Atlas()).value());
    const std::shared_ptr<const SkeletonData> data = SkeletonJson::Read(Skeleton(), atlas).value();
    std::vector<std::unique_ptr<Character>> characters;
    for (int i = 0; i < kSkeletons; ++i) {
        auto c = std::make_unique<Character>(data);
        c->state.SetAnimation(0, "walk", true);
        c->state.Update(0.1f * static_cast<float>(i));
        auto run = c->state.SetAnimation(0, "run", true);
        run->mixDuration = 1e9f;  // keeps the two mixing for the whole run
        c->state.SetAnimation(1, "wave", true);
        characters.push_back(std::move(c));
    }
    RunFrames(bench, characters);
}
BENCHMARK(SpineFrame)->Unit(benchmark::kMicrosecond);

std::string ReadEmblem(const std::string& extension) {
    std::ifstream in(std::string(TW_SPINE_EMBLEM_DIR) + "/emblem." + extension, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void SpineEmblemFrame(benchmark::State& bench) {
    auto atlas = std::make_shared<Taleweave::Player::Spine::Atlas>(
        Taleweave::Player::Spine::Atlas::Parse(ReadEmblem("atlas")).value());
    const std::shared_ptr<const SkeletonData> data = SkeletonJson::Read(ReadEmblem("json"), atlas).value();
    std::vector<std::unique_ptr<Character>> characters;
    for (int i = 0; i < kSkeletons; ++i) {
        auto c = std::make_unique<Character>(data);
        c->state.SetAnimation(0, "idle", true);
        c->state.Update(0.08f * static_cast<float>(i));
        characters.push_back(std::move(c));
    }
    RunFrames(bench, characters);
}
BENCHMARK(SpineEmblemFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
