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
#include "common/result.h"
#include "player/particles/bundle_data.h"

namespace Taleweave::Player::Particles {

// The outcome of reading one file: the record, or the reason it is none ("$.emitters[0].id:
// expected an integer of 32 bits").
template <class T>
struct ReadResult : Common::Result<T> {
    using Common::Result<T>::Result;
    // The text is a record, but one refused as unsafe to run (see CheckStartChains).
    bool refused = false;
};

// Fills `out` (a live value of `type`) from `json`; returns the empty text on success, or the
// reason with the place of the first value that does not fit. `out` may be partly filled then.
std::string ReadJsonValue(const Common::JsonValue& json, void* out, const Common::TypeInfo& type);

// The record of a whole text: empty or unparsable text, or a text that is no JSON object, gives none.
template <class T>
ReadResult<T> ReadJsonRecord(std::string_view text) {
    const Common::Result<Common::JsonValue> json = Common::JsonReader::Parse(text);
    if (!json) return Common::Fail(text.empty() ? "empty text" : "not a JSON text: " + json.error());
    if (!json->IsObject()) return Common::Fail("$: expected an object");
    T record{};
    std::string error = ReadJsonValue(*json, &record, Common::TypeOf<T>());
    if (!error.empty()) return Common::Fail(std::move(error));
    return record;
}

// A bundle is also refused when its emitters would start one another without end.
ReadResult<BundleData> ReadBundleData(std::string_view text);
inline ReadResult<AtlasData> ReadAtlasData(std::string_view text) { return ReadJsonRecord<AtlasData>(text); }

}  // namespace Taleweave::Player::Particles
