#include "tools/twcontent/content_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Taleweave::Tools {

using Common::StoredObject;
using Common::StoredValue;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxDepth = 256;

// ----------------------------------------------------------------------------- writing

void EmitString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void EmitFloat(std::string& out, float f) {
    if (std::isnan(f)) {
        out += R"({"$float": "NaN"})";
        return;
    }
    if (std::isinf(f)) {
        out += f > 0 ? R"({"$float": "Infinity"})" : R"({"$float": "-Infinity"})";
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    std::string text(buffer, result.ptr);
    // A number without a point or exponent would read back as an integer.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out += text;
}

bool IsScalar(const StoredValue& v) { return !v.AsList() && !v.AsDictionary() && !v.AsObject(); }

void Emit(std::string& out, const StoredValue& value, std::size_t indent);

void NewLine(std::string& out, std::size_t indent) {
    out += '\n';
    out.append(indent, ' ');
}

void EmitScalar(std::string& out, const StoredValue& value) {
    if (value.IsNull()) {
        out += "null";
    } else if (const auto* i = value.AsInt()) {
        out += std::to_string(*i);
    } else if (const auto* f = value.AsFloat()) {
        EmitFloat(out, *f);
    } else if (const auto* s = value.AsString()) {
        EmitString(out, *s);
    }
}

void Emit(std::string& out, const StoredValue& value, std::size_t indent) {
    if (const auto* list = value.AsList()) {
        if (list->empty()) {
            out += "[]";
            return;
        }
        // Short lists of scalars stay on one line.
        if (std::all_of(list->begin(), list->end(), IsScalar)) {
            std::string line = "[";
            for (std::size_t i = 0; i < list->size(); ++i) {
                if (i) line += ", ";
                EmitScalar(line, (*list)[i]);
            }
            line += ']';
            if (line.size() + indent <= 100) {
                out += line;
                return;
            }
        }
        out += '[';
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i) out += ',';
            NewLine(out, indent + 2);
            Emit(out, (*list)[i], indent + 2);
        }
        NewLine(out, indent);
        out += ']';
    } else if (const auto* map = value.AsDictionary()) {
        out += "{\"$dict\": [";
        for (std::size_t i = 0; i < map->size(); ++i) {
            if (i) out += ',';
            NewLine(out, indent + 2);
            out += '[';
            Emit(out, (*map)[i].first, indent + 2);
            out += ", ";
            Emit(out, (*map)[i].second, indent + 2);
            out += ']';
        }
        if (!map->empty()) NewLine(out, indent);
        out += "]}";
    } else if (const auto* object = value.AsObject()) {
        out += '{';
        NewLine(out, indent + 2);
        out += "\"$type\": ";
        EmitString(out, object->typeName);
        for (const auto& [name, member] : object->members) {
            out += ',';
            NewLine(out, indent + 2);
            EmitString(out, name);
            out += ": ";
            Emit(out, member, indent + 2);
        }
        NewLine(out, indent);
        out += '}';
    } else {
        EmitScalar(out, value);
    }
}

// ----------------------------------------------------------------------------- reading

// Builds the document with nlohmann's DOM builder, but reads every non-integer number as
// the float its text names (not a double rounded again to a float).
class FloatExactBuilder {
public:
    explicit FloatExactBuilder(Json& root) : dom_(root, true) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        float f = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), f);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            f = static_cast<float>(v);
            if (!std::isfinite(f)) throw ContentJsonError("the number " + text + " does not fit a 32-bit float");
        }
        return dom_.number_float(static_cast<double>(f), text);
    }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(Json::string_t& k) { return dom_.key(k); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        return dom_.parse_error(position, token, ex);
    }

private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
};

[[noreturn]] void Fail(const std::string& path, const std::string& message) {
    // A deep path is cut in the middle, keeping where it starts and where it ends.
    constexpr std::size_t kHead = 60;
    constexpr std::size_t kTail = 40;
    if (path.size() > kHead + kTail + 3) {
        throw ContentJsonError(path.substr(0, kHead) + "..." + path.substr(path.size() - kTail) + ": " + message);
    }
    throw ContentJsonError(path + ": " + message);
}

