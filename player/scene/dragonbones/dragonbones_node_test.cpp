// The DragonBones character node and the nodes acting on it, on the face fixture: creation and
// its failures, animation requests, chosen displays, tags, variants, skins, touch and spring,
// the bone anchor, tints, pixels drawn headless and hit tests, and a chapter change; and on the
// demo's signal: IK, a deformed mesh, a nested armature, events and pixel-exact hit tests.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "common/binary_serializer.h"
#include "common/common_services.h"
#include "platform/host/png_file.h"
#include "player/engine/resource_cache.h"
#include "player/scene/dragonbones/dragonbones_interaction.h"
#include "player/scene/dragonbones/testing/dragonbones_test_support.h"
#include "player/scene/object_node.h"
#include "player/scene/scene_object.h"
#include "player/skeletal/dragonbones/factory.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

using Legacy::DragonbonesTagsNode;
using Testing::Near;
using Testing::PixelFromBottom;
using Testing::Rgba;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

class DragonbonesNodeTest : public Testing::DragonbonesTest {};

// The demo's characters (TW_TEST_DATA/demo) become the resources' source.
void ReadTheDemoCharacters() {
    const char* dir = std::getenv("TW_TEST_DATA");
    Common::CommonServices::Current().resourceSource = (std::make_shared<Common::FolderResourceSource>(
        std::filesystem::path(dir != nullptr ? dir : "testdata") / "demo"));
}

// The demo's knight in layer "fg".
std::shared_ptr<DragonbonesNode::Description> DemoHero() {
    auto hero = std::make_shared<DragonbonesNode::Description>();
    hero->id = "hero";
    hero->path = "hero_ske.json";
    hero->layer = "fg";
    return hero;
}

TEST_F(DragonbonesNodeTest, CreateBuildsTheFirstArmatureOrFailsLeavingNothing) {
    auto node = MakeFace();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetArmature()->Name(), "face");
    ASSERT_NE(node->Materials(), nullptr);
    EXPECT_EQ(node->Materials()->size(), 1u);
    EXPECT_FALSE(node->AnimationState());
    EXPECT_EQ(node->ArmatureObject()->Name(), "face");
    EXPECT_EQ(object_->root->Children().back(), node);
    EXPECT_EQ(node->GetLayers(), (std::vector<std::string>{"fg"}));

    struct Case {
        const char* why;
        std::function<void(DragonbonesNode::Description&)> change;
    };
    const Case failures[] = {
        {"no layer", [](auto& d) { d.layer.reset(); }},
        {"empty layer", [](auto& d) { d.layer = ""; }},
        {"unknown layer", [](auto& d) { d.layer = "nowhere"; }},
        {"not loaded", [](auto& d) { d.path = "other_ske.json"; }},
        {"empty armature name", [](auto& d) { d.armature = ""; }},
        {"unknown armature", [](auto& d) { d.armature = "nobody"; }},
    };
    for (const Case& c : failures) {
        auto desc = FaceDescription("x");
        c.change(*desc);
        EXPECT_FALSE(dbTypes_.character->Create(&data_, desc, object_->root)) << c.why;
        EXPECT_FALSE(dbTypes_.character->RuntimeFactory().HasRegistrations(DragonbonesNode::kTmpID)) << c.why;
    }

    // A skeleton document of an unknown version is a load error, logged, not a wrong pose.
    auto old = MakeData("face_ske.json", "face_tex.json");
    auto doc = std::make_shared<Common::JsonObject>(*old->armature);
    doc->Set("version", "4.5");
    old->armature = doc;
    data_.Add({"old_ske.json"}, old);
    auto desc = FaceDescription("old");
    desc->path = "old_ske.json";
    EXPECT_FALSE(dbTypes_.character->Create(&data_, desc, object_->root));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "4.5 is not supported"), 1u);

    // A bad atlas document fails the creation and leaves no registration either.
    auto broken = MakeData("face_ske.json", "face_tex.json");
    auto atlas = std::make_shared<Common::JsonObject>(*broken->atlases[0].document);
    atlas->Set("SubTexture", "none");
    broken->atlases.insert(broken->atlases.begin(), {atlas, broken->atlases[0].texture, "broken_tex.json"});
    data_.Add({"broken_ske.json"}, broken);
    desc = FaceDescription("broken");
    desc->path = "broken_ske.json";
    EXPECT_FALSE(dbTypes_.character->Create(&data_, desc, object_->root));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "DragonBones atlas broken_tex.json cannot be read"), 1u);

    // An atlas of width 1 takes the picture's width; no atlas at all still builds.
    auto narrow = MakeData("face_ske.json", "face_tex.json");
    auto narrowDoc = std::make_shared<Common::JsonObject>(*narrow->atlases[0].document);
    narrowDoc->Set("width", 1);
    narrow->atlases[0].document = narrowDoc;
    narrow->atlases.push_back({Testing::LoadDocument("face_tex.json"), nullptr, "face_tex.json"});
    data_.Add({"narrow_ske.json"}, narrow);
    desc = FaceDescription("narrow");
    desc->path = "narrow_ske.json";
    auto narrowNode =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&data_, desc, object_->root));
    ASSERT_TRUE(narrowNode);
    EXPECT_EQ(narrowNode->Materials()->size(), 2u);
    EXPECT_NEAR(narrowNode->DrawnGeometry().uvs[2], 16.0f / 64.0f, 1e-6f);

    auto bare = std::make_shared<DragonBonesData>();
    bare->armature = Testing::LoadDocument("face_ske.json");
    data_.Add({"bare_ske.json"}, bare);
    desc = FaceDescription("bare");
    desc->path = "bare_ske.json";
    desc->animation = "idle";
    auto bareNode =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&data_, desc, object_->root));
    ASSERT_TRUE(bareNode);
    EXPECT_TRUE(bareNode->Materials()->empty());
    ASSERT_TRUE(bareNode->AnimationState());
    EXPECT_EQ(bareNode->AnimationState()->Name(), "idle");
}

