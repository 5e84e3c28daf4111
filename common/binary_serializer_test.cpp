/*
 * Checks BinarySerializer in both directions: the exact bytes it writes, the values it reads back,
 * and how it ends on images that don't fit the reader's types or are broken. Images come from
 * three sources: Serialize on live records, the untyped tree writer through Obj and Image, and
 * PayloadWriter followed by PackImage where neither writer would produce the bytes wanted. Most
 * reads then go through the typed reader, the untyped one, or both, while a Messages object
 * gathers what the reader reports on the way. The fixture registers the shared record types before
 * the first test, since stored type names are looked up in that registry.
 */
#include "common/binary_serializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "common/compression.h"
#include "common/testing/refused.h"
#include "common/testing/serializer_test_records.h"

namespace Taleweave::Common {
namespace {

using namespace SerializerTest;
using Testing::Refused;
using Bytes = std::vector<std::uint8_t>;

// Turns pairs of hex digits into bytes, skipping spaces between pairs, so both "54 42" and "5442"
// give two bytes. A pair that starts with something other than a hex digit makes std::stoi throw,
// which fails the test using it.
Bytes Hex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

const Bytes kPointImage = Hex(
    "54 42 53 44 02 00 25 00 00 00 96 9F 33 4F "
    "01 00 00 00 0A 44 65 6D 6F 2E 50 6F 69 6E 74 02 05 6C 61 62 65 6C 01 78 00 00 00 00 00 FA 01 61 F8 03 00 00 00");

WriteOptions Uncompressed() {
    WriteOptions options;
    options.compression = Compression::NoCompression;
    return options;
}

// Collects reader messages.
struct Messages {
    std::vector<std::string> list;
    // The callback keeps a pointer to this object, so the Messages must outlive each read made
    // with these options and must not be moved or copied in the meantime.
    ReadOptions Options() {
        ReadOptions options;
        options.onError = [this](std::string_view m) { list.emplace_back(m); };
        return options;
    }
};

// Writes a tree as an uncompressed image. The optional is dereferenced unchecked, so pass only
// trees the writer accepts: one with more than 127 class types gives none.
Bytes Image(const StoredValue& root) { return *WriteStoredValue(root, Compression::NoCompression); }

// Members are kept in the order given, which is also the order the reader meets them in. Tests
// rely on this to place a good member after a bad one.
StoredObject Obj(std::string type, std::vector<std::pair<std::string, StoredValue>> members) {
    return StoredObject{std::move(type), std::move(members)};
}

class BinarySerializerTest : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite, so the tests can run in any
    // order or alone and still find the types by their stored names.
    static void SetUpTestSuite() { RegisterSerializerTestTypes(); }
};

TEST_F(BinarySerializerTest, WritesTheFormatExampleExactly) {
    Point p;
    p.x = 3;
    p.label = "a";
    EXPECT_EQ(BinarySerializer::Serialize(p, Uncompressed()), kPointImage);
    // The untyped writer gives the same bytes from the tree.
    EXPECT_EQ(Image(Obj("Demo.Point", {{"label", "a"}, {"x", 3}})), kPointImage);
}

TEST_F(BinarySerializerTest, ReadsTheFormatExample) {
    auto p = BinarySerializer::Deserialize<Point>(kPointImage);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)->x, 3);
    EXPECT_EQ((*p)->label, "a");
    auto tree = BinarySerializer::DeserializeUntyped(kPointImage);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, StoredValue(Obj("Demo.Point", {{"label", "a"}, {"x", 3}})));
}

// An absent root is still a complete image: no types, an empty text pool and a single null byte as
// the root value, nine payload bytes in all. SerializeNull and a null shared_ptr must give the
// same bytes.
TEST_F(BinarySerializerTest, AbsentRoot) {
    const Bytes payload = Hex("00 00 00 00 00 00 00 00 FF");
    Bytes expected = Hex("54 42 53 44 02 00 09 00 00 00");
    const std::uint32_t crc = Crc32(payload);
    // The checksum covers the payload and is stored low byte first: the shifts are 0, 8, 16 and
    // 24.
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(BinarySerializer::SerializeNull(Uncompressed()), expected);
    EXPECT_EQ(BinarySerializer::Serialize(std::shared_ptr<Point>(), Uncompressed()), expected);
    Messages m;
    // The typed reader has no object to return, so it fails, but an absent root is no damage and
    // no message is sent. The untyped reader succeeds with a null value instead.
    EXPECT_FALSE(BinarySerializer::Deserialize<Point>(expected, m.Options()));
    EXPECT_TRUE(m.list.empty());
    EXPECT_TRUE(BinarySerializer::DeserializeUntyped(expected)->IsNull());
}

TEST_F(BinarySerializerTest, VersionOneAndAWrongCrcReadNormally) {
    // A version 1 header is just the four magic bytes and the version. The payload follows at
    // once, with no compression byte, length or checksum, so it is copied here from offset 14 of
    // the version 2 image.
    Bytes v1 = {0x54, 0x42, 0x53, 0x44, 0x01};
    v1.insert(v1.end(), kPointImage.begin() + 14, kPointImage.end());
    EXPECT_EQ(BinarySerializer::Deserialize<Point>(v1).value()->label, "a");
    Bytes badCrc = kPointImage;
    // Flips each bit in the first checksum byte; the next line replaces the low byte of the
    // length, 37, by 99. The image still reads, so neither field can be relied on to detect
    // damage.
    badCrc[10] ^= 0xFF;
    badCrc[6] = 99;  // the length is not checked either
    EXPECT_EQ(BinarySerializer::Deserialize<Point>(badCrc).value()->x, 3);
}

