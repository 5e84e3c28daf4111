#include "common/reflect/json_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/reflect/testing/test_records.h"

namespace Taleweave::Common {
namespace {

using namespace Samples;

class JsonImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterSampleTypes(); }
};

std::shared_ptr<Chapter> SampleChapter() {
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "ch1";
    Chapter::CommandState& start = chapter->states.emplace_back();
    start.id = "s1";
    auto jump = std::make_shared<Jump>();
    jump->id = "j1";
    jump->startTime = 0.1f;
    jump->nextID = "s2";
    auto choice = std::make_shared<Choice>();
    choice->id = "c1";
    choice->nextID = "s2";
    choice->SetText("Open the door");
    auto premium = std::make_shared<PremiumChoice>();
    premium->id = "c2";  // its text is never set
    auto move = std::make_shared<MoveObjectXY>();
    move->id = "m1";
    move->objectID = "hero";
    move->x = -3.25f;
    move->time = 1.5f;
    start.commands = {jump, choice, premium, move, nullptr};
    auto offset = std::make_shared<OffsetCommand>();
    offset->count = 3;
    Chapter::CommandState& second = chapter->states.emplace_back();
    second.id = "s2";
    second.commands = {offset};
    return chapter;
}

Scene SampleScene() {
    Scene scene;
    scene.width = 1080;
    scene.height = 1920;
    scene.SetLabel("base label");
    scene.label = "own label";
    scene.orientation = Orientation::Landscape;
    scene.layers = {{"back", 0, Tint::Cold}, {"front", 5, Tint::Warm}};
    scene.frames = {"f1", "f2"};
    scene.variables["mood"] = "calm";
    scene.variables["é"] = "ü";
    scene.curves[7] = {0.0f, 0.5f, 1.0f};
    scene.curves[-2] = {};
    scene.byTint[Tint::Warm] = std::make_shared<Jump>();
    scene.byTint[Tint::None] = nullptr;
    scene.limit = 12;
    scene.chapter = SampleChapter();
    scene.big = std::numeric_limits<std::int64_t>::min();
    scene.huge = std::numeric_limits<std::uint64_t>::max();
    scene.tiny = -128;
    scene.word = 65535;
    scene.letter = u'ß';
    scene.flag = true;
    scene.precise = 0.1;
    return scene;
}

