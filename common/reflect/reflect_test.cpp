/*
 * Exercises the reflection tables with googletest: type descriptions, class and field tables,
 * creation by stored name, operations on pointers and containers, enumerations, and the errors
 * raised by faulty descriptions. Most tests take an entry from TypeOf, ClassOf or EnumOf, apply it
 * to a real C++ object through untyped pointers and then check the object itself. Lookups such as
 * FindClass and CreateObject read the app's registry, which the fixture fills before the first
 * test runs. That registry outlives a test, so classes registered in one test stay visible to
 * later ones. Tables are compared by address, since asking twice for a type's table must give the
 * same object.
 */
#include "common/reflect/reflect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/reflect/testing/test_records.h"

namespace Taleweave::Common {
namespace {

using namespace Samples;

class ReflectTest : public ::testing::Test {
protected:
    // googletest calls this once before the suite's first test, not before each test. A repeated
    // run calls it again, which works because registering the same types twice adds nothing.
    static void SetUpTestSuite() { RegisterSampleTypes(); }
};

// Keeps the table's order, so one comparison checks both which fields exist and how they are
// ordered, and a failure prints both lists.
std::vector<std::string> FieldNames(const ClassInfo& c) {
    std::vector<std::string> names;
    for (const FieldInfo& f : c.Fields()) names.emplace_back(f.Name());
    return names;
}

TEST_F(ReflectTest, TypeNamesAndKinds) {
    // Holds the type by reference, because a table is identified by its address. The string views
    // point at literals, which live as long as the program.
    struct Row {
        const TypeInfo& type;
        TypeKind kind;
        std::string_view full;
        std::string_view shortName;
    };
    // A full name alone does not identify a type: an optional takes the name of its element and a
    // shared pointer that of its class, so Kind() must tell them apart. ShortName() drops the
    // namespace, the enclosing class and the generic arguments, which turns
    // "Sample.Scene.Layer+Tint" into "Tint".
    const Row rows[] = {
        {TypeOf<bool>(), TypeKind::Bool, "System.Boolean", "Boolean"},
        {TypeOf<std::int8_t>(), TypeKind::Int8, "System.SByte", "SByte"},
        {TypeOf<std::uint8_t>(), TypeKind::UInt8, "System.Byte", "Byte"},
        {TypeOf<std::int16_t>(), TypeKind::Int16, "System.Int16", "Int16"},
        {TypeOf<std::uint16_t>(), TypeKind::UInt16, "System.UInt16", "UInt16"},
        {TypeOf<char16_t>(), TypeKind::Char16, "System.Char", "Char"},
        {TypeOf<std::int32_t>(), TypeKind::Int32, "System.Int32", "Int32"},
        {TypeOf<std::uint32_t>(), TypeKind::UInt32, "System.UInt32", "UInt32"},
        {TypeOf<std::int64_t>(), TypeKind::Int64, "System.Int64", "Int64"},
        {TypeOf<std::uint64_t>(), TypeKind::UInt64, "System.UInt64", "UInt64"},
        {TypeOf<float>(), TypeKind::Float, "System.Single", "Single"},
        {TypeOf<double>(), TypeKind::Double, "System.Double", "Double"},
        {TypeOf<std::string>(), TypeKind::String, "System.String", "String"},
        {TypeOf<Orientation>(), TypeKind::Enum, "Sample.Story.Orientation", "Orientation"},
        {TypeOf<Tint>(), TypeKind::Enum, "Sample.Scene.Layer+Tint", "Tint"},
        {TypeOf<std::vector<std::int32_t>>(), TypeKind::List, "System.Collections.Generic.List`1[[System.Int32]]",
         "List`1"},
        {TypeOf<std::vector<std::shared_ptr<Command>>>(), TypeKind::List,
         "System.Collections.Generic.List`1[[Sample.Story.Command]]", "List`1"},
        {TypeOf<OrderedMap<std::string, std::int32_t>>(), TypeKind::Map,
         "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]", "Dictionary`2"},
        {TypeOf<Chapter::CommandState>(), TypeKind::Struct, "Sample.Story.Chapter+CommandState", "CommandState"},
        {TypeOf<std::shared_ptr<Choice>>(), TypeKind::Pointer, "Sample.Story.Commands.UI.Choice", "Choice"},
        {TypeOf<std::optional<std::string>>(), TypeKind::Optional, "System.String", "String"},
        {TypeOf<std::optional<std::int32_t>>(), TypeKind::Optional, "System.Int32", "Int32"},
    };
    for (const Row& row : rows) {
        // The expectations below sit on the same lines for every row, so the trace is what tells
        // which type failed.
        SCOPED_TRACE(std::string(row.full));
        EXPECT_EQ(row.type.Kind(), row.kind);
        EXPECT_EQ(row.type.FullName(), row.full);
        EXPECT_EQ(row.type.ShortName(), row.shortName);
    }
    // Other tests compare types by address, which works only if repeated calls return the same
    // object.
    EXPECT_EQ(&TypeOf<std::vector<std::int32_t>>(), &TypeOf<std::vector<std::int32_t>>());
}

TEST_F(ReflectTest, ElementKeyAndValueTypes) {
    const TypeInfo& list = TypeOf<std::vector<Layer>>();
    EXPECT_EQ(list.Element(), &TypeOf<Layer>());
    EXPECT_EQ(list.Element()->Class(), &ClassOf<Layer>());

    const TypeInfo& map = TypeOf<OrderedMap<Tint, std::shared_ptr<Command>>>();
    EXPECT_EQ(map.Key(), &TypeOf<Tint>());
    EXPECT_EQ(map.Value(), &TypeOf<std::shared_ptr<Command>>());
    // Class() on a pointer type gives the class pointed to, so a map of shared pointers leads to
    // Command without a further step.
    EXPECT_EQ(map.Value()->Class(), &ClassOf<Command>());
    EXPECT_EQ(map.Key()->Enum(), &EnumOf<Tint>());

    const TypeInfo& optional = TypeOf<std::optional<std::vector<std::string>>>();
    EXPECT_EQ(optional.Element(), &TypeOf<std::vector<std::string>>());
    EXPECT_TRUE(optional.IsNullable());
    EXPECT_FALSE(TypeOf<Layer>().IsNullable());
    // The accessor for a kind's operations gives null for a type of another kind, so its result
    // can serve as the test for that kind.
    EXPECT_EQ(TypeOf<std::int32_t>().List(), nullptr);
}

TEST_F(ReflectTest, FieldsComeBaseFirstInDeclarationOrder) {
    const ClassInfo& xy = ClassOf<MoveObjectXY>();
    EXPECT_EQ(xy.Name(), "Sample.Story.Commands.Scene2D.MoveObjectXY");
    EXPECT_EQ(xy.ShortName(), "MoveObjectXY");
    EXPECT_EQ(xy.Base(), &ClassOf<MoveObject>());
    EXPECT_EQ(xy.Base()->Base(), &ClassOf<Command>());
    EXPECT_EQ(FieldNames(xy), (std::vector<std::string>{"id", "startTime", "objectID", "time", "x", "y", "scale"}));
    // An inherited entry appears in the subclass's table but still names the class that declared
    // it.
    EXPECT_EQ(&xy.FindField("startTime")->DeclaringClass(), &ClassOf<Command>());
    // The position counts through the whole flattened list from zero: seven fields, so the last
    // one, scale, is at 6.
    EXPECT_EQ(xy.FindField("scale")->Position(), 6u);
    EXPECT_EQ(&xy.FindField("x")->Type(), &TypeOf<float>());
    EXPECT_EQ(xy.FindField("nope"), nullptr);
}

TEST_F(ReflectTest, InheritedFieldsAreReachedThroughTheMostDerivedObject) {
    // OffsetCommand's described base sits after an undescribed one, at a non-zero offset.
    OffsetCommand command;
    command.id = "c1";
    command.startTime = 2.5f;
    command.count = 4;
    const ClassInfo& c = ClassOf<OffsetCommand>();
    // Guards the premise of the test. If the Command part sat at offset zero, the checks below
    // would pass even without any adjustment for the base.
    ASSERT_NE(static_cast<void*>(static_cast<Command*>(&command)), static_cast<void*>(&command));

    // Address() expects the start of the whole OffsetCommand, not of its Command part. The field
    // entry accounts for the base's offset itself.
    EXPECT_EQ(c.FindField("id")->Address(&command), &command.id);
    EXPECT_EQ(*static_cast<const float*>(c.FindField("startTime")->Address(&command)), 2.5f);

    std::string replacement = "c2";
    c.FindField("id")->Store(&command, &replacement);
    EXPECT_EQ(command.id, "c2");
    std::int32_t count = 0;
    c.FindField("count")->Load(&command, &count);
    EXPECT_EQ(count, 4);
    // Upcast() returns the address of the base part, which differs from &command here, and null
    // for a class that is not a base.
    EXPECT_EQ(c.Upcast(&command, ClassOf<Command>()), static_cast<Command*>(&command));
    EXPECT_EQ(c.Upcast(&command, ClassOf<Jump>()), nullptr);
}

TEST_F(ReflectTest, PropertyGoesThroughGetterAndSetter) {
    const ClassInfo& c = ClassOf<Choice>();
    const FieldInfo& text = *c.FindField("text");
    EXPECT_TRUE(text.IsProperty());
    // A property has no storage to point at, so Address() gives null without needing an object.
    // Code that handles fields of both sorts has to go through Load() and Store().
    EXPECT_EQ(text.Address(static_cast<void*>(nullptr)), nullptr);
    EXPECT_EQ(&text.Type(), &TypeOf<std::optional<std::string>>());
    EXPECT_FALSE(c.FindField("nextID")->IsProperty());

    Choice choice;
    std::optional<std::string> value = "Go left";
    text.Store(&choice, &value);
    // The counter shows that Store() called the setter instead of writing the member directly. It
    // must still be 1 after the Load() below, which goes through the getter.
    EXPECT_EQ(choice.setterCalls, 1);
    EXPECT_EQ(choice.Text(), "Go left");

    std::optional<std::string> read;
    text.Load(&choice, &read);
    EXPECT_EQ(read, "Go left");
    EXPECT_EQ(choice.setterCalls, 1);

    // Through a subclass, the inherited property still calls the setter.
    PremiumChoice premium;
    std::optional<std::string> none;
    // Storing an empty optional is still a store: the setter runs once, on the counter of this new
    // object.
    ClassOf<PremiumChoice>().FindField("text")->Store(&premium, &none);
    EXPECT_EQ(premium.setterCalls, 1);
}

TEST_F(ReflectTest, DataFieldIsFoundBeforePropertyOfTheSameName) {
    const ClassInfo& c = ClassOf<Scene>();
    // The inherited property comes earlier in the list, at position 2, so a plain search from the
    // front would return the wrong entry. The lookup by name has to prefer the data field.
    const FieldInfo* label = c.FindField("label");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->IsProperty());
    EXPECT_EQ(&label->DeclaringClass(), &ClassOf<Scene>());
    // The base's property is still listed.
    EXPECT_TRUE(c.Fields()[2].IsProperty());
    EXPECT_EQ(c.Fields()[2].Name(), "label");
}

TEST_F(ReflectTest, WireKeysIndexesAndReadOnlyFlag) {
    const ClassInfo& c = ClassOf<ProgressParams>();
    const FieldInfo& id = *c.FindField("id");
    const FieldInfo& drama = *c.FindField("dramaId");
    EXPECT_TRUE(id.IsReadOnly());
    EXPECT_TRUE(id.Has(FieldFlag::ReadOnly));
    EXPECT_FALSE(drama.IsReadOnly());
    EXPECT_EQ(id.WireKey(), "id");
    EXPECT_EQ(drama.WireKey(), "drama_id");
    EXPECT_EQ(c.FindWireKey("drama_id"), &drama);
    // The wire lookup matches the wire key alone. A field whose key differs from its name cannot
    // be found there by that name.
    EXPECT_EQ(c.FindWireKey("dramaId"), nullptr);
    // The wire order here differs from the order of declaration: dramaId is 0, slot is 1 and id is
    // 2. An index past the last one gives null.
    EXPECT_EQ(c.FieldAtWireIndex(0), &drama);
    EXPECT_EQ(c.FieldAtWireIndex(1)->Name(), "slot");
    EXPECT_EQ(c.FieldAtWireIndex(2), &id);
    EXPECT_EQ(c.FieldAtWireIndex(3), nullptr);
    EXPECT_EQ(c.WireIndexCount(), 3u);

    // Default wire indexes are positions, the base's fields first.
    const ClassInfo& xy = ClassOf<MoveObjectXY>();
    for (const FieldInfo& f : xy.Fields()) EXPECT_EQ(f.WireIndex(), f.Position());
    EXPECT_EQ(ClassOf<Scene>().FindWireKey("scene_label")->Name(), "label");
}

TEST_F(ReflectTest, CreationByStoredNameAndAlias) {
    ObjectPtr choice = CreateObject("Sample.Story.Commands.UI.Choice");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice.Class(), &ClassOf<Choice>());
    std::shared_ptr<Command> asCommand = choice.As<Command>();
    ASSERT_NE(asCommand, nullptr);
    // Compares addresses after casting back down, which proves that As() handed out the same
    // object and not a copy.
    EXPECT_EQ(dynamic_cast<Choice*>(asCommand.get()), choice.Get());
    // The two owners are choice and asCommand. A count of 1 would mean that the upcast pointer
    // does not share ownership.
    EXPECT_EQ(choice.Holder().use_count(), 2);