// Fills the members so that one round trip meets the awkward cases: "shared" occurs four times and
// is therefore pooled, commands holds a null between objects of different subclasses, grid has an
// empty row, and the same jump object is referred to from two members.
Everything Sample() {
    Everything e;
    e.flag = true;
    e.i8 = -5;
    e.u8 = 200;
    e.i16 = -2;
    e.u16 = 60000;
    e.ch = u'\u00e9';
    e.i32 = -123456;
    e.f = 0.3f;
    e.text = "shared";
    e.orientation = Orientation::Landscape;
    e.numbers = {1, 2, 3};
    e.words = {"shared", "b", "shared"};
    e.table.insert({"k1", "v1"});
    e.table.insert({"k2", "shared"});
    e.weights.insert({7, 0.5f});
    e.point.x = 9;
    e.point.label = "p";
    auto say = std::make_shared<Say>();
    say->id = "c1";
    say->startTime = 1.5f;
    say->text = "Hello";
    say->speaker = "Ann";
    auto wait = std::make_shared<Wait>();
    wait->id = "c2";
    wait->seconds = 2;
    auto jump = std::make_shared<Jump>();
    jump->id = "c3";
    jump->target = "c1";
    jump->keepState = true;
    e.command = jump;
    e.commands = {say, wait, nullptr, jump};
    e.maybe = 4;
    e.grid = {{1}, {}, {2, 3}};
    e.SetTitle("A title");
    return e;
}

// The ASSERT lines return from this function only, so a caller carries on after one fails. They
// stand before the indexing and dereferencing that depend on them.
void ExpectSample(const Everything& e) {
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.i8, -5);
    EXPECT_EQ(e.u8, 200);
    EXPECT_EQ(e.i16, -2);
    EXPECT_EQ(e.u16, 60000);
    EXPECT_EQ(e.ch, u'\u00e9');
    EXPECT_EQ(e.i32, -123456);
    // Exact comparison is right here, because a float is stored with its own four bytes and not as
    // text.
    EXPECT_EQ(e.f, 0.3f);
    EXPECT_EQ(e.text, "shared");
    EXPECT_EQ(e.orientation, Orientation::Landscape);
    EXPECT_EQ(e.numbers, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(e.words, (std::vector<std::string>{"shared", "b", "shared"}));
    EXPECT_EQ(e.table, (OrderedMap<std::string, std::string>{{"k1", "v1"}, {"k2", "shared"}}));
    EXPECT_EQ(e.weights.at(7), 0.5f);
    EXPECT_EQ(e.point.x, 9);
    EXPECT_EQ(e.point.label, "p");
    ASSERT_EQ(e.commands.size(), 4u);
    // Subclasses in a polymorphic list come back as themselves.
    auto say = std::dynamic_pointer_cast<Say>(e.commands[0]);
    ASSERT_TRUE(say);
    EXPECT_EQ(say->id, "c1");
    EXPECT_EQ(say->startTime, 1.5f);
    EXPECT_EQ(say->text, "Hello");
    EXPECT_EQ(say->speaker, "Ann");
    auto wait = std::dynamic_pointer_cast<Wait>(e.commands[1]);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->seconds, 2.0f);
    EXPECT_EQ(e.commands[2], nullptr);
    auto jump = std::dynamic_pointer_cast<Jump>(e.commands[3]);
    ASSERT_TRUE(jump);
    EXPECT_TRUE(jump->keepState);
    EXPECT_EQ(jump->target, "c1");
    auto single = std::dynamic_pointer_cast<Jump>(e.command);
    ASSERT_TRUE(single);
    EXPECT_NE(single, jump);  // objects are stored by value: two copies come back
    EXPECT_EQ(e.maybe, 4);
    EXPECT_EQ(e.grid, (std::vector<std::vector<std::int32_t>>{{1}, {}, {2, 3}}));
    EXPECT_EQ(e.Title(), "A title");
}

// Runs the three compressions with both ways of storing enumerations, six images in all, and
// expects the same object back each time without a message.
TEST_F(BinarySerializerTest, RoundTripsUnderEveryCompression) {
    const Everything sample = Sample();
    for (const auto compression :
         {Compression::NoCompression, Compression::ZlibCompression, Compression::DeflateCompression}) {
        for (const bool enumsAsStrings : {false, true}) {
            WriteOptions options;
            options.compression = compression;
            options.enumsAsStrings = enumsAsStrings;
            const auto image = BinarySerializer::Serialize(sample, options);
            ASSERT_TRUE(image);
            EXPECT_EQ((*image)[5], static_cast<std::uint8_t>(compression));
            Messages m;
            auto back = BinarySerializer::Deserialize<Everything>(*image, m.Options());
            ASSERT_TRUE(back);
            ExpectSample(**back);
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(m.list.empty()) << m.list.front();
        }
    }
}

TEST_F(BinarySerializerTest, DefaultPackingIsZlib) {
    const auto image = *BinarySerializer::Serialize(Point{});
    EXPECT_EQ(image[5], 1);
    // The packed data starts after the 14 header bytes. The last argument bounds the output, far
    // above the 36 bytes expected: the 37-byte example payload less its one-letter label.
    const auto inflated = Inflate(std::span(image).subspan(14), DeflateFormat::Zlib, 1000);
    EXPECT_TRUE(inflated.complete);
    EXPECT_EQ(inflated.bytes.size(), 36u);  // the example with an empty label
    WriteOptions bad;
    // A value outside the enumeration. The call returns none for it and does not throw, unlike the
    // failures that depend on the data being written.
    bad.compression = static_cast<Compression>(3);
    EXPECT_FALSE(BinarySerializer::Serialize(Point{}, bad));
}

