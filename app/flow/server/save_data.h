#pragma once
// The reader's position in a drama (SaveData), its local envelope (LocalSaveData), the
// variable record of the older progress format (LegacyVarsData), and their server JSON forms.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "common/result.h"

namespace Taleweave::App {

using VariableMap = Common::OrderedMap<std::string, std::string>;

namespace Data {

struct SaveData {
    std::optional<std::string> nickName;
    std::string episodeId;
    std::string chapterId;
    std::optional<std::string> commandId;
    std::optional<VariableMap> variables;
    std::optional<VariableMap> variablesInit;

    // Same position: command, chapter, episode and nickname equal ignoring ASCII letter case
    // (two missing values are equal). The variables take no part.
    bool Compare(const SaveData* other) const;
    bool Compare(const std::optional<SaveData>& other) const { return Compare(other ? &*other : nullptr); }

    friend bool operator==(const SaveData&, const SaveData&) = default;
};

struct LocalSaveData {
    std::string userId;
    std::optional<SaveData> data;
};

struct LegacyVarsData {
    Common::OrderedMap<std::string, float> fvar;
    VariableMap svar;
};

void Describe(Common::ClassBuilder<SaveData>& b);
void Describe(Common::ClassBuilder<LocalSaveData>& b);
void Describe(Common::ClassBuilder<LegacyVarsData>& b);

}  // namespace Data

void RegisterSaveDataTypes();

// The compact server form: keys "nickName", "episodeId", "chapterId", "commandId",
// "variables", "variablesInit" in that order, missing values as null.
std::string SaveDataToJson(const Data::SaveData& save);
// None for text that is not a JSON object of that form (a value of the wrong type, a map
// value that is not a string). Unknown keys are ignored.
std::optional<Data::SaveData> SaveDataFromJson(std::string_view text);

// A float as the general format with at most 7 significant digits, invariant: "1.5",
// "1E+07", "1.234568E-05", "NaN", "Infinity", "-Infinity".
std::string FormatFloatG7(float value);

// Adds the variables of the older format's JSON ({"fvar": {name: number}, "svar": {name:
// string}}) to both maps, in the text's order: every string variable with a value and every
// float variable with a name. Text that cannot be read adds nothing more; what was added
// before the fault stays. False when the text was not read to its end.
bool AddLegacyVariables(std::string_view text, VariableMap& variables, VariableMap& variablesInit);

// The command id an older save resumes at: the text of the least key equal to or above the
// stored command number, or none.
std::optional<std::string> RemappedCommandId(const Common::OrderedMap<int32_t, std::string>& remap,
                                             int32_t commandNumber);
// A chapter's ".remap" file: the stored map from command numbers to command ids, or why the
// bytes do not hold one.
Common::Result<Common::OrderedMap<int32_t, std::string>> DecodeRemap(std::span<const uint8_t> bytes);

}  // namespace Taleweave::App