TEST_F(JsonImageTest, ImageShowsTypesFieldsAndOrder) {
    Scene scene = SampleScene();
    JsonImage image = ToJson(scene);
    auto names = std::vector<std::string>();
    for (const auto& item : image.items()) names.push_back(item.key());
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "$type");
    EXPECT_EQ(names[1], "width");
    EXPECT_EQ(image["$type"], "Sample.Scene.Scene");
    // The subclass's data field and the base's property share a name; the field is in the image.
    EXPECT_EQ(image["label"], "own label");
    EXPECT_EQ(image["orientation"], "Landscape");
    EXPECT_EQ(image["layers"][0],
              JsonImage::parse(R"({"$type":"Sample.Scene.Layer","name":"back","order":0,"tint":"Cold"})"));
    EXPECT_EQ(image["variables"], JsonImage::parse(R"([["mood","calm"],["é","ü"]])"));
    EXPECT_EQ(image["curves"], JsonImage::parse(R"([[7,[0.0,0.5,1.0]],[-2,[]]])"));
    EXPECT_EQ(image["byTint"][1], JsonImage::parse(R"(["None",null])"));
    EXPECT_EQ(image["limit"], 12);
    EXPECT_TRUE(image["caption"].is_null());
    EXPECT_EQ(image["big"], std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(image["huge"], std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(image["letter"], 0xDF);

    const JsonImage& commands = image["chapter"]["states"][0]["commands"];
    EXPECT_EQ(image["chapter"]["states"][0]["$type"], "Sample.Story.Chapter+CommandState");
    EXPECT_EQ(commands[0]["$type"], "Sample.Story.Commands.Jump");
    EXPECT_EQ(commands[1]["text"], "Open the door");
    EXPECT_EQ(commands[2]["$type"], "Sample.Story.Commands.UI.PremiumChoice");
    EXPECT_TRUE(commands[2]["text"].is_null());
    EXPECT_EQ(commands[3]["x"], -3.25);
    EXPECT_TRUE(commands[4].is_null());
}

TEST_F(JsonImageTest, RecordGraphRoundTrips) {
    Scene scene = SampleScene();
    JsonImage image = ToJson(scene);

    Scene back = FromJson<Scene>(image);
    EXPECT_EQ(ToJson(back), image);
    // Also through text, where floats must come back bit for bit.
    Scene fromText = FromJson<Scene>(JsonImage::parse(image.dump()));
    EXPECT_EQ(ToJson(fromText), image);

    ASSERT_NE(back.chapter, nullptr);
    const auto& commands = back.chapter->states.at(0).commands;
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_NE(dynamic_cast<Jump*>(commands[0].get()), nullptr);
    auto* choice = dynamic_cast<Choice*>(commands[1].get());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->Text(), "Open the door");
    EXPECT_EQ(choice->setterCalls, 1);  // set through the property
    EXPECT_NE(dynamic_cast<PremiumChoice*>(commands[2].get()), nullptr);
    auto* move = dynamic_cast<MoveObjectXY*>(commands[3].get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->x, -3.25f);
    EXPECT_EQ(move->scale, 1.0f);
    EXPECT_EQ(commands[4], nullptr);
    EXPECT_EQ(dynamic_cast<OffsetCommand*>(back.chapter->states.at(1).commands.at(0).get())->count, 3);
    // The base's property is shadowed by the data field of the same name: not in the image.
    EXPECT_EQ(back.Label(), "");
    EXPECT_EQ(fromText.chapter->states[0].commands[0]->startTime, 0.1f);
    EXPECT_EQ(fromText.precise, 0.1);
    EXPECT_EQ(back.variables, scene.variables);
    EXPECT_EQ(back.curves, scene.curves);
    EXPECT_EQ(back.huge, scene.huge);
    EXPECT_EQ(back.letter, u'ß');

    // A differing detail deep in the graph makes the images differ.
    dynamic_cast<MoveObjectXY&>(*back.chapter->states[0].commands[3]).y = 1;
    EXPECT_NE(ToJson(back), image);
}

TEST_F(JsonImageTest, ObjectsAreCreatedByTheirStoredName) {
    JsonImage image = JsonImage::parse(R"({"$type":"Sample.Story.CommandState","id":"s9",
        "commands":[{"$type":"Sample.Story.Commands.UI.Choice","nextID":"x","text":"Hi"}]})");
    ObjectPtr state = ObjectFromJson(image);
    ASSERT_TRUE(state.IsExactly<Chapter::CommandState>());
    auto& commands = state.As<Chapter::CommandState>()->commands;
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(dynamic_cast<Choice&>(*commands[0]).Text(), "Hi");

    std::shared_ptr<Command> command;
    FromJson(JsonImage::parse(R"({"$type":"Sample.Story.Commands.Scene2D.MoveObjectXY","x":2})"), command);
    EXPECT_EQ(dynamic_cast<MoveObjectXY&>(*command).x, 2.0f);
    EXPECT_EQ(ObjectToJson(RefOf(*command))["$type"], "Sample.Story.Commands.Scene2D.MoveObjectXY");

    // Without "$type" the declared class is meant; maps may also be written as objects, and
    // enumeration names in any case.
    Scene scene = FromJson<Scene>(JsonImage::parse(R"({"orientation":"landscape","variables":{"b":"1","a":"2"},
        "layers":[{"name":"l","tint":7}]})"));
    EXPECT_EQ(scene.orientation, Orientation::Landscape);
    EXPECT_EQ(scene.variables, (OrderedMap<std::string, std::string>{{"b", "1"}, {"a", "2"}}));
    EXPECT_EQ(scene.layers.at(0).tint, Tint::Warm);
}

