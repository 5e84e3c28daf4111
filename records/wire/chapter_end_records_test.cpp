// The chapter end exchange ("050017") on the wire: the chapter entry, the batch of chapter,
// progress upload and status entries built through its setters, the bonus and the answer;
// and the episode save list entry ("050005" with an episode) that the chapter jump carries.

#include <gtest/gtest.h>

#include "records/apis/chapter_end_api.h"
#include "records/apis/chapter_jump_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The three unset ids are written as nil under their keys and not left out, so the map has four
// pairs from the start.
constexpr const char* kFreshChapter =
    "84 a2 69 64 a6 30 35 30 30 31 37 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 64 c0 "
    "aa 63 68 61 70 74 65 72 5f 69 64 c0";
// Six bytes longer than the fresh entry: the three nils become texts of 3, 4 and 2 bytes, header
// included, which takes 45 to 51.
constexpr const char* kChapter12 =
    "84 a2 69 64 a6 30 35 30 30 31 37 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 "
    "a3 33 34 35 aa 63 68 61 70 74 65 72 5f 69 64 a1 33";
// Nine pairs in 91 bytes, nil everywhere but under id. The batch adds up from it: 1 + 45 + 91 + 19
// = 156 bytes.
constexpr const char* kFreshProgress =
    "89 a2 69 64 a6 30 35 30 30 30 34 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 64 c0 "
    "a8 73 74 6f 72 79 5f 69 64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 aa 63 6f 6d 6d 61 6e 64 5f 69 64 c0 "
    "a5 70 6f 69 6e 74 c0 a9 73 61 76 65 5f 73 6c 6f 74 c0 a4 64 61 74 61 c0";
constexpr const char* kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";
// No tickets and 5 rubies, 15 bytes. It serves as a record of its own and as the tail of the
// larger answers below.
constexpr const char* kBonus05 = "82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 05";
constexpr const char* kFreshEpisodeList =
    "83 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 64 c0";
// The texts "12" and "345" replace two nils, which takes the 33 bytes of the fresh entry to 38.
constexpr const char* kEpisodeList12 =
    "83 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 "
    "a3 33 34 35";

// The progress upload entry with these texts (hex of each value).
std::string ProgressHex(std::string_view id, std::string_view drama, std::string_view episode, std::string_view story,
                        std::string_view chapter, std::string_view command, std::string_view point,
                        std::string_view slot, std::string_view data) {
    // Each argument is the encoded value and not its plain text, so a caller can pass c0 for an
    // unset member. The id is an argument as well, because this entry keeps whatever id it read.
    return Join({"89", S("id"), id, S("drama_id"), drama, S("episode_id"), episode, S("story_id"), story,
                 S("chapter_id"), chapter, S("command_id"), command, S("point"), point, S("save_slot"), slot, S("data"),
                 data});
}

// The id is fixed here, unlike in ProgressHex(): a chapter entry goes out with 050017 whatever
// code was read.
std::string ChapterHex(std::string_view drama, std::string_view episode, std::string_view chapter) {
    return Join({"84", S("id"), S("050017"), S("drama_id"), drama, S("episode_id"), episode, S("chapter_id"), chapter});
}

ChapterBonus Bonus(int32_t ticket, int32_t ruby) {
    ChapterBonus b;
    b.ticket = ticket;
    b.ruby = ruby;
    return b;
}

TEST(ChapterEndRecords, NullRecordsAreOneByte) {
    // The batch and the answer are covered as null records too; a batch that exists but has lost
    // its three entries takes four bytes instead, "93 c0 c0 c0".
    ExpectNullsOneByte<ChapterEndParams, ChapterEndRequest, ChapterBonus, ChapterEndResult, ChapterEndResponse,
                       EpisodeSaveListParams>();
}