// What is there but cannot be used says so in one warning naming the file and the cause,
// however often the scene asks for the character; it gives no node, or one without the atlas
// that was left out.
TEST_F(DragonbonesNodeTest, WhatCannotBeUsedIsRefusedWithOneWarning) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tw_dragonbones_refused";
    std::filesystem::create_directories(folder);
    const auto fixture = [](const std::string& name) {
        std::ifstream in(std::string(std::getenv("TW_TEST_DATA")) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    ASSERT_EQ(Platform::WritePng((folder / "face_tex.png").string(), Testing::SquaresImage()), "");
    const std::string skeleton = fixture("face_ske.json");
    const std::string atlas = fixture("face_tex.json");
    struct Case {
        const char* name;  // the files are <name>_ske.json and <name>_tex.json
        std::string skeleton;
        std::string atlas;
        std::optional<std::string> armature;
        bool builds;  // without the atlas
        std::string warning;
        bool skin = false;  // the files are the skin of a character, shown twice
    };
    std::string old = skeleton;
    old.replace(old.find("\"5.5\""), 5, "\"4.5\"");
    std::string negative = atlas;
    negative.replace(negative.find("\"width\": 16"), 11, "\"width\": -16");
    const Case cases[] = {
        {"empty", R"({"version": "5.5", "armature": []})", atlas, std::nullopt, false,
         "DragonBones data empty_ske.json has no armature"},
        {"nobody", skeleton, atlas, "nobody", false, "DragonBones data nobody_ske.json has no armature \"nobody\""},
        {"old", old, atlas, std::nullopt, false,
         "DragonBones data cannot be read (old_ske.json): version 4.5 is not supported"},
        {"refused", skeleton.substr(0, 50), atlas, std::nullopt, false,
         "JSON parse exception in refused_ske.json: the text is no readable JSON"},
        {"negative", skeleton, negative, std::nullopt, false,
         "DragonBones atlas negative_tex.json cannot be read: a region has a negative size"},
        {"cut", skeleton, atlas.substr(0, 50), std::nullopt, true,
         "JSON parse exception in cut_tex.json: the text is no readable JSON"},
        {"unnamed", skeleton, R"({"name": "face", "SubTexture": []})", std::nullopt, true,
         "DragonBones atlas unnamed_tex.json is left out: it names no picture"},
        {"bareskin", R"({"version": "5.5", "armature": []})", atlas, std::nullopt, true,
         "DragonBones skin data bareskin_ske.json has no armature", true},
        {"negativeskin", skeleton, negative, std::nullopt, true,
         "DragonBones atlas negativeskin_tex.json cannot be read: a region has a negative size", true},
    };
    write("face_ske.json", skeleton);
    write("face_tex.json", atlas);
    auto previous = Common::CommonServices::Current().resourceSource;
    Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(std::string(c.name) + "_ske.json", c.skeleton);
        write(std::string(c.name) + "_tex.json", c.atlas);
        log_->Clear();
        auto desc = FaceDescription(c.name);
        desc->path = std::string(c.skin ? "face" : c.name) + "_ske.json";
        desc->armature = c.armature;
        auto skinDesc = std::make_shared<DragonbonesSkinNode::Description>();
        skinDesc->id = std::string(c.name) + ".skin";
        skinDesc->dragonbonesID = c.name;
        skinDesc->path = std::string(c.name) + "_ske.json";
        ResourceCache cache;
        dbTypes_.character->Preload(cache, desc);
        if (c.skin) dbTypes_.skin->Preload(cache, skinDesc);
        bool loaded = false;
        cache.Load([&] { loaded = true; });
        ASSERT_TRUE(loaded);
        for (int i = 0; i < 2; ++i) {
            auto node = std::dynamic_pointer_cast<DragonbonesNodeInstance>(
                dbTypes_.character->Create(&cache, desc, object_->root));
            EXPECT_EQ(static_cast<bool>(node), c.builds);
            if (!node) continue;
            if (c.skin) {
                auto shown = dbTypes_.skin->Create(&cache, skinDesc, object_->root);
                ASSERT_TRUE(shown);
                shown->SetActive(false);
                shown->SetActive(true);
                shown->Destroy();
            } else {
                EXPECT_TRUE(node->Materials()->empty());
            }
            node->Destroy();
        }
        EXPECT_EQ(log_->Count(Platform::LogLevel::Warning), 1u);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, c.warning), 1u);
        EXPECT_EQ(log_->Count(Platform::LogLevel::Error), 0u);
        cache.Release();
    }
    Common::CommonServices::Current().resourceSource = previous;
    std::filesystem::remove_all(folder);
}

// What the characters share belongs to the type that makes them: another type starts without
// the runtime's registrations of the first, and the documents that loads through the batch's
// resources keep are the registered type's.
TEST_F(DragonbonesNodeTest, EachTypeHoldsItsOwnRuntimeAndDocuments) {
    const std::string name = "kept_by_the_first_type";
    const JsonDocument atlas = Testing::LoadDocument("face_tex.json");
    ASSERT_TRUE(atlas);
    DragonBones::Factory& first = dbTypes_.character->RuntimeFactory();
    ASSERT_TRUE(first.ParseTextureAtlasData(*atlas, name));
    auto& second = world_->CreateObject("second character type").AddComponent<DragonbonesNode>();
    EXPECT_NE(&second.RuntimeFactory(), &first);
    EXPECT_FALSE(second.RuntimeFactory().HasRegistrations(name));
    EXPECT_TRUE(first.HasRegistrations(name));
    first.RemoveTextureAtlasData(name);

    ReadTheDemoCharacters();
    const auto hero = DemoHero();
    ResourceCache cache;
    second.Preload(cache, hero);  // whichever type asks, the registered one keeps them
    bool loaded = false;
    cache.Load([&] { loaded = true; });
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(cache.Get<DragonBonesData>({"hero_ske.json"}));
    EXPECT_EQ(Scene2D::RegisteredNodeType<DragonbonesNode>(), dbTypes_.character);
    EXPECT_EQ(dbTypes_.character->Documents()->armatures.Count(), 1);
    EXPECT_EQ(dbTypes_.character->Documents()->atlases.Count(), 1);
    EXPECT_EQ(second.Documents()->armatures.Count(), 0);
    cache.Release();
    Common::CommonServices::Current().resourceSource = nullptr;
}

TEST_F(DragonbonesNodeTest, PreloadAsksForTheCharacterAndKeepsThree) {
    Testing::RecordingPreloader preloader;
    auto desc = FaceDescription();
    desc->atlasPaths = std::vector<std::string>{"a_tex.json", "b_tex.json"};
    dbTypes_.character->Preload(preloader, desc);
    EXPECT_EQ(preloader.requested, (std::vector<std::string>{"face_ske.json@a_tex.json@b_tex.json"}));
    ASSERT_EQ(preloader.retention.size(), 1u);
    EXPECT_EQ(preloader.retention[0].second, 3);
    EXPECT_FALSE(dbTypes_.character->Expand(desc, nullptr));
}

TEST_F(DragonbonesNodeTest, AnimateRequests) {
    auto node = MakeFace();
    const auto& head = node->GetArmature()->FindBone("head")->Global();

    node->Animate("nod", -1.0f);  // plays once: Update does not move it
    auto state = node->AnimationState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->PlayTimes(), 1);
    node->Update(0.5f);
    EXPECT_FLOAT_EQ(state->CurrentTime(), 0.0f);

    node->Animate("nod", 0.5f);
    EXPECT_EQ(node->AnimationState(), state);
    EXPECT_FLOAT_EQ(state->CurrentTime(), 0.5f);
    EXPECT_NEAR(head.x, 37.0f, 1e-4f);
    node->Animate("nod", 0.25f);
    EXPECT_FLOAT_EQ(state->CurrentTime(), 0.25f);
    EXPECT_NEAR(head.x, 34.5f, 1e-4f);
    node->Animate("nod", 0.75f);
    EXPECT_FLOAT_EQ(state->CurrentTime(), 0.75f);

    node->Animate("missing", -1.0f);
    EXPECT_EQ(node->AnimationState(), state);
    node->Animate("", 0.3f);
    EXPECT_EQ(node->AnimationState(), state);
    EXPECT_FALSE(state->IsPlaying());

    node->Animate("idle", -1.0f);  // repeats for ever: Update moves it
    auto idle = node->AnimationState();
    EXPECT_EQ(idle->PlayTimes(), 0);
    node->Update(0.25f);
    EXPECT_FLOAT_EQ(idle->CurrentTime(), 0.25f);
    EXPECT_NEAR(head.y, -33.0f, 1e-4f);
    node->Animate("idle", 0.5f);  // a seek makes a play-once state first
    EXPECT_NE(node->AnimationState(), idle);
    EXPECT_EQ(node->AnimationState()->PlayTimes(), 1);
    EXPECT_FLOAT_EQ(node->AnimationState()->CurrentTime(), 0.5f);
}

