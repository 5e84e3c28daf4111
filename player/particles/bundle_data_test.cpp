/*
 * Feeds small JSON texts to ReadBundleData and ReadAtlasData and checks the records, lookups and
 * error texts that come back. A test that looks into a result first asserts that the read
 * succeeded, since a failed one has an error to show instead of data. The start-cycle cases get
 * their JSON from ChainBundle and Chain, which turn short id lists into whole bundles. Lookups
 * hand out pointers into the parsed data, so each read result stays alive in its test until the
 * last check on them. The tests share no state and can run in any order.
 */
#include "player/particles/bundle_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/particles/particle.h"
#include "player/particles/particle_limits.h"
#include "player/particles/record_json.h"

namespace Taleweave::Player::Particles {
namespace {

// "extra" and "durations" match no member even when case is ignored, and "extra" also holds nested
// values that must be passed over whole. "Duration" stands before "duration" in the text, so a
// reader that took the first loose match would end with 2.5 instead of 1.5.
TEST(BundleFormat, MembersMatchByNameWithACaseFallbackAndUnknownOnesAreSkipped) {
    const auto read = ReadBundleData(R"({
        "name": "sparks", "maxParticles": 50, "useBlendModes": true, "extra": {"deep": [1, 2]},
        "emitters": [
            {"id": 3, "name": "fire", "Duration": 2.5, "durations": 9, "INFINITE": true,
             "duration": 1.5, "gravity": 0.5,
             "core": {"type": "ring", "params": {"radius": 10, "Uniform": true}},
             "particleSettings": {"componentID": "spark", "tintStart": 16744448, "blendMode": 1},
             "childs": []}
        ],
        "sequences": [{"id": 3, "delay": 0.5, "effects": [{"componentId": "3", "componentType": 2}]}]
    })");
    // A failed read leaves the test here, before the dereference below.
    ASSERT_TRUE(read) << read.error();
    const BundleData& bundle = *read;
    EXPECT_EQ(bundle.name, "sparks");
    EXPECT_EQ(bundle.maxParticles, 50);
    EXPECT_TRUE(bundle.useBlendModes);
    ASSERT_TRUE(bundle.emitters);
    ASSERT_EQ(bundle.emitters->size(), 1u);
    const BundleData::Emitter& emitter = bundle.emitters->front();
    EXPECT_EQ(emitter.id, 3);
    EXPECT_EQ(emitter.name, "fire");
    // The exact name wins over one that differs in case; a case-only match is taken alone.
    EXPECT_EQ(emitter.duration, 1.5f);
    // Comes from "INFINITE", which has no exactly named rival in this record.
    EXPECT_TRUE(emitter.infinite);
    EXPECT_EQ(emitter.gravity, 0.5f);
    ASSERT_TRUE(emitter.core && emitter.core->params);
    EXPECT_EQ(emitter.core->type, "ring");
    EXPECT_EQ(emitter.core->params->radius, 10.0f);
    EXPECT_TRUE(emitter.core->params->uniform);
    ASSERT_TRUE(emitter.particleSettings);
    EXPECT_EQ(emitter.particleSettings->tintStart, 16744448u);
    EXPECT_EQ(emitter.particleSettings->blendMode, 1);
    ASSERT_TRUE(emitter.childs);
    EXPECT_TRUE(emitter.childs->empty());
    // Absent lists and records stay none; present empty ones are empty.
    EXPECT_FALSE(emitter.particleSettings->childs);
    EXPECT_FALSE(emitter.particleSettings->spawn);
    EXPECT_FALSE(emitter.particleSettings->componentParams);
    ASSERT_TRUE(bundle.sequences);
    EXPECT_EQ(bundle.sequences->front().delay, 0.5f);
    // Compares addresses: the lookup must return the bundle's own record, not an equal copy.
    EXPECT_EQ(bundle.FindEmitter(3), &emitter);
    EXPECT_EQ(bundle.FindSequence(3), &bundle.sequences->front());
    EXPECT_EQ(bundle.FindEmitterByName("fire"), &emitter);
    // Lookup by value stays case-sensitive, unlike the matching of member names.
    EXPECT_EQ(bundle.FindEmitterByName("Fire"), nullptr);
}

// Id 0 is looked up once with no sequence list at all and once in an empty emitter list; both must
// give null rather than fail on the absent list.
TEST(BundleFormat, ABundleWithoutSequencesHasNone) {
    const auto read = ReadBundleData(R"({"emitters": []})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->sequences);
    EXPECT_EQ(read->FindSequence(0), nullptr);
    EXPECT_EQ(read->FindEmitter(0), nullptr);
}

// Each unreadable case breaks one rule, and its error starts with the JSON path of the offending
// value, array index included, so that the author of a bundle can find it.
TEST(BundleFormat, AValueThatDoesNotFitMakesTheWholeFileUnreadable) {
    struct Case {
        const char* text;
        const char* error;  // start of the reason; empty: readable
    };
    // The numbers sit on the edges of their types: 2147483647 is the largest signed 32-bit value
    // and the next one fails, while a tint is unsigned and may go up to 4294967295. 4.0 passes as
    // an integer because it has no fraction, but 1.5 and the string "4" do not. 1e300 is a valid
    // double far above the largest float, about 3.4e38. A null counts as an absent member, whereas
    // a value of the wrong kind is an error.
    const std::vector<Case> cases{
        {R"({"maxParticles": 2147483647})", ""},
        {R"({"maxParticles": 2147483648})", "$.maxParticles: expected an integer of 32 bits"},
        {R"({"maxParticles": 1.5})", "$.maxParticles: expected an integer"},
        {R"({"maxParticles": 4.0})", ""},
        {R"({"maxParticles": "4"})", "$.maxParticles: expected an integer"},
        {R"({"useBlendModes": 1})", "$.useBlendModes: expected true or false"},
        {R"({"name": 5})", "$.name: expected a string"},
        {R"({"name": null, "emitters": null})", ""},
        {R"({"emitters": {}})", "$.emitters: expected an array"},
        {R"({"emitters": [{"particleSettings": {"tintStart": -1}}]})",
         "$.emitters[0].particleSettings.tintStart: expected a non-negative integer"},
        {R"({"emitters": [{"particleSettings": {"tintEnd": 4294967295}}]})", ""},
        {R"({"emitters": [{"duration": 1e300}]})", "$.emitters[0].duration: number beyond single precision"},
        {R"({"emitters": [{"core": "circle"}]})", "$.emitters[0].core: expected an object"},
        {R"([])", "$: expected an object"},
        {"", "empty text"},
        {"{\"name\": ", "not a JSON text"},
    };
    for (const Case& c : cases) {
        // Adds the JSON text to a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.text);
        const auto read = ReadBundleData(c.text);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(read) << read.error();
        } else {
            EXPECT_FALSE(read);
            // Only the start is compared, so the reader may append details to its reason without
            // breaking the cases.
            EXPECT_TRUE(read.error().starts_with(c.error)) << read.error();
        }
    }
}

// Emitters with the given ids and, for each, its child requests as (type, id).
std::string ChainBundle(const std::vector<std::pair<int, std::vector<std::pair<int, int>>>>& emitters) {
    // The fixed sequence 1 has an effect that refers to component 1, which lets a child request of
    // type 1 and id 1 lead back to emitter 1 by way of a sequence.
    std::string text =
        R"({"sequences": [{"id": 1, "effects": [{"componentId": "1", "componentType": 2}]}], "emitters": [)";
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        if (i > 0) text += ",";
        // An entry {7, {{0, 7}}} becomes {"id": 7, "childs": [{"type": 0, "id": 7}]}. Ids are
        // written as given, without a check that they are unique or exist, because some cases need
        // duplicates and dangling ids.
        text += R"({"id": )" + std::to_string(emitters[i].first) + R"(, "childs": [)";
        for (std::size_t k = 0; k < emitters[i].second.size(); ++k) {
            if (k > 0) text += ",";
            text += R"({"type": )" + std::to_string(emitters[i].second[k].first) + R"(, "id": )" +
                    std::to_string(emitters[i].second[k].second) + "}";
        }
        text += "]}";
    }
    return text + "]}";
}

