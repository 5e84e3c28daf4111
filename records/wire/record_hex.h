#pragma once
// Hex of records assembled from their entries, for the wire-layout tables: a map record from its
// keys and value hex in write order.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "records/wire/record_cases.h"

namespace Taleweave::Records::Testing {

inline constexpr const char* kNil = "c0";

// A fixmap of these entries: each key as a MessagePack string, then its value's hex.
inline std::string MapHex(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
    std::string out = ToHex(std::vector<uint8_t>{static_cast<uint8_t>(0x80 | entries.size())});
    for (const auto& [key, value] : entries) out = Join({out, StrHex(key), value});
    return out;
}

// The number of bytes that `hex` spells.
inline size_t ByteCount(std::string_view hex) { return Hex(hex).size(); }

}  // namespace Taleweave::Records::Testing
