// The chapter restart ("050009") and the progress reset ("050006") on the wire: their params
// entries, the restart batch with the status, save list and nickname list entries built
// through its setters, the reset request, and both answers.

#include <gtest/gtest.h>

#include "records/apis/reset_game_progress_api.h"
#include "records/apis/restart_chapter_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// Same five keys and same order as the chapter opening, with 050009 as the code. The values 12,
// 345, 2 and 1 take 3 + 4 + 2 + 2 = 11 bytes as texts; with the map header, the keys and the id
// that makes 63.
constexpr const char* kRestart12 =
    "85 A2 69 64 A6 30 35 30 30 30 39 A8 64 72 61 6D 61 5F 69 64 A2 31 32 AA 65 70 69 73 6F 64 65 5F 69 64 A3 33 34 "
    "35 AA 63 68 61 70 74 65 72 5F 69 64 A1 32 A9 73 61 76 65 5F 73 6C 6F 74 A1 31";
// The code is present because the constructor sets it; the other four values are C0. This is also
// what a read gives when it finds no usable key, so several read cases below expect it.
constexpr const char* kFreshRestart =
    "85 A2 69 64 A6 30 35 30 30 30 39 A8 64 72 61 6D 61 5F 69 64 C0 AA 65 70 69 73 6F 64 65 5F 69 64 C0 AA 63 68 61 "
    "70 74 65 72 5F 69 64 C0 A9 73 61 76 65 5F 73 6C 6F 74 C0";
// The unnamed namespace gives this file its own copy of the entry constants. The chapter opening's
// test holds the same bytes under the same names, so a change to the status, save list or nickname
// entry has to be made in both places.
constexpr const char* kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";
constexpr const char* kSaveList12 = "82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a2 31 32";
constexpr const char* kNicknames12 = "82 a2 69 64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32";
// Two bytes shorter than kSaveList12: nil takes one byte where the text "12" takes three.
constexpr const char* kFreshSaveList = "82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 c0";
constexpr const char* kFreshNicknames = "82 a2 69 64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 c0";
constexpr const char* kBothAbsent = "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0";
// Four pairs, not five: a reset has no chapter_id. That makes it 13 bytes shorter than kRestart12,
// 11 for the key and 2 for the text "2", so 50 bytes.
constexpr const char* kReset12 =
    "84 A2 69 64 A6 30 35 30 30 30 36 A8 64 72 61 6D 61 5F 69 64 A2 31 32 AA 65 70 69 73 6F 64 65 5F 69 64 A3 33 34 "
    "35 A9 73 61 76 65 5F 73 6C 6F 74 A1 31";
constexpr const char* kFreshReset =
    "84 A2 69 64 A6 30 35 30 30 30 36 A8 64 72 61 6D 61 5F 69 64 C0 AA 65 70 69 73 6F 64 65 5F 69 64 C0 A9 73 61 76 "
    "65 5F 73 6C 6F 74 C0";

// Takes encoded hex and not plain values, so a caller can put "c0" in one place and S("12") in
// another. It covers the partly filled entries for which there is no constant.
std::string RestartHex(std::string_view drama, std::string_view episode, std::string_view chapter,
                       std::string_view slot) {
    return Join({"85", S("id"), S("050009"), S("drama_id"), drama, S("episode_id"), episode, S("chapter_id"), chapter,
                 S("save_slot"), slot});
}

// Serves for the save list and nickname list entries, which share this layout and differ in their
// code. The drama is passed already encoded.
std::string DramaEntryHex(std::string_view code, std::string_view drama) {
    return Join({"82", S("id"), S(code), S("drama_id"), drama});
}

