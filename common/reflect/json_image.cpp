#include "common/reflect/json_image.h"

#include <cmath>
#include <limits>
#include <string>

namespace Taleweave::Common {

namespace {

constexpr int kMaxDepth = 256;
const std::string kTypeKey = "$type";

// A failure inside the image, with the place where it happened; turned into JsonImageError
// at the entry points.
struct PathError {
    std::string reason;
    std::string path;
};

[[noreturn]] void Fail(std::string reason) { throw PathError{std::move(reason), {}}; }

void CheckDepth(int depth) {
    if (depth > kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels (a cycle?)");
}

template <class F>
decltype(auto) AtField(std::string_view name, F&& step) {
    try {
        return step();
    } catch (PathError& error) {
        error.path.insert(0, "." + std::string(name));
        throw;
    }
}

template <class F>
decltype(auto) AtIndex(std::size_t index, F&& step) {
    try {
        return step();
    } catch (PathError& error) {
        error.path.insert(0, "[" + std::to_string(index) + "]");
        throw;
    }
}

std::string Found(const JsonImage& json) { return std::string(", found ") + json.type_name(); }

// ---- writing ----

JsonImage WriteValue(const void* value, const TypeInfo& type, int depth);

JsonImage WriteFloating(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

JsonImage WriteObject(ObjectRef object, int depth) {
    CheckDepth(depth);
    const ClassInfo& classInfo = *object.classInfo;
    JsonImage json = JsonImage::object();
    json[kTypeKey] = classInfo.Name();
    for (const FieldInfo& field : classInfo.Fields()) {
        if (classInfo.FindField(field.Name()) != &field) continue;  // shadowed by a data field
        json[std::string(field.Name())] = AtField(field.Name(), [&] {
            if (!field.IsProperty()) return WriteValue(field.Address(object.object), field.Type(), depth + 1);
            TempValue held(field.Type());
            field.Load(object.object, held.Get());
            return WriteValue(held.Get(), field.Type(), depth + 1);
        });
    }
    return json;
}

JsonImage WriteValue(const void* value, const TypeInfo& type, int depth) {
    CheckDepth(depth);
    switch (type.Kind()) {
        case TypeKind::Bool: return *static_cast<const bool*>(value);
        case TypeKind::Int8: return *static_cast<const std::int8_t*>(value);
        case TypeKind::UInt8: return *static_cast<const std::uint8_t*>(value);
        case TypeKind::Int16: return *static_cast<const std::int16_t*>(value);
        case TypeKind::UInt16: return *static_cast<const std::uint16_t*>(value);
        case TypeKind::Char16: return static_cast<std::uint16_t>(*static_cast<const char16_t*>(value));
        case TypeKind::Int32: return *static_cast<const std::int32_t*>(value);
        case TypeKind::UInt32: return *static_cast<const std::uint32_t*>(value);
        case TypeKind::Int64: return *static_cast<const std::int64_t*>(value);
        case TypeKind::UInt64: return *static_cast<const std::uint64_t*>(value);
        case TypeKind::Float: return WriteFloating(*static_cast<const float*>(value));
        case TypeKind::Double: return WriteFloating(*static_cast<const double*>(value));
        case TypeKind::String: return *static_cast<const std::string*>(value);
        case TypeKind::Enum: {
            const EnumInfo& info = *type.Enum();
            std::int64_t number = info.Get(value);
            std::string_view name = info.NameOf(number);
            if (!name.empty()) return std::string(name);
            if (!info.IsSigned() && info.Size() == 8) return static_cast<std::uint64_t>(number);
            return number;
        }
        case TypeKind::List: {
            const ListOps& ops = *type.List();
            JsonImage json = JsonImage::array();
            std::size_t count = ops.size(value);
            for (std::size_t i = 0; i < count; ++i) {
                json.push_back(
                    AtIndex(i, [&] { return WriteValue(ops.elementConst(value, i), *type.Element(), depth + 1); }));
            }
            return json;
        }
        case TypeKind::Map: {
            const MapOps& ops = *type.Map();
            JsonImage json = JsonImage::array();
            std::size_t count = ops.size(value);
            for (std::size_t i = 0; i < count; ++i) {
                json.push_back(AtIndex(i, [&] {
                    JsonImage pair = JsonImage::array();
                    pair.push_back(WriteValue(ops.keyAt(value, i), *type.Key(), depth + 1));
                    pair.push_back(WriteValue(ops.valueAtConst(value, i), *type.Value(), depth + 1));
                    return pair;
                }));
            }
            return json;
        }
        case TypeKind::Struct: return WriteObject({const_cast<void*>(value), type.Class()}, depth);
        case TypeKind::Pointer: {
            ObjectRef object = type.Pointer()->view(value);
            if (!object) return nullptr;
            if (!object.classInfo) {
                Fail("an object of a subclass of " + std::string(type.Class()->Name()) + " that is not registered");
            }
            return WriteObject(object, depth);
        }
        case TypeKind::Optional: {
            const void* held = type.Optional()->valueConst(value);
            return held ? WriteValue(held, *type.Element(), depth + 1) : JsonImage(nullptr);
        }
    }
    Fail("unknown type kind");
}

// ---- reading ----

void ReadValue(const JsonImage& json, void* out, const TypeInfo& type, int depth);

template <class I>
I ReadInteger(const JsonImage& json, const TypeInfo& type) {
    if (json.is_number_unsigned()) {
        auto number = json.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
            Fail(std::to_string(number) + " is out of range for " + std::string(type.ShortName()));
        }
        return static_cast<I>(number);
    }
    if (json.is_number_integer()) {
        auto number = json.get<std::int64_t>();
        bool below =
            std::is_signed_v<I> ? number < static_cast<std::int64_t>(std::numeric_limits<I>::min()) : number < 0;
        bool above = number > 0 &&
                     static_cast<std::uint64_t>(number) > static_cast<std::uint64_t>(std::numeric_limits<I>::max());
        if (below || above) Fail(std::to_string(number) + " is out of range for " + std::string(type.ShortName()));
        return static_cast<I>(number);
    }
    Fail("expected an integer" + Found(json));
}

double ReadFloating(const JsonImage& json, double max) {
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<double>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
        Fail("expected a number, found the string '" + text + "'");
    }
    if (!json.is_number()) Fail("expected a number" + Found(json));
    auto number = json.get<double>();
    if (std::abs(number) > max) Fail("the number " + json.dump() + " is out of range");
    return number;
}

void ReadEnum(const JsonImage& json, void* out, const EnumInfo& info) {
    if (json.is_string()) {
        const auto& name = json.get_ref<const std::string&>();
        std::optional<std::int64_t> number = info.FindValue(name);
        if (!number) Fail("'" + name + "' is not a value of " + std::string(info.ShortName()));
        info.Set(out, *number);
        return;
    }
    if (!json.is_number_integer())
        Fail("expected the name or number of a value of " + std::string(info.ShortName()) + Found(json));
    unsigned bits = static_cast<unsigned>(info.Size() * 8);
    std::uint64_t max = info.IsSigned() ? (std::uint64_t{1} << (bits - 1)) - 1
                                        : (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1);
    std::int64_t min = !info.IsSigned() ? 0
                       : bits == 64     ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(std::uint64_t{1} << (bits - 1));
    bool fits;
    std::int64_t number;
    if (json.is_number_unsigned()) {
        auto value = json.get<std::uint64_t>();
        fits = value <= max;
        number = static_cast<std::int64_t>(value);
    } else {
        number = json.get<std::int64_t>();
        fits = number >= min && (number < 0 || static_cast<std::uint64_t>(number) <= max);
    }
    if (!fits) Fail(json.dump() + " is out of range for " + std::string(info.ShortName()));
    info.Set(out, number);
}

// The class an image of a value declared as `declared` names; `exact` (a value held by
// value) allows only the declared class itself.
const ClassInfo& ClassNamed(const JsonImage& json, const ClassInfo& declared, bool exact) {
    auto found = json.find(kTypeKey);
    if (found == json.end()) return declared;
    if (!found->is_string()) Fail("\"$type\" must be a string" + Found(*found));
    const auto& name = found->get_ref<const std::string&>();
    const ClassInfo* named = nullptr;
    if (name == declared.Name()) {
        named = &declared;
    } else {
        for (const std::string& alias : declared.Aliases()) {
            if (alias == name) named = &declared;
        }
    }
    if (!named) named = FindClass(name);
    if (!named) Fail("type not found: " + name);
    if (exact ? named != &declared : !named->IsA(declared)) {
        Fail("the type " + name + " does not fit " + std::string(declared.Name()));
    }
    return *named;
}

void ReadFields(const JsonImage& json, void* object, const ClassInfo& classInfo, int depth) {
    CheckDepth(depth);
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        const JsonImage& value = item.value();
        if (key == kTypeKey) continue;
        const FieldInfo* field = classInfo.FindField(key);
        if (!field) Fail("unknown field '" + key + "' of " + std::string(classInfo.Name()));
        AtField(key, [&] {
            if (!field->IsProperty()) {
                ReadValue(value, field->Address(object), field->Type(), depth + 1);
                return;
            }
            TempValue held(field->Type());
            ReadValue(value, held.Get(), field->Type(), depth + 1);
            field->Store(object, held.Get());
        });
    }
}

void ReadMapEntry(const JsonImage& key, const JsonImage& value, void* map, const TypeInfo& type, int depth) {
    TempValue heldKey(*type.Key());
    ReadValue(key, heldKey.Get(), *type.Key(), depth + 1);
    bool inserted = false;
    void* slot = type.Map()->tryEmplace(map, heldKey.Get(), &inserted);
    if (!inserted) Fail("the key " + key.dump() + " occurs twice");
    ReadValue(value, slot, *type.Value(), depth + 1);
}

void ReadValue(const JsonImage& json, void* out, const TypeInfo& type, int depth) {
    CheckDepth(depth);
    switch (type.Kind()) {
        case TypeKind::Bool:
            if (!json.is_boolean()) Fail("expected true or false" + Found(json));
            *static_cast<bool*>(out) = json.get<bool>();
            return;
        case TypeKind::Int8: *static_cast<std::int8_t*>(out) = ReadInteger<std::int8_t>(json, type); return;
        case TypeKind::UInt8: *static_cast<std::uint8_t*>(out) = ReadInteger<std::uint8_t>(json, type); return;
        case TypeKind::Int16: *static_cast<std::int16_t*>(out) = ReadInteger<std::int16_t>(json, type); return;
        case TypeKind::UInt16: *static_cast<std::uint16_t*>(out) = ReadInteger<std::uint16_t>(json, type); return;
        case TypeKind::Char16:
            *static_cast<char16_t*>(out) = static_cast<char16_t>(ReadInteger<std::uint16_t>(json, type));
            return;
        case TypeKind::Int32: *static_cast<std::int32_t*>(out) = ReadInteger<std::int32_t>(json, type); return;
        case TypeKind::UInt32: *static_cast<std::uint32_t*>(out) = ReadInteger<std::uint32_t>(json, type); return;
        case TypeKind::Int64: *static_cast<std::int64_t*>(out) = ReadInteger<std::int64_t>(json, type); return;
        case TypeKind::UInt64: *static_cast<std::uint64_t*>(out) = ReadInteger<std::uint64_t>(json, type); return;
        case TypeKind::Float:
            *static_cast<float*>(out) = static_cast<float>(ReadFloating(json, std::numeric_limits<float>::max()));
            return;
        case TypeKind::Double:
            *static_cast<double*>(out) = ReadFloating(json, std::numeric_limits<double>::max());
            return;
        case TypeKind::String:
            if (!json.is_string()) Fail("expected a string" + Found(json));
            *static_cast<std::string*>(out) = json.get_ref<const std::string&>();
            return;
        case TypeKind::Enum: ReadEnum(json, out, *type.Enum()); return;
        case TypeKind::List: {
            if (!json.is_array()) Fail("expected an array" + Found(json));
            const ListOps& ops = *type.List();
            ops.clear(out);
            ops.reserve(out, json.size());
            for (std::size_t i = 0; i < json.size(); ++i) {
                AtIndex(i, [&] { ReadValue(json[i], ops.append(out), *type.Element(), depth + 1); });
            }
            return;
        }
        case TypeKind::Map: {
            const MapOps& ops = *type.Map();
            ops.clear(out);
            if (json.is_object()) {
                ops.reserve(out, json.size());
                for (const auto& item : json.items()) {
                    const std::string& key = item.key();
                    const JsonImage& value = item.value();
                    AtField(key, [&] { ReadMapEntry(JsonImage(key), value, out, type, depth); });
                }
                return;
            }
            if (!json.is_array()) Fail("expected an array of [key, value] pairs" + Found(json));
            ops.reserve(out, json.size());
            for (std::size_t i = 0; i < json.size(); ++i) {
                AtIndex(i, [&] {
                    const JsonImage& pair = json[i];
                    if (!pair.is_array() || pair.size() != 2) Fail("expected a [key, value] pair" + Found(pair));
                    ReadMapEntry(pair[0], pair[1], out, type, depth);
                });
            }
            return;
        }
        case TypeKind::Struct: {
            if (!json.is_object()) Fail("expected an object" + Found(json));
            const ClassInfo& classInfo = *type.Class();
            ClassNamed(json, classInfo, true);
            ReadFields(json, out, classInfo, depth + 1);
            return;
        }
        case TypeKind::Pointer: {
            const PointerOps& ops = *type.Pointer();
            if (json.is_null()) {
                ops.reset(out);
                return;
            }
            if (!json.is_object()) Fail("expected an object or null" + Found(json));
            const ClassInfo& classInfo = ClassNamed(json, *type.Class(), false);
            if (!classInfo.CanCreate()) Fail(std::string(classInfo.Name()) + " cannot be created");
            ObjectPtr object = classInfo.Create();
            ReadFields(json, object.Get(), classInfo, depth + 1);
            ops.assign(out, object);
            return;
        }
        case TypeKind::Optional: {
            const OptionalOps& ops = *type.Optional();
            if (json.is_null()) {
                ops.reset(out);
                return;
            }
            ReadValue(json, ops.emplace(out), *type.Element(), depth + 1);
            return;
        }
    }
    Fail("unknown type kind");
}

[[noreturn]] void Rethrow(const PathError& error) {
    throw JsonImageError("json image: at $" + error.path + ": " + error.reason);
}

}  // namespace

