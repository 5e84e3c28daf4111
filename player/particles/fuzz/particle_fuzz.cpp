/*
 * Feeds arbitrary bytes to the bundle and atlas readers and then uses whatever was accepted. A
 * bundle is written out, read again and compared, and its first emitters run for a few steps under
 * the live limits; an atlas has its frames looked up and wrapped in visuals. Input that a reader
 * refuses ends the run quietly, and a broken invariant is reported through Finding. Name and
 * ReadOnce go through one table indexed by Reader, while Seeds supplies the starting inputs for
 * each.
 */
#include "player/particles/fuzz/particle_fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/fuzz/fuzz_support.h"
#include "common/reflect/json_image.h"
#include "platform/core/random.h"
#include "player/particles/particle_limits.h"
#include "player/particles/particle_simulation.h"
#include "player/particles/particle_visual.h"
#include "player/particles/record_json.h"
#include "player/particles/testing/particle_fixtures.h"

namespace Taleweave::Player::Particles::Fuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Common::Fuzzing::FileBytes;
using Common::Fuzzing::Finding;
using Common::Fuzzing::FromText;
using Common::Fuzzing::Text;

// Our JSON image of a record as text; none when a text of it is no valid UTF-8 (the image
// cannot hold it, though the reader takes such bytes as they are).
template <class T>
std::optional<std::string> ImageText(const T& record) {
    try {
        // dump() in its default mode throws on a string that is not valid UTF-8, which ends in the
        // empty result and not in a finding.
        return Common::ToJson(record).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The atlas the bundles run on: a frame "a" and an animation "a" of two frames.
std::shared_ptr<const AtlasData> RunAtlas() {
    // Built once on first use and then shared by every run, so the cost is not paid per input.
    static const std::shared_ptr<const AtlasData> kAtlas = [] {
        AtlasData data;
        AtlasData::Frame frame = Testing::SquareFrame(4.0f);
        data.frames["a"] = frame;
        data.frames["mc_a_01"] = frame;
        // Set after the other two frames were stored, so only the second animation frame is
        // rotated and the animation mixes both kinds.
        frame.rotated = true;
        data.frames["mc_a_02"] = frame;
        return std::make_shared<const AtlasData>(data);
    }();
    return kAtlas;
}

void ReadBundle(std::span<const std::uint8_t> input) {
    ReadResult<BundleData> read = ReadBundleData(Text(input));
    if (!read) return;
    if (const std::optional<std::string> image = ImageText(*read)) {
        const ReadResult<BundleData> back = ReadBundleData(*image);
        // Finding must not return here, as the next line dereferences back.
        if (!back) Finding("the image of a bundle does not read");
        // Comparing the JSON images covers the fields that the image carries without needing an
        // equality operator on the records.
        if (Common::ToJson(*back) != Common::ToJson(*read)) Finding("a bundle reads back different");
    }
    // A few frames of the first emitters, each in a world of its own.
    auto bundle = std::make_shared<const BundleData>(std::move(*read));
    if (!bundle->emitters) return;
    // Three emitters for three steps each keep one input quick, however long its emitter list is.
    const std::size_t emitters = std::min<std::size_t>(bundle->emitters->size(), 3);
    for (std::size_t i = 0; i < emitters; ++i) {
        // Seeds 1 to 3 are fixed by position, so the same input always replays the same draws and
        // a finding can be reproduced.
        Platform::SeededRandom source(static_cast<std::uint32_t>(i + 1));
        EngineParticleRandom random(source);
        ParticleSimulation simulation(bundle, RunAtlas(), random);
        simulation.SpawnEmitter((*bundle->emitters)[i].id);
        for (int frame = 0; frame < 3; ++frame) {
            simulation.Step(1.0f / 60.0f);
            // Checked after each step and not only at the end, because particles could exceed the
            // limit and die again in between.
            if (simulation.Particles().size() > ParticleLimits::kMaxLiveParticles) Finding("too many live particles");
            if (simulation.Effects().size() > ParticleLimits::kMaxEffects) Finding("too many effects");
        }
    }
}

void ReadAtlas(std::span<const std::uint8_t> input) {
    const ReadResult<AtlasData> read = ReadAtlasData(Text(input));
    if (!read) return;
    const AtlasData& atlas = *read;
    std::size_t looked = 0;
    for (const auto& [name, frame] : atlas.frames) {
        if (atlas.FindFrame(name) == nullptr) Finding("a frame is not found by its name");
        const SpriteVisual sprite(frame, {0.5f, 0.5f});
        bool rotated = false;
        (void)sprite.GetFrame(0.0f, rotated);
        if (rotated != frame.rotated) Finding("a sprite's frame lost its rotation");
        // Stops after 16 frames so that a huge atlas does not slow down the run.
        if (++looked == 16) break;
    }
    for (const char* animation : {"a", "fire", ""}) {
        const std::vector<const AtlasData::Frame*> frames = atlas.AnimationFrames(animation);
        // An animation without frames is skipped, so AnimatedVisual is always built from at least
        // one. The frame pointers lead into atlas, which outlives the visual.
        if (frames.empty()) continue;
        const AnimatedVisual visual(frames, {0.5f, 0.5f}, 0.1f, true);
        bool rotated = false;
        // The results do not matter; the calls are made to show crashes. The age of 1e9 puts the
        // frame selection far past the animation's end.
        for (const float age : {0.0f, 0.15f, 1e9f}) {
            (void)visual.GetUVs(age);
            (void)visual.GetFrame(age, rotated);
        }
    }
}

// A bundle that uses every shape, both motions and every event, written by our JSON image.
BundleData SampleBundle() {
    BundleData bundle;
    bundle.name = "sample";
    bundle.emitters.emplace();
    for (const char* shape : {"circle", "box", "ring"}) {
        BundleData::Emitter& e = bundle.emitters->emplace_back();
        e.id = static_cast<std::int32_t>(bundle.emitters->size());
        e.name = shape;
        e.core.emplace();
        e.core->type = shape;
        e.core->params.emplace();
        e.core->params->radius = 10.0f;
        e.core->params->angle = 1.5f;
        e.core->params->uniform = true;
        e.core->params->width = 20.0f;
        e.duration = 0.5f;
        e.spawnFrequencyMin = 0.01f;
        e.spawnFrequencyMax = 0.05f;
        e.spawnCountMin = 1;
        e.spawnCountMax = 4;
        e.useGravity = e.id == 2;
        e.gravity = 0.5f;
        e.useFloor = true;
        e.floorY = 5.0f;
        e.childs.emplace();
        if (e.id == 1) e.childs->push_back({1, 1, 1.0f, {}, true});
        BundleData::Settings& s = e.particleSettings.emplace();
        s.componentType = e.id == 3 ? 1 : 0;
        // RunAtlas has both a frame and an animation called "a", so this name fits either
        // component type.
        s.componentID = "a";
        s.componentParams.emplace();
        s.durationMin = 0.2f;
        s.durationMax = 0.8f;
        s.useMotion = s.useRotation = s.useAlpha = s.useScale = s.useTint = s.useSpawns = true;
        s.distanceMin = 10.0f;
        s.distanceMax = 30.0f;
        s.distanceEase = "easeOutBounce";
        s.fadeIn = s.scaleIn = true;
        s.fadeInDurationFac = s.scaleInDurationFac = 0.2f;
        s.tintStart = 0xFF8000u;
        s.tintEnd = 0x0000FFu;
        s.spawn.emplace();
        // One list with an entry and one that is present but empty, so the round trip has to keep
        // the two apart.
        s.spawn->onBounce.emplace(1, BundleData::Spawn{0, 3, 1.0f, {}, false});
        s.spawn->onComplete.emplace();
    }
    BundleData::Sequence& sequence = bundle.sequences.emplace().emplace_back();
    sequence.id = 1;
    sequence.effects.emplace();
    // A plain number, a number with spaces around it and a text that is no number.
    for (const char* id : {"2", " 3 ", "x"}) {
        BundleData::EffectSettings& entry = sequence.effects->emplace_back();
        entry.componentId = id;
        entry.componentType = 2;
        entry.delay = 0.1f;
        entry.rotationMax = 1.0f;
    }
    return bundle;
}

// By Reader, in its order.
constexpr Common::Fuzzing::ReaderEntry kTable[] = {
    {"particle_bundle", ReadBundle},  // Reader::Bundle
    {"particle_atlas", ReadAtlas},    // Reader::Atlas
};
// Only the lengths are compared. The order of the rows must be kept by hand, since Name and
// ReadOnce use the enum value as the index, and a new Reader needs an entry in kReaders too.
static_assert(std::size(kTable) == std::size(kReaders));

}  // namespace

std::string_view Name(Reader reader) { return kTable[static_cast<std::size_t>(reader)].name; }

void ReadOnce(Reader reader, std::span<const std::uint8_t> input) {
    kTable[static_cast<std::size_t>(reader)].read(input);
}

std::vector<Bytes> Seeds(Reader reader) {
    std::vector<Bytes> seeds;
    const std::filesystem::path demo = TW_FUZZ_DEMO_CONTENT;
    switch (reader) {
        case Reader::Bundle:
            seeds.push_back(FileBytes(demo / "petals.json"));
            // The image can be dereferenced unchecked because every text in the sample is plain
            // ASCII.
            seeds.push_back(FromText(*ImageText(SampleBundle())));
            seeds.push_back(FromText(R"({"emitters": [{"id": 1, "childs": [{"type": 0, "id": 2}]},
                {"id": 2, "childs": [{"type": 1, "id": 1}]}], "sequences": [{"id": 1, "effects": []}]})"));
            break;
        case Reader::Atlas:
            seeds.push_back(FileBytes(demo / "petals_atlas.json"));
            // The second frame is listed before the first and carries all its optional fields,
            // while the first has only its rectangle, so both defaults and ordering are exercised.
            seeds.push_back(FromText(R"({"frames": {
                "mc_a_02": {"frame": {"x": 4, "y": 0, "w": 4, "h": 8}, "rotated": true, "trimmed": false,
                            "spriteSourceSize": {"x": 0, "y": 0, "w": 8, "h": 4}, "sourceSize": {"w": 8, "h": 4},
                            "pivot": {"x": 0.5, "y": 0.25}},
                "mc_a_01": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}}},
                "meta": {"image": "fx/a.png", "size": {"w": 8, "h": 8}, "format": "RGBA8888", "scale": "1"}})"));
            break;
    }
    return seeds;
}

}  // namespace Taleweave::Player::Particles::Fuzzing
