// The save upload and the chapter jump on the wire: the save slot as the server keeps it, the
// three entries of the save batch with their writable ids and its empty answer, the jump
// batch built through its setters and its answer, and the integer and text forms they use.

#include <gtest/gtest.h>

#include "records/apis/chapter_jump_api.h"
#include "records/apis/save_progress_api.h"
#include "records/wire/record_hex.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The worked examples: drama 12, episode 345 (the first of the drama), chapter 2, counter 7,
// slot 1, the data {}.
const std::string kSlotExample =
    "8c a8 64 72 61 6d 61 5f 69 64 0c aa 65 70 69 73 6f 64 65 5f 69 64 cd 01 59 a8 73 74 6f 72 79 5f 69 64 01 "
    "ab 6c 61 6e 67 75 61 67 65 5f 69 64 02 aa 63 68 61 70 74 65 72 5f 69 64 02 aa 63 6f 6d 6d 61 6e 64 5f 69 64 07 "
    "a9 73 61 76 65 5f 73 6c 6f 74 01 a5 70 6f 69 6e 74 01 ae 6c 61 73 74 5f 70 6c 61 79 65 64 5f 61 74 c0 "
    "a6 73 65 72 69 61 6c 00 a7 76 65 72 73 69 6f 6e c0 a4 64 61 74 61 a2 7b 7d";
const std::string kProgressExample =
    "89 a2 69 64 a6 30 35 30 30 30 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a3 33 34 "
    "35 a8 73 74 6f 72 79 5f 69 64 a1 31 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 aa 63 6f 6d 6d 61 6e 64 5f 69 64 a1 "
    "37 a5 70 6f 69 6e 74 a1 31 a9 73 61 76 65 5f 73 6c 6f 74 a1 31 a4 64 61 74 61 a2 7b 7d";
const std::string kNicknameExample =
    "83 a2 69 64 a6 30 35 30 30 31 35 a8 64 72 61 6d 61 5f 69 64 a2 31 32 a8 6e 69 63 6b 6e 61 6d 65 a4 48 65 72 6f";
const std::string kVolumeExample =
    "86 a2 69 64 a6 30 31 31 30 30 36 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a3 33 34 "
    "35 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 a9 73 79 73 74 65 6d 76 6f 6c a1 31 a6 61 70 70 76 6f 6c a1 31";
const std::string kJumpExample =
    "85 a2 69 64 a6 30 35 30 30 31 39 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a3 33 34 "
    "35 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 a9 73 61 76 65 5f 73 6c 6f 74 a1 31";
const std::string kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";

SaveSlot ExampleSlot() {
    SaveSlot s;
    s.drama_id = 12;
    s.episode_id = 345;
    s.story_id = 1;
    s.language_id = 2;
    s.chapter_id = 2;
    s.command_id = 7;
    s.save_slot = 1;
    s.point = 1;
    s.data = "{}";
    return s;
}

SaveProgressRequest ExampleSave() {
    SaveProgressRequest r;
    r.SetDramaId(12);
    r.SetEpisodeId(345);
    r.SetChapterId(2);
    r.SetStoryId(1);
    r.SetCommandId(7);
    r.SetSaveSlot(1);
    r.SetData("{}");
    r.SetNickname("Hero");
    r.SetSystemVolume(1.0f);
    r.SetAppVolume(1.0f);
    return r;
}

// An entry as constructed, with a null id.
template <class T>
T WithoutId() {
    T entry;
    entry.id.reset();
    return entry;
}

// A map of these keys, each followed by nil, after `id` given as hex.
std::string NilEntries(std::string_view idHex, std::initializer_list<const char*> keys) {
    std::string out = Join({ToHex(std::vector<uint8_t>{static_cast<uint8_t>(0x81 + keys.size())}), S("id"), idHex});
    for (const char* key : keys) out = Join({out, S(key), kNil});
    return out;
}

const std::initializer_list<const char*> kProgressKeys = {"drama_id",   "episode_id", "story_id",  "chapter_id",
                                                          "command_id", "point",      "save_slot", "data"};