JsonImage ToJson(const void* value, const TypeInfo& type) {
    try {
        return WriteValue(value, type, 0);
    } catch (const PathError& error) {
        Rethrow(error);
    }
}

JsonImage ObjectToJson(ObjectRef object) {
    try {
        if (!object) return nullptr;
        if (!object.classInfo) Fail("an object of a class that is not registered");
        return WriteObject(object, 0);
    } catch (const PathError& error) {
        Rethrow(error);
    }
}

void FromJson(const JsonImage& json, void* out, const TypeInfo& type) {
    try {
        ReadValue(json, out, type, 0);
    } catch (const PathError& error) {
        Rethrow(error);
    }
}

ObjectPtr ObjectFromJson(const JsonImage& json) {
    try {
        if (!json.is_object()) Fail("expected an object" + Found(json));
        auto found = json.find(kTypeKey);
        if (found == json.end() || !found->is_string()) Fail("expected \"$type\" with a stored class name");
        const auto& name = found->get_ref<const std::string&>();
        const ClassInfo* classInfo = FindClass(name);
        if (!classInfo) Fail("type not found: " + name);
        if (!classInfo->CanCreate()) Fail(name + " cannot be created");
        ObjectPtr object = classInfo->Create();
        ReadFields(json, object.Get(), *classInfo, 1);
        return object;
    } catch (const PathError& error) {
        Rethrow(error);
    }
}

}  // namespace Taleweave::Common
