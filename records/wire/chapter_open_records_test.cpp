// The chapter opening ("050008") on the wire: its params entry, which also leads the progress
// load batch, the batch of four built through its setters, and the answer, which has the
// restart answer's bytes.

#include <gtest/gtest.h>

#include "records/apis/progress_load_api.h"
#include "records/apis/restart_chapter_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// One full params entry in MessagePack, spelled out instead of built with OpenHex, so it pins the
// key order independently of that helper. 85 opens a map of five pairs. The ids are texts, not
// integers: episode 1203 is A4 31 32 30 33, a length byte and four digits.
constexpr const char* kOpen7 =
    "85 A2 69 64 A6 30 35 30 30 30 38 A8 64 72 61 6D 61 5F 69 64 A1 37 AA 65 70 69 73 6F 64 65 5F 69 64 A4 31 32 30 "
    "33 AA 63 68 61 70 74 65 72 5F 69 64 A1 31 A9 73 61 76 65 5F 73 6C 6F 74 A1 31";
// This entry has no drama_id; its second pair is the key 011002 with nil. The setters therefore
// leave its 19 bytes alone, and one constant serves for both the filled and the fresh batch.
constexpr const char* kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";
// Differs from kNicknames12 in the code under id and nothing else, 050005 against 050014, so
// swapping the two entries in a batch shows up in those digits alone.
constexpr const char* kSaveList12 = "82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a2 31 32";
constexpr const char* kNicknames12 = "82 a2 69 64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32";
// Absent members still write their keys, each followed by c0: 1 + 2 * (7 + 1) = 17 bytes.
constexpr const char* kBothAbsent = "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0";

// The arguments are hex of values that are already encoded and go in unchanged: S("7") for a text,
// "c0" for nil. A bare "7" would lack the length byte that begins a MessagePack text.
std::string OpenHex(std::string_view drama, std::string_view episode, std::string_view chapter, std::string_view slot) {
    return Join({"85", S("id"), S("050008"), S("drama_id"), drama, S("episode_id"), episode, S("chapter_id"), chapter,
                 S("save_slot"), slot});
}

std::string DramaEntryHex(std::string_view code, std::string_view drama) {
    return Join({"82", S("id"), S(code), S("drama_id"), drama});
}

TEST(ChapterOpenRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<ChapterOpenParams, ChapterOpenRequest, ChapterOpenResponse>();
}