TEST_F(BinarySerializerTest, ValueEncodings) {
    // Cuts off the 14 header bytes, so each expectation below starts with the number of type
    // records, then the number of pooled texts, then the root value, whose first byte gives its
    // kind.
    const auto payloadOf = [](const auto& value, bool enumsAsStrings = false) {
        WriteOptions options = Uncompressed();
        options.enumsAsStrings = enumsAsStrings;
        const auto image = *BinarySerializer::Serialize(value, options);
        return Bytes(image.begin() + 14, image.end());
    };
    EXPECT_EQ(payloadOf(true), Hex("00000000 00000000 F8 01000000"));
    // Narrow integers are widened to 32 bits with their sign, low byte first: -2 becomes FE FF FF
    // FF. A bool and an enumeration stored by number use the same form.
    EXPECT_EQ(payloadOf(std::int16_t{-2}), Hex("00000000 00000000 F8 FEFFFFFF"));
    EXPECT_EQ(payloadOf(Orientation::Landscape), Hex("00000000 00000000 F8 01000000"));
    // Text that occurs once is written in place; twice, both are pooled under one index.
    EXPECT_EQ(payloadOf(std::vector<std::string>{"x"}), Hex("00000000 00000000 FC 01000000 FA 01 78"));
    // Pool indexes follow the first occurrence and not the alphabet: "b" is met first and gets 0,
    // "a" gets 1.
    EXPECT_EQ(payloadOf(std::vector<std::string>{"b", "a", "b", "a"}),
              Hex("00000000 02000000 01 62 01 61 FC 04000000 FB 00 FB 01 FB 00 FB 01"));
    // With enumsAsStrings the names count as texts too, so a name used twice is pooled once and
    // referred to twice.
    EXPECT_EQ(payloadOf(std::vector<Orientation>{Orientation::Landscape, Orientation::Landscape}, true),
              Hex("00000000 01000000 09 4C616E647363617065 FC 02000000 FB 00 FB 00"));
    // Map keys count as texts of the graph.
    OrderedMap<std::string, std::string> map{{"k", "v"}, {"v", "k"}};
    // "k" and "v" each occur once as a key and once as a value. Counted together that makes two,
    // so both are pooled; each pair is written as key, then value.
    EXPECT_EQ(payloadOf(map), Hex("00000000 02000000 01 6B 01 76 FD 02000000 FB 00 FB 01 FB 01 FB 00"));
    // A class without members is its code alone; floats are little-endian IEEE.
    EXPECT_EQ(payloadOf(Empty{}), Hex("01000000 0A 44656D6F2E456D707479 00 00000000 00"));
    EXPECT_EQ(payloadOf(1.0f), Hex("00000000 00000000 F9 0000803F"));
}

TEST_F(BinarySerializerTest, UnsupportedNumberTypesFailTheCall) {
    try {
        // Failure shows up as an exception here, not as an empty optional. The message gives the
        // member's type under its System name.
        BinarySerializer::Serialize(Wide{});
        FAIL() << "no failure";
    } catch (const SerializationError& e) {
        EXPECT_EQ(std::string(e.what()), "BinarySerializer: unsupported type System.Int64");
    }
    EXPECT_THROW(BinarySerializer::Serialize(2.0), SerializationError);
    EXPECT_THROW(BinarySerializer::Serialize(std::uint32_t{1}), SerializationError);
    // Never met as a value: no failure.
    EXPECT_TRUE(BinarySerializer::Serialize(std::vector<std::int64_t>{}));
}

// Each N makes a distinct class, which is a cheap way to get as many class types as the limit test
// needs.
template <int N>
struct Many : Command {};
template <int N>
void Describe(ClassBuilder<Many<N>>& b) {
    // The keyword template is required because the type of b depends on N; without it the < after
    // Base would be parsed as less-than.
    b.Name("Demo.Many" + std::to_string(N)).template Base<Command>();
}

// Expands the index pack twice: first to register the classes 0 to sizeof...(I) - 1, then to
// create one object of each, held as its base class.
template <std::size_t... I>
std::vector<std::shared_ptr<Command>> ManyCommands(std::index_sequence<I...>) {
    Register<Many<static_cast<int>(I)>...>();
    return {std::make_shared<Many<static_cast<int>(I)>>()...};
}

// The limit counts distinct class types, not objects. The first 127 objects, each of its own
// class, are written and read back; adding the 128th makes Serialize return none.
TEST_F(BinarySerializerTest, AtMost127ClassTypes) {
    auto commands = ManyCommands(std::make_index_sequence<128>());
    std::vector<std::shared_ptr<Command>> first127(commands.begin(), commands.begin() + 127);
    const auto image = BinarySerializer::Serialize(first127, Uncompressed());
    ASSERT_TRUE(image);
    EXPECT_EQ(BinarySerializer::Deserialize<std::vector<std::shared_ptr<Command>>>(*image)->size(), 127u);
    EXPECT_FALSE(BinarySerializer::Serialize(commands, Uncompressed()));

    // A table of 128 records: the typed reader refuses it, the untyped one reads it.
    StoredValue::List objects;
    for (int i = 0; i < 128; ++i) objects.emplace_back(Obj("T" + std::to_string(i), {}));
    StoredValue tree(std::move(objects));
    const auto wide = WriteStoredValue(tree, Compression::NoCompression);
    EXPECT_FALSE(wide);  // the writer keeps to the limit too
    // Build the 128-record image by hand.
    ObjectImage::PayloadWriter w;
    // PayloadWriter applies no limit of its own here, which is what makes a table of 128 records
    // possible. The names T0 to T127 let the last one be recognised after reading.
    std::vector<ObjectImage::TypeRecord> records(128);
    for (int i = 0; i < 128; ++i) records[static_cast<std::size_t>(i)].typeName = "T" + std::to_string(i);
    w.TypeTable(records);
    w.StringPool({});
    // A class value starts with the index of its type record. 127 selects the last one, T127,
    // which has no members, so this one byte is the whole object.
    w.Byte(127);
    const Bytes extended = *ObjectImage::PackImage(w.Bytes(), Compression::NoCompression);
    Messages m;
    EXPECT_FALSE(BinarySerializer::Deserialize<Point>(extended, m.Options()));
    // The typed reader gives up because of the size of the type table, whatever the root is. The
    // line break at the end belongs to the message.
    EXPECT_EQ(m.list, std::vector<std::string>{"unimplemented extended types 128 > 127\n"});
    auto untyped = BinarySerializer::DeserializeUntyped(extended);
    ASSERT_TRUE(untyped && untyped->AsObject());
    EXPECT_EQ(untyped->AsObject()->typeName, "T127");
}

