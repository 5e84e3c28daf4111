/*
 * Fills C++ values from parsed JSON by walking their runtime type descriptions, and refuses bundle
 * data whose start chains do not pass a check. Read switches on the kind of a type and calls
 * itself for elements and, through ReadStruct, for fields, carrying a path such as $.a[2] so that
 * an error names its place. A mismatch throws Failure through the whole recursion, and
 * ReadJsonValue turns it into a returned message.
 */
#include "player/particles/record_json.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Taleweave::Player::Particles {

namespace {

using Common::JsonValue;
using Common::TypeInfo;
using Common::TypeKind;

// Not derived from std::exception, so the catch in ReadJsonValue takes these refusals and lets
// other exceptions, such as a failed allocation, pass through.
struct Failure {
    std::string message;
};

// Does not return, which lets callers use a pointer or optional directly after their check.
[[noreturn]] void Fail(const std::string& path, std::string_view what) {
    throw Failure{path + ": " + std::string(what)};
}

// A whole number from an integer, or from a double without fraction.
std::optional<std::int64_t> WholeNumber(const JsonValue& json) {
    if (const std::int64_t* i = json.AsInt()) return *i;
    if (const double* d = json.AsDouble()) {
        // The bound lies just under 2^63, about 9.22e18, because casting a larger double to a
        // 64-bit integer is undefined. 3.0 is taken as 3, while 2.5 is refused.
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
    }
    return std::nullopt;
}

template <class I>
void ReadInteger(const JsonValue& json, void* out, const std::string& path, std::string_view what) {
    const std::optional<std::int64_t> n = WholeNumber(json);
    if (!n || *n < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        *n > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
        Fail(path, what);
    }
    *static_cast<I*>(out) = static_cast<I>(*n);
}

const JsonValue* FindMember(const Common::JsonObject& object, std::string_view name) {
    // An exact name wins over one that differs in case, wherever it stands in the object; among
    // several inexact matches the first is taken.
    if (const JsonValue* exact = object.Find(name)) return exact;
    for (const auto& [key, value] : object) {
        if (Common::EqualsIgnoreCase(key, name)) return &value;
    }
    return nullptr;
}

void Read(const JsonValue& json, void* out, const TypeInfo& type, const std::string& path, int depth);

void ReadStruct(const JsonValue& json, void* out, const Common::ClassInfo& cls, const std::string& path, int depth) {
    const Common::JsonObject* object = json.AsObject();
    if (object == nullptr) Fail(path, "expected an object");
    for (const Common::FieldInfo& field : cls.Fields()) {
        const JsonValue* member = FindMember(*object, field.Name());
        // A missing member leaves the field as it was, so defaults survive. Members that match no
        // field are not looked at and cause no error.
        if (member == nullptr) continue;
        const std::string at = path + "." + std::string(field.Name());
        if (void* address = field.Address(out)) {
            Read(*member, address, field.Type(), at, depth + 1);
        } else {
            // A field without an address is read into a temporary and then stored. If Read throws,
            // Store is not reached and the field keeps its old value.
            Common::TempValue value(field.Type());
            Read(*member, value.Get(), field.Type(), at, depth + 1);
            field.Store(out, value.Get());
        }
    }
}

void Read(const JsonValue& json, void* out, const TypeInfo& type, const std::string& path, int depth) {
    // The reader already bounds nesting; this keeps a record cycle from recursing for ever.
    if (depth > 64) Fail(path, "nested too deeply");
    switch (type.Kind()) {
        case TypeKind::Bool:
            if (!json.IsBool()) Fail(path, "expected true or false");
            *static_cast<bool*>(out) = *json.AsBool();
            return;
        case TypeKind::Int32: return ReadInteger<std::int32_t>(json, out, path, "expected an integer of 32 bits");
        case TypeKind::UInt32:
            return ReadInteger<std::uint32_t>(json, out, path, "expected a non-negative integer of 32 bits");
        case TypeKind::Float: {
            const std::optional<double> number = json.AsNumber();
            if (!number) Fail(path, "expected a number");
            const auto value = static_cast<float>(*number);
            if (!std::isfinite(value)) Fail(path, "number beyond single precision");
            *static_cast<float*>(out) = value;
            return;
        }
        case TypeKind::String:
            if (json.IsNull()) {
                static_cast<std::string*>(out)->clear();
                return;
            }
            if (!json.IsString()) Fail(path, "expected a string");
            *static_cast<std::string*>(out) = *json.AsString();
            return;
        case TypeKind::Optional: {
            const Common::OptionalOps& ops = *type.Optional();
            if (json.IsNull()) {
                ops.reset(out);
                return;
            }
            // The depth and path stay the same because an optional adds no level to the JSON.
            Read(json, ops.emplace(out), *type.Element(), path, depth);
            return;
        }
        case TypeKind::List: {
            const JsonValue::List* list = json.AsList();
            if (list == nullptr) Fail(path, "expected an array");
            const Common::ListOps& ops = *type.List();
            ops.clear(out);
            ops.reserve(out, list->size());
            // Each slot is filled before the next append, so no slot pointer is kept while the
            // list grows.
            for (std::size_t i = 0; i < list->size(); ++i) {
                Read((*list)[i], ops.append(out), *type.Element(), path + "[" + std::to_string(i) + "]", depth + 1);
            }
            return;
        }
        case TypeKind::Map: {
            const Common::JsonObject* object = json.AsObject();
            if (object == nullptr) Fail(path, "expected an object");
            if (type.Key()->Kind() != TypeKind::String) Fail(path, "maps need text keys");
            const Common::MapOps& ops = *type.Map();
            ops.clear(out);
            for (const auto& [key, value] : *object) {
                // The key is copied because tryEmplace takes a pointer to a mutable key and the
                // JSON object is const.
                std::string name = key;
                bool inserted = false;
                void* slot = ops.tryEmplace(out, &name, &inserted);
                Read(value, slot, *type.Value(), path + "." + key, depth + 1);
            }
            return;
        }
        case TypeKind::Struct: ReadStruct(json, out, *type.Class(), path, depth); return;
        default: Fail(path, "unsupported field type");
    }
}

}  // namespace

ReadResult<BundleData> ReadBundleData(std::string_view text) {
    ReadResult<BundleData> result = ReadJsonRecord<BundleData>(text);
    if (!result) return result;
    // The check needs a filled record, so it runs after a successful read; an empty text means the
    // chains are accepted. The refused flag lets a caller tell this outcome from a read error,
    // which is returned unchanged above.
    std::string refusal = CheckStartChains(*result);
    if (refusal.empty()) return result;
    ReadResult<BundleData> refused = Common::Fail(std::move(refusal));
    refused.refused = true;
    return refused;
}

// Returns an empty text on success, otherwise the path and reason. Values are written as they are
// read, so after a failure out may be partly filled and should not be used.
std::string ReadJsonValue(const Common::JsonValue& json, void* out, const Common::TypeInfo& type) {
    try {
        Read(json, out, type, "$", 0);
    } catch (const Failure& failure) {
        return failure.message;
    }
    return {};
}

}  // namespace Taleweave::Player::Particles
