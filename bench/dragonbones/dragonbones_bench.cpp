// 50 characters of 30 bones and 40 slots, each advanced by one frame and its geometry built,
// per iteration: the CPU cost the scene pays every frame for its characters. Goal: at most
// 1 ms per frame on the build machine, and no allocation per frame after warm-up (counted
// by the "allocations" counter).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "player/skeletal/dragonbones/factory.h"

// Counting replacements of the global allocation functions (malloc-backed on both sides).

namespace {

using namespace Taleweave;
using Common::JsonObject;
using Common::JsonValue;

constexpr int kCharacters = 50;
constexpr int kBones = 30;
constexpr int kSlots = 40;

// The elements of an initializer_list are const, so each value is handed to Set as a const
// reference. Nested Obj calls build the documents from the inside out, all of it during setup and
// outside the timed loop.
JsonObject Obj(std::initializer_list<std::pair<const char*, JsonValue>> members) {
    JsonObject o;
    for (const auto& [k, v] : members) o.Set(k, v);
    return o;
}

// A character: a tree of bones (each bone's parent a few bones back), slots of 16 x 16
// images (every fourth a 4-vertex mesh), and a looping animation turning and moving every
// bone with eased keys and fading every other slot.
JsonObject Skeleton() {
    JsonValue::List bones, slots, skinSlots, boneTimelines, slotTimelines;
    for (int b = 0; b < kBones; ++b) {
        JsonObject bone = Obj({{"name", "b" + std::to_string(b)},
                               {"transform", Obj({{"x", 10.0 + b}, {"skX", 3.0 * b}, {"skY", 3.0 * b}})}});
        // Bone 0 stays the root. Every other parent index is smaller than the bone's own, so
        // parents are listed before their children: bones 1 and 2 hang off 0, and bone 29 hangs
        // off 14.
        if (b > 0) bone.Set("parent", "b" + std::to_string((b - 1) / 2));
        bones.push_back(bone);
        // Key durations add up to the animation's 24 frames: 12 + 12 + 0 for the rotation, 24 + 0
        // for the translation. The rotation goes 0, 20, 0 and so meets itself at the loop point,
        // while x runs from 0 to 5 and starts over.
        boneTimelines.push_back(Obj({
            {"name", "b" + std::to_string(b)},
            {"rotateFrame",
             JsonValue::List{Obj({{"duration", 12}, {"tweenEasing", 0.5}, {"rotate", 0}}),
                             Obj({{"duration", 12}, {"curve", JsonValue::List{0.3, 0.0, 0.7, 1.0}}, {"rotate", 20}}),
                             Obj({{"duration", 0}, {"rotate", 0}})}},
            {"translateFrame",
             JsonValue::List{Obj({{"duration", 24}, {"tweenEasing", 0}, {"x", 0}}), Obj({{"duration", 0}, {"x", 5}})}},
        }));
    }
    for (int s = 0; s < kSlots; ++s) {
        const std::string name = "s" + std::to_string(s);
        // With 40 slots on 30 bones the index wraps, so slots 30 to 39 share bones 0 to 9 with the
        // first ten slots.
        slots.push_back(Obj({{"name", name}, {"parent", "b" + std::to_string(s % kBones)}}));
        JsonObject display = Obj({{"name", "r" + std::to_string(s % 8)}});
        // Slots 0, 4, up to 36 swap their image for a mesh, which gives ten meshes and thirty
        // images. The mesh is a 16 x 16 quad cut into two triangles, and its path names region r0,
        // which the atlas must contain.
        if (s % 4 == 0) {
            display = Obj({{"type", "mesh"},
                           {"name", "m"},
                           {"path", "r0"},
                           {"vertices", JsonValue::List{0, 0, 16, 0, 16, 16, 0, 16}},
                           {"uvs", JsonValue::List{0, 0, 1, 0, 1, 1, 0, 1}},
                           {"triangles", JsonValue::List{0, 1, 2, 0, 2, 3}}});
        }
        skinSlots.push_back(Obj({{"name", name}, {"display", JsonValue::List{display}}}));
        // The even slots include all the mesh slots, so the fade covers both kinds of display.
        if (s % 2 == 0) {
            slotTimelines.push_back(
                Obj({{"name", name},
                     {"colorFrame", JsonValue::List{Obj({{"duration", 24}, {"tweenEasing", 0}, {"value", Obj({})}}),
                                                    Obj({{"duration", 0}, {"value", Obj({{"aM", 50}})}})}}}));
        }
    }
    JsonObject armature = Obj({{"name", "crowd"},
                               {"bone", bones},
                               {"slot", slots},
                               {"skin", JsonValue::List{Obj({{"slot", skinSlots}})}},
                               {"animation", JsonValue::List{Obj({{"name", "walk"},
                                                                  {"duration", 24},
                                                                  {"playTimes", 0},
                                                                  {"bone", boneTimelines},
                                                                  {"slot", slotTimelines}})}}});
    return Obj({{"version", "5.5"}, {"frameRate", 24}, {"armature", JsonValue::List{armature}}});
}

// Eight regions of 16 pixels fill the 128 pixel page exactly, the last one starting at x = 112.
// Their names r0 to r7 must match what the slots ask for with s % 8.
JsonObject Atlas() {
    JsonValue::List regions;
    for (int r = 0; r < 8; ++r) {
        regions.push_back(
            Obj({{"name", "r" + std::to_string(r)}, {"x", 16 * r}, {"y", 0}, {"width", 16}, {"height", 16}}));
    }
    return Obj({{"imagePath", "crowd.png"}, {"width", 128}, {"height", 16}, {"SubTexture", regions}});
}

void BM_CrowdFrame(benchmark::State& state) {
    Player::DragonBones::Factory factory;
    // Both documents are registered under the name that BuildArmature uses below. A failed read
    // ends the run here, before any armature is built.
    if (!factory.ParseSkeletonData(Skeleton(), "crowd") || !factory.ParseTextureAtlasData(Atlas(), "crowd")) {
        return state.SkipWithError("the generated character does not read");
    }
    std::vector<std::unique_ptr<Player::DragonBones::Armature>> crowd;
    // One geometry per character, kept from frame to frame so that its buffers can be reused.
    std::vector<Player::DragonBones::Geometry> geometry(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        crowd.push_back(factory.BuildArmature("crowd", "crowd"));
        crowd.back()->Play("walk", 0);
        // Start times are staggered from 0 to 0.49 s, so the characters sit at different points of
        // the one-second loop and do not all cross the same key in the same frame.
        crowd.back()->Advance(0.01f * static_cast<float>(i));
    }
    // Warm-up: every buffer reaches its size.
    for (int frame = 0; frame < 30; ++frame) {
        for (int i = 0; i < kCharacters; ++i) {
            crowd[static_cast<std::size_t>(i)]->Advance(1.0f / 60.0f);
            crowd[static_cast<std::size_t>(i)]->BuildGeometry(geometry[static_cast<std::size_t>(i)]);
        }
    }
    // Read after the warm-up, so that building the crowd and growing the buffers stay out of the
    // count.
    const long long before = Taleweave::Bench::AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            crowd[static_cast<std::size_t>(i)]->Advance(1.0f / 60.0f);
            crowd[static_cast<std::size_t>(i)]->BuildGeometry(geometry[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(geometry.back().positions.data());
        ++frames;
    }
    // The right side is evaluated before the map entry for the counter is created, so that entry
    // does not add to the result.
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(Taleweave::Bench::AllocationCount() - before) / static_cast<double>(frames));
    // Positions hold two numbers per vertex, hence the halving. The figure is for the last
    // character alone, not for the whole crowd.
    state.counters["vertices"] = benchmark::Counter(static_cast<double>(geometry.back().positions.size() / 2));
}
// One iteration is one frame of all 50 characters, so the 1 ms goal reads as 1000 in this unit.
BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