    std::shared_ptr<Command> jump = CreateObjectAs<Command>("Sample.Story.Commands.Jump");
    ASSERT_NE(jump, nullptr);
    EXPECT_NE(dynamic_cast<Jump*>(jump.get()), nullptr);

    // The nested type under its second stored name.
    EXPECT_EQ(FindClass("Sample.Story.CommandState"), &ClassOf<Chapter::CommandState>());
    EXPECT_EQ(FindClass("Sample.Story.Chapter+CommandState"), &ClassOf<Chapter::CommandState>());
    // An alias leads to the same table as the main name, so the created object reports the one
    // class whichever name was stored.
    EXPECT_EQ(CreateObject("Sample.Story.CommandState").Class(), &ClassOf<Chapter::CommandState>());

    // Bases are registered with their subclasses.
    EXPECT_EQ(FindClass("Sample.Story.Command"), &ClassOf<Command>());
    EXPECT_EQ(FindClass(typeid(MoveObjectXY)), &ClassOf<MoveObjectXY>());
}

TEST_F(ReflectTest, UnknownOrUnfitNamesGiveNothing) {
    EXPECT_EQ(FindClass("Sample.Story.Commands.Missing"), nullptr);
    EXPECT_EQ(FindClass("sample.story.commands.jump"), nullptr);  // names are exact
    EXPECT_EQ(FindClass(""), nullptr);
    EXPECT_FALSE(CreateObject("Sample.Story.Commands.Missing"));
    // Choice exists and can be created, but it is not a Jump, so the typed creation gives null
    // instead of a wrongly cast pointer.
    EXPECT_EQ(CreateObjectAs<Jump>("Sample.Story.Commands.UI.Choice"), nullptr);
    // Being described is not enough to be found: a class has to be registered, and looking it up
    // does not register it.
    EXPECT_EQ(FindClass(typeid(StrayCommand)), nullptr);
    EXPECT_EQ(FindClass("Sample.Story.Commands.Stray"), nullptr);

    // An abstract class is found but cannot be created.
    const ClassInfo* move = FindClass("Sample.Story.Commands.Scene2D.MoveObject");
    // Stops the test here if the lookup fails, because the lines below dereference the pointer.
    ASSERT_NE(move, nullptr);
    EXPECT_FALSE(move->CanCreate());
    EXPECT_FALSE(move->Create());
    EXPECT_EQ(CreateObjectAs<Command>("Sample.Story.Commands.Scene2D.MoveObject"), nullptr);
}

