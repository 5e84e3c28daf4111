/*
 * Builds a JsonValue tree from the events of nlohmann's SAX parser, keeping the open containers on
 * a heap stack instead of recursing. A scalar goes into the innermost open container, and a closed
 * container goes into its parent the same way, until the outermost value becomes the result. An
 * event handler that returns false stops the parser, and the reason it left becomes the failure
 * that Parse returns.
 */
#include "common/json_reader.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace Taleweave::Common {

// Scans in insertion order. The pointer aims into the entry vector, so a later Set that appends a
// member can leave it dangling.
const JsonValue* JsonObject::Find(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

JsonValue* JsonObject::Find(std::string_view key) {
    for (auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

void JsonObject::Set(std::string key, JsonValue value) {
    if (JsonValue* existing = Find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

// Compares the entry vectors, so member order counts: {"a":1,"b":2} differs from {"b":2,"a":1}.
bool JsonObject::operator==(const JsonObject& other) const { return entries_ == other.entries_; }

// Integers beyond 2^53 may round: 9007199254740993 comes back as 9007199254740992. A bool is not a
// number here.
std::optional<double> JsonValue::AsNumber() const {
    if (const auto* i = AsInt()) return static_cast<double>(*i);
    if (const auto* d = AsDouble()) return *d;
    return std::nullopt;
}

namespace {

// Builds JsonValues from nlohmann's event parser with an explicit stack, so that neither
// reading nor the depth of the input can exhaust the call stack.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<JsonValue> result;
    // Why reading stopped, when it did.
    std::string error;

    bool null() override { return Put(JsonValue()); }
    bool boolean(bool v) override { return Put(JsonValue(v)); }
    bool number_integer(number_integer_t v) override { return Put(JsonValue(static_cast<std::int64_t>(v))); }
    // Non-negative integers arrive here and negative ones in number_integer. Values from
    // 9223372036854775808 to 18446744073709551615 fit the unsigned type but not the signed one, so
    // they take the zero branch.
    bool number_unsigned(number_unsigned_t v) override {
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return Put(JsonValue(std::int64_t{0}));  // does not fit a 64-bit integer
        }
        return Put(JsonValue(static_cast<std::int64_t>(v)));
    }
    bool number_float(number_float_t v, const string_t& text) override {
        // An integer too large for 64 bits arrives here; its text decides its kind.
        if (text.find_first_of(".eE") == string_t::npos) return Put(JsonValue(std::int64_t{0}));
        return Put(JsonValue(std::isfinite(v) ? static_cast<double>(v) : 0.0));
    }
    bool string(string_t& v) override { return Put(JsonValue(std::move(v))); }
    bool binary(binary_t&) override {
        error = "binary values are not JSON";
        return false;
    }

    bool start_object(std::size_t) override { return Open(JsonValue(JsonObject())); }
    bool key(string_t& k) override {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue(JsonValue::List())); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

private:
    struct Frame {
        JsonValue value;
        std::string key;
    };

    bool Open(JsonValue container) {
        // Checked before the push, so 512 open containers are accepted and the 513th is refused.
        if (stack_.size() >= JsonReader::kMaxDepth) {
            error = "nesting deeper than " + std::to_string(JsonReader::kMaxDepth);
            return false;
        }
        stack_.push_back(Frame{std::move(container), {}});
        return true;
    }

    bool Close() {
        // The container must leave the stack before Put, or it would be put into itself instead of
        // its parent.
        JsonValue done = std::move(stack_.back().value);
        stack_.pop_back();
        return Put(std::move(done));
    }

    // For {"a":[1]}, 1 is pushed onto the list; closing the list sets it under "a"; closing the
    // object finds the stack empty and fills the result.
    bool Put(JsonValue v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (auto* list = top.value.AsList()) {
            list->push_back(std::move(v));
        } else {
            top.value.AsObject()->Set(std::move(top.key), std::move(v));
            top.key.clear();
        }
        return true;
    }

    std::vector<Frame> stack_;
};

}  // namespace

Result<JsonValue> JsonReader::Parse(std::optional<std::string_view> text) {
    if (!text) return Fail("no text");
    try {
        Builder builder;
        const bool ok =
            nlohmann::json::sax_parse(text->begin(), text->end(), &builder, nlohmann::json::input_format_t::json, true);
        // Both tests matter: for "{} x" the result is already filled when the trailing text makes
        // the parser fail.
        if (!ok || !builder.result) return Fail(builder.error.empty() ? "not a JSON text" : builder.error);
        if (builder.result->IsNull()) return Fail("the text is null");
        return std::move(*builder.result);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace Taleweave::Common
