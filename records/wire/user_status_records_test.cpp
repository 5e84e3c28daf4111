// The user status exchange ("050001") on the wire: the status entry that many batches carry,
// the request with the analytics upload attached or not, the answer, and the reader's status
// record that every answer carries under "050001".

#include <gtest/gtest.h>

#include "records/apis/user_status_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The nil under "011002" means no list of acknowledged ids, which is not the same as an empty
// list. The length is 1 + 3 + 7 + 7 + 1 = 19 bytes, and the request adds an array header and a
// second element to it.
constexpr const char* kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";
// The key alone, 7 bytes without a map header, so that each case can choose its own header and
// place the key first or after another entry.
constexpr const char* kStatusKey = "a6 30 35 30 30 30 31";

// Arguments are encoded hex: 120 is passed as "78" and "abc" as "a3 61 62 63". The header and the
// eight keys take 87 bytes. The writer's key order is fixed here, so input in another order has to
// be spelled out by the case itself.
std::string StatusHex(std::string_view point, std::string_view ticket, std::string_view ruby, std::string_view lang,
                      std::string_view freeTicket, std::string_view videoBonus, std::string_view email,
                      std::string_view identifier) {
    return Join({"88", S("point"), point, S("ticket"), ticket, S("ruby"), ruby, S("lang"), lang,
                 S("free_ticket_time_stamp"), freeTicket, S("video_bonus_time_stamp"), videoBonus, S("email"), email,
                 S("identifier"), identifier});
}

// 87 bytes of header and keys and eight one-byte values: 95. Numbers start at 00, and the two
// texts at nil.
const std::string kFreshStatus = StatusHex("00", "00", "00", "00", "00", "00", "c0", "c0");
// The time 1700000000 is ce 65 53 f1 00, 4 bytes longer than 00, and "abc" is 3 bytes longer than
// nil: 95 + 4 + 3 = 102.
const std::string kStatus5 = StatusHex("05", "03", "78", "01", "ce 65 53 f1 00", "00", "c0", "a3 61 62 63");

// The object that must write as kStatus5, so the two change together. The video bonus time and
// email are left at their defaults on purpose of the expected 00 and c0.
UserStatus Status5() {
    UserStatus s;
    s.point = 5;
    s.ticket = 3;
    s.ruby = 120;
    s.lang = 1;
    s.free_ticket_time_stamp = 1700000000;
    s.identifier = "abc";
    return s;
}

TEST(UserStatusRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<UserStatusParams, UserStatusRequest, UserStatus, UserStatusResponse, AnalyticsUploadParams>();
}

