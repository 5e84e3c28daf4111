/*
 * Pins the bytes the writer emits: a callback writes into a fresh buffer, the reported length is
 * cut out as hexadecimal text, and that text is compared with a literal. The signed integers, the
 * string lengths and one double are also packed by msgpack-cxx, so a wrong literal shows up as
 * well as a wrong writer. The integer, string and header tables sit on both sides of the values
 * where the encoding changes form. The last two tests turn to the buffer itself: first the growth
 * rule as a plain function, then a writer that starts beyond the end of its array.
 */
#include "records/msgpack/msgpack_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <msgpack.hpp>

#include "records/msgpack/msgpack_error.h"
#include "records/msgpack/test_bytes.h"

namespace Taleweave::Records {
namespace {

using Testing::Hex;
using Testing::ToHex;

// Cuts the text at Written(), not at the buffer's size, because growth leaves slack. Three
// one-byte writes take the length from 0 to 1 and then to 256, while the value is 3 bytes.
template <class F>
std::string Written(F&& write) {
    ByteBuffer buffer;
    MessagePackWriter writer(buffer, 0);
    write(writer);
    return ToHex(std::span<const uint8_t>(buffer.data(), writer.Written()));
}

// The same value as msgpack-cxx packs it. The library's buffer holds char, hence the cast; the
// text is built before that buffer goes out of scope.
template <class T>
std::string OraclePacked(const T& value) {
    msgpack::sbuffer out;
    msgpack::pack(out, value);
    return ToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

struct Int32Case {
    int32_t value;
    const char* bytes;
};

TEST(MessagePackWriter, Int32IsWrittenInItsShortestFormAtEveryBoundary) {
    // Non-negative values take the unsigned forms, so 2147483647 is a uint 32 (ce) and not an int
    // 32 (d2). One byte holds -32 to 127; 128 and -33 are the first values on either side that
    // need a second byte.
    const Int32Case cases[] = {
        {0, "00"},
        {1, "01"},
        {127, "7f"},
        {128, "cc 80"},
        {200, "cc c8"},
        {255, "cc ff"},
        {256, "cd 01 00"},
        {65535, "cd ff ff"},
        {65536, "ce 00 01 00 00"},
        {2147483647, "ce 7f ff ff ff"},
        {-1, "ff"},
        {-32, "e0"},
        {-33, "d0 df"},
        {-128, "d0 80"},
        {-129, "d1 ff 7f"},
        {-32768, "d1 80 00"},
        {-32769, "d2 ff ff 7f ff"},
        {std::numeric_limits<int32_t>::min(), "d2 80 00 00 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteInt32(c.value); }), c.bytes) << c.value;
        EXPECT_EQ(OraclePacked(c.value), c.bytes) << "msgpack-cxx disagrees for " << c.value;
    }
}

TEST(MessagePackWriter, WideIntegersUseTheirShortestFormToo) {
    struct Case {
        int64_t value;
        const char* bytes;
    };
    // One step beyond each 32-bit limit: 4294967295 still fits a uint 32, 4294967296 needs nine
    // bytes, and -2147483649 is one below the least int32.
    const Case cases[] = {
        {4294967295ll, "ce ff ff ff ff"},
        {4294967296ll, "cf 00 00 00 01 00 00 00 00"},
        {-2147483649ll, "d3 ff ff ff ff 7f ff ff ff"},
        {std::numeric_limits<int64_t>::min(), "d3 80 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteInt64(c.value); }), c.bytes) << c.value;
        EXPECT_EQ(OraclePacked(c.value), c.bytes);
    }
    // The greatest uint64 has no int64 counterpart, so it stands outside the table and goes
    // through the unsigned method.
    EXPECT_EQ(Written([](MessagePackWriter& w) { w.WriteUInt64(std::numeric_limits<uint64_t>::max()); }),
              "cf ff ff ff ff ff ff ff ff");
}

TEST(MessagePackWriter, StringHeadersAtEveryLengthBoundary) {
    struct Case {
        size_t length;
        const char* header;
    };
    const Case cases[] = {
        {0, "a0"},      {1, "a1"},         {31, "bf"},          {32, "d9 20"},
        {255, "d9 ff"}, {256, "da 01 00"}, {65535, "da ff ff"}, {65536, "db 00 01 00 00"},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        // The explicit view picks the overload: a std::string converts equally well to a view and
        // to an optional string, so passing it bare would be ambiguous.
        std::string hex = Written([&](MessagePackWriter& w) { w.WriteString(std::string_view(text)); });
        std::string header = c.header;
        ASSERT_EQ(hex.substr(0, header.size()), header) << c.length;
        // n bytes print as 3n - 1 characters, so adding 1 and dividing by 3 gives n back: "da 01
        // 00" has 8 characters, hence 3 bytes.
        size_t headerBytes = (header.size() + 1) / 3;
        EXPECT_EQ((hex.size() + 1) / 3, headerBytes + c.length);
        EXPECT_EQ(OraclePacked(text), hex);
    }
    // Eleven three-byte characters are 33 bytes: a str 8 although they are only 11 characters.
    std::string kana;
    for (int i = 0; i < 11; ++i) kana += "\xe3\x81\x82";
    EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteString(std::string_view(kana)); }).substr(0, 5), "d9 21");
}

TEST(MessagePackWriter, NullTextIsNilAndEmptyTextIsAnEmptyString) {
    EXPECT_EQ(Written([](MessagePackWriter& w) { w.WriteString(std::optional<std::string>()); }), "c0");
    EXPECT_EQ(Written([](MessagePackWriter& w) { w.WriteString(std::optional<std::string>("")); }), "a0");
    EXPECT_EQ(Written([](MessagePackWriter& w) {
                  w.WriteBool(true);
                  w.WriteBool(false);
                  w.WriteNil();
              }),
              "c3 c2 c0");
}

TEST(MessagePackWriter, ContainerAndBinaryHeadersAtEveryBoundary) {
    struct Case {
        uint32_t count;
        const char* array;
        const char* map;
        const char* bin;
    };
    // Arrays and maps have no form with a one-byte count, so 16 goes straight to two count bytes.
    // Binary has no single-byte form, so even length 0 takes c4 and a length byte.
    const Case cases[] = {
        {0, "90", "80", "c4 00"},
        {15, "9f", "8f", "c4 0f"},
        {16, "dc 00 10", "de 00 10", "c4 10"},
        {255, "dc 00 ff", "de 00 ff", "c4 ff"},
        {256, "dc 01 00", "de 01 00", "c5 01 00"},
        {65535, "dc ff ff", "de ff ff", "c5 ff ff"},
        {65536, "dd 00 01 00 00", "df 00 01 00 00", "c6 00 01 00 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteArrayHeader(c.count); }), c.array);
        EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteMapHeader(c.count); }), c.map);
        EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteBinaryHeader(c.count); }), c.bin);
    }
}