// A save slot with these values (hex) under their keys and 0 or nil under the others.
std::string SlotHex(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    static constexpr std::pair<const char*, const char*> kKeys[] = {
        {"drama_id", "00"},       {"episode_id", "00"}, {"story_id", "00"},  {"language_id", "00"},
        {"chapter_id", "00"},     {"command_id", "00"}, {"save_slot", "00"}, {"point", "00"},
        {"last_played_at", "c0"}, {"serial", "00"},     {"version", "c0"},   {"data", "c0"}};
    std::string out = "8c";
    for (const auto& [key, zero] : kKeys) {
        std::string_view value = zero;
        for (const auto& [k, v] : values) {
            if (k == key) value = v;
        }
        out = Join({out, S(key), value});
    }
    return out;
}

// The progress entry as constructed, with `dataHex` under "data".
std::string ProgressWithData(std::string_view dataHex) {
    return Join({"89", S("id"), S("050004"), S("drama_id"), kNil, S("episode_id"), kNil, S("story_id"), kNil,
                 S("chapter_id"), kNil, S("command_id"), kNil, S("point"), kNil, S("save_slot"), kNil, S("data"),
                 dataHex});
}
const std::initializer_list<const char*> kVolumeKeys = {"drama_id", "episode_id", "chapter_id", "systemvol", "appvol"};
const std::initializer_list<const char*> kJumpKeys = {"drama_id", "episode_id", "chapter_id", "save_slot"};

TEST(SaveAndJumpRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<SaveSlot, SaveProgressResponse, SaveProgressParams, NicknameParams, VolumeSettingsParams,
                       SaveProgressRequest, ChapterJumpParams, ChapterJumpRequest, ChapterJumpResponse,
                       EpisodeSaveListParams>();
}

