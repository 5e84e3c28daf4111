// The progress load on the wire (the batch of the chapter, status, local product, save list and
// nickname entries, and its answers: nicknames and the ruby bonus status among them) and the
// jackpot spin with its result.

#include <gtest/gtest.h>

#include "records/apis/minigame_api.h"
#include "records/apis/progress_load_api.h"
#include "records/wire/record_hex.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

const std::string kStatusEntry = "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0";

std::string ChapterEntry(std::string_view drama, std::string_view episode, std::string_view chapter,
                         std::string_view slot) {
    return MapHex({{"id", S("050008")},
                   {"drama_id", drama},
                   {"episode_id", episode},
                   {"chapter_id", chapter},
                   {"save_slot", slot}});
}
std::string ProductsEntry(std::string_view drama, std::string_view episode) {
    return MapHex({{"id", S("080001")}, {"drama_id", drama}, {"episode_id", episode}});
}
std::string SaveListEntry(std::string_view drama) { return MapHex({{"id", S("050005")}, {"drama_id", drama}}); }
std::string NicknameListEntry(std::string_view drama) { return MapHex({{"id", S("050014")}, {"drama_id", drama}}); }

TEST(ProgressLoadRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<ProgressLoadRequest, ProgressLoadResponse, ChapterOpenParams, SaveListParams, NicknameListParams,
                       LocalProductListParams, NicknameEntry, RubyBonusStatus, MinigameStartRequest,
                       MinigameStartParams, MinigameStartResponse, MinigameStartResult>();
}