TEST_F(DragonbonesNodeTest, ChosenDisplaysApplyAtTheNextUpdate) {
    auto node = MakeFace();
    const auto* map = node->GetSlotDisplays();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map, node->GetSlotDisplays());
    std::vector<std::string> slots;
    for (const auto& [slot, names] : *map) slots.push_back(slot);
    EXPECT_EQ(slots, (std::vector<std::string>{"tag_eyes", "tag_mouth", "hair", "hairband_front"}));
    EXPECT_EQ(map->at("tag_mouth"), (std::vector<std::string>{"mouth_smile", "mouth_sad"}));

    node->SetSlotDisplay("tag_eyes", "eyes_open");
    node->SetSlotDisplay("tag_eyes", "eyes_closed");
    node->SetSlotDisplay("tag_mouth", "no_such_display");
    node->SetSlotDisplay("hair", std::nullopt);
    node->SetSlotDisplay("no_such_slot", "x");
    node->SetSlotDisplay("bare", "x");  // a slot without displays in the default skin
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_open");
    node->Update(0.0f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_closed");
    EXPECT_EQ(Shown(*node, "tag_mouth"), "");
    EXPECT_EQ(node->GetArmature()->FindSlot("bare")->DisplayIndex(), -1);
    node->Update(0.0f);  // nothing pending any more: nothing thrown, nothing changed
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_closed");

    // While an animation plays, the choice survives the pose refresh.
    node->Animate("idle", -1.0f);
    node->Update(0.3f);
    node->SetSlotDisplay("tag_eyes", "eyes_open");
    node->Update(0.1f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_open");
    EXPECT_NEAR(node->AnimationState()->CurrentTime(), 0.4f, 1e-5f);
}

TEST(DragonbonesTagsTest, TagGrammar) {
    struct Case {
        const char* tags;
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    };
    const Case cases[] = {
        {"smile,glasses", {{"tag", {"smile", "glasses"}}}},
        {"hair:long,red,eyes:blue", {{"hair", {"long", "red"}}, {"eyes", {"blue"}}}},
        {"open,mouth:,smile", {{"tag", {"open"}}, {"mouth", {"smile"}}}},
        {"hat:", {{"hat", {}}}},
        {"hair:red,eyes:blue,hair:dark", {{"hair", {"red", "dark"}}, {"eyes", {"blue"}}}},
        {":x,y", {{"tag", {"y"}}}},
        {"a:b:c", {{"a", {"b:c"}}}},
        {"", {}},
        {",, hat:x", {{" hat", {"x"}}}},
    };
    for (const Case& c : cases) {
        const DragonbonesTagsNode::Groups groups = DragonbonesTagsNode::ParseTags(c.tags);
        std::vector<std::pair<std::string, std::vector<std::string>>> got(groups.begin(), groups.end());
        EXPECT_EQ(got, c.groups) << c.tags;
    }
}

TEST_F(DragonbonesNodeTest, TagsChooseDisplaysAndTheLastMatchingGroupWins) {
    auto node = MakeFace();
    auto tags = std::make_shared<DragonbonesTagsNode::Description>();
    tags->tags = "closed,sad,hair:red,hairband:dark";
    auto tagsNode = dbTypes_.tags->Create(nullptr, tags, object_->root);
    ASSERT_TRUE(tagsNode);
    node->Update(0.0f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_closed");
    EXPECT_EQ(Shown(*node, "tag_mouth"), "mouth_sad");
    EXPECT_EQ(Shown(*node, "hair"), "hair_red_short");
    // "hair" begins "hairband_front" too and found nothing there; "hairband" came later and decides.
    EXPECT_EQ(Shown(*node, "hairband_front"), "band_dark");

    // Ignored slots, case-sensitive tags, groups without tags; showing again applies again.
    tags->tags = "Open,smile,hairband:";
    tags->ignoreSlots = std::vector<std::string>{"tag_mouth"};
    tagsNode->SetActive(false);
    node->Update(0.0f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_closed");
    tagsNode->SetActive(true);
    node->Update(0.0f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "");
    EXPECT_EQ(Shown(*node, "tag_mouth"), "mouth_sad");
    EXPECT_EQ(Shown(*node, "hairband_front"), "");
    EXPECT_EQ(Shown(*node, "hair"), "hair_red_short");

    // By id: a node of another kind under the id is no target; the search is made again.
    auto byId = std::make_shared<DragonbonesTagsNode::Description>();
    byId->dragonbonesID = "later";
    byId->tags = "open";
    auto byIdNode = dbTypes_.tags->Create(nullptr, byId, object_->root);
    auto later = MakeFace("later");
    later->Update(0.0f);
    EXPECT_EQ(Shown(*later, "tag_eyes"), "eyes_open");
    later->SetSlotDisplay("tag_eyes", "eyes_closed");
    later->Update(0.0f);
    byIdNode->SetActive(true);
    later->Update(0.0f);
    EXPECT_EQ(Shown(*later, "tag_eyes"), "eyes_open");
}

TEST(DragonbonesVariantsTest, ConditionTruthTable) {
    using Condition = DragonbonesVariantsNode::Condition;
    Scene2D::Variables vars;
    vars["mood"] = "happy";
    struct Case {
        const char* name;
        std::vector<std::string> values;
        bool negative;
        bool expected;
    };
    const Case cases[] = {
        {"mood", {"happy"}, false, true}, {"mood", {"happy"}, true, false}, {"mood", {"sad"}, false, false},
        {"mood", {"sad"}, true, true},    {"unset", {"x"}, false, false},   {"unset", {"x"}, true, true},
        {"mood", {}, false, false},       {"mood", {}, true, true},         {"mood", {"Happy"}, false, false},
    };
    for (const Case& c : cases) {
        Condition condition;
        condition.name = c.name;
        condition.values = c.values;
        condition.negative = c.negative;
        EXPECT_EQ(condition.Check(vars), c.expected) << c.name << " negative " << c.negative;
    }
    DragonbonesVariantsNode::Conditions none;
    EXPECT_TRUE(none.Check(vars));
    none.conditions.emplace();
    EXPECT_TRUE(none.Check(vars));
    Condition missingName;  // broken data tests false rather than crashing
    EXPECT_FALSE(missingName.Check(vars));
}

// A stored scene keeps the records the descriptions hold by value: the variants' conditions
// and the character's interactions with their areas.
TEST_F(DragonbonesNodeTest, StoredDescriptionsKeepTheirConditionsAndInteractions) {
    auto variants = std::make_shared<DragonbonesVariantsNode::Description>();
    variants->id = "face.variants";
    DragonbonesVariantsNode::Condition happy;
    happy.name = "mood";
    happy.values = std::vector<std::string>{"happy"};
    happy.negative = true;
    DragonbonesVariantsNode::Conditions whenNotHappy;
    whenNotHappy.conditions = std::vector<DragonbonesVariantsNode::Condition>{happy};
    variants->slots.emplace();
    (*variants->slots)["tag_eyes"]["eyes_closed"] = whenNotHappy;
    variants->animations.emplace();
    (*variants->animations)["nod"] = whenNotHappy;
    auto character = FaceDescription();
    DragonbonesNode::Description::Interaction nose;
    nose.bone = "nose";
    nose.limitX = 4.0f;
    nose.interactArea = DragonbonesNode::Description::Area{1.0f, 2.0f, 3.0f, 4.0f};
    character->interaction = std::vector<DragonbonesNode::Description::Interaction>{nose};

    const auto bytes = Common::BinarySerializer::Serialize(Scene2D::DescriptionList{variants, character});
    ASSERT_TRUE(bytes);
    std::vector<std::string> problems;
    Common::ReadOptions options;
    options.onError = [&](std::string_view message) { problems.emplace_back(message); };
    const auto read = Common::BinarySerializer::Deserialize<Scene2D::DescriptionList>(*bytes, options);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_TRUE(read && read->size() == 2);

    const auto readVariants = std::dynamic_pointer_cast<DragonbonesVariantsNode::Description>((*read)[0]);
    ASSERT_TRUE(readVariants && readVariants->slots && readVariants->animations);
    const DragonbonesVariantsNode::Conditions& eyes = readVariants->slots->at("tag_eyes").at("eyes_closed");
    ASSERT_TRUE(eyes.conditions && eyes.conditions->size() == 1);
    EXPECT_EQ(eyes.conditions->front().name, "mood");
    EXPECT_TRUE(eyes.conditions->front().negative);
    EXPECT_FALSE(eyes.Check(Scene2D::Variables{{"mood", "happy"}}));
    EXPECT_TRUE(eyes.Check(Scene2D::Variables{}));
    EXPECT_TRUE(readVariants->animations->at("nod").conditions.has_value());

    const auto readCharacter = std::dynamic_pointer_cast<DragonbonesNode::Description>((*read)[1]);
    ASSERT_TRUE(readCharacter && readCharacter->interaction && readCharacter->interaction->size() == 1);
    const DragonbonesNode::Description::Interaction& readNose = readCharacter->interaction->front();
    EXPECT_EQ(readNose.bone, "nose");
    EXPECT_EQ(readNose.limitX, 4.0f);
    ASSERT_TRUE(readNose.interactArea);
    EXPECT_EQ(readNose.interactArea->h, 4.0f);
}

TEST_F(DragonbonesNodeTest, VariantsPickTheFirstDisplayAndAnimationThatHold) {
    using Conditions = DragonbonesVariantsNode::Conditions;
    auto when = [](const char* name, const char* value, bool negative = false) {
        Conditions c;
        DragonbonesVariantsNode::Condition condition;
        condition.name = name;
        condition.values = std::vector<std::string>{value};
        condition.negative = negative;
        c.conditions = std::vector<DragonbonesVariantsNode::Condition>{condition};
        return c;
    };
    auto desc = std::make_shared<DragonbonesVariantsNode::Description>();
    desc->dragonbonesID = "face";
    desc->slots.emplace();
    auto& eyes = (*desc->slots)["tag_eyes"];
    eyes["eyes_closed"] = when("sleepy", "yes");
    eyes["eyes_open"] = Conditions{};  // the fallback
    (*desc->slots)["tag_mouth"]["mouth_sad"] = when("mood", "sad");
    desc->animations.emplace();
    (*desc->animations)["nod"] = when("mood", "sad");
    (*desc->animations)["idle"] = when("mood", "sad", true);

    auto variants = dbTypes_.variants->Create(nullptr, desc, object_->root);
    Scene2D::Variables vars;
    variants->SetVariables(vars);  // no target yet: nothing happens, the search is kept for later
    auto node = MakeFace();
    variants->SetVariables(vars);
    node->Update(0.0f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_open");
    EXPECT_EQ(Shown(*node, "tag_mouth"), "");  // no display holds: none
    ASSERT_TRUE(node->AnimationState());
    EXPECT_EQ(node->AnimationState()->Name(), "idle");

    vars["sleepy"] = "yes";
    vars["mood"] = "sad";
    const auto before = node->AnimationState();
    variants->SetVariables(vars);
    node->Update(0.0f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_closed");
    EXPECT_EQ(Shown(*node, "tag_mouth"), "mouth_sad");
    EXPECT_EQ(node->AnimationState()->Name(), "nod");
    EXPECT_NE(node->AnimationState(), before);
}

TEST_F(DragonbonesNodeTest, SkinsReplaceTheListedSlotsWhenShown) {
    auto alt = MakeData("face_alt_ske.json", "face_alt_tex.json");
    data_.Add({"face_alt_ske.json"}, alt);
    auto skinDesc = std::make_shared<DragonbonesSkinNode::Description>();
    skinDesc->dragonbonesID = "face";
    skinDesc->path = "face_alt_ske.json";
    Testing::RecordingPreloader preloader;
    dbTypes_.skin->Preload(preloader, skinDesc);
    EXPECT_EQ(preloader.requested, (std::vector<std::string>{"face_alt_ske.json"}));

    // Made before its target: nothing applied until it is shown anew.
    auto early =
        std::dynamic_pointer_cast<DragonbonesSkinNodeInstance>(dbTypes_.skin->Create(&data_, skinDesc, object_->root));
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->Visible());
    auto node = MakeFace();
    node->SetLayerColor("fg", {0.5f, 0.5f, 0.5f, 0.25f}, 1.0f);
    EXPECT_EQ(node->GetArmature()->FindSlot("tag_eyes")->CurrentDisplay()->region->name, "red");
    early->SetActive(true);  // already shown: nothing
    EXPECT_EQ(node->Materials()->size(), 1u);
    early->SetActive(false);
    early->SetActive(true);
    EXPECT_EQ(node->GetArmature()->FindSlot("tag_eyes")->CurrentDisplay()->region->name, "blue");
    EXPECT_EQ(node->GetArmature()->FindSlot("tag_mouth")->CurrentDisplay()->region->name, "blue");  // unlisted: kept
    // The skin's material is the node's: tinted like the others and released with them.
    ASSERT_EQ(node->Materials()->size(), 2u);
    EXPECT_FLOAT_EQ(node->Materials()->at(1)->MainColor().r, 0.5f);
    EXPECT_FLOAT_EQ(node->Materials()->at(1)->MainColor().a, 1.0f);

    EXPECT_FALSE(dbTypes_.skin->Create(
        &data_,
        [] {
            auto d = std::make_shared<DragonbonesSkinNode::Description>();
            d->path = "not_loaded_ske.json";
            return d;
        }(),
        object_->root));
    node->ReplaceSkin(nullptr);
    EXPECT_EQ(node->Materials()->size(), 2u);
}

TEST_F(DragonbonesNodeTest, TintsAndSaturation) {
    auto node = MakeFace();
    auto& material = *node->Materials()->at(0);
    node->SetLayerColor("bg", {0.1f, 0.1f, 0.1f, 1.0f}, 0.0f);
    EXPECT_FLOAT_EQ(material.MainColor().r, 1.0f);
    node->SetLayerColor("fg", {0.2f, 0.3f, 0.4f, 0.0f}, 1.0005f);
    EXPECT_FLOAT_EQ(material.MainColor().g, 0.3f);
    EXPECT_FLOAT_EQ(material.MainColor().a, 1.0f);
    EXPECT_FALSE(node->SaturationEnabled());
    node->SetLayerColor("fg", {1, 1, 1, 1}, 1.002f);
    EXPECT_TRUE(node->SaturationEnabled());
    node->SetLayerColor("fg", {1, 1, 1, 1}, 1.0f);
    EXPECT_TRUE(node->SaturationEnabled());
    EXPECT_FLOAT_EQ(material.GetFloat("_Saturation"), 1.0f);
}

TEST_F(DragonbonesNodeTest, AdditiveSlotsDrawWithAnAddingCopyOfTheirPagesMaterial) {
    auto added = MakeData("face_ske.json", "face_tex.json");
    auto doc = std::make_shared<Common::JsonObject>(*added->armature);
    Common::JsonObject& mouth =
        *doc->Find("armature")->AsList()->at(0).AsObject()->Find("slot")->AsList()->at(1).AsObject();
    mouth.Set("blendMode", "add");
    added->armature = doc;
    data_.Add({"add_ske.json"}, added);
    auto desc = FaceDescription("add");
    desc->path = "add_ske.json";
    auto node =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&data_, desc, object_->root));
    ASSERT_TRUE(node);
    ASSERT_EQ(node->DrawnGeometry().batches.size(), 2u);
    ASSERT_EQ(node->Materials()->size(), 2u);  // the page's, then its adding copy
    EXPECT_EQ(node->Materials()->at(0)->GetInt("_DstBlend"), 10);
    EXPECT_EQ(node->Materials()->at(1)->GetInt("_DstBlend"), 1);
    EXPECT_EQ(node->Materials()->at(1)->MainTexture(), node->Materials()->at(0)->MainTexture());
    node->SetLayerColor("fg", {0.5f, 0.5f, 0.5f, 1.0f}, 1.0f);
    EXPECT_FLOAT_EQ(node->Materials()->at(1)->MainColor().r, 0.5f);
    // The tinted blue mouth added onto the clear background.
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 40, 24), Rgba{0, 0, 128, 255}, 3));
}

