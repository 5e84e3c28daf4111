#pragma once
// Reading JSON text into plain values: objects as insertion-ordered maps, arrays as lists,
// whole numbers as 64-bit integers and other numbers as doubles.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"

namespace Taleweave::Common {

class JsonValue;

// A JSON object: members in the order of the text; a repeated key keeps its first place and
// takes the last value.
class JsonObject {
public:
    using Entry = std::pair<std::string, JsonValue>;

    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Sets `key`, keeping its place when present.
    void Set(std::string key, JsonValue value);

    // Defined below JsonValue, which must be complete for them.
    std::size_t size() const;
    bool empty() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool operator==(const JsonObject& other) const;

private:
    std::vector<Entry> entries_;
};

// One JSON value; null is the empty alternative.
class JsonValue {
public:
    using List = std::vector<JsonValue>;
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, List, JsonObject>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool v) : value_(v) {}
    JsonValue(std::int64_t v) : value_(v) {}
    JsonValue(int v) : value_(static_cast<std::int64_t>(v)) {}
    JsonValue(double v) : value_(v) {}
    JsonValue(std::string v) : value_(std::move(v)) {}
    JsonValue(const char* v) : value_(std::string(v)) {}
    JsonValue(List v) : value_(std::move(v)) {}
    JsonValue(JsonObject v) : value_(std::move(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsBool() const { return std::holds_alternative<bool>(value_); }
    bool IsString() const { return std::holds_alternative<std::string>(value_); }
    bool IsObject() const { return std::holds_alternative<JsonObject>(value_); }

    // Typed views; none (a null pointer) when the value is of another kind.
    const bool* AsBool() const { return std::get_if<bool>(&value_); }
    const std::int64_t* AsInt() const { return std::get_if<std::int64_t>(&value_); }
    const double* AsDouble() const { return std::get_if<double>(&value_); }
    const std::string* AsString() const { return std::get_if<std::string>(&value_); }
    const List* AsList() const { return std::get_if<List>(&value_); }
    const JsonObject* AsObject() const { return std::get_if<JsonObject>(&value_); }
    List* AsList() { return std::get_if<List>(&value_); }
    JsonObject* AsObject() { return std::get_if<JsonObject>(&value_); }

    // An integer or a double as a double; none for other kinds.
    std::optional<double> AsNumber() const;

    bool operator==(const JsonValue& other) const { return value_ == other.value_; }

private:
    Storage value_;
};

inline std::size_t JsonObject::size() const { return entries_.size(); }
inline bool JsonObject::empty() const { return entries_.empty(); }
inline std::vector<JsonObject::Entry>::const_iterator JsonObject::begin() const { return entries_.begin(); }
inline std::vector<JsonObject::Entry>::const_iterator JsonObject::end() const { return entries_.end(); }

// The JSON reader. Parse never throws: a missing text, text that is not exactly one JSON
// value (surrounding white space allowed), and nesting deeper than kMaxDepth fail with the
// reason, as does the literal null at the top. A number whose text has no ".", "e" or "E" is a 64-bit
// integer, any other a double; an integer beyond 64 bits reads as 0, and a double beyond
// the range of doubles makes the text unreadable.
class JsonReader {
public:
    static constexpr std::size_t kMaxDepth = 512;

    static Result<JsonValue> Parse(std::optional<std::string_view> text);
};

}  // namespace Taleweave::Common