TEST(ChapterOpenRecords, ParamsEntry) {
    // The id is written even when nothing was set, because the constructor supplies it. The four
    // nils take 4 bytes where the texts of kOpen7 take 11, hence 56 bytes and not 63.
    const std::string fresh = OpenHex("c0", "c0", "c0", "c0");
    const BothWaysCase cases[] = {
        BothWays<ChapterOpenParams>(
            "drama 7, episode 1203, chapter 1, slot 1, 63 bytes",
            [] {
                ChapterOpenParams p;
                p.drama_id = "7";
                p.episode_id = "1203";
                p.chapter_id = "1";
                p.save_slot = "1";
                return p;
            },
            kOpen7),
        Fresh<ChapterOpenParams>("nothing set, 56 bytes", fresh),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterOpenParams>(kOpen7);
    // The length in a case name is plain text; this line is what ties it to the bytes.
    EXPECT_EQ(Hex(fresh).size(), 56u);

    // Each case pairs the bytes read with the bytes the result writes back; a number at the end is
    // how many bytes the read consumes. Keys match by their whole text in any order, a later
    // duplicate wins, and a key that is missing leaves nil. The id is special: its text is read
    // and dropped, so 050008 survives, yet a value of the wrong type there still fails with its
    // first byte, 08.
    const ReadCase reads[] = {
        Reads<ChapterOpenParams>("save_slot first",
                                 Join({"85", S("save_slot"), S("1"), S("chapter_id"), S("1"), S("episode_id"),
                                       S("1203"), S("drama_id"), S("7"), S("id"), S("050008")}),
                                 kOpen7),
        Reads<ChapterOpenParams>("050009 under id keeps 050008", Join({"81", S("id"), S("050009")}), fresh),
        Reads<ChapterOpenParams>("no chapter_id", Join({"82", S("drama_id"), S("7"), S("save_slot"), S("1")}),
                                 OpenHex(S("7"), "c0", "c0", S("1"))),
        Reads<ChapterOpenParams>("an empty map", "80", fresh, 1),
        Reads<ChapterOpenParams>("story_id holding an array is skipped", Join({"81", S("story_id"), "93 01 90 80"}),
                                 fresh),
        Reads<ChapterOpenParams>("the first eight letters of episode_id are another key",
                                 Join({"81", S("episode_"), S("3")}), fresh),
        Reads<ChapterOpenParams>("episode_id twice: the second",
                                 Join({"82", S("episode_id"), S("1"), S("episode_id"), S("1203")}),
                                 OpenHex("c0", S("1203"), "c0", "c0")),
        Reads<ChapterOpenParams>("nil under episode_id", Join({"81", S("episode_id"), "c0"}), fresh),
        Reads<ChapterOpenParams>("bytes after the map are not read", Join({kOpen7, "ff"}), kOpen7, 63),
        Fails<ChapterOpenParams>("an integer under id", Join({"81", S("id"), "08"}), InvalidCode(0x08)),
    };
    ExpectReads(reads);
}

TEST(ChapterOpenRecords, BatchThroughItsSetters) {
    // 94 opens an array of four, and the order of the entries is part of the format: 1 + 63 + 19 +
    // 23 + 23 = 129 bytes.
    const std::string built =
        Join({"94", OpenHex(S("12"), S("345"), S("2"), S("1")), kStatusEntry, kSaveList12, kNicknames12});
    const std::string fresh = Join({"94", OpenHex("c0", "c0", "c0", "c0"), kStatusEntry, DramaEntryHex("050005", "c0"),
                                    DramaEntryHex("050014", "c0")});
    const BothWaysCase cases[] = {
        BothWays<ChapterOpenRequest>(
            "drama 12, episode 345, chapter 2, slot 1: 129 bytes",
            [] {
                ChapterOpenRequest r;
                // The setters take numbers and the entries hold decimal text, so 12 becomes a2 31
                // 32. This one reaches the opening, save list and nickname list entries; the other
                // three setters change the opening entry alone.
                r.SetDramaId(12);
                r.SetEpisodeId(345);
                r.SetChapterId(2);
                r.SetSaveSlot(1);
                return r;
            },
            built),
        Fresh<ChapterOpenRequest>("as its constructor leaves it, 118 bytes", fresh),
        BothWays<ChapterOpenRequest>(
            "the four entries absent",
            [] {
                ChapterOpenRequest r;
                // An absent entry keeps its place as c0, so the header stays 94 and the entries
                // after it do not shift.
                r.chapter_open_params.reset();
                r.user_status.reset();
                r.save_list_params.reset();
                r.nickname_list_params.reset();
                return r;
            },
            "94 c0 c0 c0 c0"),
        BothWays<ChapterOpenRequest>(
            "drama 7 into entries 0, 2 and 3, replacing a -7",
            [] {
                ChapterOpenRequest r;
                r.SetDramaId(-7);
                r.SetDramaId(7);
                return r;
            },
            Join({"94", OpenHex(S("7"), "c0", "c0", "c0"), kStatusEntry, DramaEntryHex("050005", S("7")),
                  DramaEntryHex("050014", S("7"))})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterOpenRequest>(built);
    EXPECT_EQ(Hex(built).size(), 129u);
    EXPECT_EQ(Hex(fresh).size(), 118u);

    // Elements are matched by position, not by the id inside them. Elements missing at the end
    // come back absent, not as the constructor made them: "90" is written back as four nils, not
    // as the 118 fresh bytes.
    const ReadCase reads[] = {
        Reads<ChapterOpenRequest>("an empty array: the four entries absent", "90", "94 c0 c0 c0 c0", 1),
        Reads<ChapterOpenRequest>("two elements", Join({"92", kOpen7, kStatusEntry}),
                                  Join({"94", kOpen7, kStatusEntry, "c0 c0"})),
        Reads<ChapterOpenRequest>("six elements: the last two skipped whole",
                                  Join({"96", kOpen7, kStatusEntry, kSaveList12, kNicknames12, "81 a1 61 90", "91 80"}),
                                  Join({"94", kOpen7, kStatusEntry, kSaveList12, kNicknames12})),
        Reads<ChapterOpenRequest>("a nil third element, the fourth still read",
                                  Join({"94", kOpen7, kStatusEntry, "c0", kNicknames12}),
                                  Join({"94", kOpen7, kStatusEntry, "c0", kNicknames12})),
        Reads<ChapterOpenRequest>(
            "other ids: each entry keeps its own code",
            Join({"94", "81", S("id"), S("1"), "81", S("id"), S("2"), "81", S("id"), S("3"), "82", S("id"), S("4"),
                  S("drama_id"), S("12")}),
            Join({"94", OpenHex("c0", "c0", "c0", "c0"), kStatusEntry, DramaEntryHex("050005", "c0"), kNicknames12})),
    };
    ExpectReads(reads);
}

TEST(ChapterOpenRecords, AnswerHasTheRestartAnswersBytes) {
    const BothWaysCase cases[] = {
        Fresh<ChapterOpenResponse>("both members absent, 17 bytes", kBothAbsent),
        BothWays<ChapterOpenResponse>(
            "a present, empty save list",
            [] {
                ChapterOpenResponse r;
                // A present, empty list writes 90 and an absent one c0. The two states must stay
                // distinct in both directions.
                r.save_slots.emplace();
                return r;
            },
            "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 90"),
    };
    ExpectBothWays(cases);

    // An unknown key's value has to be skipped to its full depth, or the read would resume inside
    // it and miss the 050005 that follows. In the duplicate case a present status is followed by
    // nil, and the nil wins.
    const ReadCase reads[] = {
        Reads<ChapterOpenResponse>("an empty map", "80", kBothAbsent, 1),
        Reads<ChapterOpenResponse>("050005 before 050001", "82 a6 30 35 30 30 30 35 c0 a6 30 35 30 30 30 31 c0",
                                   kBothAbsent),
        Reads<ChapterOpenResponse>("another code with a nested value is skipped",
                                   Join({"82", S("050014"), "91 81 a1 61 90", S("050005"), "90"}),
                                   "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 90"),
        Reads<ChapterOpenResponse>("a key one digit short is another key", Join({"81", S("50001"), "80"}), kBothAbsent),
        Reads<ChapterOpenResponse>("050001 twice: the later status", Join({"82", S("050001"), "80", S("050001"), "c0"}),
                                   kBothAbsent),
    };
    ExpectReads(reads);

    // What one answer writes, the other reads as the same values.
    RestartChapterResponse restart;
    // A status and a list with one default slot are both present here, so the comparison covers
    // nested content and not just two nils.
    restart.user_status.emplace().ruby = 300;
    restart.save_slots.emplace().emplace_back(SaveSlot{});
    std::vector<uint8_t> restartBytes = EncodeRecord(restart);
    // The outcome's value is the decoded record written out again as hex, so equality with the
    // input shows that nothing was lost or reordered on the way through the other type.
    Outcome asOpen = ReadAs<ChapterOpenResponse>(restartBytes);
    EXPECT_EQ(asOpen.value, ToHex(restartBytes));
    ChapterOpenResponse open;
    // The reverse direction, this time with the save list left absent, so its c0 also has to pass
    // through the restart answer.
    open.user_status.emplace().ticket = 2;
    std::vector<uint8_t> openBytes = EncodeRecord(open);
    EXPECT_EQ(ReadAs<RestartChapterResponse>(openBytes).value, ToHex(openBytes));
}

}  // namespace
}  // namespace Taleweave::Records
