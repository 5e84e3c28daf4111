#pragma once
// Tables of wire cases for the record tests of the chapter, progress, status, shop, language,
// bonus, purchase and report exchanges: a record's bytes both ways, reads of given bytes (the
// record read, written back, or the failure), null records of several types, and the variants
// of a record's bytes that every reader must take as the same record.

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/formatting/record_test_support.h"

namespace Taleweave::Records::WireTesting {

using namespace Testing;

using WireReader = std::function<Outcome(const std::vector<uint8_t>&)>;

template <class T>
WireReader ReaderOf() {
    return [](const std::vector<uint8_t>& bytes) { return ReadAs<T>(bytes); };
}

// Hex parts joined by single blanks.
inline std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

// `hex` repeated `count` times.
inline std::string Repeat(std::string_view hex, size_t count) {
    std::string out;
    out.reserve(count * (hex.size() + 1));
    for (size_t i = 0; i < count; ++i) {
        if (!out.empty()) out += ' ';
        out += hex;
    }
    return out;
}

// A text as a MessagePack string of any length, in hex.
inline std::string StrHex(std::string_view text) {
    ByteBuffer buffer;
    MessagePackWriter writer(buffer, 0);
    writer.WriteString(text);
    buffer.resize(writer.Written());
    return ToHex(buffer);
}

// The message of a type byte that a read does not accept.
inline std::string InvalidCode(uint8_t code) {
    return "code is invalid. code:" + std::to_string(code) + " format:" + std::string(MessagePackFormatName(code));
}

// A value's bytes: it writes exactly them, and reading them gives a record that writes them
// again, the whole input read.
struct BothWaysCase {
    std::string what;
    std::function<std::vector<uint8_t>()> encode;
    WireReader read;
    std::string hex;
};

template <class T>
BothWaysCase BothWays(std::string what, std::function<T()> make, std::string hex) {
    return {std::move(what), [make] { return EncodeRecord(make()); }, ReaderOf<T>(), std::move(hex)};
}

// The record as its constructor leaves it.
template <class T>
BothWaysCase Fresh(std::string what, std::string hex) {
    return BothWays<T>(std::move(what), [] { return T{}; }, std::move(hex));
}

inline void ExpectBothWays(std::span<const BothWaysCase> cases) {
    for (const BothWaysCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> expected = Hex(c.hex);
        EXPECT_EQ(ToHex(c.encode()), ToHex(expected));
        Outcome read = c.read(expected);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.value, ToHex(expected));
        EXPECT_EQ(read.readSize, static_cast<int32_t>(expected.size()));
        // An independent reader takes the bytes as one complete value in its shortest forms.
        try {
            EXPECT_EQ(OracleRepacked(expected), ToHex(expected));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "msgpack-cxx cannot read the bytes: " << e.what();
        }
    }
}

// Reading `input` gives the record that writes `expected` ("null" for none), having read
// `readSize` bytes (-1: all of the input); or, with `error` set, fails with a message that
// contains it.
struct ReadCase {
    std::string what;
    WireReader read;
    std::string input;
    std::string expected;
    int32_t readSize = -1;
    std::string error;
};

template <class T>
ReadCase Reads(std::string what, std::string input, std::string expected, int32_t readSize = -1) {
    return {std::move(what), ReaderOf<T>(), std::move(input), std::move(expected), readSize, {}};
}

template <class T>
ReadCase Fails(std::string what, std::string input, std::string error) {
    return {std::move(what), ReaderOf<T>(), std::move(input), {}, -1, std::move(error)};
}

inline void ExpectReads(std::span<const ReadCase> cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> input = Hex(c.input);
        Outcome read = c.read(input);
        if (!c.error.empty()) {
            EXPECT_NE(read.error.find(c.error), std::string::npos) << "error: \"" << read.error << "\"";
            EXPECT_EQ(read.value, "") << "a failed read returns no record";
            continue;
        }
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.value, c.expected == "null" ? "null" : ToHex(Hex(c.expected)));
        EXPECT_EQ(read.readSize, c.readSize < 0 ? static_cast<int32_t>(input.size()) : c.readSize);
    }
}