TEST(SaveAndJumpRecords, SaveSlot) {
    const std::string fresh = SlotHex({});
    ASSERT_EQ(ByteCount(fresh), 127u);
    ASSERT_EQ(ByteCount(kSlotExample), 131u);
    ASSERT_EQ(Canonical(kSlotExample), Canonical(SlotHex({{"drama_id", "0c"},
                                                          {"episode_id", "cd 01 59"},
                                                          {"story_id", "01"},
                                                          {"language_id", "02"},
                                                          {"chapter_id", "02"},
                                                          {"command_id", "07"},
                                                          {"save_slot", "01"},
                                                          {"point", "01"},
                                                          {"data", S("{}")}})));
    std::vector<BothWaysCase> cases = {
        Fresh<SaveSlot>("as constructed, 127 bytes", fresh),
        BothWays<SaveSlot>("the worked example, 131 bytes: save_slot before point", ExampleSlot, kSlotExample),
        BothWays<SaveSlot>(
            "an empty data text is not null",
            [] {
                SaveSlot s;
                s.data = "";
                return s;
            },
            SlotHex({{"data", "a0"}})),
    };
    // The integer forms, written in the shortest form (here as the episode id).
    const std::pair<int32_t, const char*> forms[] = {
        {127, "7f"},
        {128, "cc 80"},
        {255, "cc ff"},
        {256, "cd 01 00"},
        {345, "cd 01 59"},
        {65535, "cd ff ff"},
        {65536, "ce 00 01 00 00"},
        {100000, "ce 00 01 86 a0"},
        {-1, "ff"},
        {-32, "e0"},
        {-33, "d0 df"},
        {-128, "d0 80"},
        {-129, "d1 ff 7f"},
        {-32768, "d1 80 00"},
        {-32769, "d2 ff ff 7f ff"},
    };
    for (const auto& [value, form] : forms) {
        cases.push_back(BothWays<SaveSlot>(
            "episode_id " + std::to_string(value),
            [value = value] {
                SaveSlot s;
                s.episode_id = value;
                return s;
            },
            SlotHex({{"episode_id", form}})));
    }
    cases.push_back(BothWays<SaveSlot>(
        "a command_id of -1",
        [] {
            SaveSlot s;
            s.command_id = -1;
            return s;
        },
        SlotHex({{"command_id", "ff"}})));
    ExpectBothWays(cases);
    ExpectTolerantReads<SaveSlot>(kSlotExample);

    const ReadCase reads[] = {
        Reads<SaveSlot>("the empty map", "80", fresh, 1),
        Reads<SaveSlot>("the single byte 90 is an empty map", "90", fresh, 1),
        Reads<SaveSlot>("only the data", MapHex({{"data", S("{}")}}), SlotHex({{"data", S("{}")}})),
        Reads<SaveSlot>("nil under data, version and last_played_at",
                        MapHex({{"data", kNil}, {"version", kNil}, {"last_played_at", kNil}}), fresh),
        Reads<SaveSlot>("longer integer forms than needed", MapHex({{"episode_id", "cd 00 05"}}),
                        SlotHex({{"episode_id", "05"}})),
        Reads<SaveSlot>("an int 32 of 5", MapHex({{"episode_id", "d2 00 00 00 05"}}), SlotHex({{"episode_id", "05"}})),
        Reads<SaveSlot>("float 32 2.9 is 2", MapHex({{"episode_id", "ca 40 39 99 9a"}}),
                        SlotHex({{"episode_id", "02"}})),
        Reads<SaveSlot>("float 64 -2.9 is -2", MapHex({{"episode_id", "cb c0 07 33 33 33 33 33 33"}}),
                        SlotHex({{"episode_id", "fe"}})),
        Reads<SaveSlot>("float 64 12.0 as the drama is 12", MapHex({{"drama_id", "cb 40 28 00 00 00 00 00 00"}}),
                        SlotHex({{"drama_id", "0c"}})),
        Reads<SaveSlot>("float 64 beyond the range gives the nearest limit, NaN gives 0",
                        MapHex({{"drama_id", "cb 42 00 00 00 00 00 00 00"},
                                {"episode_id", "cb c2 00 00 00 00 00 00 00"},
                                {"point", "cb 7f f8 00 00 00 00 00 00"}}),
                        SlotHex({{"drama_id", "ce 7f ff ff ff"}, {"episode_id", "d2 80 00 00 00"}})),
        Reads<SaveSlot>("further keys are skipped whatever their type",
                        Join({"83", S("id"), "81 a1 78 92 80 90", S("DATA"), S("x"), S("episode_id"), "cd 01 59"}),
                        SlotHex({{"episode_id", "cd 01 59"}})),
        Reads<SaveSlot>("save_slot twice: the second", MapHex({{"save_slot", "05"}, {"save_slot", "01"}}),
                        SlotHex({{"save_slot", "01"}})),
        Reads<SaveSlot>("a key that differs only in case, the empty key and a nil key are skipped",
                        Join({"84", S("Save_slot"), "01", "a0 02 c0 03", S("episode_id"), "05"}),
                        SlotHex({{"episode_id", "05"}})),
        Reads<SaveSlot>("a key in the str 8 form", "81 d9 04 64 61 74 61 a0", SlotHex({{"data", "a0"}})),
        Reads<SaveSlot>("bad UTF-8 in a text becomes U+FFFD", MapHex({{"data", "a3 61 ff 62"}}),
                        SlotHex({{"data", "a5 61 ef bf bd 62"}})),
        Fails<SaveSlot>("nil under command_id", MapHex({{"command_id", kNil}}), InvalidCode(0xc0)),
        Fails<SaveSlot>("the drama as the text 12", MapHex({{"drama_id", S("12")}}), InvalidCode(0xa2)),
        Fails<SaveSlot>("a uint 32 above the int range", MapHex({{"episode_id", "ce 80 00 00 00"}}),
                        std::string(kOverflowMessage)),
        Fails<SaveSlot>("a uint 64 although the value fits", MapHex({{"episode_id", "cf 00 00 00 00 00 00 00 05"}}),
                        InvalidCode(0xcf)),
        Fails<SaveSlot>("true under an integer key", MapHex({{"serial", "c3"}}), InvalidCode(0xc3)),
        Fails<SaveSlot>("a key that is an integer", "81 01 02", InvalidCode(0x01)),
        Fails<SaveSlot>("an array other than 90", "91 c0", InvalidCode(0x91)),
        Fails<SaveSlot>("0xc1 inside a skipped value", Join({"81", S("x"), "91 c1"}), InvalidCode(0xc1)),
        Fails<SaveSlot>("a map 32 count above the int range", "df 80 00 00 00", std::string(kOverflowMessage)),
        Fails<SaveSlot>("cut off inside a text", MapHex({{"data", "a5 61"}}), std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(SaveAndJumpRecords, EmptyAnswerOfTheSave) {
    const BothWaysCase cases[] = {Fresh<SaveProgressResponse>("as constructed: the empty map", "80")};
    ExpectBothWays(cases);
    std::string longArray = "dc 01 00";
    for (int i = 0; i < 256; ++i) longArray = Join({longArray, "81 a1 78 91 80"});
    const ReadCase reads[] = {
        Reads<SaveProgressResponse>("the single byte 90", "90", "80", 1),
        Reads<SaveProgressResponse>("true and an empty map under the codes of two calls",
                                    "82 a6 30 35 30 30 30 34 c3 a6 30 35 30 30 30 35 80", "80", 17),
        Reads<SaveProgressResponse>("a long array of nested maps", Join({"81", S("050004"), longArray}), "80"),
        Reads<SaveProgressResponse>("bytes after the answer are not read", "80 c1 ff", "80", 1),
        Fails<SaveProgressResponse>("an integer key", "81 01 c0", InvalidCode(0x01)),
        Fails<SaveProgressResponse>("an array", "91 c3", InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

TEST(SaveAndJumpRecords, EntriesWithWritableIds) {
    const std::string freshProgress = NilEntries(S("050004"), kProgressKeys);
    const std::string nullProgress = NilEntries(kNil, kProgressKeys);
    const std::string freshNickname = NilEntries(S("050015"), {"drama_id", "nickname"});
    const std::string nullNickname = NilEntries(kNil, {"drama_id", "nickname"});
    const std::string freshVolume = NilEntries(S("011006"), kVolumeKeys);
    const std::string nullVolume = NilEntries(kNil, kVolumeKeys);
    ASSERT_EQ(ByteCount(freshProgress), 91u);
    ASSERT_EQ(ByteCount(nullProgress), 85u);
    ASSERT_EQ(ByteCount(kProgressExample), 103u);
    ASSERT_EQ(ByteCount(freshNickname), 31u);
    ASSERT_EQ(ByteCount(nullNickname), 25u);
    ASSERT_EQ(ByteCount(kNicknameExample), 37u);
    ASSERT_EQ(ByteCount(freshVolume), 64u);
    ASSERT_EQ(ByteCount(nullVolume), 58u);
    ASSERT_EQ(ByteCount(kVolumeExample), 72u);
    const std::string heroNull = Join({"83", S("id"), S("050015"), S("drama_id"), S("12"), S("nickname"), kNil});
    ASSERT_EQ(ByteCount(heroNull), 33u);
    const BothWaysCase cases[] = {
        Fresh<SaveProgressParams>("progress entry as constructed, 91 bytes", freshProgress),
        BothWays<SaveProgressParams>(
            "every field null, 85 bytes", [] { return WithoutId<SaveProgressParams>(); }, nullProgress),
        BothWays<SaveProgressParams>(
            "the worked example, 103 bytes", [] { return *ExampleSave().progress; }, kProgressExample),
        Fresh<NicknameParams>("nickname entry as constructed, 31 bytes", freshNickname),
        BothWays<NicknameParams>(
            "every field null, 25 bytes", [] { return WithoutId<NicknameParams>(); }, nullNickname),
        BothWays<NicknameParams>(
            "the nickname Hero, 37 bytes", [] { return *ExampleSave().nickname_params; }, kNicknameExample),
        BothWays<NicknameParams>(
            "a null nickname, 33 bytes",
            [] {
                SaveProgressRequest r;
                r.SetDramaId(12);
                r.SetNickname(std::nullopt);
                return *r.nickname_params;
            },
            heroNull),
        BothWays<NicknameParams>(
            "an empty nickname is a0",
            [] {
                return NicknameParams{"050015", std::nullopt, ""};
            },
            Join({"83", S("id"), S("050015"), S("drama_id"), kNil, S("nickname"), "a0"})),
        BothWays<NicknameParams>(
            "eleven three-byte characters are a str 8",
            [] {
                std::string text;
                for (int i = 0; i < 11; ++i) text += "\xE3\x81\x82";
                return NicknameParams{"050015", std::nullopt, text};
            },
            Join({"83", S("id"), S("050015"), S("drama_id"), kNil, S("nickname"), "d9 21", Repeat("e3 81 82", 11)})),
        Fresh<VolumeSettingsParams>("volume entry as constructed, 64 bytes", freshVolume),
        BothWays<VolumeSettingsParams>(
            "every field null, 58 bytes", [] { return WithoutId<VolumeSettingsParams>(); }, nullVolume),
        BothWays<VolumeSettingsParams>(
            "the worked example with both volumes 1, 72 bytes", [] { return *ExampleSave().volume_params; },
            kVolumeExample),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<SaveProgressParams>(kProgressExample);
    ExpectTolerantReads<NicknameParams>(kNicknameExample);
    ExpectTolerantReads<VolumeSettingsParams>(kVolumeExample);

    // The worked example without its "id" entry: the header 88 and the eight other entries.
    const std::string progressWithoutId = Join({"88", Canonical(kProgressExample)
                                                          .substr(ByteCount("89 a2 69 64 a6 "
                                                                            "30 35 30 30 30 "
                                                                            "34") *
                                                                  3)});
    const ReadCase reads[] = {
        Reads<SaveProgressParams>("the empty map: every field null, the id too", "80", nullProgress, 1),
        Reads<SaveProgressParams>("every key but id: a null id", progressWithoutId,
                                  Join({"89", S("id"), kNil, progressWithoutId.substr(3)})),
        Reads<SaveProgressParams>("an empty data text reads back empty", MapHex({{"id", S("050004")}, {"data", "a0"}}),
                                  ProgressWithData("a0")),
        Reads<SaveProgressParams>("another text under id is taken", MapHex({{"id", S("x")}}),
                                  NilEntries(S("x"), kProgressKeys)),
        Reads<SaveProgressParams>("data twice: the second",
                                  MapHex({{"data", S("a")}, {"data", kNil}, {"id", S("050004")}}), freshProgress),
        Reads<SaveProgressParams>("ID is no key", MapHex({{"ID", "92 81 a1 78 01 80"}}), nullProgress),
        Reads<NicknameParams>("the empty map", "80", nullNickname, 1),
        Reads<NicknameParams>("drama and nickname without id", MapHex({{"drama_id", S("12")}, {"nickname", S("Hero")}}),
                              Join({"83", S("id"), kNil, S("drama_id"), S("12"), S("nickname"), S("Hero")})),
        Reads<NicknameParams>("nickName and ID are no keys", MapHex({{"nickName", S("a")}, {"ID", S("b")}}),
                              nullNickname),
        Reads<NicknameParams>(
            "nickname twice: the second",
            MapHex({{"nickname", S("a")}, {"id", S("050015")}, {"drama_id", S("12")}, {"nickname", S("Hero")}}),
            kNicknameExample),
        Reads<VolumeSettingsParams>("the empty map", "80", nullVolume, 1),
        Reads<VolumeSettingsParams>("appvol twice: the second",
                                    MapHex({{"appvol", S("0")}, {"id", S("011006")}, {"appvol", S("1")}}),
                                    Join({"86", S("id"), S("011006"), S("drama_id"), kNil, S("episode_id"), kNil,
                                          S("chapter_id"), kNil, S("systemvol"), kNil, S("appvol"), S("1")})),
        Fails<SaveProgressParams>("an integer under drama_id", MapHex({{"drama_id", "0c"}}), InvalidCode(0x0c)),
        Fails<NicknameParams>("a map under nickname", MapHex({{"nickname", "80"}}), InvalidCode(0x80)),
        Fails<VolumeSettingsParams>("a float under appvol", MapHex({{"appvol", "ca 3f 80 00 00"}}), InvalidCode(0xca)),
    };
    ExpectReads(reads);
}

TEST(SaveAndJumpRecords, TextsTakeTheShortestStringHeader) {
    struct Case {
        size_t bytes;
        const char* header;
    };
    const Case cases[] = {{31, "bf"},        {32, "d9 20"},       {255, "d9 ff"},
                          {256, "da 01 00"}, {65535, "da ff ff"}, {65536, "db 00 01 00 00"}};
    for (const Case& c : cases) {
        SaveProgressParams p;
        p.data = std::string(c.bytes, 'd');
        std::string expected = ProgressWithData(Join({c.header, Repeat("64", c.bytes)}));
        std::string written = EncodedHex(p);
        EXPECT_EQ(written, Canonical(expected)) << c.bytes;
        Outcome read = ReadHex<SaveProgressParams>(written);
        EXPECT_EQ(read.value, written) << c.bytes;
        EXPECT_EQ(read.readSize, static_cast<int32_t>(ByteCount(written))) << c.bytes;
    }
}

TEST(SaveAndJumpRecords, SaveBatchThroughItsSetters) {
    const std::string fresh =
        Join({"93", NilEntries(S("050004"), kProgressKeys), NilEntries(S("050015"), {"drama_id", "nickname"}),
              NilEntries(S("011006"), kVolumeKeys)});
    ASSERT_EQ(ByteCount(fresh), 187u);
    const std::string sent = Join({"93", kProgressExample, kNicknameExample, kVolumeExample});
    const BothWaysCase cases[] = {
        Fresh<SaveProgressRequest>("as its constructor leaves it, 187 bytes", fresh),
        BothWays<SaveProgressRequest>("filled as the server client fills it", ExampleSave, sent),
        BothWays<SaveProgressRequest>(
            "all three calls null, 4 bytes",
            [] {
                SaveProgressRequest r;
                r.progress.reset();
                r.nickname_params.reset();
                r.volume_params.reset();
                return r;
            },
            "93 c0 c0 c0"),
        BothWays<SaveProgressRequest>(
            "chapter 1 gives the point 0, volumes keep seven digits",
            [] {
                SaveProgressRequest r;
                r.SetChapterId(1);
                r.SetSystemVolume(0.5f);
                r.SetAppVolume(1.0f / 3.0f);
                return r;
            },
            Join({"93",
                  MapHex({{"id", S("050004")},
                          {"drama_id", kNil},
                          {"episode_id", kNil},
                          {"story_id", kNil},
                          {"chapter_id", S("1")},
                          {"command_id", kNil},
                          {"point", S("0")},
                          {"save_slot", kNil},
                          {"data", kNil}}),
                  NilEntries(S("050015"), {"drama_id", "nickname"}),
                  MapHex({{"id", S("011006")},
                          {"drama_id", kNil},
                          {"episode_id", kNil},
                          {"chapter_id", S("1")},
                          {"systemvol", S("0.5")},
                          {"appvol", S("0.3333333")}})})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<SaveProgressRequest>(sent);
    const ReadCase reads[] = {
        Reads<SaveProgressRequest>("an empty array: three null calls, not the constructor's", "90", "93 c0 c0 c0", 1),
        Reads<SaveProgressRequest>("two calls: the volume call null", Join({"92", kProgressExample, kNicknameExample}),
                                   Join({"93", kProgressExample, kNicknameExample, kNil})),
        Reads<SaveProgressRequest>(
            "five elements: the last two skipped whatever their types",
            Join({"95", kProgressExample, kNicknameExample, kVolumeExample, "81 a1 78 90", "c3"}), sent),
        Reads<SaveProgressRequest>("a nil second element", Join({"93", kProgressExample, kNil, kVolumeExample}),
                                   Join({"93", kProgressExample, kNil, kVolumeExample})),
        Fails<SaveProgressRequest>("the empty map where the batch belongs", "80", InvalidCode(0x80)),
        Fails<SaveProgressRequest>("a call that is an integer", "91 05", InvalidCode(0x05)),
    };
    ExpectReads(reads);
    // The same drama text in all three calls; episode and chapter in the first and the third.
    SaveProgressRequest built = ExampleSave();
    EXPECT_EQ(built.progress->drama_id, built.nickname_params->drama_id);
    EXPECT_EQ(built.progress->drama_id, built.volume_params->drama_id);
    EXPECT_EQ(built.progress->episode_id, built.volume_params->episode_id);
    EXPECT_EQ(built.progress->chapter_id, built.volume_params->chapter_id);
}

TEST(SaveAndJumpRecords, JumpPosition) {
    const std::string fresh = NilEntries(S("050019"), kJumpKeys);
    ASSERT_EQ(ByteCount(fresh), 56u);
    ASSERT_EQ(ByteCount(kJumpExample), 63u);
    const std::string withoutId = Join(
        {"84", S("drama_id"), S("12"), S("episode_id"), S("345"), S("chapter_id"), S("2"), S("save_slot"), S("1")});
    const BothWaysCase cases[] = {
        Fresh<ChapterJumpParams>("as constructed, 56 bytes", fresh),
        BothWays<ChapterJumpParams>(
            "the worked example, 63 bytes",
            [] {
                ChapterJumpRequest r;
                r.SetDramaId(12);
                r.SetEpisodeId(345);
                r.SetChapterId(2);
                r.SetSaveSlot(1);
                return *r.chapter_jump_params;
            },
            kJumpExample),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterJumpParams>(kJumpExample);
    const ReadCase reads[] = {
        Reads<ChapterJumpParams>("the empty map: the code and four nulls", "80", fresh, 1),
        Reads<ChapterJumpParams>("every key but id", withoutId, kJumpExample),
        Reads<ChapterJumpParams>("050005 under id keeps 050019",
                                 Join({"85", S("id"), S("050005"), withoutId.substr(3)}), kJumpExample),
        Reads<ChapterJumpParams>("nil under id keeps 050019", Join({"85", S("id"), kNil, withoutId.substr(3)}),
                                 kJumpExample),
        Reads<ChapterJumpParams>("ID is no key", MapHex({{"ID", "91 80"}}), fresh),
        Reads<ChapterJumpParams>("save_slot twice: the second", MapHex({{"save_slot", S("2")}, {"save_slot", kNil}}),
                                 fresh),
        Fails<ChapterJumpParams>("an integer under id, although it would be dropped", MapHex({{"id", "05"}}),
                                 InvalidCode(0x05)),
    };
    ExpectReads(reads);
}

TEST(SaveAndJumpRecords, JumpBatchThroughItsSetters) {
    const std::string saveList =
        "83 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 "
        "6f 64 65 5f 69 64 a3 33 34 35";
    const std::string nicknames = "82 a2 69 64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32";
    const std::string sent = Join({"94", kJumpExample, kStatusEntry, saveList, nicknames});
    ASSERT_EQ(ByteCount(sent), 144u);
    const std::string fresh =
        Join({"94", NilEntries(S("050019"), kJumpKeys), kStatusEntry,
              NilEntries(S("050005"), {"drama_id", "episode_id"}), NilEntries(S("050014"), {"drama_id"})});
    ASSERT_EQ(ByteCount(fresh), 130u);
    const BothWaysCase cases[] = {
        Fresh<ChapterJumpRequest>("as its constructor leaves it, 130 bytes", fresh),
        BothWays<ChapterJumpRequest>(
            "the worked example, 144 bytes",
            [] {
                ChapterJumpRequest r;
                r.SetDramaId(12);
                r.SetEpisodeId(345);
                r.SetChapterId(2);
                r.SetSaveSlot(1);
                return r;
            },
            sent),
        BothWays<ChapterJumpRequest>(
            "all four calls null, 5 bytes",
            [] {
                ChapterJumpRequest r;
                r.chapter_jump_params.reset();
                r.user_status.reset();
                r.save_list_params.reset();
                r.nickname_list_params.reset();
                return r;
            },
            "94 c0 c0 c0 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterJumpRequest>(sent);
    ExpectTolerantReads<EpisodeSaveListParams>(saveList);
    const ReadCase reads[] = {
        Reads<ChapterJumpRequest>("an empty array: four null calls", "90", "94 c0 c0 c0 c0", 1),
        Reads<ChapterJumpRequest>("two calls", Join({"92", kJumpExample, kStatusEntry}),
                                  Join({"94", kJumpExample, kStatusEntry, "c0 c0"})),
        Reads<ChapterJumpRequest>("six elements: the last two skipped",
                                  Join({"96", kJumpExample, kStatusEntry, saveList, nicknames, "92 01 80", S("x")}),
                                  sent),
        Reads<ChapterJumpRequest>("a nil third element", Join({"94", kJumpExample, kStatusEntry, kNil, nicknames}),
                                  Join({"94", kJumpExample, kStatusEntry, kNil, nicknames})),
        Reads<ChapterJumpRequest>("a nickname list call in the first place is read as the jump position",
                                  Join({"91", nicknames}),
                                  Join({"94",
                                        MapHex({{"id", S("050019")},
                                                {"drama_id", S("12")},
                                                {"episode_id", kNil},
                                                {"chapter_id", kNil},
                                                {"save_slot", kNil}}),
                                        "c0 c0 c0"})),
        Reads<EpisodeSaveListParams>("another code under id keeps 050005",
                                     MapHex({{"id", S("050014")}, {"drama_id", S("12")}, {"episode_id", S("345")}}),
                                     saveList),
        Fails<ChapterJumpRequest>("a map where the batch belongs", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(SaveAndJumpRecords, JumpAnswer) {
    const std::string fresh = "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0";
    auto withSlots = [](std::string_view slots) { return Join({"82", S("050001"), kNil, S("050005"), slots}); };
    ChapterJumpResponse full;
    full.user_status.emplace().ticket = 3;
    full.save_slots = std::vector<Nullable<SaveSlot>>{ExampleSlot(), std::nullopt, SaveSlot{}};
    const BothWaysCase cases[] = {
        Fresh<ChapterJumpResponse>("both fields null, 17 bytes", fresh),
        BothWays<ChapterJumpResponse>(
            "an empty list, not a null one, 17 bytes",
            [] {
                ChapterJumpResponse r;
                r.save_slots.emplace();
                return r;
            },
            withSlots("90")),
        BothWays<ChapterJumpResponse>(
            "slots in wire order, a null entry in its place", [full] { return full; }, EncodedHex(full)),
        BothWays<ChapterJumpResponse>(
            "15 entries: header 9f",
            [] {
                ChapterJumpResponse r;
                r.save_slots = std::vector<Nullable<SaveSlot>>(15);
                return r;
            },
            withSlots(Join({"9f", Repeat(kNil, 15)}))),
        BothWays<ChapterJumpResponse>(
            "16 entries: header dc 00 10",
            [] {
                ChapterJumpResponse r;
                r.save_slots = std::vector<Nullable<SaveSlot>>(16);
                return r;
            },
            withSlots(Join({"dc 00 10", Repeat(kNil, 16)}))),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterJumpResponse>(EncodedHex(full));
    // The long list headers, written only.
    for (const auto& [count, header] :
         {std::pair<size_t, const char*>{65535, "dc ff ff"}, std::pair<size_t, const char*>{65536, "dd 00 01 00 00"}}) {
        ChapterJumpResponse r;
        r.save_slots = std::vector<Nullable<SaveSlot>>(count);
        std::string written = EncodedHex(r);
        std::string prefix = Canonical(withSlots(header));
        EXPECT_EQ(written.substr(0, prefix.size()), prefix) << count;
        EXPECT_EQ(ByteCount(written), ByteCount(prefix) + count) << count;
    }
    const std::string status = EncodedHex(UserStatus{});
    const ReadCase reads[] = {
        Reads<ChapterJumpResponse>("the empty map", "80", fresh, 1),
        Reads<ChapterJumpResponse>("only the status", Join({"81", S("050001"), status}),
                                   Join({"82", S("050001"), status, S("050005"), kNil})),
        Reads<ChapterJumpResponse>("only the slots", Join({"81", S("050005"), "90"}), withSlots("90")),
        Reads<ChapterJumpResponse>("nil slots are null slots", Join({"81", S("050005"), kNil}), fresh),
        Reads<ChapterJumpResponse>(
            "answers of the other two calls are skipped",
            Join({"84", S("050014"), "91 81 a1 78 01", S("050005"), "90", S("050019"), "c3", S("050001"), kNil}),
            withSlots("90")),
        Reads<ChapterJumpResponse>("50001 is no key", Join({"81", S("50001"), status}), fresh),
        Reads<ChapterJumpResponse>("the slots twice: the second list",
                                   Join({"82", S("050005"), "91 c0", S("050005"), "90"}), withSlots("90")),
        Fails<ChapterJumpResponse>("a text under the status", Join({"81", S("050001"), S("x")}), InvalidCode(0xa1)),
        Fails<ChapterJumpResponse>("a map under the slots", Join({"81", S("050005"), "80"}), InvalidCode(0x80)),
        Fails<ChapterJumpResponse>("a slot that is an integer", Join({"81", S("050005"), "91 01"}), InvalidCode(0x01)),
        Fails<ChapterJumpResponse>("cut off inside the list", Join({"81", S("050005"), "92 c0"}),
                                   std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