TEST(ChapterEndRecords, ChapterEntry) {
    const BothWaysCase cases[] = {
        Fresh<ChapterEndParams>("only the id set, 45 bytes", kFreshChapter),
        BothWays<ChapterEndParams>(
            "drama 12, episode 345, chapter 3, 51 bytes",
            [] {
                // The ids are held as texts, and the code under id comes from the constructor, so
                // it is not set here.
                ChapterEndParams p;
                p.drama_id = "12";
                p.episode_id = "345";
                p.chapter_id = "3";
                return p;
            },
            kChapter12),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterEndParams>(kChapter12);

    // A foreign, nil or missing id leads to the same 050017, yet an integer there still fails,
    // because the value is read as a text before it is dropped. Key names are compared exactly,
    // case included. An entry under a nil key is passed over together with its value; otherwise
    // "2" would be taken for the next key. Numbers are not turned into ids: the byte 0c, which is
    // 12, fails under drama_id.
    const ReadCase reads[] = {
        Reads<ChapterEndParams>("another code under id keeps 050017",
                                Join({"84", S("id"), S("050004"), S("drama_id"), S("12"), S("episode_id"), S("345"),
                                      S("chapter_id"), S("3")}),
                                kChapter12),
        Reads<ChapterEndParams>(
            "no id entry", Join({"83", S("drama_id"), S("12"), S("episode_id"), S("345"), S("chapter_id"), S("3")}),
            kChapter12),
        Reads<ChapterEndParams>("nil under id", Join({"81", S("id"), "c0"}), kFreshChapter),
        Reads<ChapterEndParams>("an empty map", "80", kFreshChapter, 1),
        Reads<ChapterEndParams>("keys that differ in case, and a nil key, are skipped",
                                Join({"83", S("Drama_id"), S("1"), "c0", S("2"), S("CHAPTER_ID"), S("3")}),
                                kFreshChapter),
        Reads<ChapterEndParams>("a repeated key keeps the later value",
                                Join({"82", S("chapter_id"), S("1"), S("chapter_id"), S("2")}),
                                ChapterHex("c0", "c0", S("2"))),
        Fails<ChapterEndParams>("an integer under id", Join({"81", S("id"), "05"}), InvalidCode(0x05)),
        Fails<ChapterEndParams>("an integer under drama_id", Join({"81", S("drama_id"), "0c"}), InvalidCode(0x0c)),
        Fails<ChapterEndParams>("an array where the entry belongs", "91 c0", InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

TEST(ChapterEndRecords, BatchThroughItsSetters) {
    // The order is fixed: chapter entry, progress upload, status entry. The reader assigns them by
    // position.
    const std::string fresh = Join({"93", kFreshChapter, kFreshProgress, kStatusEntry});
    const std::string json = R"({"chapterId":"c3"})";
    // No setter here names the point. Its text is one less than the chapter id, 2 for chapter 3,
    // and the drama, episode and chapter appear in both entries.
    const std::string full =
        Join({"93", kChapter12,
              ProgressHex(S("050004"), S("12"), S("345"), S("2"), S("3"), S("7"), S("2"), S("1"), StrHex(json)),
              kStatusEntry});
    const BothWaysCase cases[] = {
        Fresh<ChapterEndRequest>("as its constructor leaves it, 156 bytes", fresh),
        BothWays<ChapterEndRequest>(
            "the three entries absent",
            [] {
                // The constructor creates the three entries, so each has to be reset. The array
                // keeps its length of three, with nil in every place.
                ChapterEndRequest r;
                r.chapter_end_params.reset();
                r.progress.reset();
                r.user_status.reset();
                return r;
            },
            "93 c0 c0 c0"),
        BothWays<ChapterEndRequest>(
            "the seven setters in the flow's order",
            [json] {
                // Three of these values land in both the chapter entry and the upload. The story,
                // command, slot and data have a place in the upload alone.
                ChapterEndRequest r;
                r.SetDramaId(12);
                r.SetEpisodeId(345);
                r.SetChapterId(3);
                r.SetStoryId(2);
                r.SetCommandId(7);
                r.SetSaveSlot(1);
                r.SetData(json);
                return r;
            },
            full),
        BothWays<ChapterEndRequest>(
            "a chapter not in the drama: chapter 0 in both entries, point -1",
            [] {
                // Zero is a value of its own here: it is sent as the text "0", while the command,
                // slot and data that were not set stay nil. The point is not held at zero, so
                // chapter 0 gives "-1".
                ChapterEndRequest r;
                r.SetDramaId(12);
                r.SetEpisodeId(0);
                r.SetChapterId(0);
                r.SetStoryId(0);
                return r;
            },
            Join({"93", ChapterHex(S("12"), S("0"), S("0")),
                  ProgressHex(S("050004"), S("12"), S("0"), S("0"), S("0"), "c0", S("-1"), "c0", "c0"), kStatusEntry})),
        BothWays<ChapterEndRequest>(
            "a later call of a setter replaces the text in both entries",
            [] {
                // The second call must leave "12" and no trace of "-5" in either entry. With no
                // chapter set, the point stays nil.
                ChapterEndRequest r;
                r.SetDramaId(-5);
                r.SetDramaId(12);
                return r;
            },
            Join({"93", ChapterHex(S("12"), "c0", "c0"),
                  ProgressHex(S("050004"), S("12"), "c0", "c0", "c0", "c0", "c0", "c0", "c0"), kStatusEntry})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterEndRequest>(full);

    // Places missing from a short array become absent entries, not the ones a fresh batch has.
    // Elements after the third are skipped whole, the nested map included. In the row on ids, the
    // value under 011002 is kept as read, a list of one text, while the code beside it returns to
    // 050001.
    const ReadCase reads[] = {
        Reads<ChapterEndRequest>("an empty array: the three entries absent", "90", "93 c0 c0 c0", 1),
        Reads<ChapterEndRequest>("one element: the chapter entry only", Join({"91", kChapter12}),
                                 Join({"93", kChapter12, "c0 c0"})),
        Reads<ChapterEndRequest>("five elements: the first three", Join({"95", kChapter12, "c0 c0 01 81 a1 61 90"}),
                                 Join({"93", kChapter12, "c0 c0"})),
        // The progress upload keeps the id it reads; the status entry keeps its own.
        Reads<ChapterEndRequest>(
            "ids read back: the upload's as read, the status entry's as made",
            Join({"93 c0", "81", S("id"), S("050099"), "82", S("id"), S("060001"), S("011002"), "91", S("a")}),
            Join({"93 c0", ProgressHex(S("050099"), "c0", "c0", "c0", "c0", "c0", "c0", "c0", "c0"), "82", S("id"),
                  S("050001"), S("011002"), "91", S("a")})),
        Fails<ChapterEndRequest>("an integer in place of the chapter entry", "93 01 c0 c0", InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(ChapterEndRecords, Bonus) {
    // Both counts are signed and written in the shortest form: 300 is cd 01 2c, -1 is the single
    // byte ff, and -200 needs an int 16, d1 ff 38.
    const BothWaysCase cases[] = {
        BothWays<ChapterBonus>(
            "ticket 0, ruby 5", [] { return Bonus(0, 5); }, kBonus05),
        BothWays<ChapterBonus>(
            "ticket 1, ruby 300", [] { return Bonus(1, 300); }, "82 a6 74 69 63 6b 65 74 01 a4 72 75 62 79 cd 01 2c"),
        BothWays<ChapterBonus>(
            "ticket -1, ruby -200", [] { return Bonus(-1, -200); },
            "82 a6 74 69 63 6b 65 74 ff a4 72 75 62 79 d1 ff 38"),
        Fresh<ChapterEndResult>("no bonus", "81 a5 62 6f 6e 75 73 c0"),
        BothWays<ChapterEndResult>(
            "a bonus of 0 tickets and 5 rubies",
            [] {
                // The result wraps the bonus in a map of its own, so the counts sit one level
                // deeper than in the rows above.
                ChapterEndResult r;
                r.bonus = Bonus(0, 5);
                return r;
            },
            Join({"81 a5 62 6f 6e 75 73", kBonus05})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterBonus>(kBonus05);
    ExpectTolerantReads<ChapterEndResult>(Join({"81 a5 62 6f 6e 75 73", kBonus05}));

    // What a bonus encodes to when neither count was read: the counts are plain numbers, so a
    // missing one is 0 and not nil.
    const std::string zero = "82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 00";
    const std::string ruby = S("ruby");
    const std::string ticket = S("ticket");
    // Floats are accepted for the counts and cut towards zero, so 1.9 gives 1 and -1.9 gives -1.
    // Integers are judged by their format as well as their value: an int 64 fails even when it
    // holds 1, and a uint 32 of 2147483648, one above the int range, gives the overflow message.
    // The byte 90 passes for an empty map, but an array with an element does not. A key matches in
    // its longer str 8 form too.
    const ReadCase reads[] = {
        Reads<ChapterBonus>("ruby only", "81 a4 72 75 62 79 05", kBonus05, 7),
        Reads<ChapterBonus>("keys are matched, not positions", "82 a4 72 75 62 79 02 a6 74 69 63 6b 65 74 03",
                            "82 a6 74 69 63 6b 65 74 03 a4 72 75 62 79 02"),
        Reads<ChapterBonus>("an empty map", "80", zero, 1),
        Reads<ChapterBonus>("the empty fixarray as an empty map", "90", zero, 1),
        Reads<ChapterEndResult>("the empty fixarray under bonus: a bonus of zeros", "81 a5 62 6f 6e 75 73 90",
                                Join({"81 a5 62 6f 6e 75 73", zero})),
        Reads<ChapterEndResult>("an empty map", "80", "81 a5 62 6f 6e 75 73 c0", 1),
        Reads<ChapterBonus>("a key that differs in case matches nothing", "81 a4 52 75 62 79 05", zero),
        Reads<ChapterBonus>("a repeated key keeps the later value",
                            "83 a6 74 69 63 6b 65 74 01 a4 72 75 62 79 02 a6 74 69 63 6b 65 74 04",
                            "82 a6 74 69 63 6b 65 74 04 a4 72 75 62 79 02", 23),
        Reads<ChapterBonus>("a float 32 of 1.9 gives 1", Join({"81", ruby, "ca 3f f3 33 33"}),
                            "82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 01"),
        Reads<ChapterBonus>("a float 32 of -1.9 gives -1", Join({"81", ruby, "ca bf f3 33 33"}),
                            "82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 ff"),
        Reads<ChapterBonus>("a float 64 of 2.5 gives 2", Join({"81", ruby, "cb 40 04 00 00 00 00 00 00"}),
                            "82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 02"),
        Reads<ChapterBonus>("the key as a str 8", "81 d9 04 72 75 62 79 05", kBonus05),
        Fails<ChapterBonus>("a uint 32 above the int range", Join({"81", ruby, "ce 80 00 00 00"}),
                            std::string(kOverflowMessage)),
        Fails<ChapterBonus>("nil under ticket", Join({"81", ticket, "c0"}), "code is invalid. code:192 format:nil"),
        Fails<ChapterBonus>("an int 64 under ruby, whatever its value",
                            Join({"81", ruby, "d3 00 00 00 00 00 00 00 01"}), InvalidCode(0xd3)),
        Fails<ChapterEndResult>("an array of one under bonus", "81 a5 62 6f 6e 75 73 91 c0", InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

TEST(ChapterEndRecords, Answer) {
    // The status key comes first in this answer, ahead of the chapter's own code; the bonus claims
    // write their own code first.
    const std::string bothAbsent = "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 31 37 c0";
    // 38 bytes: 17 for the form with both members absent, less one nil, plus 22 for the result
    // with its bonus.
    const std::string withBonus =
        "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 31 37 81 a5 62 6f 6e 75 73 82 a6 74 69 63 6b 65 74 00 a4 72 75 62 "
        "79 05";
    // The eight pairs of the status follow the header 88. Ticket 3, ruby 5 and lang 1 match the
    // members set in the case below; the rest are defaults.
    const std::string withStatus =
        Join({"82 a6 30 35 30 30 30 31 88", S("point"), "00", S("ticket"), "03", S("ruby"), "05", S("lang"), "01",
              S("free_ticket_time_stamp"), "00", S("video_bonus_time_stamp"), "00", S("email"), "c0", S("identifier"),
              "c0", "a6 30 35 30 30 31 37 81 a5 62 6f 6e 75 73", kBonus05});
    const BothWaysCase cases[] = {
        Fresh<ChapterEndResponse>("both members absent, 17 bytes", bothAbsent),
        BothWays<ChapterEndResponse>(
            "no status, a bonus of 5 rubies, 38 bytes",
            [] {
                ChapterEndResponse r;
                // Two levels share the name: the answer's bonus is the chapter result, and that
                // result has a bonus of its own. The outer one has to exist before the inner one
                // can be assigned.
                r.bonus.emplace().bonus = Bonus(0, 5);
                return r;
            },
            withBonus),
        BothWays<ChapterEndResponse>(
            "a status and a bonus",
            [] {
                ChapterEndResponse r;
                // The reference points into the answer's own optional, so the changes made through
                // it are part of the record that is returned.
                UserStatus& s = r.user_status.emplace();
                s.ticket = 3;
                s.ruby = 5;
                s.lang = 1;
                r.bonus.emplace().bonus = Bonus(0, 5);
                return r;
            },
            withStatus),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ChapterEndResponse>(withBonus);
    ExpectTolerantReads<ChapterEndResponse>(withStatus);

    // Of two results the later one counts: the first is an empty map, the second brings the 5
    // rubies. A key that differs in its last digit is skipped along with the bonus under it, so
    // the answer has no result. An array under the status key fails with its header 0x91. In the
    // last row the inner map promises two pairs and the input ends there, which must give the
    // truncation message and not a half-filled bonus.
    const ReadCase reads[] = {
        Reads<ChapterEndResponse>("the entries in either order", "82 a6 30 35 30 30 31 37 c0 a6 30 35 30 30 30 31 c0",
                                  bothAbsent),
        Reads<ChapterEndResponse>("an empty map", "80", bothAbsent, 1),
        Reads<ChapterEndResponse>("the progress upload's answer is skipped, nested maps and all",
                                  Join({"81", S("050004"), "81 a1 61 81 a1 62 92 01 02"}), bothAbsent),
        Reads<ChapterEndResponse>("a key as a str 8", "81 d9 06 30 35 30 30 30 31 c0", bothAbsent),
        Reads<ChapterEndResponse>("a key that differs in one byte is skipped",
                                  Join({"81", S("050018"), "81 a5 62 6f 6e 75 73", kBonus05}), bothAbsent),
        Reads<ChapterEndResponse>(
            "two chapter results: the second",
            Join({"82 a6 30 35 30 30 31 37 80 a6 30 35 30 30 31 37 81 a5 62 6f 6e 75 73", kBonus05}), withBonus),
        Fails<ChapterEndResponse>("an array under the status key", "81 a6 30 35 30 30 30 31 91 01", InvalidCode(0x91)),
        Fails<ChapterEndResponse>("the answer cut inside the bonus", "81 a6 30 35 30 30 31 37 81 a5 62 6f 6e 75 73 82",
                                  std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(ChapterEndRecords, EpisodeSaveListEntry) {
    // This entry has the chapter entry's shape without the chapter: three pairs, two of them nil
    // until the ids are set.
    const BothWaysCase cases[] = {
        Fresh<EpisodeSaveListParams>("only the id set, 33 bytes", kFreshEpisodeList),
        BothWays<EpisodeSaveListParams>(
            "drama 12, episode 345, 38 bytes",
            [] {
                EpisodeSaveListParams p;
                p.drama_id = "12";
                p.episode_id = "345";
                return p;
            },
            kEpisodeList12),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<EpisodeSaveListParams>(kEpisodeList12);

    // The id follows the same rule as in the chapter entry: read as a text, then dropped in favour
    // of 050005. In the row with a nil key the value after it is an empty map, which has to be
    // consumed as well. The repeated drama_id has the episode between its two values, so the later
    // one counts even when the two are not neighbours.
    const ReadCase reads[] = {
        Reads<EpisodeSaveListParams>(
            "another code under id keeps 050005",
            Join({"83", S("id"), S("050017"), S("drama_id"), S("12"), S("episode_id"), S("345")}), kEpisodeList12),
        Reads<EpisodeSaveListParams>("no id entry", Join({"82", S("drama_id"), S("12"), S("episode_id"), S("345")}),
                                     kEpisodeList12),
        Reads<EpisodeSaveListParams>("an empty map", "80", kFreshEpisodeList, 1),
        Reads<EpisodeSaveListParams>("keys that differ in case, and a nil key, are skipped",
                                     Join({"82", S("Episode_id"), S("1"), "c0 80"}), kFreshEpisodeList),
        Reads<EpisodeSaveListParams>(
            "a repeated key keeps the later value",
            Join({"83", S("drama_id"), S("1"), S("episode_id"), S("345"), S("drama_id"), S("12")}), kEpisodeList12),
        Fails<EpisodeSaveListParams>("an integer under id, although it is dropped", Join({"81", S("id"), "05"}),
                                     InvalidCode(0x05)),
    };
    ExpectReads(reads);
}

// The chapter jump carries the episode entry third, filled by the jump's drama and episode
// setters; a chapter that is not in the drama sends episode 0.
TEST(ChapterEndRecords, EpisodeEntryInTheChapterJump) {
    // The chapter and the save slot are set as well, but neither may show in this entry, which has
    // room for the drama and the episode alone.
    ChapterJumpRequest jump;
    jump.SetDramaId(12);
    jump.SetEpisodeId(0);
    jump.SetChapterId(0);
    jump.SetSaveSlot(1);
    // The next check dereferences the entry, so the test has to stop here if the constructor did
    // not create it.
    ASSERT_TRUE(jump.save_list_params);
    // Passing the joined text through bytes and back brings it to lower-case pairs with single
    // spaces, so that spacing cannot make the comparison fail. Episode 0 is expected as the text
    // "0", not as nil.
    EXPECT_EQ(EncodedHex(*jump.save_list_params),
              ToHex(Hex(Join({"83", S("id"), S("050005"), S("drama_id"), S("12"), S("episode_id"), S("0")}))));
}

}  // namespace
}  // namespace Taleweave::Records