TEST_F(ReflectTest, FactoryMakesClassWithoutPublicConstructor) {
    // The counter is static and keeps its value between runs of the test, so the check is on the
    // difference and not on a fixed number.
    int before = Sealed::made;
    ObjectPtr sealed = CreateObject("Sample.Records.Sealed");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(Sealed::made, before + 1);
    EXPECT_EQ(sealed.As<Sealed>()->value, 0);
}

TEST_F(ReflectTest, IsAIncludesSubclassesAndExactDoesNot) {
    const ClassInfo& premium = ClassOf<PremiumChoice>();
    EXPECT_TRUE(premium.IsA(ClassOf<Choice>()));
    EXPECT_TRUE(premium.IsA(ClassOf<Command>()));
    EXPECT_TRUE(premium.IsA(premium));
    EXPECT_FALSE(ClassOf<Choice>().IsA(premium));
    EXPECT_FALSE(premium.IsA(ClassOf<Jump>()));

    // The object is held through its base on purpose: the static type is Command, so RefOf() can
    // learn of PremiumChoice only from the run-time type.
    std::shared_ptr<Command> command = std::make_shared<PremiumChoice>();
    ObjectRef ref = RefOf(*command);
    EXPECT_EQ(ref.classInfo, &premium);
    EXPECT_EQ(ref.object, static_cast<void*>(static_cast<PremiumChoice*>(command.get())));
    EXPECT_TRUE(ref.Is<Choice>());
    EXPECT_TRUE(ref.Is<Command>());
    // Is() accepts a subclass, while IsExactly() compares the class itself. A PremiumChoice
    // therefore passes the first test for Choice and fails the second.
    EXPECT_FALSE(ref.IsExactly<Choice>());
    EXPECT_TRUE(ref.IsExactly<PremiumChoice>());
    EXPECT_FALSE(ref.Is<MoveObject>());
    EXPECT_EQ(ref.As<MoveObject>(), nullptr);
    EXPECT_EQ(DynamicClassOf(*command), &premium);
    // The cast leaves only Command as the static type. The temporary Jump lives until the end of
    // the full expression, which covers the call.
    EXPECT_EQ(DynamicClassOf(static_cast<const Command&>(Jump())), &ClassOf<Jump>());
}