// A null record writes the single byte c0, and c0 reads as none, one byte read.
template <class T>
void ExpectNullOneByte() {
    SCOPED_TRACE(std::string(Common::TypeOf<T>().FullName()));
    const RecordResolver& resolver = RecordResolver::Shared();
    const IRecordFormatter<T>& formatter = RequireRecordFormatter<T>(resolver);
    ByteBuffer buffer;
    EXPECT_EQ(formatter.Serialize(buffer, 0, nullptr, resolver), 1);
    ASSERT_FALSE(buffer.empty());
    EXPECT_EQ(buffer[0], 0xc0);
    int32_t readSize = 0;
    const std::vector<uint8_t> nil{0xc0};
    EXPECT_FALSE(formatter.Deserialize(nil, 0, resolver, readSize));
    EXPECT_EQ(readSize, 1);
}

template <class... T>
void ExpectNullsOneByte() {
    (ExpectNullOneByte<T>(), ...);
}

// Variants of a record's bytes that a reader takes as the same record, each read whole:
// - a map: a map 16 header; its entries in reverse order; a nil key first and an unknown key
//   with nested containers last, both with values;
// - an array: an array 16 header; one more element of nested containers after the last.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> TolerantVariants(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> variants;
    if (bytes.empty()) return variants;
    const uint8_t code = bytes[0];
    const bool isMap = code >= 0x80 && code <= 0x8f;
    const bool isArray = code >= 0x90 && code <= 0x9f;
    if (!isMap && !isArray) return variants;
    const uint32_t count = code & 0x0f;
    MessagePackReader reader(bytes, 1);
    std::vector<std::vector<uint8_t>> items;  // a map's key and value together
    for (uint32_t i = 0; i < count; ++i) {
        size_t start = reader.Position();
        reader.Skip();
        if (isMap) reader.Skip();
        items.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                           bytes.begin() + static_cast<std::ptrdiff_t>(reader.Position()));
    }
    const std::vector<uint8_t> rest(bytes.begin() + 1,
                                    bytes.begin() + static_cast<std::ptrdiff_t>(reader.Position()));
    auto cat = [](std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<uint8_t> nested = Hex("82 a1 61 92 c0 80 a1 62 91 90");

    variants.emplace_back(isMap ? "map 16 header" : "array 16 header",
                          cat({static_cast<uint8_t>(isMap ? 0xde : 0xdc), 0x00, static_cast<uint8_t>(count)}, rest));
    if (isMap) {
        if (count >= 2) {
            std::vector<uint8_t> reversed{code};
            for (auto it = items.rbegin(); it != items.rend(); ++it) reversed = cat(std::move(reversed), *it);
            variants.emplace_back("entries in reverse order", std::move(reversed));
        }
        if (count + 2 <= 15) {
            std::vector<uint8_t> extra = cat({static_cast<uint8_t>(0x80 | (count + 2)), 0xc0, 0xa1, 0x78}, rest);
            extra = cat(std::move(extra), Hex("a7 75 6e 6b 6e 6f 77 6e"));  // "unknown"
            variants.emplace_back("a nil key and an unknown key with nested values", cat(std::move(extra), nested));
        }
    } else if (count + 1 <= 15) {
        variants.emplace_back("a further element", cat(cat({static_cast<uint8_t>(0x90 | (count + 1))}, rest), nested));
    }
    return variants;
}

template <class T>
void ExpectTolerantReads(std::string_view hex) {
    const std::vector<uint8_t> bytes = Hex(hex);
    SCOPED_TRACE(ToHex(bytes));
    auto variants = TolerantVariants(bytes);
    EXPECT_FALSE(variants.empty());
    for (const auto& [what, input] : variants) {
        SCOPED_TRACE(what);
        Outcome read = ReadAs<T>(input);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.value, ToHex(bytes));
        EXPECT_EQ(read.readSize, static_cast<int32_t>(input.size()));
    }
}

}  // namespace Taleweave::Records::WireTesting
