/*
 * Feeds raw bytes to one of four skeletal readers and, when the reader accepts them, drives the
 * result through the runtime: characters are built, posed, animated and meshed, and atlases are
 * searched. Name and ReadOnce pick the reader from one table indexed by the Reader value. Work per
 * input is capped by kTried, so that a large document can't stretch a run through its number of
 * skins or animations. Seeds loads the valid files from which mutation starts.
 */
#include "player/skeletal/fuzz/skeletal_fuzz.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "common/fuzz/fuzz_support.h"
#include "common/json_reader.h"
#include "player/skeletal/dragonbones/armature.h"
#include "player/skeletal/dragonbones/skeleton_data.h"
#include "player/skeletal/dragonbones/skeleton_json.h"
#include "player/skeletal/dragonbones/texture_atlas.h"
#include "player/skeletal/spine/animation_state.h"
#include "player/skeletal/spine/atlas.h"
#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/skeleton_mesh.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::SkeletalFuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Common::Fuzzing::FileBytes;
using Common::Fuzzing::Text;
namespace DB = DragonBones;

// What one input may make the runtime do at the most: a few armatures, skins and animations.
constexpr std::size_t kTried = 3;

// The path comes from a build definition and is made once, on first use.
const std::filesystem::path& Demo() {
    static const std::filesystem::path kDemo = TW_FUZZ_DEMO_CONTENT;
    return kDemo;
}

const std::filesystem::path& Source() {
    static const std::filesystem::path kSource = TW_FUZZ_SOURCE_DIR;
    return kSource;
}

// Gives nothing for bytes that don't parse or whose top value isn't an object, so callers can
// dereference AsObject() without a test of their own.
std::optional<Common::JsonValue> Document(std::span<const std::uint8_t> input) {
    Common::Result<Common::JsonValue> json = Common::JsonReader::Parse(Text(input));
    if (!json || !json->IsObject()) return std::nullopt;
    return std::move(json).Take();
}

// The demo character's atlas, so that fuzzed skeletons also resolve their displays.
const std::vector<std::shared_ptr<const DB::TextureAtlasData>>& DemoAtlases() {
    // Loaded once and shared by all later inputs. If the demo file doesn't parse, the list stays
    // empty and skeletons simply run without regions.
    static const std::vector<std::shared_ptr<const DB::TextureAtlasData>> kAtlases = [] {
        std::vector<std::shared_ptr<const DB::TextureAtlasData>> list;
        const Bytes bytes = FileBytes(Demo() / "hero_tex.json");
        if (const std::optional<Common::JsonValue> json = Document(bytes)) {
            if (DB::ParseResult<DB::TextureAtlasData> atlas = DB::ParseTextureAtlas(*json->AsObject())) {
                list.push_back(*atlas);
            }
        }
        return list;
    }();
    return kAtlases;
}

void ReadDragonBonesSkeleton(std::span<const std::uint8_t> input) {
    const std::optional<Common::JsonValue> json = Document(input);
    if (!json) return;
    const DB::ParseResult<DB::SkeletonData> skeleton = DB::ParseSkeleton(*json->AsObject());
    if (!skeleton) return;
    DB::Geometry geometry;
    // The caps multiply: 3 armatures, 2 atlas lists, 3 animations and 3 steps make at most 54
    // timed advances per input.
    const std::size_t armatures = std::min(skeleton.value()->armatures.size(), kTried);
    for (std::size_t a = 0; a < armatures; ++a) {
        const std::shared_ptr<const DB::ArmatureData>& data = skeleton.value()->armatures[a];
        static const std::vector<std::shared_ptr<const DB::TextureAtlasData>> kNoAtlas;
        // Each armature is built twice, with the demo atlas and with none, so that displays with
        // and without a matching region are both exercised.
        for (const auto* atlases : {&DemoAtlases(), &kNoAtlas}) {
            std::unique_ptr<DB::Armature> armature = DB::Armature::Build(*skeleton, data, *atlases);
            if (!armature) continue;
            // Makes geometry once before any animation is started, then again after every step
            // below.
            armature->Advance(0.0f);
            armature->BuildGeometry(geometry);
            const std::size_t animations = std::min(data->animations.size(), kTried);
            for (std::size_t i = 0; i < animations; ++i) {
                if (!armature->Play(data->animations[i].name, 0)) continue;
                // The steps are increments: small, medium and long, 3.6 in total for each
                // animation.
                for (const float step : {0.1f, 0.5f, 3.0f}) {
                    armature->Advance(step);
                    armature->BuildGeometry(geometry);
                }
            }
        }
    }
}

void ReadDragonBonesAtlas(std::span<const std::uint8_t> input) {
    const std::optional<Common::JsonValue> json = Document(input);
    if (!json) return;
    const DB::ParseResult<DB::TextureAtlasData> atlas = DB::ParseTextureAtlas(*json->AsObject());
    if (!atlas) return;
    // Looks up every region by its own name; of several regions with one name, the first is found
    // each time.
    for (const DB::TextureRegion& region : atlas.value()->regions) (void)atlas.value()->FindRegion(region.name);
}

