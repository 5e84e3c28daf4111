#pragma once
// Reading the particle files' JSON into their records through the records' field tables
// (common/reflect). The rules of these files: members are matched to fields by name, and a
// member whose name differs from a field's only in (ASCII) letter case is taken for that
// field when no member has the exact name; members without a field are skipped; absent
// members leave the field's zero value (lists and nested records stay none); a value that
// does not fit its field (wrong JSON kind, an integer out of range, a number beyond single
// precision) makes the whole text unreadable.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/json_reader.h"
#include "common/reflect/reflect.h"
#include "player/particles/bundle_data.h"

namespace Taleweave::Player::Particles {

// The outcome of reading one file: the record, or none with the reason ("$.emitters[0].id:
// expected an integer of 32 bits") in `error`.
template <class T>
struct ReadResult {
    std::optional<T> record;
    std::string error;
    // The text is a record, but one refused as unsafe to run (see CheckStartChains).
    bool refused = false;
};

// Fills `out` (a live value of `type`) from `json`; returns the empty text on success, or the
// reason with the place of the first value that does not fit. `out` may be partly filled then.
std::string ReadJsonValue(const Common::JsonValue& json, void* out, const Common::TypeInfo& type);

// The record of a whole text: empty or unparsable text, or a text that is no JSON object, gives none.
template <class T>
ReadResult<T> ReadJsonRecord(std::string_view text) {
    ReadResult<T> result;
    const std::optional<Common::JsonValue> json = Common::JsonReader::Parse(text);
    if (!json) {
        result.error = text.empty() ? "empty text" : "not a JSON text";
        return result;
    }
    if (!json->IsObject()) {
        result.error = "$: expected an object";
        return result;
    }
    T record{};
    result.error = ReadJsonValue(*json, &record, Common::TypeOf<T>());
    if (result.error.empty()) result.record = std::move(record);
    return result;
}

// A bundle is also refused when its emitters would start one another without end.
ReadResult<BundleData> ReadBundleData(std::string_view text);
inline ReadResult<AtlasData> ReadAtlasData(std::string_view text) { return ReadJsonRecord<AtlasData>(text); }

}  // namespace Taleweave::Player::Particles
