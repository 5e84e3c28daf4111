/*
 * Converts a reading position to and from its server JSON and brings saves of the older format
 * forward. Writing and reading go through small helpers that treat a missing value and a JSON null
 * alike, and the reader gives up on the first value of a wrong type. For older saves,
 * AddLegacyVariables turns typed variables into strings with FormatFloatG7, while DecodeRemap and
 * RemappedCommandId turn a command number into a command id. Unreadable JSON is reported through
 * return values and not by exceptions.
 */
#include "app/flow/server/save_data.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include <nlohmann/json.hpp>

#include "common/binary_serializer.h"

namespace Taleweave::App {

namespace Data {

namespace {

bool EqualsIgnoreCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Two missing values are equal, but a missing value and an empty text are not.
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i) {
        // Only A to Z are folded, by adding 32, independent of the locale. Bytes of non-ASCII
        // letters must match exactly, so "é" and "É" differ.
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
        if (lower(static_cast<unsigned char>((*a)[i])) != lower(static_cast<unsigned char>((*b)[i]))) return false;
    }
    return true;
}

}  // namespace

bool SaveData::Compare(const SaveData* other) const {
    if (!other) return false;
    return EqualsIgnoreCase(commandId, other->commandId) && EqualsIgnoreCase(chapterId, other->chapterId) &&
           EqualsIgnoreCase(episodeId, other->episodeId) && EqualsIgnoreCase(nickName, other->nickName);
}

void Describe(Common::ClassBuilder<SaveData>& b) {
    b.Name("Data.SaveData")
        .Field("nickName", &SaveData::nickName)
        .Field("episodeId", &SaveData::episodeId)
        .Field("chapterId", &SaveData::chapterId)
        .Field("commandId", &SaveData::commandId)
        .Field("variables", &SaveData::variables)
        .Field("variablesInit", &SaveData::variablesInit);
}

void Describe(Common::ClassBuilder<LocalSaveData>& b) {
    b.Name("Data.LocalSaveData").Field("userId", &LocalSaveData::userId).Field("data", &LocalSaveData::data);
}

void Describe(Common::ClassBuilder<LegacyVarsData>& b) {
    b.Name("Data.LegacyVarsData").Field("fvar", &LegacyVarsData::fvar).Field("svar", &LegacyVarsData::svar);
}

}  // namespace Data

void RegisterSaveDataTypes() {
    Common::Register<Data::SaveData>();
    Common::Register<Data::LocalSaveData>();
    Common::Register<Data::LegacyVarsData>();
}

namespace {

using Json = nlohmann::ordered_json;

Json OptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// A missing map becomes null and an empty one {}, so the reader can tell them apart. The ordered
// JSON type keeps the map's own order, where the library's default type would sort the names.
Json OptionalMap(const std::optional<VariableMap>& map) {
    if (!map) return Json(nullptr);
    Json object = Json::object();
    for (const auto& [key, value] : *map) object[key] = value;
    return object;
}

// False means a value of the wrong type only. For an absent key or a null it returns true and
// leaves out as it was, so the caller's default stands.
bool ReadText(const Json& object, const char* key, std::optional<std::string>& out) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool ReadMap(const Json& object, const char* key, std::optional<VariableMap>& out) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return true;
    if (!it->is_object()) return false;
    // Filled separately and moved at the end, so a bad value halfway leaves out untouched.
    VariableMap map;
    for (const auto& [name, value] : it->items()) {
        if (!value.is_string()) return false;
        map.insert_or_assign(name, value.get<std::string>());
    }
    out = std::move(map);
    return true;
}

}  // namespace

std::string SaveDataToJson(const Data::SaveData& save) {
    Json json = Json::object();
    json["nickName"] = OptionalText(save.nickName);
    json["episodeId"] = save.episodeId;
    json["chapterId"] = save.chapterId;
    json["commandId"] = OptionalText(save.commandId);
    json["variables"] = OptionalMap(save.variables);
    json["variablesInit"] = OptionalMap(save.variablesInit);
    // The -1 keeps the text on one line without spaces. The replace handler puts U+FFFD in place
    // of invalid UTF-8, where the default handler would throw.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Data::SaveData> SaveDataFromJson(std::string_view text) {
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // checks.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    Data::SaveData save;
    std::optional<std::string> episode;
    std::optional<std::string> chapter;
    if (!ReadText(json, "nickName", save.nickName) || !ReadText(json, "episodeId", episode) ||
        !ReadText(json, "chapterId", chapter) || !ReadText(json, "commandId", save.commandId) ||
        !ReadMap(json, "variables", save.variables) || !ReadMap(json, "variablesInit", save.variablesInit)) {
        return std::nullopt;
    }
    // These two fields cannot be missing in SaveData, so an absent or null id becomes an empty
    // text and is written back as "" and not as null.
    save.episodeId = episode.value_or("");
    save.chapterId = chapter.value_or("");
    return save;
}

std::string FormatFloatG7(float value) {
    // Handled first, since printf would write its own spellings such as "NAN" and "INF".
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // %G drops trailing zeros and turns to an exponent below 1E-04 or from 1E+07 up: 0.0001 stays
    // "0.0001", 0.00001 gives "1E-05" and 12345678 gives "1.234568E+07". The longest results have
    // 13 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

bool AddLegacyVariables(std::string_view text, VariableMap& variables, VariableMap& variablesInit) {
    // The whole text is parsed before anything is added, so a syntax error leaves both maps
    // unchanged. Only a wrong type found later can leave them partly filled.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    // Writes the same value to both maps. A name that is already there is overwritten, so when
    // both sections hold it, the later one wins.
    auto put = [&](const std::string& name, const std::string& value) {
        variables.insert_or_assign(name, value);
        variablesInit.insert_or_assign(name, value);
    };
    for (const auto& [key, section] : json.items()) {
        if (key != "fvar" && key != "svar") continue;
        if (section.is_null()) continue;
        if (!section.is_object()) return false;
        for (const auto& [name, value] : section.items()) {
            if (key == "svar") {
                if (value.is_null()) continue;
                if (!value.is_string()) return false;
                put(name, value.get<std::string>());
            } else {
                if (value.is_null()) {
                    // A null float counts as zero and is stored as "0", unlike a null string,
                    // which is skipped.
                    put(name, FormatFloatG7(0.0f));
                    continue;
                }
                if (!value.is_number()) return false;
                // Integers pass the check too. Each number is narrowed to float before it is
                // formatted, so 2 gives "2".
                put(name, FormatFloatG7(value.get<float>()));
            }
        }
    }
    return true;
}

std::optional<std::string> RemappedCommandId(const Common::OrderedMap<int32_t, std::string>& remap,
                                             int32_t commandNumber) {
    const std::pair<int32_t, std::string>* best = nullptr;
    for (const auto& entry : remap) {
        // The map keeps its stored order and need not be sorted, so every entry is looked at. For
        // number 7 and keys 12, 3, 9 the scan takes 12, passes over 3 and then replaces 12 with 9.
        if (entry.first >= commandNumber && (!best || entry.first < best->first)) best = &entry;
    }
    if (!best) return std::nullopt;
    return best->second;
}

Common::Result<Common::OrderedMap<int32_t, std::string>> DecodeRemap(std::span<const uint8_t> bytes) {
    try {
        return Common::BinarySerializer::Deserialize<Common::OrderedMap<int32_t, std::string>>(bytes);
    } catch (const std::exception& e) {
        // Damaged bytes can make the deserializer throw. The caller gets the exception's message
        // as a failed result instead.
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::App