TEST_F(ReflectTest, PointerOperationsSeeTheMostDerivedObject) {
    const TypeInfo& type = TypeOf<std::shared_ptr<Command>>();
    const PointerOps& ops = *type.Pointer();
    std::shared_ptr<Command> field = std::make_shared<OffsetCommand>();
    // The operations take the address of the shared_ptr itself, not of the object it owns.
    ObjectRef view = ops.view(&field);
    EXPECT_EQ(view.classInfo, &ClassOf<OffsetCommand>());
    // The view gives the start of the whole OffsetCommand, while field.get() points at its Command
    // part further in. Field entries found through classInfo need the former.
    EXPECT_EQ(view.object, static_cast<void*>(static_cast<OffsetCommand*>(field.get())));
    EXPECT_FALSE(ops.isNull(&field));

    // Assigning upcasts to the declared class and shares ownership.
    ObjectPtr created = CreateObject("Sample.Story.Commands.OffsetCommand");
    ASSERT_TRUE(ops.assign(&field, created));
    EXPECT_EQ(field.get(), static_cast<Command*>(static_cast<OffsetCommand*>(created.Get())));
    // The owners are created and field. The object that field held before has been released by the
    // assignment.
    EXPECT_EQ(created.Holder().use_count(), 2);

    // An object of another branch does not fit and leaves the pointer as it was.
    std::shared_ptr<Choice> choice;
    EXPECT_FALSE(
        TypeOf<std::shared_ptr<Choice>>().Pointer()->assign(&choice, CreateObject("Sample.Story.Commands.Jump")));
    EXPECT_EQ(choice, nullptr);

    // Assigning an empty ObjectPtr succeeds and sets null. The result of assign() tells whether
    // the object fitted, not whether the pointer now holds one.
    EXPECT_TRUE(ops.assign(&field, ObjectPtr()));
    EXPECT_TRUE(ops.isNull(&field));
    EXPECT_FALSE(ops.view(&field));

    // A described subclass that was never registered has no class to offer.
    field = std::make_shared<StrayCommand>();
    // The view is true because there is an object, yet its classInfo is null. Code that uses a
    // view must check the two separately.
    view = ops.view(&field);
    EXPECT_TRUE(view);
    EXPECT_EQ(view.classInfo, nullptr);
}

