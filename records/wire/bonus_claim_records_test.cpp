// The bonus claims on the wire: the video bonus ("050018"), the free ticket refill ("050011")
// and the mini-game's ad bonus ("013002"), each a fixed request with the status entry, and
// their answers with a flag or a result beside the status.

#include <gtest/gtest.h>

#include "records/apis/minigame_api.h"
#include "records/apis/ticket_refill_api.h"
#include "records/apis/video_bonus_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// 19 bytes: a map of two entries, the id and a second key holding nil. With the array header and
// an 11-byte command it makes up the 31 bytes of a claim.
constexpr const char* kStatusEntry = "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0";
// The three command entries differ only in the code under id. Each is 11 bytes: the map header, 3
// for the key and 7 for the six-digit code.
constexpr const char* kVideoBonusEntry = "81 A2 69 64 A6 30 35 30 30 31 38";
constexpr const char* kRefillEntry = "81 A2 69 64 A6 30 35 30 30 31 31";
constexpr const char* kAdBonusEntry = "81 A2 69 64 A6 30 31 33 30 30 32";
// A key alone, without a value. Wherever it is joined in, a status map or nil has to follow, or
// the pair count of the enclosing map no longer holds.
constexpr const char* kStatusKey = "A6 30 35 30 30 30 31";

// A status with 9 tickets, written as the status formatter writes it.
std::string StatusMapHex() {
    // The leading 88 announces eight pairs, so an entry added here must raise it too. The values
    // have to agree with NineTickets(): ticket 9, the other numbers 0, both texts nil.
    return Join({"88", S("point"), "00", S("ticket"), "09", S("ruby"), "00", S("lang"), "00",
                 S("free_ticket_time_stamp"), "00", S("video_bonus_time_stamp"), "00", S("email"), "c0",
                 S("identifier"), "c0"});
}
// Sets the ticket count alone; StatusMapHex() relies on the remaining members keeping their
// defaults.
UserStatus NineTickets() {
    UserStatus s;
    s.ticket = 9;
    return s;
}

TEST(BonusClaimRecords, NullRecordsAreOneByte) {
    // A null record differs from a record whose members are absent: a fresh VideoBonusResponse
    // already takes 17 bytes, with both keys written out.
    ExpectNullsOneByte<VideoBonusParams, VideoBonusRequest, VideoBonusResponse, TicketRefillParams, TicketRefillRequest,
                       TicketRefillResponse, MinigameAdBonusParams, MinigameAdBonusRequest, MinigameAdBonusResult,
                       MinigameAdBonusResponse>();
}