// The request is an array of two: the status entry, then the analytics upload or nil. A request
// without the upload is therefore 1 + 19 + 1 = 21 bytes.
TEST(UserStatusRecords, StatusEntryAndRequest) {
    const std::string text = "hello world";  // 11 UTF-8 bytes
    // The ab before the text is a0 plus its length of 11. It is written by hand, so a text of
    // another length needs another header, and one over 31 bytes a longer form of it.
    const std::string withAnalytics =
        Join({"92", kStatusEntry, "82 a2 69 64 a6 30 31 31 30 30 32 a4 6a 73 6f 6e ab", ToHex(Utf8(text))});
    const BothWaysCase cases[] = {
        Fresh<UserStatusParams>("the status entry as its constructor leaves it, 19 bytes", kStatusEntry),
        BothWays<UserStatusParams>(
            "acknowledged ids under 011002",
            [] {
                // A list may hold a null text: the two elements are written as a1 61 and c0, and
                // neither is dropped.
                UserStatusParams p;
                p.acknowledged_ids = std::vector<String>{String("a"), std::nullopt};
                return p;
            },
            Join({"82", S("id"), S("050001"), S("011002"), "92", S("a"), "c0"})),
        Fresh<UserStatusRequest>("the request as its constructor leaves it, 21 bytes",
                                 Join({"92", kStatusEntry, "c0"})),
        BothWays<UserStatusRequest>(
            "with the analytics upload attached",
            [text] {
                // Attaching twice must leave only the later text. The array still has two
                // elements, so the upload is replaced and not added.
                UserStatusRequest r;
                r.AttachAnalytics("replaced");
                r.AttachAnalytics(text);
                return r;
            },
            withAnalytics),
        BothWays<UserStatusRequest>(
            "both elements absent",
            [] {
                // Only the status entry is reset, because the upload is absent until one is
                // attached. Both positions are then nil.
                UserStatusRequest r;
                r.user_status_params.reset();
                return r;
            },
            "92 c0 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<UserStatusRequest>(withAnalytics);
    ExpectTolerantReads<UserStatusParams>(kStatusEntry);

    // The id read from the wire is dropped, but its type is still checked: "060001" is accepted
    // and the integer 5 fails. Under "011002" a list or nil is expected, so a text fails with its
    // header byte a1. The upload record likewise keeps its own "011002" when it reads "050001".
    const ReadCase reads[] = {
        Reads<UserStatusParams>("060001 under id keeps 050001", Join({"81", S("id"), S("060001")}), kStatusEntry),
        Reads<UserStatusParams>("an empty map", "80", kStatusEntry, 1),
        Fails<UserStatusParams>("the integer 5 under id, although it is dropped", Join({"81", S("id"), "05"}),
                                InvalidCode(0x05)),
        Fails<UserStatusParams>("a text under 011002", Join({"81", S("011002"), S("a")}), InvalidCode(0xa1)),
        Reads<UserStatusRequest>("an empty array: both elements absent", "90", "92 c0 c0", 1),
        Reads<UserStatusRequest>("the request read back", Join({"92", kStatusEntry, "c0"}),
                                 Join({"92", kStatusEntry, "c0"})),
        Reads<AnalyticsUploadParams>("the upload keeps its own id",
                                     Join({"82", S("id"), S("050001"), S("json"), S("{}")}),
                                     Join({"82", S("id"), S("011002"), S("json"), S("{}")})),
    };
    ExpectReads(reads);
}

TEST(UserStatusRecords, StatusRecord) {
    const BothWaysCase cases[] = {
        Fresh<UserStatus>("as its constructor leaves it, 95 bytes", kFreshStatus),
        BothWays<UserStatus>("point 5, ticket 3, ruby 120, lang 1, free ticket 1700000000, identifier abc: 102 bytes",
                             Status5, kStatus5),
        BothWays<UserStatus>(
            "negative and the largest values",
            [] {
                // -1 fits in the one byte ff, while 2147483647, the largest signed 32-bit value,
                // needs ce and four bytes. The empty email is a0, not nil.
                UserStatus s;
                s.point = -1;
                s.video_bonus_time_stamp = 2147483647;
                s.email = "";
                return s;
            },
            StatusHex("ff", "00", "00", "00", "00", "ce 7f ff ff ff", "a0", "c0")),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<UserStatus>(kStatus5);
    EXPECT_EQ(Hex(kFreshStatus).size(), 95u);
    EXPECT_EQ(Hex(kStatus5).size(), 102u);

    // Entries may come in any order and are written back in the fixed one. Longer encodings such
    // as d2 00 00 00 05 are read and come back as 05, but a uint 64 is refused even for 5. In the
    // case with bytes after the map, c1 is a code MessagePack never uses, so the read must stop at
    // byte 102 without touching it.
    const ReadCase reads[] = {
        Reads<UserStatus>("an empty map: zeros and nulls, written back as 95 bytes", "80", kFreshStatus, 1),
        Reads<UserStatus>("identifier first, point last",
                          Join({"88", S("identifier"), S("abc"), S("email"), "c0", S("video_bonus_time_stamp"), "00",
                                S("free_ticket_time_stamp"), "ce 65 53 f1 00", S("lang"), "01", S("ruby"), "78",
                                S("ticket"), "03", S("point"), "05"}),
                          kStatus5),
        Reads<UserStatus>("an unknown key is skipped and the entries after it read",
                          Join({"82", S("nickname"), "82 a1 61 90 a1 62 81 a1 63 c0", S("ruby"), "78"}),
                          StatusHex("00", "00", "78", "00", "00", "00", "c0", "c0")),
        Reads<UserStatus>("a key twice: the second value", Join({"82", S("ticket"), "01", S("ticket"), "02"}),
                          StatusHex("00", "02", "00", "00", "00", "00", "c0", "c0")),
        Reads<UserStatus>("nil under email and identifier", Join({"82", S("email"), "c0", S("identifier"), "c0"}),
                          kFreshStatus),
        Reads<UserStatus>("the longer forms of small numbers",
                          Join({"82", S("point"), "d2 00 00 00 05", S("lang"), "cc 01"}),
                          StatusHex("05", "00", "00", "01", "00", "00", "c0", "c0")),
        Reads<UserStatus>("bytes after the map are not read", Join({kStatus5, "c1"}), kStatus5, 102),
        Fails<UserStatus>("a text under ruby", Join({"81", S("ruby"), S("1")}), InvalidCode(0xa1)),
        Fails<UserStatus>("an array under identifier", Join({"81", S("identifier"), "90"}), InvalidCode(0x90)),
        Fails<UserStatus>("a uint 64 under point", Join({"81", S("point"), "cf 00 00 00 00 00 00 00 05"}),
                          InvalidCode(0xcf)),
    };
    ExpectReads(reads);
}

// The answer is a map with the status under one key. It is 1 + 7 + 1 = 9 bytes without a status
// and 8 + 102 = 110 with Status5.
TEST(UserStatusRecords, Answer) {
    const std::string withStatus = Join({"81", kStatusKey, kStatus5});
    const BothWaysCase cases[] = {
        Fresh<UserStatusResponse>("no status, 9 bytes", Join({"81", kStatusKey, "c0"})),
        BothWays<UserStatusResponse>(
            "the status",
            [] {
                // A response starts without a status, so it has to be assigned before the key
                // carries anything but nil.
                UserStatusResponse r;
                r.user_status = Status5();
                return r;
            },
            withStatus),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<UserStatusResponse>(withStatus);

    // The list under "011002" stands before the status, so it has to be skipped whole for the
    // status to be found. An array is refused at its header 91, whatever it holds.
    const ReadCase reads[] = {
        // The answer acknowledges no analytics: an "011002" beside the status is skipped.
        Reads<UserStatusResponse>("011002 beside the status is skipped",
                                  Join({"82", S("011002"), "91", S("x"), kStatusKey, kStatus5}), withStatus),
        Reads<UserStatusResponse>("an empty map: no status", "80", Join({"81", kStatusKey, "c0"}), 1),
        Fails<UserStatusResponse>("an array in place of the answer", "91 c0", InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
