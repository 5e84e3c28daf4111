/*
 * Checks the save data conversions with small tables and literal JSON: comparing positions,
 * writing and reading the server form, taking over older variables and finding a command through a
 * remap. Each conversion is tested on input that must be refused as well as on input that must
 * work. The tests share no state, only the Save helper that builds a position without variables.
 */
#include "app/flow/server/save_data.h"

#include <gtest/gtest.h>

#include "common/binary_serializer.h"
#include "common/testing/refused.h"

namespace Taleweave::App {
namespace {

using Data::SaveData;

SaveData Save(std::optional<std::string> nick, std::string episode, std::string chapter,
              std::optional<std::string> command) {
    SaveData s;
    s.nickName = std::move(nick);
    s.episodeId = std::move(episode);
    s.chapterId = std::move(chapter);
    s.commandId = std::move(command);
    return s;
}

TEST(SaveDataCompare, LetterCaseAndMissingValues) {
    const SaveData base = Save("Ann", "e1", "c1", "cmd7");
    struct Case {
        SaveData other;
        bool equal;
    };
    // Differs from base in its variables alone and must still compare equal, which shows that they
    // are left out.
    SaveData withVars = base;
    withVars.variables = VariableMap{{"a", "1"}};
    const Case cases[] = {
        {Save("ANN", "E1", "C1", "CMD7"), true},        {withVars, true},
        {Save("Ann", "e1", "c1", std::nullopt), false}, {Save(std::nullopt, "e1", "c1", "cmd7"), false},
        {Save("Ann", "e1", "c2", "cmd7"), false},       {Save("Ann", "e2", "c1", "cmd7"), false},
        {Save("Ann", "e1", "c1", "cmd8"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(base.Compare(&c.other), c.equal) << SaveDataToJson(c.other);
    EXPECT_FALSE(base.Compare(nullptr));
    // Both pairs of missing values count as equal, and the episodes differ only in case.
    EXPECT_TRUE(Save(std::nullopt, "e", "c", std::nullopt).Compare(Save(std::nullopt, "E", "c", std::nullopt)));
}

TEST(SaveDataJson, CompactWithFixedKeyOrderAndNulls) {
    SaveData s = Save(std::nullopt, "e1", "c1", std::nullopt);
    EXPECT_EQ(SaveDataToJson(s),
              R"({"nickName":null,"episodeId":"e1","chapterId":"c1","commandId":null,"variables":null,)"
              R"("variablesInit":null})");
    // A letter outside ASCII has to come out as it is, while the quotes are escaped.
    s.nickName = "Ré \"q\"";
    s.commandId = "7";
    // The name z stands before a, so a writer that sorted its keys would fail. The empty second
    // map must be written as {} and not as null.
    s.variables = VariableMap{{"z", "1"}, {"a", "2"}};
    s.variablesInit = VariableMap{};
    const std::string json = SaveDataToJson(s);
    EXPECT_EQ(json, R"({"nickName":"Ré \"q\"","episodeId":"e1","chapterId":"c1","commandId":"7",)"
                    R"("variables":{"z":"1","a":"2"},"variablesInit":{}})");
    auto back = SaveDataFromJson(json);
    ASSERT_TRUE(back);
    // Uses the full equality, which includes both maps, and not Compare, which would miss a lost
    // variable.
    EXPECT_EQ(*back, s);
}

TEST(SaveDataJson, ReaderIgnoresUnknownKeysAndRefusesWrongTypes) {
    auto read = SaveDataFromJson(R"({"extra":[1,2],"chapterId":"c2","episodeId":"e1"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->chapterId, "c2");
    EXPECT_FALSE(read->nickName);
    EXPECT_FALSE(read->variables);
    // Some of these are broken JSON, "[]" is valid but no object, and two are objects in which a
    // number stands where a text belongs.
    for (const char* bad : {"", "[]", "{", R"({"episodeId":3})", R"({"variables":{"a":1}})", R"({"svar":)"}) {
        EXPECT_FALSE(SaveDataFromJson(bad)) << bad;
    }
}

TEST(LegacyVariables, FloatsAsGeneralSevenDigits) {
    // The values lie on both sides of the limits: 1234567 just fits in seven digits while 12345678
    // needs rounding and an exponent, and 0.0001 is the last power of ten below one written
    // without an exponent.
    const std::pair<float, const char*> cases[] = {
        {1.5f, "1.5"},
        {0.0f, "0"},
        {-2.0f, "-2"},
        {0.1f, "0.1"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {3.14159274f, "3.141593"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloatG7(value), text) << value;
}

TEST(LegacyVariables, BothMapsInTextOrderAndPartialOnFault) {
    VariableMap vars, init;
    EXPECT_TRUE(AddLegacyVariables(R"({"svar":{"a":"x","n":null},"fvar":{"b":1.5}})", vars, init));
    EXPECT_EQ(vars, (VariableMap{{"a", "x"}, {"b", "1.5"}}));
    EXPECT_EQ(init, vars);

    VariableMap v2, i2;
    // The number under "b" stops the reading, so "a" stays and "c" is not reached although it is
    // valid.
    EXPECT_FALSE(AddLegacyVariables(R"({"svar":{"a":"x","b":5,"c":"y"}})", v2, i2));
    EXPECT_EQ(v2, (VariableMap{{"a", "x"}}));
    VariableMap v3, i3;
    EXPECT_FALSE(AddLegacyVariables("not json", v3, i3));
    EXPECT_TRUE(v3.empty());
}

TEST(Remap, FirstKeyAtOrAboveTheCommandNumber) {
    // The keys are out of order on purpose: taking the first match in stored order would return
    // c12 for 7 instead of c9.
    const Common::OrderedMap<int32_t, std::string> remap{{12, "c12"}, {3, "c3"}, {9, "c9"}};
    EXPECT_EQ(RemappedCommandId(remap, 7), "c9");
    EXPECT_EQ(RemappedCommandId(remap, 9), "c9");
    EXPECT_EQ(RemappedCommandId(remap, 2), "c3");
    // No key reaches 13, and there is no falling back to the greatest key.
    EXPECT_EQ(RemappedCommandId(remap, 13), std::nullopt);
    EXPECT_EQ(RemappedCommandId({{3, "a"}, {5, "b"}}, 7), std::nullopt);

    auto bytes = Common::BinarySerializer::Serialize(remap);
    ASSERT_TRUE(bytes);
    auto decoded = DecodeRemap(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(RemappedCommandId(*decoded, 10), "c12");
    // Half the bytes may still hold some whole entries, so the check accepts a refusal or a
    // smaller map, but not a full one.
    bytes->resize(bytes->size() / 2);
    auto cut = DecodeRemap(*bytes);  // cut short: nothing, or never more than was stored
    EXPECT_TRUE(!cut || cut->size() < remap.size());
    const std::vector<uint8_t> junk{1, 2, 3};
    EXPECT_TRUE(Common::Testing::Refused(DecodeRemap(junk)));
}

}  // namespace
}  // namespace Taleweave::App