TEST(BonusClaimRecords, VideoBonus) {
    // The flag's entry comes first and the status second. That is the order in which the answer is
    // written, whatever order it was read in.
    const std::string granted = Join({"82 A6 30 35 30 30 31 38 C3", kStatusKey, StatusMapHex()});
    // The Fresh rows pass no builder, just the bytes expected of a record as its constructor
    // leaves it. The BothWays rows build the record in a lambda first.
    const BothWaysCase cases[] = {
        Fresh<VideoBonusRequest>("every claim is the same 31 bytes", Join({"92", kVideoBonusEntry, kStatusEntry})),
        Fresh<VideoBonusParams>("the command, 11 bytes", kVideoBonusEntry),
        BothWays<VideoBonusRequest>(
            "without the command",
            [] {
                // The constructor fills in the command, so its absence has to be made by hand. The
                // array still has two elements, with nil in the first place, because the entries
                // are told apart by position.
                VideoBonusRequest r;
                r.bonus.reset();
                return r;
            },
            Join({"92 C0", kStatusEntry})),
        Fresh<VideoBonusResponse>("no bonus, no status: 17 bytes",
                                  "82 A6 30 35 30 30 31 38 C2 A6 30 35 30 30 30 31 C0"),
        BothWays<VideoBonusResponse>(
            "the bonus with the status",
            [] {
                // A new answer has the flag false and no status, so both members are set here to
                // get the full form.
                VideoBonusResponse r;
                r.granted = true;
                r.user_status = NineTickets();
                return r;
            },
            granted),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<VideoBonusRequest>(Join({"92", kVideoBonusEntry, kStatusEntry}));
    ExpectTolerantReads<VideoBonusResponse>(granted);

    // A row gives the input and then the bytes the record read from it encodes to; a number at the
    // end equals the input's length, 1 for "80". The id is checked for its type but its text is
    // dropped, so another code comes back as 050018, while an integer there fails. Unknown keys
    // are skipped with their whole value, however nested, or the key after them would be misread.
    // A repeated flag keeps the last value. Nil is refused under the flag, though it stands for an
    // absent status.
    const ReadCase reads[] = {
        Reads<VideoBonusRequest>("an empty array: both absent", "90", "92 c0 c0", 1),
        Reads<VideoBonusRequest>("three elements: the third skipped",
                                 Join({"93", kVideoBonusEntry, kStatusEntry, "81 a1 61 90"}),
                                 Join({"92", kVideoBonusEntry, kStatusEntry})),
        Reads<VideoBonusParams>("another six-digit code under id, 11 bytes", "81 A2 69 64 A6 30 35 30 30 31 31",
                                kVideoBonusEntry, 11),
        Reads<VideoBonusParams>("an empty map", "80", kVideoBonusEntry, 1),
        Reads<VideoBonusParams>("other keys are skipped, before or after id",
                                Join({"83", S("a"), "92 01 80", S("id"), S("x"), S("b"), "c3"}), kVideoBonusEntry),
        Fails<VideoBonusParams>("an integer under id", Join({"81", S("id"), "01"}), InvalidCode(0x01)),
        Reads<VideoBonusResponse>("only the status: no bonus", Join({"81", kStatusKey, StatusMapHex()}),
                                  Join({"82 A6 30 35 30 30 31 38 C2", kStatusKey, StatusMapHex()})),
        Reads<VideoBonusResponse>("only the flag: no status", "81 A6 30 35 30 30 31 38 C3",
                                  "82 A6 30 35 30 30 31 38 C3 A6 30 35 30 30 30 31 C0"),
        Reads<VideoBonusResponse>("an empty map", "80", "82 A6 30 35 30 30 31 38 C2 A6 30 35 30 30 30 31 C0", 1),
        Reads<VideoBonusResponse>("the flag twice, true then false: false",
                                  "82 A6 30 35 30 30 31 38 C3 A6 30 35 30 30 31 38 C2",
                                  "82 A6 30 35 30 30 31 38 C2 A6 30 35 30 30 30 31 C0"),
        Reads<VideoBonusResponse>("a nested map under 050002, and the key after it",
                                  Join({"82", S("050002"), "81 a1 61 81 a1 62 90", "A6 30 35 30 30 31 38 C3"}),
                                  "82 A6 30 35 30 30 31 38 C3 A6 30 35 30 30 30 31 C0"),
        Fails<VideoBonusResponse>("nil under the flag", "81 A6 30 35 30 30 31 38 C0", InvalidCode(0xc0)),
        Fails<VideoBonusResponse>("the integer 1 under the flag", "81 A6 30 35 30 30 31 38 01", InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(BonusClaimRecords, TicketRefill) {
    // The layout is that of the video bonus with another code, so the sizes are the same: 31 bytes
    // for the request and 17 for an answer without a status.
    const BothWaysCase cases[] = {
        Fresh<TicketRefillRequest>("every refill is the same 31 bytes", Join({"92", kRefillEntry, kStatusEntry})),
        BothWays<TicketRefillResponse>(
            "refilled, no status: 17 bytes",
            [] {
                // The status is left absent. Its key is still written, with nil as the value, so
                // the map has two pairs in either case.
                TicketRefillResponse r;
                r.refilled = true;
                return r;
            },
            "82 A6 30 35 30 30 31 31 C3 A6 30 35 30 30 30 31 C0"),
        BothWays<TicketRefillResponse>(
            "not refilled, with the status",
            [] {
                // The flag is left as constructed, and the expected C2 shows that this means
                // false.
                TicketRefillResponse r;
                r.user_status = NineTickets();
                return r;
            },
            Join({"82 A6 30 35 30 30 31 31 C2", kStatusKey, StatusMapHex()})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<TicketRefillRequest>(Join({"92", kRefillEntry, kStatusEntry}));
    ExpectTolerantReads<TicketRefillResponse>(Join({"82 A6 30 35 30 30 31 31 C2", kStatusKey, StatusMapHex()}));

    // The answer with a false flag and no status. Input that holds just the false flag encodes to
    // this too, since the missing status comes back as nil.
    const std::string nothing = "82 A6 30 35 30 30 31 31 C2 A6 30 35 30 30 30 31 C0";
    // Elements missing from a short request are read as absent and not refilled with what the
    // constructor puts there: "90" gives two nils, although a fresh request carries both entries.
    // The request must be an array, so the empty map is refused with its own header byte, 0x80.
    // The flag takes neither 1 nor a text; the code in the error is the first byte of the
    // offending value, 0xa4 for a text of four bytes.
    const ReadCase reads[] = {
        Reads<TicketRefillParams>("050001 under id keeps 050011", Join({"81", S("id"), S("050001")}), kRefillEntry),
        Reads<TicketRefillParams>("nil under id keeps 050011", Join({"81", S("id"), "c0"}), kRefillEntry),
        Reads<TicketRefillParams>("an empty map", "80", kRefillEntry, 1),
        Reads<TicketRefillRequest>("one element: no status entry", Join({"91", kRefillEntry}),
                                   Join({"92", kRefillEntry, "c0"})),
        Reads<TicketRefillRequest>("no elements", "90", "92 c0 c0", 1),
        Reads<TicketRefillRequest>("four elements: the further two skipped",
                                   Join({"94", kRefillEntry, kStatusEntry, "80", "91 90"}),
                                   Join({"92", kRefillEntry, kStatusEntry})),
        Reads<TicketRefillResponse>("only the status: not refilled", Join({"81", kStatusKey, StatusMapHex()}),
                                    Join({"82 A6 30 35 30 30 31 31 C2", kStatusKey, StatusMapHex()})),
        Reads<TicketRefillResponse>("only the flag: no status", "81 A6 30 35 30 30 31 31 C3",
                                    "82 A6 30 35 30 30 31 31 C3 A6 30 35 30 30 30 31 C0"),
        Reads<TicketRefillResponse>("false under the flag", "81 A6 30 35 30 30 31 31 C2", nothing),
        Reads<TicketRefillResponse>("another operation's entry with a nested map is skipped",
                                    Join({"82", S("050007"), "81 a1 61 81 a1 62 c3", "A6 30 35 30 30 31 31 C3"}),
                                    "82 A6 30 35 30 30 31 31 C3 A6 30 35 30 30 30 31 C0"),
        Fails<TicketRefillResponse>("the integer 1 under the flag", "81 A6 30 35 30 30 31 31 01", InvalidCode(0x01)),
        Fails<TicketRefillResponse>("a text under the flag", Join({"81 A6 30 35 30 30 31 31", S("true")}),
                                    InvalidCode(0xa4)),
        Fails<TicketRefillRequest>("a map in place of the request", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(BonusClaimRecords, MinigameAdBonus) {
    // Here the answer holds a record with a point instead of a flag. That record may be absent, so
    // a fresh answer has nil under 013002 where the other two claims have false.
    const BothWaysCase cases[] = {
        Fresh<MinigameAdBonusParams>("the params, 11 bytes", kAdBonusEntry),
        Fresh<MinigameAdBonusRequest>("every claim is the same request", Join({"92", kAdBonusEntry, kStatusEntry})),
        Fresh<MinigameAdBonusResult>("point 0, 8 bytes", "81 A5 70 6F 69 6E 74 00"),
        Fresh<MinigameAdBonusResponse>("both members absent, 17 bytes",
                                       "82 A6 30 31 33 30 30 32 C0 A6 30 35 30 30 30 31 C0"),
        BothWays<MinigameAdBonusResponse>(
            "30 points and the status",
            [] {
                MinigameAdBonusResponse r;
                // A fresh answer has no result, so emplace() has to create one before its point
                // can be set; 30 is written as the single byte 1e.
                r.bonus.emplace().point = 30;
                r.user_status = NineTickets();
                return r;
            },
            Join({"82 A6 30 31 33 30 30 32 81 A5 70 6F 69 6E 74 1e", kStatusKey, StatusMapHex()})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<MinigameAdBonusRequest>(Join({"92", kAdBonusEntry, kStatusEntry}));
    ExpectTolerantReads<MinigameAdBonusResponse>(
        Join({"82 A6 30 31 33 30 30 32 81 A5 70 6F 69 6E 74 1e", kStatusKey, StatusMapHex()}));

    // The expected form for input that brings neither a result nor a status, whether the keys are
    // missing or unknown.
    const std::string bothAbsent = "82 A6 30 31 33 30 30 32 C0 A6 30 35 30 30 30 31 C0";
    // Values are encoded anew and not copied: -5 read from the two bytes D0 FB goes out as the
    // single byte FB. Entries are found by key, so 050001 may come first, but 013002 leads again
    // on output. Of two points the second counts. A text under point is refused, not converted to
    // a number, with the header 0xa1 of a one-byte text in the error.
    const ReadCase reads[] = {
        Reads<MinigameAdBonusParams>("another six-digit code under id", "81 A2 69 64 A6 39 39 39 39 39 39",
                                     kAdBonusEntry, 11),
        Reads<MinigameAdBonusParams>("an empty map", "80", kAdBonusEntry, 1),
        Reads<MinigameAdBonusRequest>("one element: no status entry", Join({"91", kAdBonusEntry}),
                                      Join({"92", kAdBonusEntry, "c0"})),
        Reads<MinigameAdBonusRequest>("no elements", "90", "92 c0 c0", 1),
        Reads<MinigameAdBonusRequest>("a third element is skipped", Join({"93", kAdBonusEntry, kStatusEntry, "c3"}),
                                      Join({"92", kAdBonusEntry, kStatusEntry})),
        Reads<MinigameAdBonusResult>("point -5 as an int 8", "81 A5 70 6F 69 6E 74 D0 FB", "81 A5 70 6F 69 6E 74 FB"),
        Reads<MinigameAdBonusResult>("an empty map: point 0", "80", "81 A5 70 6F 69 6E 74 00", 1),
        Reads<MinigameAdBonusResult>("point twice: the second", "82 A5 70 6F 69 6E 74 01 A5 70 6F 69 6E 74 02",
                                     "81 A5 70 6F 69 6E 74 02"),
        Reads<MinigameAdBonusResponse>("050001 before 013002",
                                       Join({"82", kStatusKey, "C0 A6 30 31 33 30 30 32 81 A5 70 6F 69 6E 74 1e"}),
                                       "82 A6 30 31 33 30 30 32 81 A5 70 6F 69 6E 74 1e A6 30 35 30 30 30 31 C0"),
        Reads<MinigameAdBonusResponse>("only 050001: no result", Join({"81", kStatusKey, "C0"}), bothAbsent),
        Reads<MinigameAdBonusResponse>("013003 with a map is skipped whole", Join({"81", S("013003"), "81 a1 61 90"}),
                                       bothAbsent),
        Fails<MinigameAdBonusResult>("a text under point", Join({"81", S("point"), S("5")}), InvalidCode(0xa1)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