TEST_F(DragonbonesNodeTest, TheSpringSettlesInFixedSteps) {
    auto desc = FaceDescription();
    DragonbonesNode::Description::Interaction nose;
    nose.bone = "nose";
    desc->interaction = std::vector<DragonbonesNode::Description::Interaction>{nose};
    auto node =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&data_, desc, object_->root));
    ASSERT_TRUE(node);
    auto& state = node->InteractionStates()->at(0);
    auto& offset = state.bone->offset;
    offset.x = 10.0f;
    const float step = 1.0f / 60.0f;
    node->Update(step);  // the time equals one step: no step yet
    EXPECT_FLOAT_EQ(offset.x, 10.0f);
    node->Update(step);
    EXPECT_FLOAT_EQ(state.velocityX, -0.6f);
    EXPECT_FLOAT_EQ(offset.x, 9.4f);
    node->Update(step);
    EXPECT_FLOAT_EQ(state.velocityX, -1.11f);
    EXPECT_FLOAT_EQ(offset.x, 8.29f);
    node->Update(step);
    EXPECT_FLOAT_EQ(state.velocityX, -1.5075f);
    EXPECT_FLOAT_EQ(offset.x, 6.7825f);

    // A 3 s frame counts as 1 s: 60 steps at most.
    state.stepTime = 0.0f;
    offset.x = 1.0f;
    state.velocityX = 0.0f;
    float x = 1.0f, v = 0.0f;
    for (int i = 0; i < 60; ++i) {
        v = v * 0.91f - x * 0.06f;
        x += v;
    }
    node->Update(3.0f);
    EXPECT_FLOAT_EQ(offset.x, x);

    EXPECT_FLOAT_EQ(DragonbonesInteraction::NormalizeAngle(3.1415927f), -3.1415927f);
    EXPECT_FLOAT_EQ(DragonbonesInteraction::NormalizeAngle(-3.1415927f), -3.1415927f);
    EXPECT_FLOAT_EQ(DragonbonesInteraction::NormalizeAngle(7.0f), 7.0f - 6.2831855f);
}

