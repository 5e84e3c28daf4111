/*
 * Reads typed values out of a parsed JSON object and turns a mismatch into a DataError that names
 * the member. The readers share one pattern: look the key up, treat a missing or null member as
 * absent, check the kind, then hand back the value. Integer builds on Number and Numbers on List,
 * so their checks apply there too. Object and List give pointers into the parsed document, which
 * must outlive them.
 */
#include "player/skeletal/dragonbones/json_fields.h"

#include <cmath>
#include <optional>

namespace Taleweave::Player::DragonBones::JsonFields {

using Common::JsonObject;
using Common::JsonValue;

[[noreturn]] void Fail(std::string_view what) { throw DataError(std::string(what)); }

float Number(const JsonObject& o, std::string_view key, float fallback) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    const std::optional<double> n = v->AsNumber();
    if (!n) Fail('"' + std::string(key) + "\" is not a number");
    if (!std::isfinite(*n)) Fail('"' + std::string(key) + "\" is not finite");
    return static_cast<float>(*n);
}

int Integer(const JsonObject& o, std::string_view key, int fallback, int lo, int hi) {
    // The value passes through float, so whole numbers are exact up to 16777216 (2^24); a larger
    // one may land on a neighbour.
    const float f = Number(o, key, static_cast<float>(fallback));
    // Halves round away from zero, so 2.5 gives 3. The range is tested on the rounded double,
    // before the cast to int.
    const double r = std::round(static_cast<double>(f));
    if (r < lo || r > hi) Fail('"' + std::string(key) + "\" is out of range");
    return static_cast<int>(r);
}

std::string String(const JsonObject& o, std::string_view key, std::string fallback) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    const std::string* s = v->AsString();
    if (s == nullptr) Fail('"' + std::string(key) + "\" is not a string");
    return *s;
}

bool Bool(const JsonObject& o, std::string_view key, bool fallback) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    if (const bool* b = v->AsBool()) return *b;
    if (const std::optional<double> n = v->AsNumber()) return *n != 0.0;
    Fail('"' + std::string(key) + "\" is not a flag");
}

const JsonObject* Object(const JsonObject& o, std::string_view key) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    const JsonObject* r = v->AsObject();
    if (r == nullptr) Fail('"' + std::string(key) + "\" is not an object");
    return r;
}

const JsonValue::List* List(const JsonObject& o, std::string_view key) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    const JsonValue::List* r = v->AsList();
    if (r == nullptr) Fail('"' + std::string(key) + "\" is not a list");
    // Checked here so that callers can reserve by the list's size.
    if (r->size() > kMaxItems) Fail('"' + std::string(key) + "\" is too long");
    return r;
}

const JsonObject& ItemObject(const JsonValue& v, std::string_view list) {
    const JsonObject* o = v.AsObject();
    if (o == nullptr) Fail("an entry of \"" + std::string(list) + "\" is not an object");
    return *o;
}

std::vector<float> Numbers(const JsonObject& o, std::string_view key) {
    std::vector<float> out;
    const JsonValue::List* l = List(o, key);
    if (l == nullptr) return out;
    out.reserve(l->size());
    for (const JsonValue& v : *l) {
        const std::optional<double> n = v.AsNumber();
        // One bad entry fails the whole list instead of being skipped, because callers read these
        // lists by position (pairs, triples, matrices).
        if (!n || !std::isfinite(*n)) Fail('"' + std::string(key) + "\" holds a value that is not a number");
        out.push_back(static_cast<float>(*n));
    }
    return out;
}

}  // namespace Taleweave::Player::DragonBones::JsonFields
