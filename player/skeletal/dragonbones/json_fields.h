#pragma once
// Checked reads of the members of a parsed JSON document, shared by the skeleton and atlas
// readers. A member of the wrong kind, out of range or not finite, and a list past
// kMaxItems, throw DataError naming the member; the readers turn it into their error text.
// An absent or null member gives the fallback.

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.h"

namespace Taleweave::Player::DragonBones::JsonFields {

// Lists longer than this are refused: the documents come from the network.
inline constexpr std::size_t kMaxItems = 1u << 20;

// A load error with the member that caused it.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(std::string_view what);

float Number(const Common::JsonObject& o, std::string_view key, float fallback);
// Rounded to the nearest integer, which must lie in lo..hi.
int Integer(const Common::JsonObject& o, std::string_view key, int fallback, int lo = std::numeric_limits<int>::min(),
            int hi = std::numeric_limits<int>::max());
std::string String(const Common::JsonObject& o, std::string_view key, std::string fallback = {});
// A boolean, or a number (0 is false).
bool Bool(const Common::JsonObject& o, std::string_view key, bool fallback);
const Common::JsonObject* Object(const Common::JsonObject& o, std::string_view key);
const Common::JsonValue::List* List(const Common::JsonObject& o, std::string_view key);
// An entry of the list `list` that must be an object.
const Common::JsonObject& ItemObject(const Common::JsonValue& v, std::string_view list);
// A list of finite numbers (empty when absent).
std::vector<float> Numbers(const Common::JsonObject& o, std::string_view key);

}  // namespace Taleweave::Player::DragonBones::JsonFields