void ReadSpineSkeleton(std::span<const std::uint8_t> input) {
    Common::Result<std::shared_ptr<Spine::SkeletonData>> read = Spine::SkeletonJson::Read(Text(input), nullptr);
    // A failed read and a null skeleton both end the run here, since everything below dereferences
    // the data.
    if (!read || !*read) return;
    const std::shared_ptr<Spine::SkeletonData> data = *read;
    Spine::Skeleton skeleton(data);
    Spine::SkeletonMesh mesh;
    // The mesh is built from world transforms, so these must be updated first.
    const auto pose = [&] {
        skeleton.UpdateWorldTransform();
        mesh.Build(skeleton);
    };
    pose();
    const std::size_t skins = std::min(data->skins.size(), kTried);
    for (std::size_t i = 0; i < skins; ++i) {
        // The skin goes in before the slots are reset, so that the setup attachments are looked up
        // with the new skin in place.
        skeleton.SetSkin(data->skins[i].get());
        skeleton.SetSlotsToSetupPose();
        pose();
    }
    Spine::AnimationState state(data);
    const std::size_t animations = std::min(data->animations.size(), kTried);
    for (std::size_t i = 0; i < animations; ++i) {
        // Tracks alternate 0, 1, 0 and the even animations loop, so the second plays once above
        // the first, and the third replaces the first on track 0.
        state.SetAnimation(static_cast<int>(i % 2), data->animations[i].get(), i % 2 == 0);
        for (const float step : {0.1f, 0.5f, 3.0f}) {
            // Update moves the track times, Apply writes the pose at those times, and only then is
            // there something new to mesh.
            state.Update(step);
            state.Apply(skeleton);
            pose();
        }
    }
}

void ReadSpineAtlas(std::span<const std::uint8_t> input) {
    Common::Result<Spine::Atlas> atlas = Spine::Atlas::Parse(Text(input));
    if (!atlas) return;
    for (std::size_t page = 0; page < std::min(atlas->pages.size(), kTried); ++page) {
        // No picture is loaded here, so the first pages get a made-up size of 64 x 32; pages past
        // the cap keep what the parser left.
        atlas->SetPageSize(static_cast<int>(page), 64, 32);
    }
    for (const Spine::AtlasRegion& region : atlas->regions) (void)atlas->FindRegion(region.name, region.index);
}

// By Reader, in its order.
constexpr Common::Fuzzing::ReaderEntry kTable[] = {
    {"dragonbones_skeleton", ReadDragonBonesSkeleton},  // Reader::DragonBonesSkeleton
    {"dragonbones_atlas", ReadDragonBonesAtlas},        // Reader::DragonBonesAtlas
    {"spine_skeleton", ReadSpineSkeleton},              // Reader::SpineSkeleton
    {"spine_atlas", ReadSpineAtlas},                    // Reader::SpineAtlas
};
// Catches a missing or extra row only. The order of the rows must be kept by hand, since the
// Reader value is the index.
static_assert(std::size(kTable) == std::size(kReaders));

}  // namespace

std::string_view Name(Reader reader) { return kTable[static_cast<std::size_t>(reader)].name; }

// The index isn't checked, so the reader must be one of the enumerators.
void ReadOnce(Reader reader, std::span<const std::uint8_t> input) {
    kTable[static_cast<std::size_t>(reader)].read(input);
}

// Reads the files anew on each call, and returns the bytes by value. A new Reader needs a case
// here, or it gets an empty list.
std::vector<Bytes> Seeds(Reader reader) {
    std::vector<Bytes> seeds;
    const std::filesystem::path dragonbones = Source() / "player/skeletal/dragonbones/testdata";
    const std::filesystem::path spine = Source() / "player/skeletal/spine/testdata";
    const auto add = [&](const std::filesystem::path& file) { seeds.push_back(FileBytes(file)); };
    switch (reader) {
        case Reader::DragonBonesSkeleton:
            for (const char* file : {"hero_ske.json", "hero_winter_ske.json"}) add(Demo() / file);
            for (const char* file : {"arm_ske.json", "mesh_ske.json"}) add(dragonbones / file);
            break;
        case Reader::DragonBonesAtlas:
            for (const char* file : {"hero_tex.json", "hero_winter_tex.json"}) add(Demo() / file);
            add(dragonbones / "arm_tex.json");
            break;
        case Reader::SpineSkeleton:
            add(Demo() / "dancer.json");
            for (const char* file : {"arm-3.json", "arm-4.json"}) add(spine / file);
            break;
        case Reader::SpineAtlas:
            add(Demo() / "dancer.atlas");
            for (const char* file : {"arm-3.atlas", "arm-4.atlas"}) add(spine / file);
            break;
    }
    return seeds;
}

}  // namespace Taleweave::Player::SkeletalFuzzing