TEST(ProgressLoadRecords, RequestThroughItsSetters) {
    const std::string fresh = Join({"95", ChapterEntry(kNil, kNil, kNil, kNil), kStatusEntry, ProductsEntry(kNil, kNil),
                                    SaveListEntry(kNil), NicknameListEntry(kNil)});
    const std::string sent = Join({"95", ChapterEntry(S("7"), S("21"), S("3"), S("1")), kStatusEntry,
                                   ProductsEntry(S("7"), S("0")), SaveListEntry(S("7")), NicknameListEntry(S("7"))});
    const BothWaysCase cases[] = {
        Fresh<ProgressLoadRequest>("as its constructor leaves it", fresh),
        BothWays<ProgressLoadRequest>(
            "drama 7, episode 21, chapter 3, slot 1; the products ask for episode 0",
            [] {
                ProgressLoadRequest r;
                r.SetDramaId(7);
                r.SetEpisodeId(21);
                r.SetChapterId(3);
                r.SetSaveSlot(1);
                return r;
            },
            sent),
        BothWays<ProgressLoadRequest>(
            "all five members null: 6 bytes",
            [] {
                ProgressLoadRequest r;
                r.chapter_open_params.reset();
                r.user_status.reset();
                r.product_list_params.reset();
                r.save_list_params.reset();
                r.nickname_list_params.reset();
                return r;
            },
            "95 c0 c0 c0 c0 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ProgressLoadRequest>(sent);
    const std::string firstThree =
        Join({ChapterEntry(S("7"), S("21"), S("3"), S("1")), kStatusEntry, ProductsEntry(S("7"), S("0"))});
    const ReadCase reads[] = {
        Reads<ProgressLoadRequest>("an empty array: five null members", "90", "95 c0 c0 c0 c0 c0", 1),
        Reads<ProgressLoadRequest>("three entries: the save and nickname lists null", Join({"93", firstThree}),
                                   Join({"95", firstThree, "c0 c0"})),
        Reads<ProgressLoadRequest>(
            "seven entries: the last two skipped",
            Join({"97", ChapterEntry(S("7"), S("21"), S("3"), S("1")), kStatusEntry, ProductsEntry(S("7"), S("0")),
                  SaveListEntry(S("7")), NicknameListEntry(S("7")), "81 a1 78 90", "05"}),
            sent),
        Reads<ProgressLoadRequest>("each entry keeps its own code, whatever its id holds",
                                   Join({"91", MapHex({{"id", S("050019")}, {"drama_id", S("7")}})}),
                                   Join({"95", ChapterEntry(S("7"), kNil, kNil, kNil), "c0 c0 c0 c0"})),
        Fails<ProgressLoadRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(ProgressLoadRecords, DramaScopedQueries) {
    const std::string save12 = "82 A2 69 64 A6 30 35 30 30 30 35 A8 64 72 61 6D 61 5F 69 64 A2 31 32";
    const std::string saveNull = "82 A2 69 64 A6 30 35 30 30 30 35 A8 64 72 61 6D 61 5F 69 64 C0";
    const std::string nick12 = "82 A2 69 64 A6 30 35 30 30 31 34 A8 64 72 61 6D 61 5F 69 64 A2 31 32";
    const BothWaysCase cases[] = {
        BothWays<SaveListParams>(
            "save slots of drama 12, 23 bytes; the id travels as text",
            [] {
                ProgressLoadRequest r;
                r.SetDramaId(12);
                return *r.save_list_params;
            },
            save12),
        Fresh<SaveListParams>("no drama: the key is still written, 21 bytes", saveNull),
        BothWays<NicknameListParams>(
            "nicknames of drama 12: only the code differs",
            [] {
                ProgressLoadRequest r;
                r.SetDramaId(12);
                return *r.nickname_list_params;
            },
            nick12),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<SaveListParams>(save12);
    ExpectTolerantReads<NicknameListParams>(nick12);
    const ReadCase reads[] = {
        Reads<SaveListParams>("the nickname code read as a save list keeps 050005", nick12, save12),
        Reads<NicknameListParams>("the save list code read as a nickname list keeps 050014", save12, nick12),
        Reads<SaveListParams>("the empty map", "80", saveNull, 1),
        Reads<SaveListParams>("an unknown key is skipped",
                              Join({"82", S("episode_id"), S("3"), S("drama_id"), S("12")}), save12),
        Reads<SaveListParams>("drama_id twice: the second", MapHex({{"drama_id", S("1")}, {"drama_id", S("12")}}),
                              save12),
        Reads<SaveListParams>("a nil drama_id", MapHex({{"drama_id", kNil}}), saveNull),
        Fails<SaveListParams>("the drama as an integer", MapHex({{"drama_id", "0c"}}), InvalidCode(0x0c)),
        Fails<SaveListParams>("an integer under the read-only id", MapHex({{"id", "05"}}), InvalidCode(0x05)),
    };
    ExpectReads(reads);
}

TEST(ProgressLoadRecords, Answers) {
    std::string fresh = "85";
    for (const char* key : {"050001", "050005", "050014", "080001", "040002"}) fresh = Join({fresh, S(key), kNil});
    ASSERT_EQ(ByteCount(fresh), 41u);
    const std::string nickname =
        "83 A8 64 72 61 6D 61 5F 69 64 0C A8 6E 69 63 6B 6E 61 6D 65 A3 61 62 63 A7 76 65 72 "
        "73 69 6F 6E C0";
    const std::string ruby =
        "84 A9 61 76 61 69 6C 61 62 6C 65 C3 A4 72 75 62 79 00 A3 64 61 79 00 A7 6E 65 78 74 5F "
        "74 73 00";
    ProgressLoadResponse full;
    full.user_status.emplace().ruby = 5;
    full.save_slots.emplace().push_back(SaveSlot{});
    full.nicknames.emplace().push_back(NicknameEntry{12, "abc", std::nullopt});
    full.products.emplace();
    full.ruby_bonus.emplace(RubyBonusStatus{true, 1, 2, 3});
    const BothWaysCase cases[] = {
        Fresh<ProgressLoadResponse>("five null answers, 41 bytes", fresh),
        BothWays<ProgressLoadResponse>(
            "every answer present", [full] { return full; }, EncodedHex(full)),
        BothWays<NicknameEntry>(
            "drama 12, nickname abc, no version: 33 bytes",
            [] {
                return NicknameEntry{12, "abc", std::nullopt};
            },
            nickname),
        Fresh<NicknameEntry>("as constructed", MapHex({{"drama_id", "00"}, {"nickname", kNil}, {"version", kNil}})),
        BothWays<RubyBonusStatus>(
            "available and three zeros: 32 bytes",
            [] {
                return RubyBonusStatus{true, 0, 0, 0};
            },
            ruby),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ProgressLoadResponse>(EncodedHex(full));
    ExpectTolerantReads<NicknameEntry>(nickname);
    ExpectTolerantReads<RubyBonusStatus>(EncodedHex(RubyBonusStatus{true, 1, 2, 3}));

    auto withSlots = [](std::string_view slots) {
        return Join(
            {"85", S("050001"), kNil, S("050005"), slots, S("050014"), kNil, S("080001"), kNil, S("040002"), kNil});
    };
    const ReadCase reads[] = {
        Reads<ProgressLoadResponse>("the empty map", "80", fresh, 1),
        Reads<ProgressLoadResponse>("an empty list stays empty, nil stays null", MapHex({{"050005", "90"}}),
                                    withSlots("90")),
        Reads<ProgressLoadResponse>("a key twice: the second value", Join({"82", S("050005"), "90", S("050005"), kNil}),
                                    fresh),
        Reads<ProgressLoadResponse>("an answer under another code is skipped however deep",
                                    Join({"82", S("013001"), "81 a1 78 91 92 80 91 90", S("050005"), "90"}),
                                    withSlots("90")),
        Reads<NicknameEntry>("the empty map", "80", MapHex({{"drama_id", "00"}, {"nickname", kNil}, {"version", kNil}}),
                             1),
        Reads<NicknameEntry>("Nickname is no key", Join({"82", S("Nickname"), "91 81 a1 78 01", S("drama_id"), "0c"}),
                             MapHex({{"drama_id", "0c"}, {"nickname", kNil}, {"version", kNil}})),
        Reads<NicknameEntry>("a key twice: the later value",
                             MapHex({{"nickname", S("a")}, {"nickname", S("abc")}, {"drama_id", "0c"}}), nickname),
        Reads<RubyBonusStatus>("the empty map", "80", EncodedHex(RubyBonusStatus{}), 1),
        Reads<RubyBonusStatus>("ruby twice, next_ts only", MapHex({{"ruby", "01"}, {"ruby", "07"}, {"next_ts", "05"}}),
                               EncodedHex(RubyBonusStatus{false, 7, 0, 5})),
        Reads<RubyBonusStatus>("a float 32 of 1.9 under ruby is 1, of -1.9 under day is -1",
                               MapHex({{"ruby", "ca 3f f3 33 33"}, {"day", "ca bf f3 33 33"}}),
                               EncodedHex(RubyBonusStatus{false, 1, -1, 0})),
        Fails<ProgressLoadResponse>("an empty map where a list belongs", MapHex({{"050014", "80"}}), InvalidCode(0x80)),
        Fails<ProgressLoadResponse>("an integer key", "81 01 c0", InvalidCode(0x01)),
        Fails<RubyBonusStatus>("a text under ruby", MapHex({{"ruby", S("1")}}), InvalidCode(0xa1)),
        Fails<RubyBonusStatus>("a uint 64 under day", MapHex({{"day", "cf 00 00 00 00 00 00 00 01"}}),
                               InvalidCode(0xcf)),
        Fails<NicknameEntry>("cut off inside the entry", "83 A8 64 72 61 6D 61 5F 69 64",
                             std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(ProgressLoadRecords, TextsTakeTheShortestStringHeader) {
    auto entry = [](std::string_view nicknameHex) {
        return MapHex({{"drama_id", "00"}, {"nickname", nicknameHex}, {"version", kNil}});
    };
    std::string twoByteChars;
    for (int i = 0; i < 16; ++i) twoByteChars += "\xC3\xA9";  // 16 characters, 32 bytes
    struct Case {
        std::string text;
        std::string header;
    };
    const Case cases[] = {
        {"", "a0"},
        {std::string(31, 'n'), "bf"},
        {std::string(32, 'n'), "d9 20"},
        {twoByteChars, "d9 20"},
    };
    for (const Case& c : cases) {
        NicknameEntry e;
        e.nickname = c.text;
        std::string value = Join({c.header, ToHex(Utf8(c.text))});
        EXPECT_EQ(EncodedHex(e), Canonical(entry(value))) << c.header;
        EXPECT_EQ(ReadHex<NicknameEntry>(entry(value)).value, Canonical(entry(value))) << c.header;
    }
}

TEST(ProgressLoadRecords, JackpotSpin) {
    const std::string params = "81 A2 69 64 A6 30 31 33 30 30 31";
    const std::string sent = Join({"92", params, kStatusEntry});
    ASSERT_EQ(ByteCount(sent), 31u);
    const std::string bothNull = "82 A6 30 31 33 30 30 31 C0 A6 30 35 30 30 30 31 C0";
    const std::string freshResult =
        "86 A5 70 6F 69 6E 74 00 A5 70 72 69 7A 65 00 A2 61 64 00 A9 61 64 6E 65 74 77 6F "
        "72 6B C0 AC 69 73 5F 61 76 61 69 6C 61 62 6C 65 C2 AC 61 76 61 69 6C 61 62 6C 65 "
        "5F 61 74 00";
    MinigameStartResult won{250, 3, 1, "net", false, 1700000000};
    MinigameStartResponse answer;
    answer.result = won;
    answer.user_status.emplace().point = 250;
    const BothWaysCase cases[] = {
        Fresh<MinigameStartRequest>("the request as always sent, 31 bytes", sent),
        BothWays<MinigameStartRequest>(
            "without the spin entry",
            [] {
                MinigameStartRequest r;
                r.params.reset();
                return r;
            },
            Join({"92 c0", kStatusEntry})),
        BothWays<MinigameStartRequest>(
            "without the status entry",
            [] {
                MinigameStartRequest r;
                r.user_status.reset();
                return r;
            },
            Join({"92", params, "c0"})),
        Fresh<MinigameStartResponse>("both answers null, 17 bytes", bothNull),
        BothWays<MinigameStartResponse>(
            "a result and a status", [answer] { return answer; }, EncodedHex(answer)),
        Fresh<MinigameStartResult>("as constructed, 58 bytes", freshResult),
        BothWays<MinigameStartResult>(
            "negative integers and a null network",
            [] { return MinigameStartResult{-5, -1, -33, std::nullopt, true, -129}; },
            MapHex({{"point", "fb"},
                    {"prize", "ff"},
                    {"ad", "d0 df"},
                    {"adnetwork", kNil},
                    {"is_available", "c3"},
                    {"available_at", "d1 ff 7f"}})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<MinigameStartRequest>(sent);
    ExpectTolerantReads<MinigameStartParams>(params);
    ExpectTolerantReads<MinigameStartResponse>(EncodedHex(answer));
    ExpectTolerantReads<MinigameStartResult>(EncodedHex(won));
    const ReadCase reads[] = {
        Reads<MinigameStartRequest>("an empty array: both null, not the constructor's", "90", "92 c0 c0", 1),
        Reads<MinigameStartRequest>("one position", Join({"91", params}), Join({"92", params, "c0"})),
        Reads<MinigameStartRequest>("three positions: the third skipped",
                                    Join({"93", params, kStatusEntry, "92 81 a1 78 90 80"}), sent),
        Reads<MinigameStartParams>("another code under id keeps 013001", MapHex({{"id", S("013002")}}), params),
        Reads<MinigameStartParams>("nil under id keeps 013001", MapHex({{"id", kNil}}), params),
        Reads<MinigameStartParams>("the empty map", "80", params, 1),
        Reads<MinigameStartParams>("ID is no key", MapHex({{"ID", "92 01 02"}}), params),
        Reads<MinigameStartResponse>("the empty map", "80", bothNull, 1),
        Reads<MinigameStartResponse>("another code is skipped", Join({"81", S("050005"), "91 80"}), bothNull),
        Reads<MinigameStartResponse>("a key twice: the later value",
                                     Join({"82", S("013001"), EncodedHex(won), S("013001"), kNil}), bothNull),
        Reads<MinigameStartResult>("the empty map", "80", freshResult, 1),
        Reads<MinigameStartResult>("points is no key", MapHex({{"points", "81 a1 78 92 01 02"}}), freshResult),
        Reads<MinigameStartResult>("prize twice", MapHex({{"prize", "01"}, {"prize", "05"}}),
                                   EncodedHex(MinigameStartResult{0, 5, 0, std::nullopt, false, 0})),
        Fails<MinigameStartRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
        Fails<MinigameStartParams>("an array where the spin entry belongs", "91 c0", InvalidCode(0x91)),
        Fails<MinigameStartResponse>("a text where the status belongs", Join({"81", S("050001"), S("x")}),
                                     InvalidCode(0xa1)),
        Fails<MinigameStartResult>("nil under is_available", MapHex({{"is_available", kNil}}), InvalidCode(0xc0)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
