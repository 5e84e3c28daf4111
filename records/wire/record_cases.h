#pragma once
// Table helpers of the wire-layout tests: records written as exact bytes and read back from
// them, given bytes read as a record or failing, null records of several types, tolerant reads
// of the same record (other key orders and forms, unknown keys, surplus elements), and hex
// building blocks.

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

namespace Taleweave::Records::Testing {

// Reads bytes as one record type: the record written back, the bytes read, or the failure.
using WireReader = std::function<Outcome(const std::vector<uint8_t>&)>;

template <class T>
WireReader ReaderOf() {
    return [](const std::vector<uint8_t>& bytes) { return ReadAs<T>(bytes); };
}

// Hex pieces joined by single spaces ("82", S("id"), ...).
inline std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out.push_back(' ');
        out.append(part);
    }
    return out;
}

// `hex` `count` times, joined by spaces.
inline std::string Repeat(std::string_view hex, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (!out.empty()) out.push_back(' ');
        out.append(hex);
    }
    return out;
}

// The hex of `text` as a MessagePack string in its shortest form (S gives only fixstr).
inline std::string StrHex(std::string_view text) {
    ByteBuffer buffer;
    MessagePackWriter writer(buffer, 0);
    writer.WriteString(text);
    return ToHex(std::span<const uint8_t>(buffer.data(), writer.Written()));
}

// Lower-case hex with single spaces, whatever spacing and case `hex` uses.
inline std::string Canonical(std::string_view hex) { return ToHex(Hex(hex)); }

// The message of a type byte that a read does not accept.
inline std::string InvalidCode(uint8_t code) {
    return "code is invalid. code:" + std::to_string(code) + " format:" + std::string(MessagePackFormatName(code));
}

// A record that must be written as exactly `hex`, and read back from those bytes as the same
// record (written again: the same bytes) with a read size of all of them; an independent reader
// takes the bytes as one complete value in its shortest forms.
struct BothWaysCase {
    std::string what;
    std::function<std::vector<uint8_t>()> encode;
    WireReader read;
    std::string hex;
};

// `make` is any callable that gives the record (or what T is made from).
template <class T, class Make>
BothWaysCase BothWays(std::string what, Make make, std::string hex) {
    return {std::move(what), [make] { return EncodeRecord(T(make())); }, ReaderOf<T>(), std::move(hex)};
}

// A record as its constructor makes it.
template <class T>
BothWaysCase Fresh(std::string what, std::string hex) {
    return BothWays<T>(
        std::move(what), [] { return T{}; }, std::move(hex));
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
        try {
            EXPECT_EQ(OracleRepacked(expected), ToHex(expected));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "msgpack-cxx cannot read the bytes: " << e.what();
        }
    }
}

// Bytes read as a record: either the bytes that the record read writes back ("null" for none)
// with the bytes the read consumed (-1: all of the input), or the message the read fails with.
struct ReadCase {
    std::string what;
    WireReader read;
    std::string input;
    std::string expected;  // written-back hex, or the failure's message
    int32_t readSize = -1;
    bool fails = false;
};

template <class T>
ReadCase Reads(std::string what, std::string input, std::string expected, int32_t readSize = -1) {
    return {std::move(what), ReaderOf<T>(), std::move(input), std::move(expected), readSize, false};
}

template <class T>
ReadCase Fails(std::string what, std::string input, std::string error) {
    return {std::move(what), ReaderOf<T>(), std::move(input), std::move(error), -1, true};
}

inline void ExpectReads(std::span<const ReadCase> cases) {
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> input = Hex(c.input);
        Outcome read = c.read(input);
        if (c.fails) {
            EXPECT_EQ(read.error, c.expected);
            EXPECT_EQ(read.value, "") << "a failed read returns no record";
            continue;
        }
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.value, c.expected == "null" ? std::string("null") : Canonical(c.expected));
        EXPECT_EQ(read.readSize, c.readSize >= 0 ? c.readSize : static_cast<int32_t>(input.size()));
    }
}

// A null T is written as the single byte c0, and c0 reads as none with a read size of 1, alone
// or with a further byte after it.
template <class T>
void ExpectNullOneByte() {
    SCOPED_TRACE(std::string(Common::TypeOf<T>().FullName()));
    const RecordResolver& resolver = RecordResolver::Instance();
    const IRecordFormatter<T>& formatter = RequireRecordFormatter<T>(resolver);
    ByteBuffer buffer;
    EXPECT_EQ(formatter.Serialize(buffer, 0, nullptr, resolver), 1);
    ASSERT_FALSE(buffer.empty());
    EXPECT_EQ(buffer[0], 0xc0);
    for (const std::vector<uint8_t>& nil : {std::vector<uint8_t>{0xc0}, std::vector<uint8_t>{0xc0, 0x01}}) {
        SCOPED_TRACE(ToHex(nil));
        int32_t readSize = 0;
        EXPECT_FALSE(formatter.Deserialize(nil, 0, resolver, readSize));
        EXPECT_EQ(readSize, 1);
    }
}

// ExpectNullOneByte for every T given.
template <class... T>
void ExpectNullsOneByte() {
    (ExpectNullOneByte<T>(), ...);
}

