/*
 * Checks the exact JSON for hand-written MessagePack bytes, in the full and the redacted form, and
 * the Base64 padding. The Json helper folds failures into the compared string, so one table covers
 * both results and errors.
 */
#include "records/msgpack/msgpack_json.h"

#include <gtest/gtest.h>

#include "records/msgpack/test_bytes.h"

namespace Taleweave::Records {
namespace {

using Testing::Hex;

// The "error: " prefix keeps a failure distinct from rendered output, which never starts that way.
std::string Json(const char* hex) {
    Common::Result<std::string> json = MessagePackToJson(Hex(hex));
    if (!json) return "error: " + json.error();
    return *json;
}

TEST(MessagePackToJson, RendersEveryValueKind) {
    struct Case {
        const char* bytes;
        std::string json;
    };
    // The rows starting d6 ff and d7 ff are timestamps, type byte ff being -1. The second holds
    // 100 nanoseconds, one tick, and so ends in .0000001. In the last row an array header promises
    // two elements and only one follows.
    const Case cases[] = {
        {"", ""},
        {"91 81 a2 69 64 a6 30 31 32 30 30 31", "[{\"id\":\"012001\"}]"},
        {"c0", "null"},
        {"c3 c2", "truefalse"},  // one value after the other
        {"90", "[]"},
        {"80", "{}"},
        {"d0 80", "-128"},
        {"cf ff ff ff ff ff ff ff ff", "18446744073709551615"},
        {"d3 80 00 00 00 00 00 00 00", "-9223372036854775808"},
        {"cb 3f b9 99 99 99 99 99 9a", "0.1"},
        {"ca 3f c0 00 00", "1.5"},
        {"a6 22 5c 09 0a 0d 08", "\"\\\"\\\\\\t\\n\\r\\b\""},  // escaped
        {"a2 01 0c", "\"\x01\\f\""},                           // 0x01 is copied unchanged
        {"a3 e3 81 82", "\"\xe3\x81\x82\""},
        {"c4 03 01 02 03", "\"AQID\""},
        {"81 01 a1 78", "{\"1\":\"x\"}"},  // an integer key goes in quotes
        {"81 c0 01", "{\"null\":1}"},
        {"81 c4 01 ff 02", "{\"/w==\":2}"},
        {"d6 ff 00 00 00 00", "\"1970-01-01T00:00:00.0000000Z\""},
        {"d7 ff 00 00 01 90 65 e1 c3 40", "\"2024-03-01T12:00:00.0000001Z\""},
        {"d4 05 2a", "[5,\"Kg==\"]"},
        {"c1", "error: code is invalid. code:193 format:(never used)"},
        {"92 01", "error: MessagePack data ends inside a value"},
    };
    // The hex text is streamed along so that a failing row can be told from the others.
    for (const auto& c : cases) EXPECT_EQ(Json(c.bytes), c.json) << c.bytes;
}

// The input mixes what must stay with what must go: keys, both "id" strings, the flag and the nil
// remain, while the receipt, the integer 256 and both list elements are replaced.
TEST(MessagePackToJson, RedactedRenderingKeepsStructureAndApiIdsOnly) {
    // [{"id":"060006","receipt":"secret","currency_code":"EUR","localized_price":"0.99"},
    //  {"id":"050001","011002":nil}] with a counter and a flag for good measure.
    std::vector<uint8_t> bytes = Testing::Cat({
        Hex("92 85 a2 69 64 a6 30 36 30 30 30 36"),
        Hex("a7"),
        Testing::Utf8("receipt"),
        Hex("a6"),
        Testing::Utf8("secret"),
        Hex("a4"),
        Testing::Utf8("flag"),
        Hex("c3"),
        Hex("a1"),
        Testing::Utf8("n"),
        Hex("cd 01 00"),
        Hex("a4"),
        Testing::Utf8("list"),
        Hex("92 a1 61 c4 01 00"),
        Hex("82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0"),
    });
    EXPECT_EQ(MessagePackToRedactedJson(bytes).value(),
              "[{\"id\":\"060006\",\"receipt\":\"[redacted]\",\"flag\":true,\"n\":\"[redacted]\","
              "\"list\":[\"[redacted]\",\"[redacted]\"]},{\"id\":\"050001\",\"011002\":null}]");
    // Shows that the secret really is in the input, so its absence above comes from the redaction.
    EXPECT_EQ(MessagePackToJson(bytes).value().find("secret") != std::string::npos, true);
}

// Lengths 1, 2 and 3 cover both padding forms and none; six bytes fill two groups exactly, and
// empty input gives empty text.
TEST(Base64Encode, PadsToWholeQuads) {
    EXPECT_EQ(Base64Encode(Testing::Utf8("")), "");
    EXPECT_EQ(Base64Encode(Testing::Utf8("f")), "Zg==");
    EXPECT_EQ(Base64Encode(Testing::Utf8("fo")), "Zm8=");
    EXPECT_EQ(Base64Encode(Testing::Utf8("foo")), "Zm9v");
    EXPECT_EQ(Base64Encode(Testing::Utf8("foobar")), "Zm9vYmFy");
}

}  // namespace
}  // namespace Taleweave::Records
