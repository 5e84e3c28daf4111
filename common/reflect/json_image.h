#pragma once
// JSON image: a readable, order-keeping JSON form of any reflected value, and the way back.
// Two record graphs are equal when their images are equal; the content tools use the image
// as their readable form.
//
// Forms: a class object is {"$type": stored class name, field: value, ...} with its fields
// in table order (properties through their getters; a property shadowed by a data field of
// the same name is left out); a null pointer or empty optional is
// null; a list is an array; a map is an array of [key, value] pairs in map order (so keys of
// any type and their order survive); an enumeration value is its name, or its number when no
// name has it; numbers are JSON numbers, except that non-finite floats are the strings
// "NaN", "Infinity" and "-Infinity".
//
// Reading accepts the same forms, and also a JSON object for a map (its member names read as
// keys), names of enumeration values in any case, and class objects without "$type" (the
// declared class is meant). It is strict otherwise: a wrong JSON type, a number out of range,
// an unknown field, an unknown or unfitting "$type", a class that cannot be created or a
// repeated map key fail with JsonImageError, whose text names the place ("$.states[0].id").

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/reflect/reflect.h"

namespace Taleweave::Common {

using JsonImage = nlohmann::ordered_json;

class JsonImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image of the value at `value`, of type `type`. Throws JsonImageError for an object
// whose dynamic class is not registered, and for nesting deeper than 256 (a cycle).
JsonImage ToJson(const void* value, const TypeInfo& type);
// The image of an object given with its class.
JsonImage ObjectToJson(ObjectRef object);

template <class T>
JsonImage ToJson(const T& value) {
    return ToJson(&value, TypeOf<T>());
}

// Reads `json` into the live value at `out`, of type `type`. Throws JsonImageError; `out` may
// then be partly assigned.
void FromJson(const JsonImage& json, void* out, const TypeInfo& type);
// A new object of the class named by the image's "$type" (a registered class).
ObjectPtr ObjectFromJson(const JsonImage& json);

template <class T>
void FromJson(const JsonImage& json, T& out) {
    FromJson(json, &out, TypeOf<T>());
}
template <class T>
T FromJson(const JsonImage& json) {
    T value{};
    FromJson(json, &value, TypeOf<T>());
    return value;
}

}  // namespace Taleweave::Common
