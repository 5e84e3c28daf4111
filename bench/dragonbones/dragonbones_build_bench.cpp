// Building one large character: an armature of N bones with one slot each (an image, every
// eighth a mesh weighted to its bone and its parent), a skin listing every slot, an atlas of
// N regions and an animation keying every bone. Timed for N = 300 and 3,000: reading the
// documents (the node type parses them at each creation) and building the armature from the
// parsed data. Goal: growth near linear in N, so ten times the bones costs about ten times as
// much (the "complexity" line fits the time to N).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "player/skeletal/dragonbones/factory.h"

namespace {

using namespace Taleweave;
using Common::JsonObject;
using Common::JsonValue;

JsonObject Obj(std::initializer_list<std::pair<const char*, JsonValue>> members) {
    JsonObject o;
    for (const auto& [k, v] : members) o.Set(k, v);
    return o;
}

// Bone b hangs off bone (b - 1) / 2, so the tree is balanced and the parents come first.
JsonObject Skeleton(int bones) {
    JsonValue::List boneList, slots, skinSlots, timelines;
    for (int b = 0; b < bones; ++b) {
        const std::string name = "b" + std::to_string(b);
        JsonObject bone = Obj({{"name", name}, {"transform", Obj({{"x", 4.0}, {"skX", 1.0}, {"skY", 1.0}})}});
        if (b > 0) bone.Set("parent", "b" + std::to_string((b - 1) / 2));
        boneList.push_back(bone);
        slots.push_back(Obj({{"name", "s" + std::to_string(b)}, {"parent", name}}));
        JsonObject display = Obj({{"name", "r" + std::to_string(b)}});
        if (b % 8 == 0 && b > 0) {
            const int parent = (b - 1) / 2;
            display = Obj({{"type", "mesh"},
                           {"name", "m" + std::to_string(b)},
                           {"path", "r" + std::to_string(b)},
                           {"vertices", JsonValue::List{0, 0, 8, 0, 8, 8, 0, 8}},
                           {"uvs", JsonValue::List{0, 0, 1, 0, 1, 1, 0, 1}},
                           {"triangles", JsonValue::List{0, 1, 2, 0, 2, 3}},
                           {"weights", JsonValue::List{1, b, 1, 1, b, 1, 2, b, 0.5, parent, 0.5, 1, parent, 1}}});
        }
        skinSlots.push_back(Obj({{"name", "s" + std::to_string(b)}, {"display", JsonValue::List{display}}}));
        timelines.push_back(
            Obj({{"name", name},
                 {"rotateFrame", JsonValue::List{Obj({{"duration", 10}, {"tweenEasing", 0}, {"rotate", 0}}),
                                                 Obj({{"duration", 0}, {"rotate", 10}})}}}));
    }
    JsonObject armature =
        Obj({{"name", "big"},
             {"bone", boneList},
             {"slot", slots},
             {"skin", JsonValue::List{Obj({{"slot", skinSlots}})}},
             {"animation", JsonValue::List{Obj({{"name", "move"}, {"duration", 10}, {"bone", timelines}})}}});
    return Obj({{"version", "5.5"}, {"armature", JsonValue::List{armature}}});
}

JsonObject Atlas(int regions) {
    JsonValue::List list;
    for (int r = 0; r < regions; ++r) {
        list.push_back(Obj({{"name", "r" + std::to_string(r)},
                            {"x", 8 * (r % 128)},
                            {"y", 8 * (r / 128)},
                            {"width", 8},
                            {"height", 8}}));
    }
    return Obj({{"imagePath", "big.png"}, {"width", 1024}, {"height", 1024}, {"SubTexture", list}});
}

void BM_ReadDocuments(benchmark::State& state) {
    const int bones = static_cast<int>(state.range(0));
    const JsonObject skeleton = Skeleton(bones);
    const JsonObject atlas = Atlas(bones);
    for (auto _ : state) {
        auto data = Player::DragonBones::ParseSkeleton(skeleton);
        auto pages = Player::DragonBones::ParseTextureAtlas(atlas);
        benchmark::DoNotOptimize(data.ok() ? data.value().get() : nullptr);
        benchmark::DoNotOptimize(pages.ok() ? pages.value().get() : nullptr);
    }
    state.SetComplexityN(bones);
}
BENCHMARK(BM_ReadDocuments)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BuildArmature(benchmark::State& state) {
    const int bones = static_cast<int>(state.range(0));
    Player::DragonBones::Factory factory;
    if (!factory.ParseSkeletonData(Skeleton(bones), "big") || !factory.ParseTextureAtlasData(Atlas(bones), "big")) {
        return state.SkipWithError("the generated character does not read");
    }
    for (auto _ : state) {
        auto armature = factory.BuildArmature("big", "big");
        benchmark::DoNotOptimize(armature.get());
    }
    state.SetComplexityN(bones);
}
BENCHMARK(BM_BuildArmature)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