TEST_F(BinarySerializerTest, PoolIndexWidthFollowsThePoolSize) {
    // The counts lie on both sides of each change of width. With 255 texts an index takes one
    // byte. With 256 it takes two, although the highest index, 255, would still fit in one. The
    // same step comes between 65535 and 65536, where the width goes from two bytes to four.
    for (const std::size_t n : {std::size_t{255}, std::size_t{256}, std::size_t{65535}, std::size_t{65536}}) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < n; ++i) texts.push_back("t" + std::to_string(i));
        // Each text must occur twice to enter the pool at all. Since they are first met in order,
        // text i gets index i.
        std::vector<std::string> twice = texts;
        twice.insert(twice.end(), texts.begin(), texts.end());
        const auto image = *BinarySerializer::Serialize(twice, Uncompressed());
        const std::size_t width = n < 256 ? 1 : (n < 65536 ? 2 : 4);
        // The last value is the reference to text n - 1.
        ASSERT_GT(image.size(), width + 1);
        // The image ends with the code byte followed by `width` index bytes, so the code is found
        // by counting back from the end. For n = 256 the last three bytes are the code, FF and 00.
        EXPECT_EQ(image[image.size() - width - 1], ObjectImage::kPooledStringCode) << n;
        std::uint32_t index = 0;
        for (std::size_t b = 0; b < width; ++b)
            index |= static_cast<std::uint32_t>(image[image.size() - width + b]) << (8 * b);
        EXPECT_EQ(index, n - 1) << n;
        EXPECT_EQ(BinarySerializer::Deserialize<std::vector<std::string>>(image).value(), twice) << n;
        EXPECT_EQ(*BinarySerializer::DeserializeUntyped(image)->AsList()->back().AsString(), texts.back());
    }
}

TEST_F(BinarySerializerTest, HeaderMessages) {
    const struct {
        Bytes image;
        const char* message;
    } cases[] = {
        {Hex("54 42 53 44 02 00 00"), "unsupported format"},
        {Hex("00 42 53 44 02 00 00 00 00 00 00 00 00 00"), "unsupported format"},
        {Hex("54 42 53 44 03 00 00 00 00 00 00 00 00 00"), "unsupported version 3"},
        {Hex("54 42 53 44 00 00 00 00 00 00 00 00 00 00"), "unsupported version 0"},
        {Hex("54 42 53 44 02 05 00 00 00 00 00 00 00 00"), "unsupported compression 5"},
        {Hex("54 42 53 44 02 01 00 00 00 00 00 00 00 00 FF FF FF FF"), "unable to decompress data"},
        {Hex("54 42 53 44 02 02 00 00 00 00 00 00 00 00 FF FF FF FF"), "unable to decompress data"},
    };
    // Both readers must report the reason exactly once, and ReadStoredValue must give the same
    // words as its error. The first case has 7 bytes, too few for the 14 of a version 2 header; in
    // the last two, the bytes after the header cannot be unpacked.
    for (const auto& c : cases) {
        Messages typed;
        EXPECT_FALSE(BinarySerializer::Deserialize<Point>(c.image, typed.Options()));
        EXPECT_EQ(typed.list, std::vector<std::string>{c.message});
        Messages untyped;
        EXPECT_FALSE(BinarySerializer::DeserializeUntyped(c.image, untyped.Options()));
        EXPECT_EQ(untyped.list, std::vector<std::string>{c.message});
        EXPECT_EQ(ReadStoredValue(c.image).error(), c.message);
    }
    Messages none;
    EXPECT_FALSE(BinarySerializer::Deserialize<Point>(std::optional<Bytes>(), none.Options()));
    EXPECT_TRUE(none.list.empty());
}

TEST_F(BinarySerializerTest, InflatingIsBounded) {
    // 1048576 zero bytes, 256 times the limit of 4096 set below. Going over the limit gives the
    // same message as data that cannot be unpacked, so the message alone doesn't tell the two
    // apart.
    const Bytes zeros(1 << 20, 0);
    auto bomb = *ObjectImage::PackImage(zeros, Compression::DeflateCompression);
    Messages m;
    ReadOptions options = m.Options();
    options.limits.maxPayloadBytes = 4096;
    EXPECT_FALSE(BinarySerializer::DeserializeUntyped(bomb, options));
    EXPECT_EQ(m.list, std::vector<std::string>{"unable to decompress data"});
}