TEST_F(DragonbonesNodeTest, APressClaimsOneBoneAndDragsItWithinItsLimits) {
    auto desc = FaceDescription();
    DragonbonesNode::Description::Interaction head;  // described first: tried last
    head.bone = "head";
    head.interactRadius = 20.0f;
    head.limitY = 0.5f;
    DragonbonesNode::Description::Interaction nose;
    nose.bone = "nose";
    nose.interactArea = DragonbonesNode::Description::Area{0.0f, 0.0f, 10.0f, 10.0f};
    nose.limitX = 4.0f;
    nose.limitR = 30.0f;
    DragonbonesNode::Description::Interaction missing;
    missing.bone = "no_such_bone";
    desc->interaction = std::vector<DragonbonesNode::Description::Interaction>{head, missing, nose};
    auto node =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&data_, desc, object_->root));
    ASSERT_TRUE(node);
    auto& states = *node->InteractionStates();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].bone->Name(), "nose");
    EXPECT_EQ(states[1].bone->Name(), "head");

    // The nose sits at canvas (42, 32), the head at (32, 32); the nose's area is x 37..47 and
    // y 27..37 in the armature's frame (y downwards there).
    auto press = [this](float x, float y, bool down, bool up) {
        Platform::InputSnapshot input;
        input.buttons[0].down = down;
        input.buttons[0].held = down || !up;
        input.buttons[0].up = up;
        input.pointerX = x;
        input.pointerY = y;
        world_->SetInput(input);
    };
    press(37.0f, 32.0f, true, false);  // on the area's left edge, within the head's circle too
    node->Update(0.0f);
    EXPECT_EQ(states[0].pointerId, 0);
    EXPECT_EQ(states[1].pointerId, -1);               // one press, one bone
    EXPECT_TRUE(node->HitTest(World(24.0f, 40.0f)));  // a hit test claims nothing more
    EXPECT_EQ(states[1].pointerId, -1);

    // Dragging right: the nose follows with gain 0.3 along its parent's x axis, within ±4, and
    // its turn stays within ±30 degrees.
    press(47.0f, 32.0f, false, false);
    node->Update(0.0f);
    EXPECT_NEAR(states[0].bone->offset.x, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(states[0].bone->offset.y, 0.0f);
    press(80.0f, 32.0f, false, false);
    node->Update(0.0f);
    EXPECT_NEAR(states[0].bone->offset.x, 4.0f, 1e-4f);  // 3 + (1 - 3/4) * 33 * 0.3, clamped
    EXPECT_LE(std::fabs(states[0].bone->offset.rotation), 0.5235988f);

    press(80.0f, 32.0f, false, true);  // release: every held bone goes free and springs back
    node->Update(1.0f / 30.0f);
    EXPECT_EQ(states[0].pointerId, -1);
    EXPECT_LT(states[0].bone->offset.x, 4.0f);

    // Outside the screen, or away from every zone, a press claims nothing.
    press(-1.0f, 32.0f, true, false);
    node->Update(0.0f);
    press(5.0f, 5.0f, true, false);
    node->Update(0.0f);
    EXPECT_EQ(states[0].pointerId, -1);
    EXPECT_EQ(states[1].pointerId, -1);
    // The head's circle: its y offset keeps within ±0.5 and its x stays 0.
    press(32.0f, 32.0f, true, false);
    node->Update(0.0f);
    ASSERT_EQ(states[1].pointerId, 0);
    press(60.0f, 0.0f, false, false);
    node->Update(0.0f);
    EXPECT_FLOAT_EQ(states[1].bone->offset.x, 0.0f);
    EXPECT_FLOAT_EQ(std::fabs(states[1].bone->offset.y), 0.5f);
    world_->SetInput({});
}

TEST_F(DragonbonesNodeTest, TouchesUseTheirFingerIds) {
    dbTypes_.character->pointerSource = DragonbonesNode::PointerSource::Touch;
    auto desc = FaceDescription();
    DragonbonesNode::Description::Interaction head;
    head.bone = "head";
    head.interactRadius = 5.0f;
    head.limitX = 10.0f;
    desc->interaction = std::vector<DragonbonesNode::Description::Interaction>{head};
    auto node =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&data_, desc, object_->root));
    auto& state = node->InteractionStates()->at(0);
    Platform::InputSnapshot input;
    input.touches = {{7, Platform::TouchPhase::Began, 50.0f, 50.0f}, {9, Platform::TouchPhase::Began, 32.0f, 32.0f}};
    world_->SetInput(input);
    node->Update(0.0f);
    EXPECT_EQ(state.pointerId, 9);
    input.touches = {{9, Platform::TouchPhase::Moved, 42.0f, 32.0f}};
    world_->SetInput(input);
    node->Update(0.0f);
    EXPECT_NEAR(state.bone->offset.x, 3.0f, 1e-4f);
    input.touches = {{9, Platform::TouchPhase::Ended, 42.0f, 32.0f}};
    world_->SetInput(input);
    node->Update(0.0f);
    EXPECT_EQ(state.pointerId, -1);
    world_->SetInput({});
}

