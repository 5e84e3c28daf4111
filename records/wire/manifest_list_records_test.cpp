// The manifest list exchange ("020007") on the wire: the request whose drama id and serial
// travel as decimal texts, the answer, and the manifest entry that the drama record also
// carries under "manifest_list".

#include <gtest/gtest.h>

#include <climits>

#include "records/apis/resource_list_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

constexpr const char* kRequest12 =
    "91 83 a2 69 64 a6 30 32 30 30 30 37 a8 64 72 61 6d 61 5f 69 64 a2 31 32 a6 73 65 72 69 61 6c a1 33";
constexpr const char* kFreshEntry =
    "86 a8 64 72 61 6d 61 5f 69 64 00 a3 75 72 6c c0 a4 68 61 73 68 c0 a3 6b 65 79 c0 a7 76 65 72 73 69 6f 6e c0 a6 73 "
    "65 72 69 61 6c 00";
constexpr const char* kEntry12 =
    "86 a8 64 72 61 6d 61 5f 69 64 0c a3 75 72 6c a1 75 a4 68 61 73 68 a1 68 a3 6b 65 79 a0 a7 76 65 72 73 69 6f 6e a1 "
    "31 a6 73 65 72 69 61 6c 03";
constexpr const char* kListKey = "a6 30 32 30 30 30 37";

std::string CommandHex(std::string_view drama, std::string_view serial) {
    return Join({"83", S("id"), S("020007"), S("drama_id"), drama, S("serial"), serial});
}

std::string EntryHex(std::string_view drama, std::string_view url, std::string_view hash, std::string_view key,
                     std::string_view version, std::string_view serial) {
    return Join({"86", S("drama_id"), drama, S("url"), url, S("hash"), hash, S("key"), key, S("version"), version,
                 S("serial"), serial});
}

ManifestInfo Entry12() {
    ManifestInfo m;
    m.drama_id = 12;
    m.url = "u";
    m.hash = "h";
    m.key = "";
    m.version = "1";
    m.serial = 3;
    return m;
}

ManifestListRequest RequestWithDrama(int32_t drama) {
    ManifestListRequest r;
    r.SetDramaId(drama);
    return r;
}

TEST(ManifestListRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<ManifestListParams, ManifestListRequest, ManifestListResponse, ManifestInfo>();
}

