/*
 * Checks the reader against tables of hex input and expected text. Outcome turns both results and
 * exceptions into strings, so accepted and rejected inputs sit in the same table and error
 * messages are compared word for word. Small adapters turn each read into such a string. The last
 * two tests drive a reader directly, because they check the budget and several reads in a row.
 */
#include "records/msgpack/msgpack_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "records/msgpack/test_bytes.h"

namespace Taleweave::Records {
namespace {

using Testing::Hex;

// Runs `read` on the bytes; answers the value's text or "error: " + the failure message.
template <class F>
std::string Outcome(const std::vector<uint8_t>& bytes, F&& read, size_t* consumed = nullptr) {
    // The reader only views bytes, which stay alive for the whole call. Each call starts a fresh
    // reader at offset zero, so cases cannot affect each other.
    MessagePackReader reader(bytes);
    try {
        std::string text = read(reader);
        // Written only when the read succeeds. After a failure the caller's variable keeps its
        // earlier value.
        if (consumed) *consumed = reader.Position();
        return text;
    } catch (const MessagePackError& e) {
        return std::string("error: ") + e.what();
    }
}

// Prints the number in decimal so that it fits the string result that Outcome expects.
std::string Int32(MessagePackReader& r) { return std::to_string(r.ReadInt32()); }

// Integer forms must match exactly or fail, while floats are truncated and clamped. The boundary
// pair is ce 7f ff ff ff, the largest int32, and ce 80 00 00 00, one above it, which must throw.
TEST(MessagePackReader, Int32AcceptsEveryFormThatFitsAndNothingElse) {
    struct Case {
        const char* bytes;
        std::string outcome;
        // Expected number of bytes consumed. Zero marks the failing cases, where the position is
        // not checked.
        size_t size;
    };
    const Case cases[] = {
        {"7f", "127", 1},
        {"e0", "-32", 1},
        {"cc 03", "3", 2},
        {"cd 00 05", "5", 3},  // longer forms than needed are taken
        {"d2 00 00 00 05", "5", 5},
        {"d0 80", "-128", 2},
        {"d1 80 00", "-32768", 3},
        {"ce 7f ff ff ff", "2147483647", 5},
        {"ce 80 00 00 00", "error: Arithmetic operation resulted in an overflow.", 0},
        {"ca 40 40 00 00", "3", 5},                        // float 32, 3.0
        {"ca 40 39 99 9a", "2", 5},                        // 2.9 truncated toward zero
        {"ca bf c0 00 00", "-1", 5},                       // -1.5
        {"cb c0 07 33 33 33 33 33 33", "-2", 9},           // -2.9
        {"cb 3f fe 66 66 66 66 66 66", "1", 9},            // 1.9
        {"cb 41 f0 00 00 00 00 00 00", "2147483647", 9},   // 2^32 saturates
        {"cb c1 f0 00 00 00 00 00 00", "-2147483648", 9},  // -2^32 saturates
        {"ca 7f c0 00 00", "0", 5},                        // NaN gives 0
        {"ca ff 80 00 00", "-2147483648", 5},              // -infinity
        {"cf 00 00 00 00 00 00 00 05", "error: code is invalid. code:207 format:uint 64", 0},
        {"d3 00 00 00 00 00 00 00 05", "error: code is invalid. code:211 format:int 64", 0},
        {"c0", "error: code is invalid. code:192 format:nil", 0},
        {"c2", "error: code is invalid. code:194 format:false", 0},
        {"a1 31", "error: code is invalid. code:161 format:fixstr", 0},
        {"cd 00", "error: MessagePack data ends inside a value", 0},
        {"", "error: MessagePack data ends inside a value", 0},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a count left by an earlier success cannot pass for this one.
        size_t consumed = 0;
        // The input is streamed into the message because all cases share this line, and a failure
        // would otherwise not show which one broke.
        EXPECT_EQ(Outcome(Hex(c.bytes), Int32, &consumed), c.outcome) << c.bytes;
        if (c.size) {
            EXPECT_EQ(consumed, c.size) << c.bytes;
        }
    }
}

// Numbers and nil are refused and not converted to a truth value.
TEST(MessagePackReader, BooleansAreOnlyC2AndC3) {
    auto read = [](MessagePackReader& r) { return std::string(r.ReadBool() ? "true" : "false"); };
    EXPECT_EQ(Outcome(Hex("c3"), read), "true");
    EXPECT_EQ(Outcome(Hex("c2"), read), "false");
    EXPECT_EQ(Outcome(Hex("01"), read), "error: code is invalid. code:1 format:positive fixint");
    EXPECT_EQ(Outcome(Hex("c0"), read), "error: code is invalid. code:192 format:nil");
}

// Map and array cases share one table, so each case carries the read it applies to.
TEST(MessagePackReader, HeadersAcceptTheirFormsAndCheckCountsAgainstTheInput) {
    auto map = [](MessagePackReader& r) { return std::to_string(r.ReadMapHeader()); };
    auto array = [](MessagePackReader& r) { return std::to_string(r.ReadArrayHeader()); };
    struct Case {
        std::function<std::string(MessagePackReader&)> read;
        const char* bytes;
        std::string outcome;
    };
    // Counts are tested on both sides of the input check. 82 c0 c0 c0 announces two pairs, which
    // need four bytes, but three follow. dd 00 10 00 00 01 announces 1048576 elements with one
    // byte left. df 7f ff ff ff passes the overflow test and fails only because the bytes are
    // missing.
    const Case cases[] = {
        {map, "81 c0 c0", "1"},
        {map, "90", "0"},  // the empty fixarray stands for an empty map
        {map, "91 c0", "error: code is invalid. code:145 format:fixarray"},
        {map, "de 00 01 c0 c0", "1"},
        {map, "df 00 00 00 01 c0 c0", "1"},
        {map, "df 80 00 00 00", "error: Arithmetic operation resulted in an overflow."},
        {map, "df 7f ff ff ff c0 c0", "error: MessagePack data ends inside a value"},  // a huge count
        {map, "82 c0 c0 c0", "error: MessagePack data ends inside a value"},
        {map, "c0", "error: code is invalid. code:192 format:nil"},
        {array, "92 01 02", "2"},
        {array, "dc 00 01 01", "1"},
        {array, "80", "error: code is invalid. code:128 format:fixmap"},
        {array, "dd 80 00 00 00", "error: Arithmetic operation resulted in an overflow."},
        {array, "dd 00 10 00 00 01", "error: MessagePack data ends inside a value"},
    };
    for (const auto& c : cases) EXPECT_EQ(Outcome(Hex(c.bytes), c.read), c.outcome) << c.bytes;
}

TEST(MessagePackReader, StringsKeepNilApartAndRepairInvalidUtf8) {
    // Strings are printed in quotes so that an empty string, shown as two quotes, differs from
    // nil, shown as null.
    auto read = [](MessagePackReader& r) {
        std::optional<std::string> s = r.ReadString();
        return s ? "\"" + *s + "\"" : std::string("null");
    };
    struct Case {
        const char* bytes;
        std::string outcome;
    };
    // Some expected literals are split in two because a hex escape takes in every hex digit that
    // follows it. Joined up, the b or A after \xbd would become part of the escape.
    const Case cases[] = {
        {"c0", "null"},
        {"a0", "\"\""},
        {"a2 69 64", "\"id\""},
        {"d9 02 69 64", "\"id\""},  // a longer header than needed
        {"da 00 02 69 64", "\"id\""},
        {"db 00 00 00 02 69 64", "\"id\""},
        {"a3 e3 81 82", "\"\xe3\x81\x82\""},
        {"a1 ff", "\"\xef\xbf\xbd\""},  // a byte that never starts a sequence
        {"a3 61 80 62",
         "\"a\xef\xbf\xbd"
         "b\""},  // a lone continuation byte
        {"a3 e3 81 41",
         "\"\xef\xbf\xbd"
         "A\""},                                                      // a cut-off sequence is one U+FFFD
        {"a2 c0 af", "\"\xef\xbf\xbd\xef\xbf\xbd\""},                 // overlong form: two
        {"a3 ed a0 80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate: three
        {"a4 f0 9f 98 80", "\"\xf0\x9f\x98\x80\""},
        {"a2 61", "error: MessagePack data ends inside a value"},
        {"c4 01 61", "error: code is invalid. code:196 format:bin 8"},
        {"01", "error: code is invalid. code:1 format:positive fixint"},
    };
    for (const auto& c : cases) EXPECT_EQ(Outcome(Hex(c.bytes), read), c.outcome) << c.bytes;
}

TEST(MessagePackReader, SkipConsumesOneWholeValueOfAnyType) {
    // Reports the position after the skip. The successful cases end in a spare ff byte, so a skip
    // that runs too far shows up as a larger number.
    auto skip = [](MessagePackReader& r) {
        r.Skip();
        return std::to_string(r.Position());
    };
    struct Case {
        const char* bytes;
        std::string outcome;
    };
    // In the nested case, 81 opens a map, a1 78 is its key and 92 opens an array of two values.
    // Those are the map 81 01 90 and the nil c0, which end at byte 8. In c7 05 01 00 the length 5
    // plus the type byte needs six bytes and only two remain.
    const Case cases[] = {
        {"05 ff", "1"},
        {"c0 ff", "1"},
        {"cc 01 ff", "2"},
        {"cf 00 00 00 00 00 00 00 01 ff", "9"},
        {"cb 00 00 00 00 00 00 00 00 ff", "9"},
        {"a2 61 62 ff", "3"},
        {"d9 01 61 ff", "3"},
        {"c4 02 01 02 ff", "4"},
        {"d4 01 00 ff", "3"},
        {"d8 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ff", "18"},
        {"c7 02 01 00 00 ff", "5"},
        {"81 a1 78 92 81 01 90 c0 ff", "8"},  // a map holding an array holding a map
        {"82 c0 01 02 03 ff", "5"},           // keys of any form pass
        {"c1", "error: code is invalid. code:193 format:(never used)"},
        {"92 01", "error: MessagePack data ends inside a value"},
        {"c7 05 01 00", "error: MessagePack data ends inside a value"},
        {"dd 7f ff ff ff 00", "error: MessagePack data ends inside a value"},
    };
    for (const auto& c : cases) EXPECT_EQ(Outcome(Hex(c.bytes), skip), c.outcome) << c.bytes;
}

TEST(MessagePackReader, NestingDeeperThanTheLimitFailsInBoundedSteps) {
    // Each 0x91 is an array of one element, so this is 65 arrays inside one another around a
    // single nil, one level more than allowed.
    std::vector<uint8_t> deep(kMaxNestingDepth + 1, 0x91);
    deep.push_back(0xc0);
    auto skip = [](MessagePackReader& r) {
        r.Skip();
        return std::string("ok");
    };
    // The message spells out 64, so a change to kMaxNestingDepth must be made here too.
    EXPECT_EQ(Outcome(deep, skip), "error: MessagePack data nests deeper than 64 levels");
    // Exactly 64 levels must still pass, which fixes the limit from the other side.
    std::vector<uint8_t> allowed(kMaxNestingDepth, 0x91);
    allowed.push_back(0xc0);
    EXPECT_EQ(Outcome(allowed, skip), "ok");
}

TEST(MessagePackReader, ChargesBeyondTheBudgetFail) {
    // Only the length matters, since Charge never looks at the bytes. 1000 bytes give a budget of
    // 1048576 + 512000 = 1560576.
    std::vector<uint8_t> bytes(1000, 0x80);
    MessagePackReader reader(bytes);
    reader.Charge(64 * 1000);  // a few times the input is fine
    // 1 GiB is above the 256 MiB cap, so this charge would fail for an input of any size.
    EXPECT_THROW(reader.Charge(size_t{1} << 30), MessagePackError);
}

// The three values are read in order from one buffer, so each read also depends on the one before
// it consuming exactly its own bytes.
TEST(MessagePackReader, GenericReadsOfEveryWidth) {
    std::vector<uint8_t> bytes = Hex("cf ff ff ff ff ff ff ff ff d3 80 00 00 00 00 00 00 00 ca 3f 80 00 00");
    MessagePackReader reader(bytes);
    MessagePackReader::Integer u = reader.ReadInteger();
    // All 64 bits are set here, the same pattern as -1, so only the flag tells the two apart.
    EXPECT_FALSE(u.negative);
    EXPECT_EQ(u.bits, UINT64_MAX);
    MessagePackReader::Integer s = reader.ReadInteger();
    EXPECT_TRUE(s.negative);
    EXPECT_EQ(static_cast<int64_t>(s.bits), INT64_MIN);
    // Starts as false so that the later check proves ReadFloat wrote it.
    bool isFloat32 = false;
    EXPECT_EQ(reader.ReadFloat(&isFloat32), 1.0);
    EXPECT_TRUE(isFloat32);
    // 9 + 9 + 5 bytes were supplied, and none may be left over.
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
}  // namespace Taleweave::Records