TEST_F(DragonbonesNodeTest, TheAnchorFollowsItsBone) {
    auto anchorDesc = std::make_shared<DragonbonesAnchorNode::Description>();
    anchorDesc->dragonbonesID = "face";
    anchorDesc->bone = "head";
    anchorDesc->scale = 2.0f;
    auto anchor = std::dynamic_pointer_cast<DragonbonesAnchorNodeInstance>(
        dbTypes_.anchor->Create(nullptr, anchorDesc, object_->root));
    ASSERT_TRUE(anchor);
    EXPECT_FLOAT_EQ(anchor->Scale(), 2.0f);
    EXPECT_FLOAT_EQ(anchor->AnchorScale(), 1.0f);
    EXPECT_EQ(anchor->AnchorLayer(), "");
    EXPECT_FLOAT_EQ(anchor->AnchorPosition().x, 0.0f);

    auto node = MakeFace();  // made after the anchor: found at the next query
    EXPECT_EQ(anchor->AnchorLayer(), "fg");
    const Platform::Vector2 start = anchor->AnchorPosition();
    const Platform::Vector3 expected = node->ArmatureObject()->TransformPoint({32.0f, -32.0f, 0.0f});
    EXPECT_FLOAT_EQ(start.x, expected.x);
    EXPECT_FLOAT_EQ(start.y, expected.y);
    const Platform::Vector2 head = World(32.0f, 32.0f);
    EXPECT_NEAR(start.x, head.x, 1e-5f);
    EXPECT_NEAR(start.y, head.y, 1e-5f);

    node->Animate("nod", 1.0f);  // the head moves 10 to the right
    const Platform::Vector2 moved = anchor->AnchorPosition();
    EXPECT_NEAR(moved.x, World(42.0f, 32.0f).x, 1e-5f);
    EXPECT_NEAR(moved.y, head.y, 1e-5f);

    anchorDesc->bone = "no_such_bone";
    auto lost = std::dynamic_pointer_cast<DragonbonesAnchorNodeInstance>(
        dbTypes_.anchor->Create(nullptr, anchorDesc, object_->root));
    EXPECT_FLOAT_EQ(lost->AnchorPosition().x, 0.0f);
    EXPECT_EQ(lost->AnchorLayer(), "fg");

    // A destroyed target is let go.
    node->Destroy();
    EXPECT_EQ(anchor->AnchorLayer(), "");
    EXPECT_FALSE(dbTypes_.anchor->Expand(nullptr, nullptr));
}

TEST_F(DragonbonesNodeTest, DrawnPixelsBoundsAndHitTests) {
    auto node = MakeFace();
    const auto image = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(image, 24, 40), kRed, 2));
    EXPECT_TRUE(Near(PixelFromBottom(image, 40, 24), kBlue, 2));
    EXPECT_TRUE(Near(PixelFromBottom(image, 8, 8), kClear, 2));
    EXPECT_TRUE(Near(PixelFromBottom(image, 40, 44), kClear, 2));

    Platform::Bounds box;
    ASSERT_TRUE(node->GetBounds(box));
    EXPECT_NEAR(box.Min().x, World(16.0f, 16.0f).x, 1e-4f);
    EXPECT_NEAR(box.Max().y, World(48.0f, 48.0f).y, 1e-4f);

    EXPECT_TRUE(node->HitTest(World(24.0f, 40.0f)));
    EXPECT_TRUE(node->HitTest(World(40.0f, 24.0f)));
    EXPECT_FALSE(node->HitTest(World(40.0f, 40.0f)));  // inside the box, on no square
    EXPECT_FALSE(node->HitTest(World(2.0f, 2.0f)));

    // Eyes closed (green).
    node->SetSlotDisplay("tag_eyes", "eyes_closed");
    node->Update(0.0f);
    auto second = Draw();
    EXPECT_TRUE(Near(PixelFromBottom(second, 24, 40), kGreen, 2));

    node->SetActive(false);
    EXPECT_FALSE(node->GetBounds(box));
    EXPECT_FALSE(node->HitTest(World(24.0f, 40.0f)));
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 24, 40), kClear, 2));
    node->SetActive(true);

    // The skin swap shows blue eyes (the new skin's one display for them: the choice still
    // pending is applied under the old skin first).
    node->SetSlotDisplay("tag_eyes", "eyes_open");
    auto alt = MakeData("face_alt_ske.json", "face_alt_tex.json");
    node->ReplaceSkin(alt);
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 24, 40), kBlue, 2));
}

// A chapter change: the batch that loaded the character is released while the character is
// still drawn for one more frame, then destroyed; nothing freed is touched.
TEST_F(DragonbonesNodeTest, AChapterChangeWhileTheCharacterAnimates) {
    const auto folder = std::filesystem::temp_directory_path() / "tw_dragonbones_chapter_test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "chars");
    const char* dir = std::getenv("TW_TEST_DATA");
    for (const char* file : {"face_ske.json", "face_tex.json"}) {
        std::filesystem::copy_file(std::filesystem::path(dir != nullptr ? dir : "testdata") / file,
                                   folder / "chars" / file);
    }
    ASSERT_EQ(Platform::WritePng((folder / "chars" / "face_tex.png").string(), Testing::SquaresImage()), "");
    Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(folder);

    auto desc = FaceDescription();
    desc->path = "chars/face_ske.json";
    desc->animation = "idle";
    std::weak_ptr<Platform::Texture2D> texture;
    {
        auto cache = std::make_unique<ResourceCache>();
        dbTypes_.character->Preload(*cache, desc);
        bool loaded = false;
        cache->Load([&] { loaded = true; });
        ASSERT_TRUE(loaded);
        auto node = std::dynamic_pointer_cast<DragonbonesNodeInstance>(
            dbTypes_.character->Create(cache.get(), desc, object_->root));
        ASSERT_TRUE(node);
        texture = cache->Get<DragonBonesData>({"chars/face_ske.json"})->atlases.at(0).texture;
        node->Update(0.1f);
        EXPECT_TRUE(Near(PixelFromBottom(Draw(), 24, 40), kRed, 2));

        cache->Release();  // the next chapter no longer asks for it
        cache.reset();
        node->Update(0.1f);
        EXPECT_TRUE(Near(PixelFromBottom(Draw(), 24, 40), kRed, 2));
        EXPECT_FALSE(texture.expired());
        node->Destroy();
        object_->root->RemoveChild(node);
        EndFrame();
    }
    EXPECT_TRUE(texture.expired());
    Common::CommonServices::Current().resourceSource = nullptr;
    std::filesystem::remove_all(folder);
}