// Members are matched by stored name. The stored label that PointOnlyX lacks is dropped in
// silence, and the member that the image lacks keeps the value its constructor gave it, here 77.
// Both reads share one Messages, so the last check covers both.
TEST_F(BinarySerializerTest, MembersAddedOrRemovedBetweenWriterAndReader) {
    // The image's record lists label and x.
    const Bytes onlyX = Image(Obj("Demo.PointOnlyX", {{"label", "a"}, {"x", 3}}));
    Messages m;
    auto x = BinarySerializer::Deserialize<PointOnlyX>(onlyX, m.Options());
    ASSERT_TRUE(x);
    EXPECT_EQ((*x)->x, 3);
    const Bytes extra = Image(Obj("Demo.PointExtra", {{"label", "a"}, {"x", 3}}));
    auto e = BinarySerializer::Deserialize<PointExtra>(extra, m.Options());
    ASSERT_TRUE(e);
    EXPECT_EQ((*e)->label, "a");
    EXPECT_EQ((*e)->x, 3);
    EXPECT_EQ((*e)->extra, 77);
    EXPECT_TRUE(m.list.empty());
}

TEST_F(BinarySerializerTest, ConversionsIntoMembers) {
    // Builds an Everything image with just these three members, so that each check can vary one
    // and leave the others at zero.
    const auto read = [](StoredValue flag, StoredValue i32, StoredValue orientation) {
        return BinarySerializer::Deserialize<Everything>(
            Image(Obj("Demo.Everything", {{"flag", flag}, {"i32", i32}, {"orientation", orientation}})));
    };
    // A bool is read as "greater than zero" and not as "not zero": 2 gives true, -1 gives false.
    EXPECT_TRUE(read(2, 0, 0).value()->flag);
    EXPECT_FALSE(read(-1, 0, 0).value()->flag);
    // Floats lose their fraction towards zero, so -2.9 gives -2 and not -3. A value too large for
    // the member stops at its maximum: 1e20 gives 2147483647. In C++ a plain cast of such a value
    // would be undefined.
    EXPECT_EQ(read(0, 2.9f, 0).value()->i32, 2);
    EXPECT_EQ(read(0, -2.9f, 0).value()->i32, -2);
    EXPECT_EQ(read(0, 1e20f, 0).value()->i32, 2147483647);
    // Enumeration names match without regard to case. A number works as well, whichever way the
    // writer stored it.
    EXPECT_EQ(read(0, 0, "landscape").value()->orientation, Orientation::Landscape);
    EXPECT_EQ(read(0, 0, 1).value()->orientation, Orientation::Landscape);
    // An integer fits float, 64-bit and narrower members.
    auto e = BinarySerializer::Deserialize<Everything>(
        Image(Obj("Demo.Everything", {{"f", 4}, {"i16", -300}, {"u8", 255}, {"ch", 0x41}})));
    EXPECT_EQ((*e)->f, 4.0f);
    EXPECT_EQ((*e)->i16, -300);
    EXPECT_EQ((*e)->u8, 255);
    EXPECT_EQ((*e)->ch, u'A');
    // An absent value resets a member to its default.
    auto reset = BinarySerializer::Deserialize<Everything>(
        Image(Obj("Demo.Everything", {{"i32", StoredValue()}, {"Title", StoredValue()}, {"maybe", 5}})));
    // A stored null is not the same as a missing member: the null overwrites the member with the
    // default of its type, while a missing one is left as constructed.
    EXPECT_EQ((*reset)->i32, 0);
    EXPECT_EQ((*reset)->Title(), "");
    EXPECT_EQ((*reset)->maybe, 5);
}

TEST_F(BinarySerializerTest, SteppedOverProblemsAreReportedAndTheReadGoesOn) {
    // In each case the bad member is followed by "text". If the reader took too few or too many
    // bytes for the value it steps over, everything after it would be misread, so getting "after"
    // back shows that the position was kept. The messages are compared in order and in number.
    const struct {
        StoredValue root;
        std::vector<std::string> messages;
    } cases[] = {
        {Obj("Demo.Everything", {{"i32", "text"}, {"text", "after"}}), {"Invalid cast: String to Int32 in i32"}},
        {Obj("Demo.Everything", {{"u8", 300}, {"text", "after"}}), {"Invalid cast: Int32 to Byte in u8"}},
        {Obj("Demo.Everything", {{"i32", StoredValue::List{1, 2}}, {"text", "after"}}),
         {"Array deserialisation failed: Int32 is not an array nor list"}},
        {Obj("Demo.Everything", {{"i32", StoredValue::Dictionary{{1, 2}}}, {"text", "after"}}),
         {"Dictionary deserialisation failed: Int32 is not a dictionary"}},
        {Obj("Demo.Everything", {{"numbers", StoredValue::List{1, "two", 3}}, {"text", "after"}}),
         {"Invalid cast: String to Int32 in list"}},
        {Obj("Demo.Everything",
             {{"table", StoredValue::Dictionary{{"k", "first"}, {"k", "second"}}}, {"text", "after"}}),
         {"Invalid cast: String to String in dictionary"}},
        {Obj("Demo.Everything",
             {{"point", Obj("Demo.Lost", {{"x", 1}, {"y", StoredValue::List{1}}})}, {"text", "after"}}),
         // Skipping the lost object's list reports that it has no target.
         {"type not found: Demo.Lost", "Array deserialisation failed:  is not an array nor list"}},
        {Obj("Demo.Everything", {{"point", Obj("Demo.PointOnlyX", {{"x", 1}})}, {"text", "after"}}),
         {"Invalid cast: PointOnlyX to Point in point"}},
        {Obj("Demo.Everything", {{"unknownMember", StoredValue::List{1}}, {"text", "after"}}),
         {"Array deserialisation failed:  is not an array nor list"}},
    };
    for (const auto& c : cases) {
        Messages m;
        auto e = BinarySerializer::Deserialize<Everything>(Image(c.root), m.Options());
        ASSERT_TRUE(e);
        EXPECT_EQ(m.list, c.messages);
        EXPECT_EQ((*e)->text, "after");
    }
    // The first value of a repeated key stays; failed elements keep their default.
    Messages m;
    auto e = BinarySerializer::Deserialize<Everything>(
        Image(Obj("Demo.Everything", {{"table", StoredValue::Dictionary{{"k", "first"}, {"k", "second"}}},
                                      {"numbers", StoredValue::List{1, "two", 3}}})),
        m.Options());
    // The repeated key is what the odd message "String to String in dictionary" above stands for:
    // the second pair is read and dropped.
    EXPECT_EQ((*e)->table.at("k"), "first");
    // The element that could not be converted still takes its place, so the 3 stays at index 2 and
    // does not move up.
    EXPECT_EQ((*e)->numbers, (std::vector<std::int32_t>{1, 0, 3}));

    // A root of another type.
    Messages root;
    // The same mismatch that is stepped over inside an object ends the read at the root, since
    // there is nothing left to return. It is reported to onError as well.
    EXPECT_FALSE(BinarySerializer::Deserialize<Point>(Image("text"), root.Options()));
    EXPECT_EQ(root.list, std::vector<std::string>{"Invalid cast: String to Point"});
    Messages list;
    EXPECT_FALSE(BinarySerializer::Deserialize<Point>(Image(Obj("Demo.PointOnlyX", {})), list.Options()));
    EXPECT_EQ(list.list, std::vector<std::string>{"Invalid cast: PointOnlyX to Point"});

    // A negative list count.
    ObjectImage::PayloadWriter w;
    w.TypeTable({});
    w.StringPool({});
    w.Byte(ObjectImage::kListCode);
    w.Int32(-1);
    Messages negative;
    EXPECT_FALSE(BinarySerializer::Deserialize<std::vector<std::int32_t>>(
        *ObjectImage::PackImage(w.Bytes(), Compression::NoCompression), negative.Options()));
    EXPECT_EQ(negative.list, std::vector<std::string>{"Unable to instantiate array of type System.Int32"});
}

