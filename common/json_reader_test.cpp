/*
 * Pins down what JsonReader::Parse promises: member order, the kind each number gets, the reasons
 * given for bad text, repeated keys and the nesting limit. Each test parses literal text and
 * inspects the value or the error. Typed views are null for another kind, so a dereferenced view
 * also relies on the kind being right.
 */
#include "common/json_reader.h"

#include <gtest/gtest.h>

#include <limits>

namespace Taleweave::Common {
namespace {

TEST(JsonReaderTest, ReadsObjectsInOrderListsAndScalars) {
    const auto value = JsonReader::Parse(R"({"b": 1, "a": [true, false, null, "x\u00e9"], "c": {"d": -2.5}})");
    ASSERT_TRUE(value);
    const JsonObject* root = value->AsObject();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->size(), 3u);
    EXPECT_EQ(root->begin()->first, "b");
    EXPECT_EQ(*root->Find("b")->AsInt(), 1);
    const auto* list = root->Find("a")->AsList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ(*(*list)[0].AsBool(), true);
    EXPECT_EQ(*(*list)[1].AsBool(), false);
    EXPECT_TRUE((*list)[2].IsNull());
    EXPECT_EQ(*(*list)[3].AsString(), "x\xC3\xA9");
    EXPECT_EQ(*root->Find("c")->AsObject()->Find("d")->AsDouble(), -2.5);
    EXPECT_FALSE(root->Find("missing"));
}

TEST(JsonReaderTest, NumbersAreIntegersUnlessTheirTextHasAPointOrExponent) {
    const struct {
        const char* text;
        JsonValue expected;
    } cases[] = {
        {"0", JsonValue(std::int64_t{0})},
        {"-0", JsonValue(std::int64_t{0})},
        {"42", JsonValue(std::int64_t{42})},
        {"9223372036854775807", JsonValue(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775808", JsonValue(std::numeric_limits<std::int64_t>::min())},
        {"9223372036854775808", JsonValue(std::int64_t{0})},  // does not fit: 0
        {"123456789012345678901234567890", JsonValue(std::int64_t{0})},
        {"1.0", JsonValue(1.0)},
        {"1e2", JsonValue(100.0)},
        {"1E2", JsonValue(100.0)},
        {"-0.5", JsonValue(-0.5)},
    };
    // Equality compares the stored kind as well as the number, so "1.0" read as the integer 1
    // would fail here.
    for (const auto& c : cases) {
        const auto v = JsonReader::Parse(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(*v, c.expected) << c.text;
    }
}

TEST(JsonReaderTest, BadOrMissingTextFailsWithAReasonAndNeverThrows) {
    const char* bad[] = {
        "",      "   ", "null", "{",     "[1,", "{\"a\" 1}", "[1 2]",          "tru",  "01",       "+1",
        ".5",    "NaN", "{} x", "[] []", "'a'", "{a: 1}",    "\"unterminated", "[1,]", "\"\xFF\"", "/* c */ 1",
        "1e400",  // beyond the range of a double

    };
    for (const char* text : bad) {
        // The block runs inside the macro so that an exception is reported for this text and the
        // loop still goes on to the next.
        EXPECT_NO_THROW({
            const auto v = JsonReader::Parse(text);
            EXPECT_FALSE(v) << text;
            EXPECT_FALSE(v.error().empty()) << text;
        });
    }
    EXPECT_EQ(JsonReader::Parse(std::nullopt).error(), "no text");
    EXPECT_EQ(JsonReader::Parse("null").error(), "the text is null");
    // The parser's own message must survive into the error: column 4 is the "2", where a comma or
    // bracket was due.
    EXPECT_NE(JsonReader::Parse("[1 2]").error().find("line 1, column 4"), std::string::npos);
    // Surrounding white space is fine, and so is an embedded NUL inside a string.
    EXPECT_EQ(*JsonReader::Parse(" \n[ ]\t")->AsList(), JsonValue::List{});
    // The explicit length 3 is needed because a plain C string would end at the NUL.
    EXPECT_EQ(*JsonReader::Parse("\"a\\u0000b\"")->AsString(), std::string("a\0b", 3));
}

TEST(JsonReaderTest, RepeatedKeyKeepsItsPlaceAndTakesTheLastValue) {
    const auto v = JsonReader::Parse(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(v);
    const auto& obj = *v->AsObject();
    ASSERT_EQ(obj.size(), 2u);
    // The first entry is still "a" although its value came last: the second "a" overwrote the
    // value in place.
    EXPECT_EQ(obj.begin()->first, "a");
    EXPECT_EQ(*obj.Find("a")->AsInt(), 3);
}

TEST(JsonReaderTest, NestingIsBounded) {
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(JsonReader::Parse(nested(JsonReader::kMaxDepth)));
    // The expected message spells out 512, so changing kMaxDepth means changing this text too.
    EXPECT_EQ(JsonReader::Parse(nested(JsonReader::kMaxDepth + 1)).error(), "nesting deeper than 512");
    // These brackets are never closed, but reading stops at the 513th, long before the end of the
    // text.
    EXPECT_FALSE(JsonReader::Parse(std::string(1000000, '[')));
    // Objects go through the same depth check as lists, here with a pending key at every level.
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(JsonReader::Parse(objects));
}

}  // namespace
}  // namespace Taleweave::Common