// The demo character, loaded from its files: it idles, a variable changes its expression, and
// a skin node dresses it for winter.
TEST_F(DragonbonesNodeTest, TheDemoCharacterIdlesChangesExpressionAndSkin) {
    ReadTheDemoCharacters();
    auto hero = DemoHero();
    hero->animation = "idle";
    auto variants = std::make_shared<DragonbonesVariantsNode::Description>();
    variants->dragonbonesID = "hero";
    variants->slots.emplace();
    DragonbonesVariantsNode::Condition happy;
    happy.name = "mood";
    happy.values = std::vector<std::string>{"happy"};
    DragonbonesVariantsNode::Conditions whenHappy;
    whenHappy.conditions = std::vector<DragonbonesVariantsNode::Condition>{happy};
    (*variants->slots)["tag_eyes"]["eyes_happy"] = whenHappy;
    (*variants->slots)["tag_eyes"]["eyes_open"] = DragonbonesVariantsNode::Conditions{};
    auto winter = std::make_shared<DragonbonesSkinNode::Description>();
    winter->dragonbonesID = "hero";
    winter->path = "hero_winter_ske.json";

    ResourceCache cache;
    dbTypes_.character->Preload(cache, hero);
    dbTypes_.skin->Preload(cache, winter);
    bool loaded = false;
    cache.Load([&] { loaded = true; });
    ASSERT_TRUE(loaded);
    object_->root->SetPosition({32.0f, 0.0f});
    auto node =
        std::dynamic_pointer_cast<DragonbonesNodeInstance>(dbTypes_.character->Create(&cache, hero, object_->root));
    ASSERT_TRUE(node);
    auto variantsNode = dbTypes_.variants->Create(&cache, variants, object_->root);

    const Rgba blue{48, 96, 192, 255};
    const Rgba green{32, 96, 48, 255};
    const float restY = node->GetArmature()->FindBone("head")->Global().y;
    node->Update(0.5f);
    EXPECT_NE(node->GetArmature()->FindBone("head")->Global().y, restY);  // breathing
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 32, 10), blue, 2));

    Scene2D::Variables vars;
    variantsNode->SetVariables(vars);
    node->Update(0.1f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_open");
    vars["mood"] = "happy";
    variantsNode->SetVariables(vars);
    node->Update(0.1f);
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_happy");

    ASSERT_TRUE(dbTypes_.skin->Create(&cache, winter, object_->root));
    node->Update(0.1f);
    EXPECT_TRUE(Near(PixelFromBottom(Draw(), 32, 10), green, 2));
    EXPECT_EQ(Shown(*node, "tag_eyes"), "eyes_happy");  // the skin leaves the face alone
    node->Destroy();
    cache.Release();
    Common::CommonServices::Current().resourceSource = nullptr;
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes

namespace Taleweave::Player::Scene2DNodes {
namespace {

namespace DB = DragonBones;

constexpr float kDeg = 3.14159265f / 180.0f;

// The demo's signal, loaded from its files as the app loads it (its page uploaded without a
// CPU copy): a post with a flag (a mesh whose deform waves it), an arm of two bones reaching
// for a goal that circles (IK), a spinning ring in its hand (a nested armature) and events.
class SignalTest : public DragonbonesNodeTest {
protected:
    void SetUp() override {
        DragonbonesNodeTest::SetUp();
        ReadTheDemoCharacters();
        desc_ = std::make_shared<DragonbonesNode::Description>();
        desc_->id = "signal";
        desc_->path = "signal_ske.json";
        desc_->layer = "fg";
        desc_->animation = "wave";
        dbTypes_.character->Preload(cache_, desc_);
        bool loaded = false;
        cache_.Load([&] { loaded = true; });
        ASSERT_TRUE(loaded);
        object_->root->SetPosition({32.0f, 16.0f});
        node_ = std::dynamic_pointer_cast<DragonbonesNodeInstance>(
            dbTypes_.character->Create(&cache_, desc_, object_->root));
        ASSERT_TRUE(node_);
        armature_ = node_->GetArmature();
        spinner_ = armature_->FindSlot("lamp")->ChildArmature();
        ASSERT_TRUE(spinner_);
    }
    void TearDown() override {
        if (node_) node_->Destroy();
        node_.reset();
        cache_.Release();
        Common::CommonServices::Current().resourceSource = nullptr;
        DragonbonesNodeTest::TearDown();
    }
    // A point of the armature's frame in the world.
    Platform::Vector2 WorldOf(float x, float y) const {
        const Platform::Vector3 w = node_->ArmatureObject()->TransformPoint({x, y, 0.0f});
        return {w.x, w.y};
    }
    // Vertex v of the flag (drawn second, after the post's four).
    Platform::Vector2 FlagVertex(int v) const {
        const auto& p = node_->DrawnGeometry().positions;
        return {p[static_cast<std::size_t>(4 + v) * 2], p[static_cast<std::size_t>(4 + v) * 2 + 1]};
    }

    ResourceCache cache_;
    std::shared_ptr<DragonbonesNode::Description> desc_;
    std::shared_ptr<DragonbonesNodeInstance> node_;
    DB::Armature* armature_ = nullptr;
    DB::Armature* spinner_ = nullptr;
};

// The arm: the shoulder at (-8, -80), two bones of 40, bending the negative way; the goal at
// (-50, -50) moved (14, 0) at frame 0. The angle at the shoulder comes from the law of
// cosines (equal bones: cos = distance / 80), on the far side of the line to the goal.
TEST_F(SignalTest, TheArmReachesTheGoalAsWorkedOut) {
    const float px = -8.0f, py = -80.0f, tx = -36.0f, ty = -50.0f;
    const float dist = std::hypot(tx - px, ty - py);
    const float upper = std::atan2(ty - py, tx - px) + std::acos(dist / 80.0f);
    const float ex = px + 40.0f * std::cos(upper), ey = py + 40.0f * std::sin(upper);
    const DB::Bone& upperBone = *armature_->FindBone("upper");
    const DB::Bone& foreBone = *armature_->FindBone("fore");
    const DB::Bone& hand = *armature_->FindBone("hand");
    EXPECT_NEAR(std::remainder(upperBone.Global().rotation - upper, 2.0f * 3.14159265f), 0.0f, 1e-4f);
    EXPECT_NEAR(foreBone.Global().x, ex, 1e-3f);
    EXPECT_NEAR(foreBone.Global().y, ey, 1e-3f);
    EXPECT_NEAR(foreBone.Global().rotation, std::atan2(ty - ey, tx - ex), 1e-4f);
    EXPECT_NEAR(hand.Global().x, tx, 1e-3f);
    EXPECT_NEAR(hand.Global().y, ty, 1e-3f);

    // A quarter of the loop on (six frames of 24): the goal at (-50, -36); still in reach.
    node_->Update(0.25f);
    EXPECT_NEAR(hand.Global().x, -50.0f, 1e-3f);
    EXPECT_NEAR(hand.Global().y, -36.0f, 1e-3f);
    const Platform::Vector2 handWorld = node_->GetBoneWorldPoint("hand");
    const Platform::Vector2 goalWorld = node_->GetBoneWorldPoint("goal");
    EXPECT_NEAR(handWorld.x, goalWorld.x, 1e-3f);
    EXPECT_NEAR(handWorld.y, goalWorld.y, 1e-3f);
}

// The flag: a 5 x 3 grid of 16, its top left on the flagpole at (8, -96). Its deform keys
// move the columns' y by (0, 4, 0, -6, 0) and the free end's x by -3 at frame 0, the opposite
// ys and -6 at frame 12, tweening linearly.
TEST_F(SignalTest, TheFlagIsDeformedAsKeyed) {
    struct Case {
        float time;
        int vertex;
        float x, y;
    };
    const Case cases[] = {
        {0.0f, 3, 8 + 48, -96 - 6},         // frame 0, column 3 of the top row
        {0.0f, 4, 8 + 64 - 3, -96},         // the free end
        {0.125f, 8, 8 + 48, -96 + 16 - 3},  // frame 3: a quarter of the way from -6 to 6
        {0.125f, 6, 8 + 16, -96 + 16 + 2}, {0.125f, 14, 8 + 64 - 3.75f, -96 + 32},
        {0.5f, 3, 8 + 48, -96 + 6},  // frame 12
        {0.75f, 3, 8 + 48, -96},     // frame 18: half way back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " s, vertex " + std::to_string(c.vertex));
        node_->Animate("wave", -1.0f);
        node_->Update(c.time);
        EXPECT_NEAR(FlagVertex(c.vertex).x, c.x, 1e-3f);
        EXPECT_NEAR(FlagVertex(c.vertex).y, c.y, 1e-3f);
    }
}

// The ring turns a third every 8 frames in the hand's frame, 14 along it.
TEST_F(SignalTest, TheNestedRingSpinsInTheHand) {
    node_->Update(0.25f);
    EXPECT_NEAR(spinner_->FindBone("hub")->Global().rotation, 90.0f * kDeg, 1e-4f);
    const DB::Bone& hand = *armature_->FindBone("hand");
    const auto& p = node_->DrawnGeometry().positions;
    const std::size_t ring = p.size() - 8;  // drawn last
    const float cx = (p[ring] + p[ring + 2] + p[ring + 4] + p[ring + 6]) / 4.0f;
    const float cy = (p[ring + 1] + p[ring + 3] + p[ring + 5] + p[ring + 7]) / 4.0f;
    EXPECT_NEAR(cx, hand.Global().x + 14.0f * std::cos(hand.Global().rotation), 1e-3f);
    EXPECT_NEAR(cy, hand.Global().y + 14.0f * std::sin(hand.Global().rotation), 1e-3f);
    // Its corner (-16, -16) turned by the hand's angle and the hub's 90 degrees.
    const float a = hand.Global().rotation + 90.0f * kDeg;
    EXPECT_NEAR(p[ring], cx - 16.0f * std::cos(a) + 16.0f * std::sin(a), 1e-3f);
    EXPECT_NEAR(p[ring + 1], cy - 16.0f * std::sin(a) - 16.0f * std::cos(a), 1e-3f);
}

// Listeners hear the character's events and its ring's, at their frames: the wave's gust at
// frame 0, the ring's sound at its frame 0 and its tick at frame 12 (half a second).
TEST_F(SignalTest, EventsReachTheListenersAtTheirFrames) {
    std::vector<std::string> heard;
    const int id = node_->AddEventListener([&heard](DragonbonesNodeInstance&, const DB::AnimationEvent& e) {
        static const char* kinds[] = {"start", "loop", "complete", "frame", "sound"};
        heard.push_back(e.armature->Name() + " " + kinds[static_cast<int>(e.kind)] +
                        (e.Name().empty() ? "" : " " + e.Name()));
    });
    EXPECT_EQ(node_->AddEventListener(nullptr), 0);
    node_->Animate("wave", -1.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"signal start", "signal frame gust"}));
    heard.clear();
    node_->Update(0.25f);
    EXPECT_TRUE(heard.empty());
    node_->Update(0.25f);
    EXPECT_EQ(heard, (std::vector<std::string>{"spinner frame tick"}));
    heard.clear();
    node_->Update(0.5f);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"signal loop", "signal frame gust", "spinner loop", "spinner sound tock"}));
    heard.clear();

    // Choosing a display refreshes the pose by moving the time to and fro: nothing is heard.
    node_->Animate("wave", -1.0f);
    heard.clear();
    node_->SetSlotDisplay("post", "post");
    node_->Update(0.0f);
    EXPECT_TRUE(heard.empty());

    // A listener may destroy the node; the rest of the step is dropped.
    node_->Update(0.25f);
    node_->AddEventListener([](DragonbonesNodeInstance& n, const DB::AnimationEvent&) { n.Destroy(); });
    node_->RemoveEventListener(id);
    node_->Update(1.0f);
    EXPECT_EQ(node_->GetArmature(), nullptr);
    node_.reset();
}