TEST_F(JsonImageTest, NonFiniteFloatsRoundTrip) {
    MoveObjectXY move;
    move.x = std::numeric_limits<float>::quiet_NaN();
    move.y = std::numeric_limits<float>::infinity();
    move.scale = -std::numeric_limits<float>::infinity();
    move.time = std::numeric_limits<float>::denorm_min();
    JsonImage image = ToJson(move);
    EXPECT_EQ(image["x"], "NaN");
    EXPECT_EQ(image["scale"], "-Infinity");
    MoveObjectXY back = FromJson<MoveObjectXY>(JsonImage::parse(image.dump()));
    EXPECT_TRUE(std::isnan(back.x));
    EXPECT_EQ(back.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(back.scale, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(back.time, std::numeric_limits<float>::denorm_min());
}

TEST_F(JsonImageTest, BadImagesFailWithThePlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"width":"wide"})", "json image: at $.width: expected an integer, found string"},
        {R"({"tiny":300})", "json image: at $.tiny: 300 is out of range for SByte"},
        {R"({"word":-1})", "json image: at $.word: -1 is out of range for UInt16"},
        {R"({"width":1.5})", "json image: at $.width: expected an integer, found number"},
        {R"({"flag":1})", "json image: at $.flag: expected true or false, found number"},
        {R"({"depth":1})", "json image: at $: unknown field 'depth' of Sample.Scene.Scene"},
        {R"({"$type":"Sample.Scene.Layer"})",
         "json image: at $: the type Sample.Scene.Layer does not fit Sample.Scene.Scene"},
        {R"({"orientation":"Sideways"})", "json image: at $.orientation: 'Sideways' is not a value of Orientation"},
        {R"({"layers":[{"tint":256}]})", "json image: at $.layers[0].tint: 256 is out of range for Tint"},
        {R"({"variables":[["a","1"],["a","2"]]})", "json image: at $.variables[1]: the key \"a\" occurs twice"},
        {R"({"variables":[["a"]]})", "json image: at $.variables[0]: expected a [key, value] pair, found array"},
        {R"({"chapter":{"states":[{"commands":[{},{"$type":"Sample.Story.Commands.Scene2D.MoveObject"}]}]}})",
         "json image: at $.chapter.states[0].commands[1]: Sample.Story.Commands.Scene2D.MoveObject cannot be created"},
        {R"({"chapter":{"states":[{"commands":[{"$type":"Sample.Story.Commands.Gone"}]}]}})",
         "json image: at $.chapter.states[0].commands[0]: type not found: Sample.Story.Commands.Gone"},
        {R"({"chapter":{"$type":"Sample.Story.Commands.Jump"}})",
         "json image: at $.chapter: the type Sample.Story.Commands.Jump does not fit Sample.Story.Chapter"},
        {R"({"chapter":{"states":[{"commands":[{"$type":"Sample.Story.Commands.Jump","nextID":5}]}]}})",
         "json image: at $.chapter.states[0].commands[0].nextID: expected a string, found number"},
        {R"({"precise":"1.0"})", "json image: at $.precise: expected a number, found the string '1.0'"},
        {R"({"label":null})", "json image: at $.label: expected a string, found null"},
        {R"([])", "json image: at $: expected an object, found array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Scene scene;
        try {
            FromJson(JsonImage::parse(c.json), scene);
            ADD_FAILURE() << "no error";
        } catch (const JsonImageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // A float beyond the range of a float.
    MoveObjectXY move;
    EXPECT_THROW(FromJson(JsonImage::parse(R"({"x":1e300})"), move), JsonImageError);
    EXPECT_THROW(ObjectFromJson(JsonImage::parse(R"({"id":"x"})")), JsonImageError);
}

TEST_F(JsonImageTest, UnregisteredSubclassCannotBeImaged) {
    Chapter::CommandState state;
    state.commands.push_back(std::make_shared<StrayCommand>());
    try {
        ToJson(state);
        FAIL() << "no error";
    } catch (const JsonImageError& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "json image: at $.commands[0]: an object of a subclass of Sample.Story.Command that is not registered");
    }
}

TEST_F(JsonImageTest, CyclesAndDeepNestingFailInsteadOfOverflowing) {
    auto node = std::make_shared<Node>();
    node->next = node;  // a cycle
    EXPECT_THROW(ToJson(*node), JsonImageError);
    node->next.reset();

    std::string deep;
    for (int i = 0; i < 400; ++i) deep += R"({"children":[)";
    deep += "{}";
    for (int i = 0; i < 400; ++i) deep += "]}";
    Node root;
    try {
        FromJson(JsonImage::parse(deep), root);
        FAIL() << "no error";
    } catch (const JsonImageError& error) {
        EXPECT_NE(std::string(error.what()).find("nested deeper than 256 levels"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace Taleweave::Common