TEST_F(BinarySerializerTest, UnknownClassesWithAndWithoutAResolver) {
    // The unregistered class stands between two known ones, so the last element shows whether its
    // data was passed over correctly.
    const StoredValue root = StoredValue::List{
        Obj("Demo.Commands.Say", {{"id", "a"}, {"text", "one"}}),
        Obj("Old.Commands.Sing", {{"id", "b"}, {"startTime", 2.5f}, {"melody", StoredValue::List{1, 2}}}),
        Obj("Demo.Commands.Wait", {{"id", "c"}, {"seconds", 1.0f}}),
    };
    const Bytes image = Image(root);
    using Commands = std::vector<std::shared_ptr<Command>>;

    Messages without;
    auto plain = BinarySerializer::Deserialize<Commands>(image, without.Options());
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 3u);
    // The list keeps its length of three, with a null where the object could not be created. The
    // members of that object are still read through, which is where the second message, about
    // melody, comes from.
    EXPECT_EQ((*plain)[1], nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Wait>((*plain)[2])->seconds, 1.0f);
    EXPECT_EQ(without.list, (std::vector<std::string>{"type not found: Old.Commands.Sing",
                                                      "Array deserialisation failed:  is not an array nor list"}));

    Messages with = {};
    ReadOptions options = with.Options();
    std::vector<std::string> asked;
    options.typeResolver = [&](std::string_view name) {
        asked.emplace_back(name);
        // The reader fills the object returned here by member name, so id and startTime arrive in
        // a Say although the stored class is another. Each call must give a fresh object, or later
        // stored objects would overwrite earlier ones.
        return ClassOf<Say>().Create();
    };
    auto resolved = BinarySerializer::Deserialize<Commands>(image, options);
    ASSERT_TRUE(resolved);
    auto sing = std::dynamic_pointer_cast<Say>((*resolved)[1]);
    ASSERT_TRUE(sing);
    EXPECT_EQ(sing->id, "b");
    EXPECT_EQ(sing->startTime, 2.5f);
    EXPECT_EQ(asked, std::vector<std::string>{"Old.Commands.Sing"});  // only for names the registry lacks
    // The melody has no member to go to.
    EXPECT_EQ(with.list, std::vector<std::string>{"Array deserialisation failed:  is not an array nor list"});

    Messages skipped;
    ReadOptions nothing = skipped.Options();
    // An empty pointer means "skip it": the element is null as it would be without a resolver, but
    // "type not found" is not reported.
    nothing.typeResolver = [](std::string_view) { return ObjectPtr(); };
    auto none = BinarySerializer::Deserialize<Commands>(image, nothing);
    EXPECT_EQ((*none)[1], nullptr);
    EXPECT_EQ(skipped.list, std::vector<std::string>{"Array deserialisation failed:  is not an array nor list"});

    ReadOptions failing;
    // The exception doesn't leave Deserialize; it comes back as a failed result. The return type
    // has to be written out because a body that only throws would be deduced as void.
    failing.typeResolver = [](std::string_view) -> ObjectPtr { throw std::runtime_error("broken"); };
    EXPECT_TRUE(Refused(BinarySerializer::Deserialize<Commands>(image, failing)));
}