// A save slot as the server hands it back: drama 12, episode 345, chapter 3, slot 1, played at
// "t", serial 70000 and data "{}".
constexpr const char* kSlotData = "{}";
// In a save slot the ids are numbers, unlike the params entries, where they are texts. The members
// not set here, story_id, language_id, command_id, point and version, keep their defaults, so the
// bytes also show how untouched members are written.
SaveSlot ExampleSlot() {
    SaveSlot s;
    s.drama_id = 12;
    s.episode_id = 345;
    s.chapter_id = 3;
    s.save_slot = 1;
    s.last_played_at = "t";
    s.serial = 70000;
    s.data = kSlotData;
    return s;
}
// Has to be kept in step with ExampleSlot by hand: the twelve keys are in the order in which the
// record writes them, and a member changed there needs its value changed here.
std::string ExampleSlotHex() {
    // Integers use the shortest form that fits: 12 is the single byte 0c, 345 is cd 01 59 (256 +
    // 89) and 70000 is ce 00 01 11 70 (65536 + 4464). Untouched numbers write 00, and the unset
    // version writes c0.
    return Join({"8c",
                 S("drama_id"),
                 "0c",
                 S("episode_id"),
                 "cd 01 59",
                 S("story_id"),
                 "00",
                 S("language_id"),
                 "00",
                 S("chapter_id"),
                 "03",
                 S("command_id"),
                 "00",
                 S("save_slot"),
                 "01",
                 S("point"),
                 "00",
                 S("last_played_at"),
                 S("t"),
                 S("serial"),
                 "ce 00 01 11 70",
                 S("version"),
                 "c0",
                 S("data"),
                 S("{}")});
}

TEST(ChapterRestartRecords, NullRecordsAreOneByte) {
    // The one-byte null matters inside the larger records: it is what an absent entry takes up in
    // a batch, which is how "94 c0 c0 c0 c0" comes to five bytes.
    ExpectNullsOneByte<RestartChapterParams, RestartChapterRequest, RestartChapterResponse, ResetGameProgressParams,
                       ResetGameProgressRequest, ResetGameProgressResponse, SaveSlot, SaveListParams,
                       NicknameListParams>();
}