// A straight chain of `length` emitters, each starting the next.
std::vector<std::pair<int, std::vector<std::pair<int, int>>>> Chain(int length) {
    std::vector<std::pair<int, std::vector<std::pair<int, int>>>> emitters;
    for (int id = 1; id <= length; ++id) {
        // The last emitter gets an empty child list, which ends the chain: Chain(3) gives 1 -> 2
        // -> 3. A length of 0 gives no emitters.
        emitters.push_back(
            {id, id < length ? std::vector<std::pair<int, int>>{{0, id + 1}} : std::vector<std::pair<int, int>>{}});
    }
    return emitters;
}

// Covers what counts as an emitter starting itself and how long a chain of starts may be. Child
// requests of type 0 form the links between emitters.
TEST(BundleFormat, EmittersThatStartThemselvesThroughTheirChildrenAreRefused) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // empty: readable
    };
    // The path in an error gives the emitter's position in the list, the message gives its id:
    // emitter 7 is at index 1. When 5 leads into 6 -> 8 -> 6, the report names 6, the first
    // emitter on the cycle, and not 5, where the walk came from. Emitter 3 reached by two routes
    // is no cycle, so having been visited before is not enough to refuse a bundle. Child {2, 1}
    // would be a self-start if its type were ignored, and id 99 belongs to no emitter. The last
    // text spells out 32, so it must change together with kMaxStartDepth.
    const std::vector<Case> cases{
        {"itself", ChainBundle({{1, {}}, {7, {{0, 7}}}}),
         "$.emitters[1].childs: emitter 7 starts itself through its children (7 -> 7)"},
        {"a longer cycle", ChainBundle({{1, {{0, 2}}}, {2, {{0, 3}, {0, 9}}}, {3, {{1, 1}, {0, 1}}}}),
         "$.emitters[0].childs: emitter 1 starts itself through its children (1 -> 2 -> 3 -> 1)"},
        {"a cycle reached from elsewhere", ChainBundle({{5, {{0, 6}}}, {6, {{0, 8}}}, {8, {{0, 6}}}}),
         "$.emitters[1].childs: emitter 6 starts itself through its children (6 -> 8 -> 6)"},
        // A sequence starts its emitters in later frames, never inside its own start.
        {"through a sequence", ChainBundle({{1, {{1, 1}}}}), ""},
        {"one emitter twice, no cycle", ChainBundle({{1, {{0, 2}, {0, 2}, {0, 3}}}, {2, {{0, 3}}}, {3, {}}}), ""},
        // Only the first emitter of an id ever starts; the second's children never do.
        {"a shadowed record", ChainBundle({{1, {}}, {1, {{0, 1}}}}), ""},
        {"a child of another kind", ChainBundle({{1, {{2, 1}, {0, 99}}}}), ""},
        {"as deep as allowed", ChainBundle(Chain(ParticleLimits::kMaxStartDepth)), ""},
        {"too deep", ChainBundle(Chain(ParticleLimits::kMaxStartDepth + 1)),
         "$.emitters[0].childs: emitter 1 starts a chain of more than 32 emitters through its children"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = ReadBundleData(c.text);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(read) << read.error();
            // The flag is set for a bundle turned down because of its start chains and must stay
            // clear on a successful read.
            EXPECT_FALSE(read.refused);
        } else {
            EXPECT_FALSE(read);
            EXPECT_TRUE(read.refused);
            // Here the whole text is compared, because the listed route of ids is part of what is
            // tested.
            EXPECT_EQ(read.error(), c.error);
        }
    }
}