TEST_F(BinarySerializerTest, FailuresThatEndTheRead) {
    // An enumeration name that matches nothing.
    EXPECT_TRUE(Refused(
        BinarySerializer::Deserialize<Everything>(Image(Obj("Demo.Everything", {{"orientation", "Sideways"}})))));
    // Data cut short, at every length.
    const auto full = *BinarySerializer::Serialize(Sample(), Uncompressed());
    // Starts where the payload does, as shorter cuts fail at the header. Since the stored length
    // is not checked, each cut is noticed only when the reader runs out of bytes.
    for (std::size_t n = 14; n < full.size(); ++n) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(Refused(BinarySerializer::Deserialize<Everything>(cut))) << n;
        EXPECT_TRUE(Refused(BinarySerializer::DeserializeUntyped(cut))) << n;
        EXPECT_TRUE(Refused(ReadStoredValue(cut))) << n;  // the reason, never a throw
    }
    // A pool index outside the pool.
    ObjectImage::PayloadWriter w;
    w.TypeTable({});
    const std::vector<std::string> pool = {"only"};
    w.StringPool(pool);
    w.Byte(ObjectImage::kPooledStringCode);
    // The pool holds one text, so index 0 is its only valid index and 1 is the first one outside.
    w.Byte(1);
    EXPECT_TRUE(Refused(
        BinarySerializer::Deserialize<std::string>(*ObjectImage::PackImage(w.Bytes(), Compression::NoCompression))));
}

// Wraps whatever `body` writes in a valid header, so that only the payload can be at fault. The
// body has to write the type table, the pool and the root in that order, and may stop early to
// make a payload that is cut short.
Bytes PayloadImage(const std::function<void(ObjectImage::PayloadWriter&)>& body) {
    ObjectImage::PayloadWriter w;
    body(w);
    return *ObjectImage::PackImage(w.Bytes(), Compression::NoCompression);
}

TEST_F(BinarySerializerTest, HugeCountsAndDeepNestingEndQuickly) {
    const Bytes hugeList = PayloadImage([](auto& w) {
        w.TypeTable({});
        w.StringPool({});
        w.Byte(ObjectImage::kListCode);
        // Claims 2147483647 elements with only one byte behind the count. A reader that reserved
        // memory by this number would ask for gigabytes before it noticed that the elements are
        // not there.
        w.Int32(0x7FFFFFFF);
        w.Byte(ObjectImage::kNullCode);
    });
    EXPECT_TRUE(Refused(BinarySerializer::Deserialize<std::vector<std::string>>(hugeList)));
    EXPECT_TRUE(Refused(BinarySerializer::DeserializeUntyped(hugeList)));
    const Bytes hugeMap = PayloadImage([](auto& w) {
        w.TypeTable({});
        w.StringPool({});
        w.Byte(ObjectImage::kDictionaryCode);
        w.Int32(1000);
        w.Byte(ObjectImage::kNullCode);
    });
    EXPECT_TRUE(Refused(BinarySerializer::DeserializeUntyped(hugeMap)));
    const Bytes hugePool = PayloadImage([](auto& w) {
        w.TypeTable({});
        // The count is written directly, because StringPool would write a count that matches its
        // texts. The type table below does the same with 100, which is under the limit of 127, so
        // it is the missing records that end the read.
        w.Int32(0x7FFFFFFF);
    });
    EXPECT_TRUE(Refused(BinarySerializer::DeserializeUntyped(hugePool)));
    const Bytes hugeTypes = PayloadImage([](auto& w) { w.Int32(100); });
    EXPECT_TRUE(Refused(BinarySerializer::Deserialize<Point>(hugeTypes)));
    const Bytes hugeString = PayloadImage([](auto& w) {
        w.TypeTable({});
        w.StringPool({});
        w.Byte(ObjectImage::kStringCode);
        // These bytes stand where the length of the text belongs, and no text follows them.
        for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x07}) w.Byte(b);
    });
    EXPECT_TRUE(Refused(BinarySerializer::Deserialize<std::string>(hugeString)));

    // A million nested lists: refused at the depth limit, not by running out of stack.
    const Bytes deep = PayloadImage([](auto& w) {
        w.TypeTable({});
        w.StringPool({});
        // Each level is a list of one element and takes five bytes, a code and a count, so a
        // payload of about five megabytes describes a million levels.
        for (int i = 0; i < 1000000; ++i) {
            w.Byte(ObjectImage::kListCode);
            w.Int32(1);
        }
        w.Byte(ObjectImage::kNullCode);
    });
    EXPECT_TRUE(Refused(BinarySerializer::DeserializeUntyped(deep)));
    // The inner lists have no place in a list of integers and are merely skipped, so the depth
    // limit has to hold for skipped values too.
    EXPECT_TRUE(Refused(BinarySerializer::Deserialize<std::vector<std::int32_t>>(deep)));
}

struct Node {
    std::string name;
    std::vector<std::shared_ptr<Node>> children;
};
// Found through the namespace of Node when the type is described, so it must stay in the same
// namespace as Node.
void Describe(ClassBuilder<Node>& b) {
    b.Name("Demo.Node").Field("name", &Node::name).Field("children", &Node::children);
}

TEST_F(BinarySerializerTest, AGraphThatRefersBackToItselfFailsInsteadOfOverflowing) {
    auto node = std::make_shared<Node>();
    // The node is its own child, so the writer goes one level deeper at each step until it passes
    // the default maxDepth of 256 and throws.
    node->children.push_back(node);
    EXPECT_THROW(BinarySerializer::Serialize(node), SerializationError);
    // Otherwise the node would hold a reference to itself and its count would not reach zero at
    // the end of the test.
    node->children.clear();  // break the cycle
}

// A packed payload of `count` values, each as `value` writes it, in one list.
Bytes PackedList(std::vector<ObjectImage::TypeRecord> types, std::vector<std::string> pool, std::int32_t count,
                 const std::vector<std::uint8_t>& value) {
    ObjectImage::PayloadWriter w;
    w.TypeTable(types);
    w.StringPool(pool);
    w.Byte(ObjectImage::kListCode);
    w.Int32(count);
    // The bytes go in as they are, past the writer's own methods, so `value` must be exactly one
    // complete encoded value. Anything else would shift all that follows.
    for (std::int32_t i = 0; i < count; ++i) w.Bytes().insert(w.Bytes().end(), value.begin(), value.end());
    return *ObjectImage::PackImage(w.Bytes(), Compression::DeflateCompression);
}

