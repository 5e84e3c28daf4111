#include "player/particles/bundle_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/particles/particle.h"
#include "player/particles/record_json.h"

namespace Taleweave::Player::Particles {
namespace {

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
    ASSERT_TRUE(read.record) << read.error;
    const BundleData& bundle = *read.record;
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
    EXPECT_EQ(bundle.FindEmitter(3), &emitter);
    EXPECT_EQ(bundle.FindSequence(3), &bundle.sequences->front());
    EXPECT_EQ(bundle.FindEmitterByName("fire"), &emitter);
    EXPECT_EQ(bundle.FindEmitterByName("Fire"), nullptr);
}

TEST(BundleFormat, ABundleWithoutSequencesHasNone) {
    const auto read = ReadBundleData(R"({"emitters": []})");
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_FALSE(read.record->sequences);
    EXPECT_EQ(read.record->FindSequence(0), nullptr);
    EXPECT_EQ(read.record->FindEmitter(0), nullptr);
}

TEST(BundleFormat, AValueThatDoesNotFitMakesTheWholeFileUnreadable) {
    struct Case {
        const char* text;
        const char* error;  // start of the reason; empty: readable
    };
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
        SCOPED_TRACE(c.text);
        const auto read = ReadBundleData(c.text);
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(read.record) << read.error;
        } else {
            EXPECT_FALSE(read.record);
            EXPECT_TRUE(read.error.starts_with(c.error)) << read.error;
        }
    }
}

TEST(BundleFormat, TintBytesIgnoreTheTopByte) {
    const auto read = ReadBundleData(R"({"emitters": [
        {"particleSettings": {"tintStart": 16744448, "tintEnd": 4294934528}}]})");  // 0xFF8000, 0xFFFF8000
    ASSERT_TRUE(read.record) << read.error;
    const BundleData::Settings& s = *read.record->emitters->front().particleSettings;
    const Rgba start = Particle::TintColor(s.tintStart);
    EXPECT_EQ(start, (Rgba{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Particle::TintColor(s.tintEnd), start);
    EXPECT_EQ(Particle::TintColor(0x80FFFFFFu), (Rgba{1, 1, 1, 1}));
}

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
    ASSERT_TRUE(read.record) << read.error;
    const AtlasData& atlas = *read.record;
    ASSERT_TRUE(atlas.meta);
    EXPECT_EQ(atlas.meta->image, "stars.png");
    ASSERT_NE(atlas.FindFrame("star"), nullptr);
    EXPECT_EQ(atlas.FindFrame("Star"), nullptr);
    const AtlasData::Frame* big = atlas.FindFrame("mc_fire_10");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->rotated);
    EXPECT_EQ(big->frame.w, 64.0f);
    const std::vector<const AtlasData::Frame*> fire = atlas.AnimationFrames("fire");
    ASSERT_EQ(fire.size(), 3u);
    EXPECT_EQ(fire[0]->frame.x, 1.0f);
    EXPECT_EQ(fire[0]->pivot.x, 0.25f);
    EXPECT_EQ(fire[0]->spriteSourceSize.h, 32.0f);
    EXPECT_EQ(fire[1]->frame.x, 2.0f);
    EXPECT_EQ(fire[2]->frame.x, 10.0f);
    EXPECT_TRUE(atlas.AnimationFrames("smoke").empty());
}

TEST(AtlasFormat, FrameNumbersPlayInTextOrder) {
    std::string frames;
    for (int i = 0; i <= 11; ++i) {
        if (!frames.empty()) frames += ",";
        frames += "\"mc_spark_" + std::to_string(i) + "\": {\"frame\": {\"x\": " + std::to_string(i) + "}}";
    }
    const auto read = ReadAtlasData("{\"frames\": {" + frames + "}}");
    ASSERT_TRUE(read.record) << read.error;
    std::vector<float> order;
    for (const AtlasData::Frame* f : read.record->AnimationFrames("spark")) order.push_back(f->frame.x);
    EXPECT_EQ(order, (std::vector<float>{0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(read.record->meta);
}

}  // namespace
}  // namespace Taleweave::Player::Particles
