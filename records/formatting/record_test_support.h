#pragma once
// Test helpers for records: decode-and-re-encode outcomes, MessagePack string hex, and the
// msgpack-cxx round trip used as an independent check of our bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

#include "records/formatting/record_codec.h"
#include "records/msgpack/test_bytes.h"

namespace Taleweave::Records::Testing {

// The hex of `text` as a fixstr ("id" gives "a2 69 64").
inline std::string S(std::string_view text) {
    std::string hex = ToHex(std::vector<uint8_t>{static_cast<uint8_t>(0xa0 | text.size())});
    for (char c : text) hex += " " + ToHex(std::vector<uint8_t>{static_cast<uint8_t>(c)});
    return hex;
}

// What reading bytes as T gives: the record written back (or "null"), with the read size;
// or the failure's message.
struct Outcome {
    std::string value;
    int32_t readSize = 0;
    std::string error;
};

template <class T>
Outcome ReadAs(const std::vector<uint8_t>& bytes) {
    Outcome outcome;
    try {
        const RecordResolver& resolver = RecordResolver::Instance();
        std::optional<T> value = RequireRecordFormatter<T>(resolver).Deserialize(bytes, 0, resolver, outcome.readSize);
        outcome.value = value ? ToHex(EncodeRecord(*value)) : "null";
    } catch (const MessagePackError& e) {
        outcome.error = e.what();
    }
    return outcome;
}

template <class T>
Outcome ReadHex(std::string_view hex) {
    return ReadAs<T>(Hex(hex));
}

template <class T>
std::string EncodedHex(const T& value) {
    return ToHex(EncodeRecord(value));
}

// msgpack-cxx reads the bytes as one complete value and packs it back; our bytes use the
// shortest forms throughout, so the result must be the same bytes.
inline std::string OracleRepacked(std::span<const uint8_t> bytes) {
    msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    msgpack::sbuffer out;
    msgpack::pack(out, handle.get());
    return ToHex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
}

}  // namespace Taleweave::Records::Testing