TEST(ManifestListRecords, RequestThroughItsSetters) {
    const std::string fresh = Join({"91", CommandHex("c0", "c0")});
    const BothWaysCase cases[] = {
        Fresh<ManifestListRequest>("as its constructor leaves it, 30 bytes", fresh),
        BothWays<ManifestListRequest>(
            "drama 12, then serial 3: 33 bytes",
            [] {
                ManifestListRequest r;
                r.SetDramaId(12);
                r.SetSerial(3);
                return r;
            },
            kRequest12),
        BothWays<ManifestListRequest>(
            "zero is the single digit 0", [] { return RequestWithDrama(0); }, Join({"91", CommandHex(S("0"), "c0")})),
        // The sign is an ASCII hyphen-minus whatever the device's number format.
        BothWays<ManifestListRequest>(
            "minus five", [] { return RequestWithDrama(-5); }, Join({"91", CommandHex(S("-5"), "c0")})),
        BothWays<ManifestListRequest>(
            "the smallest integer: 11 characters, header ab", [] { return RequestWithDrama(INT32_MIN); },
            Join({"91", CommandHex("ab 2d 32 31 34 37 34 38 33 36 34 38", "c0")})),
        BothWays<ManifestListRequest>(
            "serial set twice keeps the second",
            [] {
                ManifestListRequest r;
                r.SetSerial(1);
                r.SetSerial(70000);
                return r;
            },
            Join({"91", CommandHex("c0", S("70000"))})),
        BothWays<ManifestListRequest>(
            "without its command",
            [] {
                ManifestListRequest r;
                r.params.reset();
                return r;
            },
            "91 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ManifestListRequest>(kRequest12);
    ExpectTolerantReads<ManifestListParams>(CommandHex(S("12"), S("3")));
    EXPECT_EQ(Hex(fresh).size(), 30u);

    const ReadCase reads[] = {
        Reads<ManifestListParams>("050001 under id keeps 020007",
                                  Join({"83", S("id"), S("050001"), S("drama_id"), S("12"), S("serial"), S("3")}),
                                  CommandHex(S("12"), S("3"))),
        Reads<ManifestListParams>(
            "serial before drama_id, and a further key",
            Join({"83", S("serial"), S("3"), S("version"), "81 a1 61 90", S("drama_id"), S("12")}),
            CommandHex(S("12"), S("3"))),
        Reads<ManifestListParams>("serial in other letter case is a further key", Join({"81", S("Serial"), S("3")}),
                                  CommandHex("c0", "c0")),
        Reads<ManifestListParams>("nil under drama_id", Join({"81", S("drama_id"), "c0"}), CommandHex("c0", "c0")),
        Reads<ManifestListParams>("an empty map", "80", CommandHex("c0", "c0"), 1),
        Fails<ManifestListParams>("the integer form that entries use fails here", Join({"81", S("drama_id"), "0c"}),
                                  InvalidCode(0x0c)),
        Fails<ManifestListParams>("an integer serial fails too", Join({"81", S("serial"), "03"}), InvalidCode(0x03)),
        Reads<ManifestListRequest>("an empty array: no command", "90", "91 c0", 1),
        Reads<ManifestListRequest>("two elements: the second skipped", Join({"92", CommandHex(S("12"), S("3")), "80"}),
                                   kRequest12),
    };
    ExpectReads(reads);
}

TEST(ManifestListRecords, Answer) {
    const std::string oneEntry = Join({"81", kListKey, "91", kEntry12});
    const BothWaysCase cases[] = {
        Fresh<ManifestListResponse>("list null", Join({"81", kListKey, "c0"})),
        BothWays<ManifestListResponse>(
            "an empty list",
            [] {
                ManifestListResponse r;
                r.manifest_list.emplace();
                return r;
            },
            Join({"81", kListKey, "90"})),
        BothWays<ManifestListResponse>(
            "one entry",
            [] {
                ManifestListResponse r;
                r.manifest_list.emplace().push_back(Entry12());
                return r;
            },
            oneEntry),
        BothWays<ManifestListResponse>(
            "a null entry keeps its place",
            [] {
                ManifestListResponse r;
                r.manifest_list.emplace();
                r.manifest_list->push_back(Entry12());
                r.manifest_list->push_back(std::nullopt);
                r.manifest_list->push_back(ManifestInfo{});
                return r;
            },
            Join({"81", kListKey, "93", kEntry12, "c0", kFreshEntry})),
        BothWays<ManifestListResponse>(
            "sixteen entries take the array 16 header",
            [] {
                ManifestListResponse r;
                r.manifest_list.emplace(16, Entry12());
                return r;
            },
            Join({"81", kListKey, "dc 00 10", Repeat(kEntry12, 16)})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ManifestListResponse>(oneEntry);

    const std::string nullList = Join({"81", kListKey, "c0"});
    const ReadCase reads[] = {
        Reads<ManifestListResponse>("an empty map: a null list, written back as nine bytes", "80", nullList, 1),
        Reads<ManifestListResponse>("nil under the key", nullList, nullList),
        Reads<ManifestListResponse>("the five digits without the leading zero are another key",
                                    Join({"81", S("20007"), "91", kEntry12}), nullList),
        Reads<ManifestListResponse>("the six digits with a trailing blank are another key",
                                    Join({"81", S("020007 "), "90"}), nullList),
        Reads<ManifestListResponse>("two lists: the second", Join({"82", kListKey, "90", kListKey, "91", kEntry12}),
                                    oneEntry),
        Fails<ManifestListResponse>("an entry that fails ends the whole read", Join({"81", kListKey, "92 80 01"}),
                                    InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(ManifestListRecords, ManifestEntry) {
    const std::string url40(40, 'u');
    const BothWaysCase cases[] = {
        Fresh<ManifestInfo>("as its constructor leaves it, 44 bytes", kFreshEntry),
        BothWays<ManifestInfo>("drama 12, url u, hash h, empty key, version 1, serial 3: 47 bytes", Entry12, kEntry12),
        BothWays<ManifestInfo>(
            "serial 70000, drama -1",
            [] {
                ManifestInfo m;
                m.drama_id = -1;
                m.serial = 70000;
                return m;
            },
            EntryHex("ff", "c0", "c0", "c0", "c0", "ce 00 01 11 70")),
        BothWays<ManifestInfo>(
            "drama 200",
            [] {
                ManifestInfo m;
                m.drama_id = 200;
                return m;
            },
            EntryHex("cc c8", "c0", "c0", "c0", "c0", "00")),
        BothWays<ManifestInfo>(
            "an address of 40 bytes is a str 8",
            [url40] {
                ManifestInfo m;
                m.url = url40;
                return m;
            },
            EntryHex("00", Join({"d9 28", Repeat("75", 40)}), "c0", "c0", "c0", "00")),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ManifestInfo>(kEntry12);

    const ReadCase reads[] = {
        Reads<ManifestInfo>("an empty map: zeros and nulls, written back as 44 bytes", "80", kFreshEntry, 1),
        Reads<ManifestInfo>("serial first",
                            Join({"86", S("serial"), "03", S("version"), S("1"), S("key"), "a0", S("hash"), S("h"),
                                  S("url"), S("u"), S("drama_id"), "0c"}),
                            kEntry12),
        Reads<ManifestInfo>("url in capitals is a further key", Join({"81", S("URL"), S("u")}), kFreshEntry),
        Reads<ManifestInfo>("hash twice: the second", Join({"82", S("hash"), S("x"), S("hash"), S("h")}),
                            EntryHex("00", "c0", S("h"), "c0", "c0", "00")),
        Reads<ManifestInfo>("an empty key stays empty, a null key null", Join({"81", S("key"), "a0"}),
                            EntryHex("00", "c0", "c0", "a0", "c0", "00")),
        Fails<ManifestInfo>("nil under drama_id", Join({"81", S("drama_id"), "c0"}), InvalidCode(0xc0)),
        Fails<ManifestInfo>("a text under serial", Join({"81", S("serial"), S("3")}), InvalidCode(0xa1)),
        Fails<ManifestInfo>("an integer under url", Join({"81", S("url"), "01"}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