TEST(MessagePackWriter, FloatsAndExtensions) {
    EXPECT_EQ(Written([](MessagePackWriter& w) { w.WriteFloat32(3.0f); }), "ca 40 40 00 00");
    EXPECT_EQ(Written([](MessagePackWriter& w) { w.WriteFloat64(-2.9); }), "cb c0 07 33 33 33 33 33 33");
    EXPECT_EQ(OraclePacked(-2.9), "cb c0 07 33 33 33 33 33 33");
    // Four bytes match a fixext size, so no length is written: d6, then the type, where -1 is
    // stored as ff, then the payload.
    const uint8_t four[] = {0, 0, 0, 1};
    EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteExtension(-1, four); }), "d6 ff 00 00 00 01");
    // Three bytes match no fixext size, so the length 03 comes before the type 05.
    const uint8_t three[] = {1, 2, 3};
    EXPECT_EQ(Written([&](MessagePackWriter& w) { w.WriteExtension(5, three); }), "c7 03 05 01 02 03");
}

TEST(MessagePackWriter, BufferGrowthRule) {
    struct Case {
        size_t current;
        size_t needed;
        std::optional<size_t> length;
    };
    // The row from 10 to 21 separates two rules: twice the length would be 20, yet the result is
    // 256, as 21 is at most 255.
    const Case cases[] = {
        {0, 1, 1},  // no array yet: exactly the needed length
        {0, 300, 300},
        {10, 5, 10},                                             // long enough: left alone
        {10, 21, 256},                                           // at most 255 needed: 256
        {256, 257, 512},                                         // twice the length
        {256, 1000, 1000},                                       // or the needed length when that is larger
        {1500000000, 1500000001, kMaxBufferLength},              // twice would leave the int32 range
        {kMaxBufferLength, kMaxBufferLength + 1, std::nullopt},  // cannot grow past the greatest size
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GrownBufferLength(c.current, c.needed), c.length) << c.current << " " << c.needed;
    }
}

TEST(MessagePackWriter, WritesAtAnOffsetGrowTheBufferAndKeepTheBytesBefore) {
    ByteBuffer buffer(10, 0xee);
    // The offset lies 10 bytes past the array's end. Two bytes at offset 20 need a length of 22,
    // which grows to 256, and the old contents must survive the move.
    MessagePackWriter writer(buffer, 20);
    writer.WriteInt32(200);
    EXPECT_EQ(buffer.size(), 256u);
    EXPECT_EQ(writer.Written(), 2u);
    EXPECT_EQ(buffer[9], 0xee);
    EXPECT_EQ(ToHex(std::span<const uint8_t>(buffer.data() + 20, 2)), "cc c8");
}

}  // namespace
}  // namespace Taleweave::Records