// A character asking for what is not drawn as asked says so once for each of its armatures
// (the nested one too), however often it is made.
TEST_F(DragonbonesNodeTest, WhatIsNotDrawnAsAskedIsLoggedOncePerArmature) {
    auto data = std::make_shared<DragonBonesData>();
    data->armature = DragonbonesLoader::ParseJson(R"({"version": "5.5", "armature": [
        {"name": "outer", "bone": [{"name": "r", "inheritScale": false}], "slot": [{"name": "s", "parent": "r"}],
         "skin": [{"slot": [{"name": "s", "display": [{"type": "armature", "name": "inner"}]}]}]},
        {"name": "inner", "bone": [{"name": "r"}], "slot": [{"name": "s", "parent": "r"}],
         "skin": [{"slot": [{"name": "s", "display": [{"type": "path", "name": "p"}]}]}]}]})");
    ASSERT_TRUE(data->armature);
    data->atlases.push_back(
        {Testing::LoadDocument("face_tex.json"), MakeTexture(Testing::SquaresImage()), "face_tex.json"});
    const std::string path = "odd_ske.json";
    this->data_.Add({path}, data);
    auto desc = FaceDescription("odd");
    desc->path = path;
    for (int i = 0; i < 2; ++i) {
        auto node = std::dynamic_pointer_cast<DragonbonesNodeInstance>(
            dbTypes_.character->Create(&this->data_, desc, object_->root));
        ASSERT_TRUE(node);
        node->Destroy();
    }
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          path + ": armature \"outer\" is drawn without bones that do not inherit"),
              1u);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          path + ": armature \"inner\" is drawn without displays of type \"path\""),
              1u);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "face_ske.json"), 0u);
    MakeFace();
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning), 2u);
}

// The ring's middle is transparent in its page, which the app holds on the GPU only: a tap
// there misses, a tap on the ring hits.
TEST_F(SignalTest, TheHitTestIsExactToThePixel) {
    const auto& atlases = cache_.Get<DragonBonesData>({"signal_ske.json"})->atlases;
    ASSERT_EQ(atlases.size(), 1u);
    ASSERT_TRUE(atlases[0].texture);
    EXPECT_FALSE(atlases[0].texture->IsReadable());
    EXPECT_GT(atlases[0].texture->AlphaMaskBytes(), 0u);

    const DB::Bone& hand = *armature_->FindBone("hand");
    const float c = std::cos(hand.Global().rotation), s = std::sin(hand.Global().rotation);
    const float cx = hand.Global().x + 14.0f * c, cy = hand.Global().y + 14.0f * s;
    Platform::Bounds box;
    ASSERT_TRUE(node_->GetBounds(box));
    const Platform::Vector2 middle = WorldOf(cx, cy);
    ASSERT_TRUE(box.Contains({middle.x, middle.y, box.center.z}));
    EXPECT_FALSE(node_->HitTest(middle));
    EXPECT_FALSE(node_->HitTest(WorldOf(cx + 4.0f * c, cy + 4.0f * s)));   // inside the hole (radius 8)
    EXPECT_TRUE(node_->HitTest(WorldOf(cx + 10.0f * c, cy + 10.0f * s)));  // on the ring (8 to 12)
    EXPECT_TRUE(node_->HitTest(WorldOf(0.0f, -40.0f)));                    // the post
    EXPECT_FALSE(node_->HitTest(WorldOf(40.0f, -40.0f)));                  // below the flag, in the box
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
