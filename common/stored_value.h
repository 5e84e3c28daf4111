#pragma once
// StoredValue: the content of a stored object image as a generic tree, for images whose
// types the program need not know (the untyped reader) and for writing images from a tree
// (the content tool). An object keeps its stored type name and its members in stored order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/object_image.h"
#include "common/result.h"

namespace Taleweave::Common {

class StoredValue;

// A class object of an image: its stored type name and its member values in record order.
struct StoredObject {
    std::string typeName;
    std::vector<std::pair<std::string, StoredValue>> members;

    const StoredValue* Find(std::string_view member) const;
    bool operator==(const StoredObject& other) const;
};

class StoredValue {
public:
    using List = std::vector<StoredValue>;
    // Pairs in stored order.
    using Dictionary = std::vector<std::pair<StoredValue, StoredValue>>;
    using Storage = std::variant<std::monostate, std::int32_t, float, std::string, List, Dictionary, StoredObject>;

    StoredValue() = default;
    StoredValue(std::int32_t v) : value_(v) {}
    StoredValue(float v) : value_(v) {}
    StoredValue(std::string v) : value_(std::move(v)) {}
    StoredValue(const char* v) : value_(std::string(v)) {}
    StoredValue(List v) : value_(std::move(v)) {}
    StoredValue(Dictionary v) : value_(std::move(v)) {}
    StoredValue(StoredObject v) : value_(std::move(v)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    const std::int32_t* AsInt() const { return std::get_if<std::int32_t>(&value_); }
    const float* AsFloat() const { return std::get_if<float>(&value_); }
    const std::string* AsString() const { return std::get_if<std::string>(&value_); }
    const List* AsList() const { return std::get_if<List>(&value_); }
    const Dictionary* AsDictionary() const { return std::get_if<Dictionary>(&value_); }
    const StoredObject* AsObject() const { return std::get_if<StoredObject>(&value_); }
    List* AsList() { return std::get_if<List>(&value_); }
    Dictionary* AsDictionary() { return std::get_if<Dictionary>(&value_); }
    StoredObject* AsObject() { return std::get_if<StoredObject>(&value_); }

    const Storage& storage() const { return value_; }
    // Floats compare by their bits, so that NaN equals itself and 0 differs from -0.
    bool operator==(const StoredValue& other) const;

private:
    Storage value_;
};

// The untyped reader: the root of `image` as a tree (an absent root is a null StoredValue), or
// the reason it gives none: an unusable header (its message, also reported to `onError`) or
// data that ends the read (cut short, a pool index outside the pool, nesting or building beyond
// the limits). A dictionary keeps its pairs in stored order, except that a repeated scalar key
// keeps its first place with the last value.
Result<StoredValue> ReadStoredValue(std::span<const std::uint8_t> image, const ObjectImage::ReadLimits& limits = {},
                                    const ObjectImage::ErrorSink& onError = {});

// The untyped writer: an image of `root`. Objects of one type name must list the same
// members in the same order (that list becomes the type record); texts that occur twice or
// more are pooled in order of first occurrence. None for more than 127 types or an unknown
// compression; throws SerializationError for objects of one type with different members, a
// type with more than 255 members, or nesting beyond `maxDepth`.
std::optional<std::vector<std::uint8_t>> WriteStoredValue(const StoredValue& root, Compression compression,
                                                          std::size_t maxDepth = 256);

}  // namespace Taleweave::Common