// Both tints carry the same lower three bytes, FF 80 00, which become red 1, green 128 / 255 and
// blue 0. They differ only in the top byte, 00 against FF.
TEST(BundleFormat, TintBytesIgnoreTheTopByte) {
    const auto read = ReadBundleData(R"({"emitters": [
        {"particleSettings": {"tintStart": 16744448, "tintEnd": 4294934528}}]})");  // 0xFF8000, 0xFFFF8000
    ASSERT_TRUE(read) << read.error();
    const BundleData::Settings& s = *read->emitters->front().particleSettings;
    const Platform::Color start = Particle::TintColor(s.tintStart);
    EXPECT_EQ(start, (Platform::Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Particle::TintColor(s.tintEnd), start);
    // A top byte of 0x80 must not turn into half opacity: alpha stays 1.
    EXPECT_EQ(Particle::TintColor(0x80FFFFFFu), (Platform::Color{1, 1, 1, 1}));
}

// The frames are listed out of order, 10 before 02 before 01, so the sorted result cannot come
// from the order in the file.
TEST(AtlasFormat, FramesKeepTheirNamesAndAnimationsSortByName) {
    const auto read = ReadAtlasData(R"({
        "frames": {
            "mc_fire_10": {"frame": {"x": 10, "y": 20, "w": 64, "h": 32}, "rotated": true},
            "mc_fire_02": {"frame": {"x": 2}},
            "mc_firework_01": {"frame": {"x": 3}},
            "mc_fire_01": {"frame": {"x": 1}, "pivot": {"x": 0.25, "y": 0.5},
                           "spriteSourceSize": {"x": 9, "y": 9, "w": 64, "h": 32}},
            "star": {"frame": {"x": 7}}
        },
        "meta": {"image": "stars.png", "size": {"w": 128, "h": 64}, "scale": "1"}
    })");
    ASSERT_TRUE(read) << read.error();
    const AtlasData& atlas = *read;
    ASSERT_TRUE(atlas.meta);
    EXPECT_EQ(atlas.meta->image, "stars.png");
    ASSERT_NE(atlas.FindFrame("star"), nullptr);
    EXPECT_EQ(atlas.FindFrame("Star"), nullptr);
    const AtlasData::Frame* big = atlas.FindFrame("mc_fire_10");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->rotated);
    EXPECT_EQ(big->frame.w, 64.0f);
    // Only names with "mc_", the animation name and a further underscore belong: "mc_firework_01"
    // starts with "mc_fire" but is left out, which gives three frames and not four.
    const std::vector<const AtlasData::Frame*> fire = atlas.AnimationFrames("fire");
    ASSERT_EQ(fire.size(), 3u);
    // Each x repeats the number in its frame's name, so it tells which frame came out at this
    // place.
    EXPECT_EQ(fire[0]->frame.x, 1.0f);
    EXPECT_EQ(fire[0]->pivot.x, 0.25f);
    EXPECT_EQ(fire[0]->spriteSourceSize.h, 32.0f);
    EXPECT_EQ(fire[1]->frame.x, 2.0f);
    EXPECT_EQ(fire[2]->frame.x, 10.0f);
    // An unknown animation gives an empty list rather than an error.
    EXPECT_TRUE(atlas.AnimationFrames("smoke").empty());
}

// Numbers without leading zeros sort as text, so "mc_spark_10" comes before "mc_spark_2". Names
// that pad their numbers, such as 02 and 10, play in numeric order.
TEST(AtlasFormat, FrameNumbersPlayInTextOrder) {
    std::string frames;
    // Twelve frames are enough to give two-digit numbers a place between 1 and 2.
    for (int i = 0; i <= 11; ++i) {
        if (!frames.empty()) frames += ",";
        frames += "\"mc_spark_" + std::to_string(i) + "\": {\"frame\": {\"x\": " + std::to_string(i) + "}}";
    }
    const auto read = ReadAtlasData("{\"frames\": {" + frames + "}}");
    ASSERT_TRUE(read) << read.error();
    std::vector<float> order;
    for (const AtlasData::Frame* f : read->AnimationFrames("spark")) order.push_back(f->frame.x);
    EXPECT_EQ(order, (std::vector<float>{0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(read->meta);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
