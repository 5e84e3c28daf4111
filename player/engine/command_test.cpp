/*
 * Checks command records from creation to loading: the ids and defaults their constructors give,
 * the names their classes are registered under, and what survives being written to bytes and read
 * back. Most tests share a fixture that prepares the type registration and a story scope. The last
 * test uses a registry of its own and asks which command classes have no row in a module's table.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/binary_serializer.h"
#include "common/content_loader.h"
#include "common/reflect/class_registry.h"
#include "common/reflect/json_image.h"
#include "common/stored_value.h"
#include "platform/core/guid.h"
#include "platform/core/type_dispatch.h"
#include "player/engine/animator.h"
#include "player/engine/chapter.h"
#include "player/engine/command_types.h"
#include "player/engine/commands/audio.h"
#include "player/engine/commands/experimental.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/qte.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/commands/ui.h"
#include "player/engine/drama_data.h"
#include "player/engine/resource_cache.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

using namespace Commands;
using Common::StoredObject;
using Common::StoredValue;

// Types are registered once for the suite, which creation by name and loading depend on.
// GoogleTest builds a new fixture object for each test, so each one also gets a new story scope.
class CommandRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterCommandTypes(); }
    StoryContext::Scope story_;  // the id source set here is this test's
};

// The form is 36 characters: lowercase hex in groups of 8, 4, 4, 4 and 12, joined by hyphens. A
// set drops duplicates, so a size of 7 means that all seven ids differ.
TEST_F(CommandRecords, FreshIdsAreDistinctGuids) {
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    std::set<std::string> ids;
    UI::Text a;
    UI::Text b;
    Chapter chapter;
    Chapter::CommandState state;
    Drama::DramaData drama;
    Drama::DramaData::Episode episode;
    Drama::DramaData::Chapter dramaChapter;
    for (const std::string* id : {&a.id, &b.id, &chapter.id, &state.id, &drama.id, &episode.id, &dramaChapter.id}) {
        EXPECT_TRUE(std::regex_match(*id, form)) << *id;
        ids.insert(*id);
    }
    EXPECT_EQ(ids.size(), 7u);
}

// Two sources with the same seed give the same first id, so putting in a second one restarts the
// sequence. Each Jump is a temporary whose constructor asks the current story for its id; with no
// source set there, the id comes from the system.
TEST_F(CommandRecords, IdSourceCanBeInjected) {
    StoryContext::Current().commandIds = std::make_shared<Platform::SeededGuidSource>(5);
    const std::string first = Jump().id;
    {
        StoryContext::Scope other;  // another story's ids come from its own source (none here)
        EXPECT_NE(Jump().id, first);
    }
    StoryContext::Current().commandIds = std::make_shared<Platform::SeededGuidSource>(5);
    EXPECT_EQ(Jump().id, first);
    StoryContext::Current().commandIds = nullptr;
    EXPECT_NE(Jump().id, first);
}

// A stored record that leaves a field out keeps these values, so changing one changes how such
// data loads. A color stored with only r at 0.5, for example, still gets 1 for g and saturation.
TEST_F(CommandRecords, ConstructorDefaults) {
    EXPECT_EQ(Scene2D::SetObjectColor().r, 1.0f);
    EXPECT_EQ(Scene2D::SetObjectColor().g, 1.0f);
    EXPECT_EQ(Scene2D::SetObjectColor().b, 1.0f);
    EXPECT_EQ(Scene2D::SetObjectColor().saturation, 1.0f);
    EXPECT_EQ(Scene2D::CameraColor().r, 1.0f);
    EXPECT_EQ(Scene2D::CameraColor().saturation, 1.0f);
    EXPECT_EQ(Scene2D::MoveObjectXY().scale, 1.0f);
    EXPECT_EQ(Scene2D::MoveCameraXY().scale, 1.0f);
    EXPECT_EQ(Scene2D::MoveCameraIDS().scale, 1.0f);
    EXPECT_EQ(Scene2D::Particles().scale, 1.0f);
    EXPECT_EQ(Scene2D::ObjectTransition().type, Scene2D::ObjectTransition::Type::Fade);
    EXPECT_TRUE(Scene2D::SetObjectVars().variables.empty());
    const QTE::Rythm rythm;
    for (const QTE::Rythm::Color* c : {&rythm.frameColor, &rythm.framePassColor, &rythm.frameFailColor}) {
        EXPECT_EQ(c->r, 1.0f);
        EXPECT_EQ(c->a, 1.0f);
    }
    const UI::Choice choice;
    EXPECT_FALSE(choice.Text().has_value());
    EXPECT_FALSE(choice.PurchaseId().has_value());
    EXPECT_FALSE(Jump().nextID.has_value());
    EXPECT_EQ(Jump().startTime, 0.0f);
    EXPECT_EQ(SceneTransition::Fade().easing, Easing::Linear);
}

// A choice's text and purchase id are held masked: the command's own bytes never show them. A
// copy keeps its values when the original is set again.
TEST_F(CommandRecords, AChoiceHoldsItsTextAndPurchaseIdMasked) {
    UI::Choice choice;
    choice.SetText("Go left");
    choice.SetPurchaseID("gown");
    // Views the object's own memory as characters. Both texts are short enough that common
    // std::string implementations would keep them inside the object, so a plain string member
    // would be found here.
    const std::string_view bytes(reinterpret_cast<const char*>(&choice), sizeof choice);
    EXPECT_EQ(bytes.find("Go left"), std::string_view::npos);
    EXPECT_EQ(bytes.find("gown"), std::string_view::npos);
    const UI::Choice copy = choice;
    // Done after the copy was taken: one value is cleared and the other made empty, so the copy
    // must hold values of its own.
    choice.SetText(std::nullopt);
    choice.SetPurchaseID(std::string());
    EXPECT_EQ(copy.Text(), "Go left");
    EXPECT_EQ(copy.PurchaseId(), "gown");
    EXPECT_FALSE(choice.Text().has_value());
    EXPECT_EQ(choice.PurchaseId(), "");  // empty, not absent
}

// Both old fade types become Fade. FadeOut also turns outTransition on, while FadeIn leaves the
// flag as it was, so FadeIn with true stays true. The other types tried here pass through
// unchanged.
TEST_F(CommandRecords, LegacyFixOfObjectTransitions) {
    using Type = Scene2D::ObjectTransition::Type;
    struct Case {
        Type type;
        bool out;
        Type fixedType;
        bool fixedOut;
    };
    const Case cases[] = {
        {Type::FadeOut, false, Type::Fade, true}, {Type::FadeIn, false, Type::Fade, false},
        {Type::FadeIn, true, Type::Fade, true},   {Type::PopRight, false, Type::PopRight, false},
        {Type::Fade, true, Type::Fade, true},     {Type::WipeRight, true, Type::WipeRight, true},
    };
    for (const Case& c : cases) {
        Scene2D::ObjectTransition t;
        t.type = c.type;
        t.outTransition = c.out;
        Command& fixed = t.LegacyFix();
        EXPECT_EQ(&fixed, &t);
        EXPECT_EQ(t.type, c.fixedType) << static_cast<int>(c.type);
        EXPECT_EQ(t.outTransition, c.fixedOut) << static_cast<int>(c.type);
    }
}

// Stored data refers to classes by these names, so after a rename, old command records would load
// as MissingCommand. A class marked false is registered but can't be made by name: FindClass knows
// it and CreateObject gives an empty pointer. A plus sign joins a nested class to its outer one.
TEST_F(CommandRecords, StoredClassNames) {
    struct Case {
        const char* name;
        bool creatable;
    };
    const Case cases[] = {
        {"Taleweave.Player.Command", false},
        {"Taleweave.Player.BlockingCommand", false},
        {"Taleweave.Player.Commands.Jump", true},
        {"Taleweave.Player.Commands.Expression", true},
        {"Taleweave.Player.Commands.Condition", true},
        {"Taleweave.Player.Commands.Content", true},
        {"Taleweave.Player.Commands.UI.Text", true},
        {"Taleweave.Player.Commands.UI.PremiumChoice", true},
        {"Taleweave.Player.Commands.UI.JumpToChapter", true},
        {"Taleweave.Player.Commands.SceneTransition.TransitionCommand", false},
        {"Taleweave.Player.Commands.SceneTransition.Mask", true},
        {"Taleweave.Player.Commands.Scene2D.MoveObject", false},
        {"Taleweave.Player.Commands.Scene2D.MoveCameraIDS", true},
        {"Taleweave.Player.Commands.Scene2D.ObjectTransition", true},
        {"Taleweave.Player.Commands.QTE.Rythm", true},
        {"Taleweave.Player.Commands.QTE.Rythm+Color", true},
        {"Taleweave.Player.Commands.Audio.PlayCommand", false},
        {"Taleweave.Player.Commands.Audio.StopAllVoices", true},
        {"Taleweave.Player.Commands.Experimental.TextBoxLeftMargin", true},
        {"Taleweave.Player.Chapter", true},
        {"Taleweave.Player.Chapter+CommandState", true},
        {"Taleweave.Player.Drama.DramaData", true},
        {"Taleweave.Player.Drama.DramaData+Episode", true},
        {"Taleweave.Player.Drama.DramaData+Chapter", true},
    };
    for (const Case& c : cases) {
        const Common::ClassInfo* info = Common::FindClass(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(static_cast<bool>(Common::CreateObject(c.name)), c.creatable) << c.name;
    }
    // Creation by name runs the constructor, so the record already has a fresh id.
    auto choice = Common::CreateObjectAs<Command>("Taleweave.Player.Commands.UI.PremiumChoice");
    ASSERT_TRUE(choice);
    EXPECT_NE(std::dynamic_pointer_cast<UI::Choice>(choice), nullptr);
    EXPECT_FALSE(choice->id.empty());
}

// Builds one state with the harder cases for storage: empty and absent optional ids, a derived
// command, a map, enums, a list of strings, a nested color and a null entry. Chapter, state and
// jump get fixed ids; the other commands keep their fresh ones, which must survive too.
std::shared_ptr<Chapter> SampleChapter() {
    auto chapter = std::make_shared<Chapter>();
    chapter->id = "c1";
    Chapter::CommandState s;
    s.id = "s1";
    auto jump = std::make_shared<Jump>();
    jump->id = "j";
    jump->nextID = "";  // empty, not absent
    auto condition = std::make_shared<Condition>();
    condition->condition = "x == 1";
    condition->nextID = "a";  // elseID absent
    auto choice = std::make_shared<UI::PremiumChoice>();
    choice->SetText("Buy");
    auto vars = std::make_shared<Scene2D::SetObjectVars>();
    vars->variables.insert_or_assign("skin", "red");
    vars->variables.insert_or_assign("arm", "up");
    auto transition = std::make_shared<Scene2D::ObjectTransition>();
    transition->type = Scene2D::ObjectTransition::Type::WipeLeft;
    transition->startTime = 1.25f;
    auto rythm = std::make_shared<QTE::Rythm>();
    rythm->frames = {"a.png", "b.png"};
    rythm->frameFailColor.g = 0.0f;
    auto move = std::make_shared<Scene2D::MoveCameraXY>();
    move->easing = Easing::Spring;
    // The round-trip test reads commands by these positions: 0 is the jump, 1 the condition, 2 the
    // choice and 7 the null.
    s.commands = {jump, condition, choice, vars, transition, rythm, move, nullptr};
    chapter->states.push_back(s);
    return chapter;
}

// Comparing the JSON of both chapters covers their described fields in one step. The checks after
// it look at the edges: an empty id must not come back absent, an absent one must not come back
// empty, and a null command keeps its place.
TEST_F(CommandRecords, ChapterRoundTripsThroughTheObjectImage) {
    const auto chapter = SampleChapter();
    const auto bytes = Common::BinarySerializer::Serialize(chapter);
    ASSERT_TRUE(bytes.has_value());
    const auto back = Common::BinarySerializer::Deserialize<Chapter>(*bytes).value();
    ASSERT_TRUE(back);
    EXPECT_EQ(Common::ToJson(*back), Common::ToJson(*chapter));
    const auto& commands = back->states.at(0).commands;
    auto jump = std::dynamic_pointer_cast<Jump>(commands.at(0));
    ASSERT_TRUE(jump);
    ASSERT_TRUE(jump->nextID.has_value());
    EXPECT_EQ(*jump->nextID, "");
    EXPECT_FALSE(std::dynamic_pointer_cast<Condition>(commands.at(1))->elseID.has_value());
    auto choice = std::dynamic_pointer_cast<UI::PremiumChoice>(commands.at(2));
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->Text(), "Buy");
    EXPECT_FALSE(choice->PurchaseId().has_value());
    EXPECT_EQ(commands.at(7), nullptr);
}

// Writes the stored data by hand, because a serialized object would have its fields filled in. The
// chapter, its state and the last command have no id, and the third command names an unknown
// class; loading must still give four commands.
TEST_F(CommandRecords, AbsentFieldsKeepConstructorDefaultsAndUnknownCommandsStandIn) {
    auto cmd = [](std::string type, std::string id, std::vector<std::pair<std::string, StoredValue>> more = {}) {
        std::vector<std::pair<std::string, StoredValue>> members = {{"id", std::move(id)}, {"startTime", 0.5f}};
        members.insert(members.end(), more.begin(), more.end());
        return StoredValue(StoredObject{std::move(type), std::move(members)});
    };
    const StoredValue commands = StoredValue::List{
        cmd("Taleweave.Player.Commands.Scene2D.SetObjectColor", "color", {{"r", 0.5f}}),
        cmd("Taleweave.Player.Commands.Scene2D.MoveObjectXY", "move", {{"x", 3.0f}}),
        cmd("Taleweave.Player.Commands.Demo", "demo", {{"power", 9000}}),
        StoredValue(StoredObject{"Taleweave.Player.Commands.UI.Text", {{"text", "no id"}}}),
    };
    const StoredValue root = StoredObject{
        "Taleweave.Player.Chapter",
        {{"states",
          StoredValue::List{StoredObject{"Taleweave.Player.Chapter+CommandState", {{"commands", commands}}}}}}};
    const auto image = Common::WriteStoredValue(root, Common::Compression::DeflateCompression);
    ASSERT_TRUE(image.has_value());
    const Common::ContentLoader loader(ChapterContentTypes());
    auto chapter = loader.LoadChapter<Chapter>(&*image).value();
    ASSERT_TRUE(chapter);
    EXPECT_FALSE(chapter->id.empty());
    ASSERT_EQ(chapter->states.size(), 1u);
    EXPECT_FALSE(chapter->states[0].id.empty());
    const auto& list = chapter->states[0].commands;
    ASSERT_EQ(list.size(), 4u);
    auto color = std::dynamic_pointer_cast<Scene2D::SetObjectColor>(list[0]);
    ASSERT_TRUE(color);
    // The data holds only r; g and saturation keep the constructor's 1.
    EXPECT_EQ(color->r, 0.5f);
    EXPECT_EQ(color->g, 1.0f);
    EXPECT_EQ(color->saturation, 1.0f);
    auto move = std::dynamic_pointer_cast<Scene2D::MoveObjectXY>(list[1]);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->scale, 1.0f);
    auto missing = std::dynamic_pointer_cast<MissingCommand>(list[2]);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->id, "demo");
    EXPECT_EQ(missing->startTime, 0.5f);
    ASSERT_TRUE(list[3]);
    EXPECT_EQ(list[3]->id.size(), 36u);  // no stored id: a fresh one
}

// Commands of a module of the test's own, and one it forgot.
class Taken final : public Command {};
class Forgotten final : public Command {};
class OnlyPrepared final : public Command {};
void Describe(Common::ClassBuilder<Taken>& b) { b.Name("Tests.Taken").Base<Command>(); }
void Describe(Common::ClassBuilder<Forgotten>& b) { b.Name("Tests.Forgotten").Base<Command>(); }
void Describe(Common::ClassBuilder<OnlyPrepared>& b) { b.Name("Tests.OnlyPrepared").Base<Command>(); }

// The methods do nothing because only the rows that name them are under test; their parameters
// follow the argument types of the two tables below.
struct TestModule {
    void Schedule(const std::shared_ptr<Command>& /*command*/, Animator& /*animator*/) {}
    void Request(const Command& /*command*/, IResourcePreloader& /*preloader*/) {}
};