namespace Detail {

// The values (map: keys and values alternating) of the container at the start of `bytes`, each
// as its own bytes.
inline std::vector<std::vector<uint8_t>> SplitValues(const std::vector<uint8_t>& bytes, bool map) {
    std::vector<std::vector<uint8_t>> values;
    MessagePackReader reader(bytes);
    uint32_t count = map ? reader.ReadMapHeader() : reader.ReadArrayHeader();
    for (uint64_t i = 0; i < uint64_t{count} * (map ? 2 : 1); ++i) {
        size_t start = reader.Position();
        reader.Skip();
        values.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                            bytes.begin() + static_cast<std::ptrdiff_t>(reader.Position()));
    }
    return values;
}

// A key in the str 8 form instead of its fixstr.
inline std::vector<uint8_t> AsStr8(const std::vector<uint8_t>& key) {
    if (key.empty() || key[0] < 0xa0 || key[0] > 0xbf) return key;
    std::vector<uint8_t> out{0xd9, static_cast<uint8_t>(key[0] & 0x1f)};
    out.insert(out.end(), key.begin() + 1, key.end());
    return out;
}

}  // namespace Detail

// Variants of a record's bytes (a map- or array-keyed record as its formatter writes it) that a
// reader takes as the same record, each read whole. For a map: a map 16 header; the entries
// reversed and rotated by one; every key as a str 8; a map 16 header with an unknown key (whose
// nested value is skipped) in front; a nil key and an unknown key with nested values after the
// entries. For an array: an array 16 header; surplus elements (a map and an array) after the
// record's own; one further element of nested containers.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> TolerantVariants(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> variants;
    if (bytes.empty()) return variants;
    auto append = [](std::vector<uint8_t>& to, const std::vector<uint8_t>& tail) {
        to.insert(to.end(), tail.begin(), tail.end());
    };
    const MessagePackType type = MessagePackTypeOf(bytes[0]);
    if (type != MessagePackType::Map && type != MessagePackType::Array) return variants;
    const bool map = type == MessagePackType::Map;
    std::vector<std::vector<uint8_t>> parts = Detail::SplitValues(bytes, map);
    const size_t n = map ? parts.size() / 2 : parts.size();
    std::vector<uint8_t> rest;  // the entries or elements, without the header
    for (const auto& part : parts) append(rest, part);
    const std::vector<uint8_t> nested = Hex("82 a1 61 92 c0 80 a1 62 91 90");
    if (map) {
        auto entries = [&](std::vector<uint8_t> out, auto order, bool str8) {
            for (size_t k = 0; k < n; ++k) {
                size_t i = order(k);
                append(out, str8 ? Detail::AsStr8(parts[2 * i]) : parts[2 * i]);
                append(out, parts[2 * i + 1]);
            }
            return out;
        };
        const uint8_t fixmap = static_cast<uint8_t>(0x80 | n);
        variants.emplace_back("map 16 header", Cat({{0xde, 0x00, static_cast<uint8_t>(n)}, rest}));
        variants.emplace_back("entries reversed", entries(
                                                      {fixmap}, [&](size_t k) { return n - 1 - k; }, false));
        variants.emplace_back("entries rotated", entries(
                                                     {fixmap}, [&](size_t k) { return (k + 1) % n; }, false));
        variants.emplace_back("keys as str 8", entries(
                                                   {fixmap}, [](size_t k) { return k; }, true));
        std::vector<uint8_t> unknown =
            Cat({{0xde, 0x00, static_cast<uint8_t>(n + 1)}, Hex(S("unknown") + " 81 a1 78 92 c0 93 80 90 a0")});
        variants.emplace_back("map 16 with an unknown key", entries(
                                                                unknown, [](size_t k) { return k; }, false));
        if (n + 2 <= 15) {
            std::vector<uint8_t> extra =
                Cat({{static_cast<uint8_t>(0x80 | (n + 2)), 0xc0, 0xa1, 0x78}, rest, Hex(S("unknown")), nested});
            variants.emplace_back("a nil key and an unknown key with nested values", std::move(extra));
        }
    } else {
        variants.emplace_back("array 16 header", Cat({{0xdc, 0x00, static_cast<uint8_t>(n)}, rest}));
        variants.emplace_back("surplus elements",
                              Cat({{static_cast<uint8_t>(0x90 | (n + 2))}, rest, Hex("81 a1 78 92 01 c0 92 80 90")}));
        if (n + 1 <= 15) {
            variants.emplace_back("a further element", Cat({{static_cast<uint8_t>(0x90 | (n + 1))}, rest, nested}));
        }
    }
    return variants;
}

// The record that `hex` holds, read from each of its TolerantVariants as the same record and
// consumed whole; bytes after the value are not read.
template <class T>
void ExpectTolerantReads(std::string_view hex) {
    const std::vector<uint8_t> original = Hex(hex);
    SCOPED_TRACE(ToHex(original));
    Outcome first = ReadAs<T>(original);
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(first.value, ToHex(original)) << "not the bytes that the record writes";
    const auto variants = TolerantVariants(original);
    EXPECT_FALSE(variants.empty());
    for (const auto& [how, bytes] : variants) {
        SCOPED_TRACE(how);
        Outcome read = ReadAs<T>(bytes);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.value, ToHex(original));
        EXPECT_EQ(read.readSize, static_cast<int32_t>(bytes.size()));
    }
    std::vector<uint8_t> trailing = Cat({original, {0xc1, 0xff}});
    Outcome read = ReadAs<T>(trailing);
    EXPECT_EQ(read.value, ToHex(original)) << "trailing bytes";
    EXPECT_EQ(read.readSize, static_cast<int32_t>(original.size())) << "trailing bytes";
}

}  // namespace Taleweave::Records::Testing