TEST_F(ReflectTest, ListMapAndOptionalOperations) {
    std::vector<std::string> list;
    // append() returns the address of the new element. A std::vector may move its elements when it
    // grows, so the value is written at once and element 2 is asked for afresh after the resize.
    const ListOps& listOps = *TypeOf<std::vector<std::string>>().List();
    *static_cast<std::string*>(listOps.append(&list)) = "a";
    listOps.resize(&list, 3);
    *static_cast<std::string*>(listOps.element(&list, 2)) = "c";
    // The resize from 1 to 3 adds two empty strings. Only the last is then written, which leaves
    // the middle one empty.
    EXPECT_EQ(list, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(listOps.size(&list), 3u);

    OrderedMap<std::string, std::int32_t> map;
    const MapOps& mapOps = *TypeOf<OrderedMap<std::string, std::int32_t>>().Map();
    std::string key = "one";
    std::int32_t value = 1;
    EXPECT_TRUE(mapOps.insert(&map, &key, &value));
    // Key and value are set again after the successful insertion, so the test does not rely on
    // what that call left in them. A refused insertion must leave the key intact, as checked
    // below.
    key = "one";
    value = 9;
    EXPECT_FALSE(mapOps.insert(&map, &key, &value));  // the first value of a key stays
    EXPECT_EQ(key, "one");
    EXPECT_EQ(map.at("one"), 1);
    bool inserted = false;
    key = "two";
    *static_cast<std::int32_t*>(mapOps.tryEmplace(&map, &key, &inserted)) = 2;
    EXPECT_TRUE(inserted);
    key = "two";
    // The key exists, so the call returns the address of the stored value. Reading 2 shows that it
    // was not replaced by a new zero.
    EXPECT_EQ(*static_cast<std::int32_t*>(mapOps.tryEmplace(&map, &key, &inserted)), 2);
    EXPECT_FALSE(inserted);
    // Positions follow the order of insertion: "one" is at 0 and "two" at 1.
    EXPECT_EQ(*static_cast<const std::string*>(mapOps.keyAt(&map, 1)), "two");
    EXPECT_EQ(*static_cast<const std::int32_t*>(mapOps.find(&map, &key)), 2);
    key = "three";
    EXPECT_EQ(mapOps.find(&map, &key), nullptr);

    std::optional<std::int32_t> optional;
    const OptionalOps& optionalOps = *TypeOf<std::optional<std::int32_t>>().Optional();
    // An empty optional has no value to point at, so the result must be checked before it is used.
    // emplace() makes a value and returns its address.
    EXPECT_EQ(optionalOps.value(&optional), nullptr);
    *static_cast<std::int32_t*>(optionalOps.emplace(&optional)) = 5;
    EXPECT_EQ(optional, 5);
    optionalOps.reset(&optional);
    EXPECT_FALSE(optional.has_value());
}

TEST_F(ReflectTest, ValueOperationsResetAndTemporaries) {
    MoveObjectXY xy;
    xy.scale = 4;
    xy.objectID = "hero";
    TypeOf<MoveObjectXY>().Reset(&xy);
    EXPECT_EQ(xy.scale, 1.0f);  // the constructor's default
    EXPECT_EQ(xy.objectID, "");

    std::shared_ptr<Command> pointer = std::make_shared<Jump>();
    // Resetting a pointer type clears the pointer and gives up its share of the Jump; it does not
    // reset the object behind it.
    TypeOf<std::shared_ptr<Command>>().Reset(&pointer);
    EXPECT_EQ(pointer, nullptr);

    // A temporary larger than the in-place buffer lives on the heap.
    ASSERT_GT(sizeof(Scene), 64u);
    // Should Scene ever shrink to 64 bytes or less, the size check above fails, instead of the
    // test passing without reaching the heap case.
    TempValue scene(TypeOf<Scene>());
    static_cast<Scene*>(scene.Get())->frames.assign(100, "frame");
    TempValue copy(TypeOf<Scene>());
    // Copies into a value that is already constructed. Both temporaries then own their frames, so
    // each can be destroyed on its own.
    TypeOf<Scene>().Copy(copy.Get(), scene.Get());
    EXPECT_EQ(static_cast<Scene*>(copy.Get())->frames.size(), 100u);
}

TEST_F(ReflectTest, EnumerationsByNumberAndByNameIgnoringCase) {
    const EnumInfo& orientation = EnumOf<Orientation>();
    EXPECT_EQ(orientation.Name(), "Sample.Story.Orientation");
    EXPECT_EQ(orientation.FindValue("landscape"), 1);
    EXPECT_EQ(orientation.FindValue("PORTRAIT"), 0);
    // Ignoring case does not mean accepting a prefix: "Land" is no match for Landscape.
    EXPECT_EQ(orientation.FindValue("Land"), std::nullopt);
    EXPECT_EQ(orientation.NameOf(1), "Landscape");
    EXPECT_EQ(orientation.NameOf(5), "");

    Orientation value = Orientation::Portrait;
    orientation.Set(&value, 1);
    EXPECT_EQ(value, Orientation::Landscape);
    orientation.Set(&value, 42);  // a number without a name is kept
    EXPECT_EQ(orientation.Get(&value), 42);

    const EnumInfo& tint = EnumOf<Tint>();
    EXPECT_FALSE(tint.IsSigned());
    EXPECT_EQ(tint.Size(), 1u);
    Tint cold = Tint::Cold;
    // The size and the sign both matter here. Read as a signed byte, 200 would come out as -56.
    EXPECT_EQ(tint.Get(&cold), 200);
    EXPECT_EQ(tint.ShortName(), "Tint");
}

// ---- registration and description errors ----

struct ClashA {
    int value = 0;
};
// A different C++ type from ClashA, but described under the same stored name, which is what
// provokes the clash.
struct ClashB {
    int value = 0;
};
struct Fresh {
    int value = 0;
};
void Describe(ClassBuilder<ClashA>& b) { b.Name("Sample.Clash").Field("value", &ClashA::value); }
void Describe(ClassBuilder<ClashB>& b) { b.Name("Sample.Clash").Field("value", &ClashB::value); }
// Clashes with neither of the others, since "Sample.Clash2" is a name of its own. It is the
// blameless class whose fate shows whether a failed call registered part of its list.
void Describe(ClassBuilder<Fresh>& b) { b.Name("Sample.Fresh").Alias("Sample.Clash2"); }

TEST_F(ReflectTest, RegisteringTwiceIsHarmlessButAClashFails) {
    // Taken at run time because other tests may already have added classes to the shared registry.
    std::size_t count = RegisteredClasses().size();
    RegisterSampleTypes();
    // Here the same class is repeated within one call, a different case from the repeated calls
    // around it.
    Register<Choice, Choice>();
    EXPECT_EQ(RegisteredClasses().size(), count);

    // A clash leaves its trace in a registry, so it is made in one of the test's own, fresh
    // each time the test runs.
    ClassRegistry registry;
    Register<Choice, Choice>(registry);
    Register<Choice>(registry);
    // Choice brings in its base Command, listed after it. The second registration adds nothing.
    EXPECT_EQ(registry.Classes(), (std::vector<const ClassInfo*>{&ClassOf<Choice>(), &ClassOf<Command>()}));
    Register<ClashA>(registry);
    try {
        // Fresh is named before the clashing class, so a registry that added classes one by one
        // would already hold it when the error is raised.
        Register<Fresh, ClashB>(registry);
        FAIL() << "no error for two classes under one name";
    } catch (const std::logic_error& error) {
        std::string text = error.what();
        EXPECT_NE(text.find("'Sample.Clash'"), std::string::npos) << text;
        EXPECT_NE(text.find("ClashA"), std::string::npos) << text;
        EXPECT_NE(text.find("ClashB"), std::string::npos) << text;
    }
    // The class that took the name first keeps it.
    EXPECT_EQ(registry.Find("Sample.Clash"), &ClassOf<ClashA>());
    EXPECT_EQ(registry.Find("Sample.Fresh"), nullptr);  // all or nothing
    EXPECT_EQ(registry.Find(typeid(Fresh)), nullptr);
    // Registering Fresh on its own works now, so the failed call left neither its name nor its
    // alias taken.
    Register<Fresh>(registry);
    EXPECT_EQ(registry.Find("Sample.Clash2"), &ClassOf<Fresh>());
    EXPECT_EQ(registry.Find(typeid(Fresh)), &ClassOf<Fresh>());

    // The app's registry knew none of it; a clash within one call leaves it as it was.
    EXPECT_EQ(FindClass("Sample.Clash"), nullptr);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma between the template arguments.
    EXPECT_THROW((Register<ClashA, ClashB>()), std::logic_error);
    EXPECT_EQ(FindClass("Sample.Clash"), nullptr);
    EXPECT_EQ(FindClass(typeid(ClashA)), nullptr);
    EXPECT_EQ(RegisteredClasses().size(), count);
}

struct TwiceNamed {
    int a = 0;
    int b = 0;
};
struct SameIndex {
    int a = 0;
    int b = 0;
};
struct SameKey {
    int a = 0;
    int b = 0;
};
struct Nameless {
    int a = 0;
};
// Has no repeated name of its own. The conflict comes from describing a field as id, which Command
// already contributes.
struct Repeats : Command {
    std::string other;
};
void Describe(ClassBuilder<TwiceNamed>& b) {
    b.Name("Sample.TwiceNamed").Field("a", &TwiceNamed::a).Field("a", &TwiceNamed::b);
}
void Describe(ClassBuilder<SameIndex>& b) {
    // Only b is given an index. It meets the 0 that a gets by default from its position.
    b.Name("Sample.SameIndex").Field("a", &SameIndex::a).Field("b", &SameIndex::b).Index(0);
}
void Describe(ClassBuilder<SameKey>& b) {
    // The first field's key defaults to its name, so giving b the key "a" makes two fields claim
    // it.
    b.Name("Sample.SameKey").Field("a", &SameKey::a).Field("b", &SameKey::b).Key("a");
}
void Describe(ClassBuilder<Nameless>& b) { b.Field("a", &Nameless::a); }
void Describe(ClassBuilder<Repeats>& b) { b.Name("Sample.Repeats").Base<Command>().Field("id", &Repeats::other); }

// Asking for the class table builds it, which is where a faulty description throws. The result is
// the message, or "no error" so that a missing failure shows up as a readable mismatch. Exceptions
// of other types pass through and fail the test.
template <class T>
std::string DescribeError() {
    try {
        ClassOf<T>();
    } catch (const std::logic_error& error) {
        return error.what();
    }
    return "no error";
}

TEST_F(ReflectTest, FaultyDescriptionsFailClearly) {
    EXPECT_EQ(DescribeError<TwiceNamed>(), "reflect: class 'Sample.TwiceNamed': the field 'a' is declared twice");
    EXPECT_EQ(DescribeError<Repeats>(), "reflect: class 'Sample.Repeats': the field 'id' is declared twice");
    EXPECT_EQ(DescribeError<SameKey>(), "reflect: class 'Sample.SameKey': the wire key 'a' is declared twice");
    EXPECT_EQ(DescribeError<SameIndex>(), "reflect: class 'Sample.SameIndex': 'b' and 'a' have the wire index 0");
    // Checks a part of the message only, since this class has no stored name that the text could
    // quote.
    EXPECT_NE(DescribeError<Nameless>().find("without a stored name"), std::string::npos);
    // The failure repeats on every use instead of leaving a half-built table.
    EXPECT_EQ(DescribeError<TwiceNamed>(), "reflect: class 'Sample.TwiceNamed': the field 'a' is declared twice");
}

// ---- threads ----

struct Lazy {
    std::int32_t a = 0;
    // Refers back to Lazy itself, so building its table meets the same class again before the
    // table is finished.
    std::vector<std::shared_ptr<Lazy>> children;
};
// No other test here uses this class, so its table can be built for the first time while several
// threads ask for it.
void Describe(ClassBuilder<Lazy>& b) { b.Name("Sample.Lazy").Field("a", &Lazy::a).Field("children", &Lazy::children); }

// Each number gives a separate class with its own stored name, such as "Sample.Many4" for 4. That
// supplies new classes to register while other threads are looking names up.
template <int N>
struct Many {
    int value = 0;
};
template <int N>
void Describe(ClassBuilder<Many<N>>& b) {
    b.Name("Sample.Many" + std::to_string(N)).Field("value", &Many<N>::value);
}

TEST_F(ReflectTest, TablesAreBuiltAndLookedUpFromManyThreads) {
    std::atomic<bool> start{false};
    // Threads count their failures here and the main thread checks the total once, after the join.
    // It is atomic because several threads may add to it at the same time.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run.
        // The rest is captured by reference and outlives them, since they are joined below.
        threads.emplace_back([&, t] {
            // Holds the threads back until all eight exist. Otherwise the first could finish
            // before the last is created, and little would overlap.
            while (!start.load()) {
            }
            const ClassInfo* lazy = &ClassOf<Lazy>();
            if (lazy->FindField("children") == nullptr) ++wrong;
            // Two threads change the registry while the others read it. Their lists do not share a
            // class, so both calls must succeed.
            if (t == 0) Register<Many<0>, Many<1>, Many<2>>();
            if (t == 1) Register<Many<3>, Many<4>, Many<5>>();
            // With two lookups a round, the eight threads make 32000 in all, enough to overlap
            // with the registrations above.
            for (int i = 0; i < 2000; ++i) {
                if (FindClass("Sample.Story.Commands.Jump") != &ClassOf<Jump>()) ++wrong;
                if (FindClass(typeid(Choice)) != &ClassOf<Choice>()) ++wrong;
            }
        });
    }
    // Must come before the joins: the threads spin until the flag is set, so joining first would
    // wait forever.
    start = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Registered by thread 1, and visible to the main thread after the join.
    EXPECT_EQ(FindClass("Sample.Many4"), &ClassOf<Many<4>>());
    EXPECT_EQ(TypeOf<std::vector<std::shared_ptr<Lazy>>>().FullName(),
              "System.Collections.Generic.List`1[[Sample.Lazy]]");
}

}  // namespace
}  // namespace Taleweave::Common