bool ApplyInTestModule(TestModule& module, const std::shared_ptr<Command>& command, Animator& animator) {
    using Table = Platform::TypeDispatch<TestModule, const std::shared_ptr<Command>&, Animator&>;
    static const Table kTable{Table::On<Taken, &TestModule::Schedule>()};
    return kTable(module, command, animator);
}

// OnlyPrepared has its single row here, which must not count as being taken; Taken is also in the
// other table, and that row does count.
bool PrepareInTestModule(TestModule& module, const Command& command, IResourcePreloader& preloader) {
    using Table = Platform::TypeDispatch<TestModule, const Command&, IResourcePreloader&>;
    static const Table kTable{Table::On<Taken, &TestModule::Request>(),
                              Table::On<OnlyPrepared, &TestModule::Request>()};
    return kTable(module, command, preloader);
}

// A class a module's table that puts commands on the timeline has no row for is named, whether
// or not its table was ever used; a row in a table that only prepares resources is no module
// taking it, and the meta commands and the stand-in of unknown commands are no module's.
TEST(CommandClassesNoModuleTakes, NamesTheClassesWithoutARowInAModulesTable) {
    // A registry of its own keeps the classes registered for the other tests out of the result.
    Common::ClassRegistry registry;
    // Content, MissingCommand and Chapter are registered too, to show that the result leaves them
    // out.
    Common::Register<Taken, Forgotten, OnlyPrepared, Commands::Content, MissingCommand, Chapter>(registry);
    // Asked before either function above has run, so neither static table has been built yet;
    // Taken must be recognised all the same.
    EXPECT_EQ(CommandClassesNoModuleTakes(registry.Classes()),
              (std::vector<std::string>{"Tests.Forgotten", "Tests.OnlyPrepared"}));

    TestModule module;
    Animator animator;
    ResourceCache cache;
    // These two calls build the tables. The answer must not change afterwards, with OnlyPrepared
    // still listed.
    EXPECT_TRUE(ApplyInTestModule(module, std::make_shared<Taken>(), animator));
    EXPECT_TRUE(PrepareInTestModule(module, OnlyPrepared(), cache));
    EXPECT_EQ(CommandClassesNoModuleTakes(registry.Classes()),
              (std::vector<std::string>{"Tests.Forgotten", "Tests.OnlyPrepared"}));
}

}  // namespace
}  // namespace Taleweave::Player
