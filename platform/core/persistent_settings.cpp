/*
 * Fills a map of typed values from a JSON file at construction, answers reads and edits from that
 * map, and writes it back whole in Save. On disk each value is a one-member object named after its
 * type, as in {"version": 1, "values": {"volume": {"float": 0.5}}}, which lets Load restore the
 * type that Save wrote. Edits not followed by Save are lost with the object. Load takes a file
 * entirely or not at all.
 */
#include "platform/core/persistent_settings.h"

#include <climits>
#include <cmath>
#include <span>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/file_io.h"
#include "platform/core/log.h"

namespace Taleweave::Platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormatVersion = 1;
// Save itself nests three deep (document, values, entry), so this must stay at 3 or more.
constexpr int kMaxNesting = 8;

// The deepest nesting of arrays and objects, outside strings.
int NestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For [[1],{}] depth runs 1, 2, 1, 2, 1, 0 and the result is 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// JSON has no number for NaN or infinity, so these travel as strings that FloatFromJson maps back.
// Widening to double is exact.
json FloatToJson(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return static_cast<double>(v);
}

bool FloatFromJson(const json& j, float& out) {
    // Integers count as numbers too, so {"float": 3} loads as 3.0f.
    if (j.is_number()) {
        const double d = j.get<double>();
        // The range is tested before the cast, because converting a double beyond float's range,
        // such as 1e39, is undefined.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "inf") out = std::numeric_limits<float>::infinity();
        else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    return false;
}

}  // namespace

PersistentSettings::PersistentSettings(fs::path file, Logger& log) : file_(std::move(file)), log_(log) { Load(); }

void PersistentSettings::Load() {
    values_.clear();
    const auto read = ReadFileIfPresent(file_, kMaxFileBytes, Links::Refuse);
    if (!read) {
        log_.Warning("Settings file " + file_.string() + " could not be read (" + read.error() + "); using defaults");
        return;
    }
    // The outer result reports a read error, the inner one an absent file, which is normal on a
    // first run and logs nothing.
    if (!*read) return;
    const std::vector<std::uint8_t>& bytes = **read;
    const std::string text(bytes.begin(), bytes.end());
    // Clears the map because the loop below may already have stored entries before it meets a bad
    // one.
    auto damaged = [&](const std::string& why) {
        values_.clear();
        log_.Warning("Settings file " + file_.string() + " is damaged (" + why + "); using defaults");
    };
    // Works on the raw text, so a file nested too deeply is refused before a document is built
    // from it.
    if (NestingDepth(text) > kMaxNesting) return damaged("nested too deeply");
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return damaged("not JSON");
    // The object test comes first because value() throws on other JSON types. A missing version
    // reads as 0 and is refused.
    if (!doc.is_object() || doc.value("version", 0) != kFormatVersion) return damaged("unknown format");
    const auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return damaged("no values");
    for (const auto& [key, entry] : values->items()) {
        // Exactly one member is required, which also makes begin() below valid to read.
        if (!entry.is_object() || entry.size() != 1) return damaged("bad entry \"" + key + "\"");
        const auto first = entry.begin();
        const std::string& type = first.key();
        const json& v = first.value();
        if (type == "int" && v.is_number_integer()) {
            // Read as 64 bits so that 3000000000 is seen to exceed INT_MAX and refused instead of
            // being narrowed.
            const auto n = v.get<int64_t>();
            if (n < INT_MIN || n > INT_MAX) return damaged("bad entry \"" + key + "\"");
            values_[key] = static_cast<int>(n);
        } else if (type == "float") {
            float f = 0.0f;
            if (!FloatFromJson(v, f)) return damaged("bad entry \"" + key + "\"");
            values_[key] = f;
        } else if (type == "string" && v.is_string()) {
            values_[key] = v.get<std::string>();
        } else {
            // Reached by an unknown type name or a mismatched value, such as {"int": 1.5}.
            return damaged("bad entry \"" + key + "\"");
        }
    }
}

int PersistentSettings::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // get_if gives null for another type. Nothing is converted, so GetInt on a key set by SetFloat
    // returns the fallback.
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : fallback;
}

float PersistentSettings::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : fallback;
}

std::string PersistentSettings::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    }
    return std::string(fallback);
}

void PersistentSettings::SetInt(std::string_view key, int value) { values_.insert_or_assign(std::string(key), value); }
void PersistentSettings::SetFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), value);
}
void PersistentSettings::SetString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), std::string(value));
}

// True for a value of any type, so a getter of another type can still return its fallback.
bool PersistentSettings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PersistentSettings::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

bool PersistentSettings::Save() {
    // Made an object explicitly: with no settings, a default json would be written as null, which
    // Load rejects.
    json values = json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) values[key] = {{"int", *i}};
        else if (const float* f = std::get_if<float>(&value)) values[key] = {{"float", FloatToJson(*f)}};
        else values[key] = {{"string", std::get<std::string>(value)}};
    }
    const json doc = {{"version", kFormatVersion}, {"values", std::move(values)}};
    // Invalid UTF-8 in a text value is written as U+FFFD rather than failing the save.
    const std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
    auto fail = [&](const std::string& what) {
        log_.Error("Settings could not be saved to " + file_.string() + ": " + what);
        return false;
    };
    // The same limit applies when reading, so a larger file would be refused at the next start.
    // Checked before the disk is touched.
    if (text.size() > kMaxFileBytes) return fail("more than " + std::to_string(kMaxFileBytes) + " bytes");

    std::error_code ec;
    // A bare file name has no parent; the step is skipped and ec stays clear.
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec) return fail(ec.message());
    std::string error;
    if (!ReplaceFileAtomically(file_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                               ".tmp", Durability::Flushed, nullptr, &error)) {
        return fail(error);
    }
    return true;
}

}  // namespace Taleweave::Platform