TEST(ChapterRestartRecords, RestartParamsEntry) {
    const BothWaysCase cases[] = {
        BothWays<RestartChapterParams>(
            "drama 12, episode 345, chapter 2, slot 1, 63 bytes",
            [] {
                RestartChapterParams p;
                // Members of the params entry are assigned as text here; turning a number into
                // text is the work of the request's setters, tested further down.
                p.drama_id = "12";
                p.episode_id = "345";
                p.chapter_id = "2";
                p.save_slot = "1";
                return p;
            },
            kRestart12),
        Fresh<RestartChapterParams>("only the id set, 56 bytes", kFreshRestart),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<RestartChapterParams>(kRestart12);

    // The later duplicate wins even when it is nil: drama_id "1" followed by c0 ends as unset, not
    // as "1". Skipping goes through nested values, so the drama_id after story_id is still found.
    // Bytes after the map are left alone; c1 is a code MessagePack never uses, so trying to read
    // it as a value could not succeed. A header of 85 with one pair behind it is an error, not a
    // partly filled entry.
    const ReadCase reads[] = {
        Reads<RestartChapterParams>("save_slot first",
                                    Join({"85", S("save_slot"), S("1"), S("id"), S("050009"), S("drama_id"), S("12"),
                                          S("episode_id"), S("345"), S("chapter_id"), S("2")}),
                                    kRestart12),
        Reads<RestartChapterParams>("050006 under id keeps 050009", Join({"81", S("id"), S("050006")}), kFreshRestart),
        Reads<RestartChapterParams>("no chapter_id", Join({"82", S("drama_id"), S("12"), S("save_slot"), S("1")}),
                                    RestartHex(S("12"), "c0", "c0", S("1"))),
        Reads<RestartChapterParams>("an empty map", "80", kFreshRestart, 1),
        Reads<RestartChapterParams>("story_id holding an array is skipped",
                                    Join({"82", S("story_id"), "92 01 81 a1 61 90", S("drama_id"), S("12")}),
                                    RestartHex(S("12"), "c0", "c0", "c0")),
        Reads<RestartChapterParams>("the first five letters of drama_id are another key",
                                    Join({"81", S("drama"), S("12")}), kFreshRestart),
        Reads<RestartChapterParams>("drama_id twice: the second",
                                    Join({"82", S("drama_id"), S("1"), S("drama_id"), S("12")}),
                                    RestartHex(S("12"), "c0", "c0", "c0")),
        Reads<RestartChapterParams>("nil under drama_id", Join({"82", S("drama_id"), S("1"), S("drama_id"), "c0"}),
                                    kFreshRestart),
        Reads<RestartChapterParams>("bytes after the map are not read", Join({kRestart12, "c1 c1"}), kRestart12, 63),
        Fails<RestartChapterParams>("an integer under id", Join({"81", S("id"), "05"}), InvalidCode(0x05)),
        Fails<RestartChapterParams>("a map ending before its entries", Join({"85", S("id"), S("050009")}),
                                    std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(ChapterRestartRecords, RestartBatchThroughItsSetters) {
    // Built from the spelled-out constants, so the setters are checked against bytes that no
    // setter produced: 1 + 63 + 19 + 23 + 23 = 129.
    const std::string built = Join({"94", kRestart12, kStatusEntry, kSaveList12, kNicknames12});
    const BothWaysCase cases[] = {
        BothWays<RestartChapterRequest>(
            "drama 12, episode 345, chapter 2, slot 1: 129 bytes",
            [] {
                RestartChapterRequest r;
                // One call has to fill drama_id in three entries, at positions 0, 2 and 3.
                // Episode, chapter and slot exist in the restart entry alone. The status entry at
                // position 1 has nothing for a setter to change.
                r.SetDramaId(12);
                r.SetEpisodeId(345);
                r.SetChapterId(2);
                r.SetSaveSlot(1);
                return r;
            },
            built),
        Fresh<RestartChapterRequest>("as its constructor leaves it, 118 bytes",
                                     Join({"94", kFreshRestart, kStatusEntry, kFreshSaveList, kFreshNicknames})),
        BothWays<RestartChapterRequest>(
            "the four entries absent",
            [] {
                RestartChapterRequest r;
                // Clearing an entry that the constructor created is different from leaving its
                // values unset: the entry is written as a bare c0, without its code.
                r.params.reset();
                r.user_status.reset();
                r.save_list_params.reset();
                r.nickname_list_params.reset();
                return r;
            },
            "94 c0 c0 c0 c0"),
        BothWays<RestartChapterRequest>(
            "the drama id in entries 0, 2 and 3; a second call replaces it",
            [] {
                RestartChapterRequest r;
                // Called twice so that an entry which kept or extended its first text would show:
                // the result must be a1 37 in all three entries, with no trace of "-7".
                r.SetDramaId(-7);
                r.SetDramaId(7);
                return r;
            },
            Join({"94", RestartHex(S("7"), "c0", "c0", "c0"), kStatusEntry, DramaEntryHex("050005", S("7")),
                  DramaEntryHex("050014", S("7"))})),
        BothWays<RestartChapterRequest>(
            "a negative drama id has a leading minus",
            [] {
                RestartChapterRequest r;
                // The sign becomes part of the text, a2 2d 37, and no range check gets in the way
                // of a negative number.
                r.SetDramaId(-7);
                return r;
            },
            Join({"94", RestartHex(S("-7"), "c0", "c0", "c0"), kStatusEntry, DramaEntryHex("050005", S("-7")),
                  DramaEntryHex("050014", S("-7"))})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<RestartChapterRequest>(built);

    // An entry's position decides its type, and its code comes from that type: ids "1" to "4" are
    // read and dropped, while the drama_id beside "3" is kept. A short array leaves the remaining
    // entries absent, extra elements are skipped whatever they nest, and a nil uses up its own
    // position only. A map where the array belongs fails on its first byte, 80.
    const ReadCase reads[] = {
        Reads<RestartChapterRequest>("an empty array: the four entries absent", "90", "94 c0 c0 c0 c0", 1),
        Reads<RestartChapterRequest>("two elements", Join({"92", kRestart12, kStatusEntry}),
                                     Join({"94", kRestart12, kStatusEntry, "c0 c0"})),
        Reads<RestartChapterRequest>(
            "six elements: the fifth and sixth skipped whole",
            Join({"96", kRestart12, kStatusEntry, kSaveList12, kNicknames12, "81 a1 61 92 80 90", "93 01 02 03"}),
            built),
        Reads<RestartChapterRequest>("a nil third element, and the fourth still read",
                                     Join({"94", kRestart12, kStatusEntry, "c0", kNicknames12}),
                                     Join({"94", kRestart12, kStatusEntry, "c0", kNicknames12})),
        Reads<RestartChapterRequest>("other ids: each entry keeps its own code",
                                     Join({"94", "81", S("id"), S("1"), "81", S("id"), S("2"), "82", S("id"), S("3"),
                                           S("drama_id"), S("12"), "81", S("id"), S("4")}),
                                     Join({"94", kFreshRestart, kStatusEntry, kSaveList12, kFreshNicknames})),
        Fails<RestartChapterRequest>("a map in place of the batch", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(ChapterRestartRecords, RestartAnswer) {
    // The list header 91 comes straight after the key 050005, and the slot's own map follows with
    // no wrapper around it.
    const std::string withSlot = Join({"82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 91", ExampleSlotHex()});
    const BothWaysCase cases[] = {
        Fresh<RestartChapterResponse>("both members absent, 17 bytes", kBothAbsent),
        BothWays<RestartChapterResponse>(
            "a present, empty save list",
            [] {
                RestartChapterResponse r;
                r.save_slots.emplace();
                return r;
            },
            "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 90"),
        BothWays<RestartChapterResponse>(
            "one save slot",
            [] {
                RestartChapterResponse r;
                // emplace() first makes the optional list present and returns a reference to it;
                // the slot is then added to that list.
                r.save_slots.emplace().push_back(ExampleSlot());
                return r;
            },
            withSlot),
        BothWays<SaveSlot>("a save slot of twelve entries", ExampleSlot, ExampleSlotHex()),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<RestartChapterResponse>(withSlot);
    ExpectTolerantReads<SaveSlot>(ExampleSlotHex());

    // Members are found by key, so their order in the input is free, but they are written back
    // with 050001 first. An empty slot map gives 00 for the numbers and c0 for last_played_at,
    // version and data. Types are strict the other way round from the params entries: chapter_id
    // is a number here, so the text "3" fails on a1, the byte that begins it.
    const ReadCase reads[] = {
        Reads<RestartChapterResponse>("an empty map", "80", kBothAbsent, 1),
        Reads<RestartChapterResponse>("050005 before 050001", "82 a6 30 35 30 30 30 35 c0 a6 30 35 30 30 30 31 c0",
                                      kBothAbsent),
        Reads<RestartChapterResponse>("the nickname answer is skipped, and what follows read",
                                      Join({"82", S("050014"), "91 81 a1 61 92 01 02", S("050005"), "90"}),
                                      "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 90"),
        Reads<RestartChapterResponse>("050005 twice: the later list",
                                      Join({"82", S("050005"), "90", S("050005"), "c0"}), kBothAbsent),
        Reads<RestartChapterResponse>("nil under both keys", "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0",
                                      kBothAbsent),
        Reads<SaveSlot>(
            "an empty map: zeros and nulls", "80",
            Join({"8c", S("drama_id"),       "00", S("episode_id"), "00", S("story_id"),  "00", S("language_id"),
                  "00", S("chapter_id"),     "00", S("command_id"), "00", S("save_slot"), "00", S("point"),
                  "00", S("last_played_at"), "c0", S("serial"),     "00", S("version"),   "c0", S("data"),
                  "c0"}),
            1),
        Fails<RestartChapterResponse>("a text in place of the save list", Join({"81", S("050005"), S("x")}),
                                      InvalidCode(0xa1)),
        Fails<SaveSlot>("a text under chapter_id", Join({"81", S("chapter_id"), S("3")}), InvalidCode(0xa1)),
    };
    ExpectReads(reads);
}

TEST(ChapterRestartRecords, ResetParamsEntry) {
    const BothWaysCase cases[] = {
        BothWays<ResetGameProgressParams>(
            "drama 12, episode 345, slot 1, 50 bytes",
            [] {
                // With these values the entry comes to 1 + 10 + 12 + 15 + 12 = 50 bytes, counting
                // the header and then each key with its value.
                ResetGameProgressParams p;
                p.drama_id = "12";
                p.episode_id = "345";
                p.save_slot = "1";
                return p;
            },
            kReset12),
        Fresh<ResetGameProgressParams>("only the id set, 44 bytes", kFreshReset),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ResetGameProgressParams>(kReset12);

    // Builds the partly filled reset entries for the cases below. It stays inside this test
    // because the filled and fresh constants are enough elsewhere.
    const auto resetHex = [](std::string_view drama, std::string_view episode, std::string_view slot) {
        return Join({"84", S("id"), S("050006"), S("drama_id"), drama, S("episode_id"), episode, S("save_slot"), slot});
    };
    // A restart entry given to this type loses its chapter_id as an unknown key, here with a
    // nested value that must be skipped before drama_id can be reached. The code stays 050006
    // whichever text arrives under id, even "x". Numbers are not converted to text on reading: an
    // integer under save_slot fails with its own byte, 01.
    const ReadCase reads[] = {
        Reads<ResetGameProgressParams>("050009 under id keeps 050006", Join({"81", S("id"), S("050009")}), kFreshReset),
        Reads<ResetGameProgressParams>(
            "save_slot first",
            Join({"84", S("save_slot"), S("1"), S("episode_id"), S("345"), S("drama_id"), S("12"), S("id"), S("x")}),
            kReset12),
        Reads<ResetGameProgressParams>("an empty map", "80", kFreshReset, 1),
        Reads<ResetGameProgressParams>("a restart entry reads without its chapter",
                                       Join({"82", S("chapter_id"), "81 a1 61 91 90", S("drama_id"), S("12")}),
                                       resetHex(S("12"), "c0", "c0")),
        Reads<ResetGameProgressParams>("drama_id twice: the second",
                                       Join({"82", S("drama_id"), S("1"), S("drama_id"), S("12")}),
                                       resetHex(S("12"), "c0", "c0")),
        Reads<ResetGameProgressParams>("nil under drama_id", Join({"81", S("drama_id"), "c0"}), kFreshReset),
        Fails<ResetGameProgressParams>("an integer under save_slot", Join({"81", S("save_slot"), "01"}),
                                       InvalidCode(0x01)),
        Fails<ResetGameProgressParams>("an integer under id", Join({"81", S("id"), "01"}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(ChapterRestartRecords, ResetRequestThroughItsSettersAndItsAnswer) {
    const BothWaysCase cases[] = {
        BothWays<ResetGameProgressRequest>(
            "drama 12, episode 345, slot 1: 51 bytes",
            [] {
                ResetGameProgressRequest r;
                // The reset batch has a single entry, so each setter changes one place. The array
                // header is still written, which makes the request 50 + 1 = 51 bytes.
                r.SetDramaId(12);
                r.SetEpisodeId(345);
                r.SetSaveSlot(1);
                return r;
            },
            Join({"91", kReset12})),
        Fresh<ResetGameProgressRequest>("as its constructor leaves it, 45 bytes", Join({"91", kFreshReset})),
        BothWays<ResetGameProgressRequest>(
            "without its entry",
            [] {
                ResetGameProgressRequest r;
                // The array keeps its length of one and holds nil, so an absent entry gives 91 c0
                // and not the empty array 90.
                r.params.reset();
                return r;
            },
            "91 c0"),
        BothWays<ResetGameProgressRequest>(
            "a negative number and a replaced one",
            [] {
                ResetGameProgressRequest r;
                r.SetDramaId(3);
                // Replaces the 3 set just before: the entry must hold "-12" alone.
                r.SetDramaId(-12);
                // Zero is a value like any other and is written as the text "0" (a1 30). It must
                // not be confused with unset, which the untouched save_slot beside it shows as c0.
                r.SetEpisodeId(0);
                return r;
            },
            Join({"91 84", S("id"), S("050006"), S("drama_id"), S("-12"), S("episode_id"), S("0"), S("save_slot"),
                  "c0"})),
        Fresh<ResetGameProgressResponse>("the answer: an empty map", "80"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ResetGameProgressRequest>(Join({"91", kReset12}));

    // The answer has no members, so whatever its map holds is skipped and the result is written as
    // 80. de 00 02 is the longer map header with a 16-bit count, here two pairs, and has to be
    // accepted like the short form. An empty map is still required as a minimum: a text in its
    // place fails. For the request, an empty array is read as an absent entry and written back as
    // 91 c0.
    const ReadCase reads[] = {
        Reads<ResetGameProgressRequest>("an empty array: no entry", "90", "91 c0", 1),
        Reads<ResetGameProgressRequest>("three elements: the first read, the others skipped",
                                        Join({"93", kReset12, "81 a1 61 92 01 80 91 c3"}), Join({"91", kReset12})),
        Reads<ResetGameProgressRequest>(
            "another id in the entry keeps 050006", Join({"91 82", S("id"), S("050009"), S("save_slot"), S("1")}),
            Join({"91 84", S("id"), S("050006"), S("drama_id"), "c0", S("episode_id"), "c0", S("save_slot"), S("1")})),
        Fails<ResetGameProgressRequest>("an integer as the entry", "91 05", InvalidCode(0x05)),
        Reads<ResetGameProgressResponse>("a map 16 with a nested map is skipped whole",
                                         Join({"de 00 02", S("050001"), "81 a1 61 81 a1 62 90", S("x"), "01"}), "80"),
        Reads<ResetGameProgressResponse>("an empty map", "80", "80", 1),
        Fails<ResetGameProgressResponse>("a text in place of the answer", S("x"), InvalidCode(0xa1)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
