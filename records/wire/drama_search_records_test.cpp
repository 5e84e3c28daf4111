// The drama search ("020005") on the wire: the keyword params and the request of that one
// entry, the answer whose form carries no dramas, and the drama summary record.

#include <gtest/gtest.h>

#include "records/apis/drama_search_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

constexpr const char* kKeywordAbc = "82 A2 69 64 A6 30 32 30 30 30 35 A7 6B 65 79 77 6F 72 64 A3 61 62 63";
constexpr const char* kNoKeyword = "82 A2 69 64 A6 30 32 30 30 30 35 A7 6B 65 79 77 6F 72 64 C0";

std::string SummaryHex(std::string_view drama, std::string_view title, std::string_view comment,
                       std::string_view newFlag, std::string_view package) {
    return Join({"85", S("drama_id"), drama, S("title"), title, S("comment"), comment, S("new_flg"), newFlag,
                 S("package_name"), package});
}

TEST(DramaSearchRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<DramaSearchParams, DramaSearchRequest, DramaSearchResponse, DramaSummary>();
}

TEST(DramaSearchRecords, RequestThroughItsSetter) {
    const BothWaysCase cases[] = {
        BothWays<DramaSearchParams>(
            "keyword abc: 23 bytes",
            [] {
                DramaSearchParams p;
                p.keyword = "abc";
                return p;
            },
            kKeywordAbc),
        Fresh<DramaSearchParams>("no keyword: 20 bytes", kNoKeyword),
        BothWays<DramaSearchRequest>(
            "keyword abc, one element and no status entry: 24 bytes",
            [] {
                DramaSearchRequest r;
                r.SetKeyword("abc");
                return r;
            },
            Join({"91", kKeywordAbc})),
        BothWays<DramaSearchRequest>(
            "without its params",
            [] {
                DramaSearchRequest r;
                r.params.reset();
                return r;
            },
            "91 C0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<DramaSearchParams>(kKeywordAbc);
    ExpectTolerantReads<DramaSearchRequest>(Join({"91", kKeywordAbc}));

    const ReadCase reads[] = {
        Reads<DramaSearchParams>("another code under id keeps 020005",
                                 Join({"82", S("id"), S("011004"), S("keyword"), S("abc")}), kKeywordAbc),
        Reads<DramaSearchParams>("an empty map", "80", kNoKeyword, 1),
        Reads<DramaSearchParams>("nil under keyword", Join({"81", S("keyword"), "C0"}), kNoKeyword),
        Reads<DramaSearchParams>("keyword twice: the second",
                                 Join({"82", S("keyword"), S("x"), S("keyword"), S("abc")}), kKeywordAbc),
        Reads<DramaSearchParams>("a further key with a nested map",
                                 Join({"82", S("page"), "81 A1 61 90", S("keyword"), S("abc")}), kKeywordAbc),
        Fails<DramaSearchParams>("a number under keyword", Join({"81", S("keyword"), "05"}), InvalidCode(0x05)),
        Reads<DramaSearchRequest>("an empty array: no params, not the constructor's", "90", "91 C0", 1),
        Reads<DramaSearchRequest>("a header entry after the params is skipped",
                                  Join({"92", kKeywordAbc, "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0"}),
                                  Join({"91", kKeywordAbc})),
        Fails<DramaSearchRequest>("a map in place of the envelope", kKeywordAbc, InvalidCode(0x82)),
    };
    ExpectReads(reads);
}

TEST(DramaSearchRecords, AnswerCarriesNoDramas) {
    const BothWaysCase cases[] = {
        Fresh<DramaSearchResponse>("an empty array", "90"),
        BothWays<DramaSearchResponse>(
            "three summaries are not carried",
            [] {
                DramaSearchResponse r;
                r.dramas.emplace(3, DramaSummary{});
                return r;
            },
            "90"),
        BothWays<DramaSummary>(
            "drama 5, new, texts null",
            [] {
                DramaSummary s;
                s.drama_id = 5;
                s.new_flg = 1;
                return s;
            },
            SummaryHex("05", "C0", "C0", "01", "C0")),
        BothWays<DramaSummary>(
            "all fields",
            [] {
                DramaSummary s;
                s.drama_id = 300;
                s.title = "t";
                s.comment = "";
                s.package_name = "a.b";
                return s;
            },
            SummaryHex("CD 01 2C", S("t"), "A0", "00", S("a.b"))),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<DramaSummary>(SummaryHex("CD 01 2C", S("t"), "A0", "00", S("a.b")));

    const std::string summary = SummaryHex("05", "C0", "C0", "01", "C0");
    const ReadCase reads[] = {
        Reads<DramaSearchResponse>("an array of two summaries is consumed, no dramas kept",
                                   Join({"92", summary, summary}), "90"),
        Reads<DramaSearchResponse>("an array 16 of one value", "DC 00 01 C3", "90"),
        Fails<DramaSearchResponse>("a map in place of the answer", "80", InvalidCode(0x80)),
        Reads<DramaSummary>("an extra key x is skipped", Join({"82", S("x"), "92 01 02", S("drama_id"), "05"}),
                            SummaryHex("05", "C0", "C0", "00", "C0")),
        Reads<DramaSummary>("an empty map", "80", SummaryHex("00", "C0", "C0", "00", "C0"), 1),
        Reads<DramaSummary>("title twice: the second", Join({"82", S("title"), S("a"), S("title"), S("t")}),
                            SummaryHex("00", S("t"), "C0", "00", "C0")),
        Fails<DramaSummary>("a text under new_flg", Join({"81", S("new_flg"), S("1")}), InvalidCode(0xa1)),
    };
    ExpectReads(reads);
    // A decoded answer holds no dramas, whatever the array held.
    auto decoded = DecodeRecord<DramaSearchResponse>(Hex(Join({"92", summary, summary})));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->dramas);
}

}  // namespace
}  // namespace Taleweave::Records