StoredValue Convert(const Json& j, const std::string& path, std::size_t depth) {
    if (depth > kMaxDepth) Fail(path, "nested too deeply");
    switch (j.type()) {
        case Json::value_t::null: return {};
        case Json::value_t::boolean: return std::int32_t{j.get<bool>() ? 1 : 0};
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: {
            if (j.is_number_unsigned() &&
                j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                Fail(path, "the integer " + j.dump() + " does not fit 32 bits (write a float with a point)");
            }
            const std::int64_t v = j.get<std::int64_t>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
                Fail(path, "the integer " + j.dump() + " does not fit 32 bits (write a float with a point)");
            }
            return static_cast<std::int32_t>(v);
        }
        case Json::value_t::number_float: return static_cast<float>(j.get<double>());
        case Json::value_t::string: return j.get<std::string>();
        case Json::value_t::array: {
            StoredValue::List list;
            list.reserve(j.size());
            for (std::size_t i = 0; i < j.size(); ++i) {
                list.push_back(Convert(j[i], path + "[" + std::to_string(i) + "]", depth + 1));
            }
            return list;
        }
        case Json::value_t::object: break;
        default: Fail(path, "a value of an unknown kind");
    }
    if (j.contains("$float")) {
        if (j.size() != 1) Fail(path, "\"$float\" stands alone in its object");
        const Json& f = j["$float"];
        if (f.is_number()) return static_cast<float>(f.get<double>());
        if (f == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (f == "Infinity") return std::numeric_limits<float>::infinity();
        if (f == "-Infinity") return -std::numeric_limits<float>::infinity();
        Fail(path, "\"$float\" takes a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
    }
    if (j.contains("$dict")) {
        if (j.size() != 1) Fail(path, "\"$dict\" stands alone in its object");
        const Json& pairs = j["$dict"];
        if (!pairs.is_array()) Fail(path, "\"$dict\" takes a list of [key, value] pairs");
        StoredValue::Dictionary map;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::string at = path + ".$dict[" + std::to_string(i) + "]";
            if (!pairs[i].is_array() || pairs[i].size() != 2) Fail(at, "a pair is [key, value]");
            map.emplace_back(Convert(pairs[i][0], at + "[0]", depth + 1), Convert(pairs[i][1], at + "[1]", depth + 1));
        }
        return map;
    }
    if (!j.contains("$type")) Fail(path, "an object needs \"$type\" (or is {\"$dict\": ...} or {\"$float\": ...})");
    if (!j["$type"].is_string() || j["$type"].get<std::string>().empty()) Fail(path, "\"$type\" is a non-empty text");
    StoredObject object;
    object.typeName = j["$type"].get<std::string>();
    for (const auto& [name, member] : j.items()) {
        if (name == "$type") continue;
        if (name.starts_with("$")) Fail(path, "unknown key \"" + name + "\"");
        object.members.emplace_back(name, Convert(member, path + "." + name, depth + 1));
    }
    return object;
}

}  // namespace

std::string ToContentJson(const StoredValue& root) {
    std::string out = "{\n  \"root\": ";
    Emit(out, root, 2);
    out += "\n}\n";
    return out;
}

namespace {

StoredValue ReadDocument(std::string_view document) {
    Json doc;
    try {
        FloatExactBuilder builder(doc);
        nlohmann::json::sax_parse(document.begin(), document.end(), &builder);
    } catch (const ContentJsonError&) {
        throw;
    } catch (const std::exception& e) {
        throw ContentJsonError(std::string("not JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("root")) throw ContentJsonError("the document is {\"root\": value}");
    for (const auto& [key, value] : doc.items()) {
        (void)value;
        if (key != "root") throw ContentJsonError("unknown key \"" + key + "\" in the document");
    }
    return Convert(doc["root"], "root", 0);
}

}  // namespace

Common::Result<StoredValue> FromContentJson(std::string_view document) {
    try {
        return ReadDocument(document);
    } catch (const std::exception& e) {
        return Common::Fail(e.what());
    }
}

std::string_view ContentJsonHelp() {
    return R"(The JSON form of an image is one object, {"root": VALUE}. Each VALUE says how it
is stored:

  null                        an absent value
  true, false                 the integers 1 and 0 (booleans are stored as integers)
  an integer (no . e E)       a 32-bit integer, -2147483648 to 2147483647
  any other number            a 32-bit float, e.g. 1.5, 2.0, 1e-3 (it must fit a float)
  {"$float": "NaN"}           a float JSON cannot write: "NaN", "Infinity", "-Infinity"
  "text"                      a text (UTF-8); texts that occur twice or more are pooled
  [VALUE, ...]                a list (arrays and lists alike)
  {"$dict": [[KEY, VALUE], ...]}
                              a map, pairs in order; keys are VALUEs of any kind
  {"$type": "Stored.Name", "member": VALUE, ...}
                              an object of the stored type (namespace joined by '.',
                              nested types by '+'); its members follow in the order
                              given, and that order becomes the type's record, so every
                              object of one type lists the same members in the same order

Write floats with a point or an exponent (2.0, not 2), or the value is stored as an
integer. The app reads members by name: the order inside an object only has to be the
same for all objects of a type.

Example, a point with x = 3 and label = "a":
  {"root": {"$type": "Demo.Point", "label": "a", "x": 3}}
)";
}

}  // namespace Taleweave::Tools