TEST_F(BinarySerializerTest, WhatAReadBuildsIsBoundedByTheImageSize) {
    // Two million objects of a class stored without members: one payload byte each, and a
    // few kilobytes once packed.
    const Bytes emptyObjects = PackedList({{0, "Demo.Empty", {}}}, {}, 2000000, {0x00});
    ASSERT_LT(emptyObjects.size(), 16384u);
    // A long pooled text, referred to by a one-byte index ten thousand times.
    const Bytes pooledCopies = PackedList({}, {std::string(8192, 'x')}, 10000, {ObjectImage::kPooledStringCode, 0x00});
    ASSERT_LT(pooledCopies.size(), 16384u);
    for (const Bytes* image : {&emptyObjects, &pooledCopies}) {
        // The two images need different target types, so the address of the current one decides
        // which to read as.
        const bool objects = image == &emptyObjects;
        const std::string error =
            objects ? BinarySerializer::Deserialize<std::vector<std::shared_ptr<Empty>>>(*image).error()
                    : BinarySerializer::Deserialize<std::vector<std::string>>(*image).error();
        // Looks for the wording of this particular limit, so that a read refused for some other
        // reason does not pass.
        EXPECT_NE(error.find("would build more than"), std::string::npos)
            << (objects ? "objects" : "pooled texts") << ": "
            << (error.empty() ? "the typed read built it all" : error);
        EXPECT_TRUE(Refused(BinarySerializer::DeserializeUntyped(*image)));
    }

    // Real content builds far less per stored byte: a packed list of many named objects and a
    // list of a million numbers (packed to a thousandth, as only a run of one value packs) read
    // in full.
    std::vector<std::shared_ptr<Point>> points;
    for (int i = 0; i < 100000; ++i) {
        // Numbers and labels differ from one object to the next, so the data does not collapse
        // when packed as the two images above do. The largest product, 99999 * 7919 = 791892081,
        // still fits in 32 bits.
        points.push_back(std::make_shared<Point>(Point{i * 7919, "point" + std::to_string(i)}));
    }
    WriteOptions packed;
    packed.compression = Compression::DeflateCompression;
    const Bytes named = *BinarySerializer::Serialize(points, packed);
    const auto back = BinarySerializer::Deserialize<std::vector<std::shared_ptr<Point>>>(named);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), points.size());
    ASSERT_TRUE(back->back());
    EXPECT_EQ(back->back()->label, "point99999");
    ASSERT_TRUE(BinarySerializer::DeserializeUntyped(named));
    // Each number takes five payload bytes, a code and four of data, and builds a four-byte
    // element, so the result stays smaller than the unpacked payload, however small the image is.
    const std::vector<std::int32_t> numbers(1000000, 7);
    const auto numbersBack =
        BinarySerializer::Deserialize<std::vector<std::int32_t>>(*BinarySerializer::Serialize(numbers, packed));
    ASSERT_TRUE(numbersBack);
    EXPECT_EQ(numbersBack->size(), numbers.size());
}

// Damaged images of every kind end in a value, a message or a DeserializationError.
TEST_F(BinarySerializerTest, DamagedImagesNeverCrash) {
    std::vector<Bytes> seeds;
    for (const auto compression :
         {Compression::NoCompression, Compression::ZlibCompression, Compression::DeflateCompression}) {
        WriteOptions options;
        options.compression = compression;
        seeds.push_back(*BinarySerializer::Serialize(Sample(), options));
        options.enumsAsStrings = true;
        seeds.push_back(*BinarySerializer::Serialize(Sample(), options));
    }
    seeds.push_back(kPointImage);
    // A fixed seed makes a failing round repeatable. The standard fixes the output of mt19937 but
    // not that of the distributions, and the plain remainders used below keep the sequence the
    // same on every platform.
    std::mt19937 rng(20240601);
    ReadOptions options;
    options.onError = [](std::string_view) {};
    options.typeResolver = [](std::string_view name) {
        // Answers by the length of the name, so that damaged type names lead both to a supplied
        // object and to a skipped one.
        return name.size() % 2 ? ClassOf<Say>().Create() : ObjectPtr();
    };
    int completed = 0;
    for (int round = 0; round < 6000; ++round) {
        Bytes image = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < edits; ++k) {
            // Positions start at 5, which leaves the magic and the version intact; otherwise many
            // rounds would end at the first header check and test nothing behind it.
            const std::size_t at = 5 + rng() % (image.size() - 5);
            switch (rng() % 4) {
                case 0: image[at] = static_cast<std::uint8_t>(rng()); break;
                case 1: image[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
                // Cuts the image at the chosen position, which can leave as few as five bytes.
                case 2: image.resize(at); break;
                default:
                    image.insert(image.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
            }
            // Leaves the loop over the edits. With five bytes left, the next position would be
            // computed modulo zero.
            if (image.size() < 6) break;
        }
        // Neither reader throws; the untyped one completes where the data holds together.
        (void)BinarySerializer::Deserialize<Everything>(image, options);
        if (BinarySerializer::DeserializeUntyped(image, options)) ++completed;
    }
    // Shows that some of the damaged images still got through the header and were read to the end,
    // so the rounds did not all stop early.
    EXPECT_GT(completed, 0);
}

}  // namespace
}  // namespace Taleweave::Common
