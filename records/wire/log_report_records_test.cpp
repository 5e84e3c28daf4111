// The log report exchange ("011005") on the wire: the request of one entry of three texts,
// filled through its setters, and the answer that holds nothing.

#include <gtest/gtest.h>

#include <memory>

#include "records/apis/log_report_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The map counts four entries even with three null texts. Its 35 bytes are 1 for the header, 10
// for the id pair, 11 for condition, 6 for type and 7 for trace; the array header of the request
// makes 36.
constexpr const char* kFreshEntry =
    "84 a2 69 64 a6 30 31 31 30 30 35 a9 63 6f 6e 64 69 74 69 6f 6e c0 a4 74 79 70 65 c0 a5 74 72 61 63 65 c0";
// Each text of one letter takes two bytes where nil took one, so this entry has 38 bytes.
constexpr const char* kEntryAbc =
    "84 a2 69 64 a6 30 31 31 30 30 35 a9 63 6f 6e 64 69 74 69 6f 6e a1 61 a4 74 79 70 65 a1 62 a5 74 72 61 63 65 "
    "a1 63";

// The three arguments are encoded values in write order, so a case can tell nil (c0) from an empty
// text (a0).
std::string EntryHex(std::string_view condition, std::string_view type, std::string_view trace) {
    return Join({"84", S("id"), S("011005"), S("condition"), condition, S("type"), type, S("trace"), trace});
}

TEST(LogReportRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<LogReportParams, LogReportRequest, LogReportResponse>();
}

TEST(LogReportRecords, RequestThroughItsSetters) {
    // Each setter leaves the other fields as they were: with the condition alone set, type and
    // trace are still nil.
    const BothWaysCase cases[] = {
        Fresh<LogReportRequest>("as the client makes it, 36 bytes", Join({"91", kFreshEntry})),
        BothWays<LogReportRequest>(
            "condition a, type b, trace c, in this order",
            [] {
                LogReportRequest r;
                r.SetCondition("a");
                r.SetType("b");
                r.SetTrace("c");
                return r;
            },
            Join({"91", kEntryAbc})),
        BothWays<LogReportRequest>(
            "an empty condition is a0, not nil",
            [] {
                LogReportRequest r;
                // An empty text must not be taken for an absent one; it is written as a0 and also
                // read back as a0.
                r.SetCondition("");
                return r;
            },
            Join({"91", EntryHex("a0", "c0", "c0")})),
        BothWays<LogReportRequest>(
            "without its entry",
            [] {
                LogReportRequest r;
                // Leaves one nil element, the same form that an empty array comes to after
                // reading.
                r.params.reset();
                return r;
            },
            "91 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LogReportRequest>(Join({"91", kEntryAbc}));
    ExpectTolerantReads<LogReportParams>(kEntryAbc);

    // The value under id is read as a text and then dropped: another code or nil is accepted and
    // 011005 stays, but an integer fails. An empty array may be "90" or the longer "dc 00 00", and
    // both mean no entry. The skipped value under level is an array 16 holding an empty map and a
    // map with true, which shows that skipping follows nesting and long headers.
    const ReadCase reads[] = {
        Reads<LogReportRequest>("an empty array: no entry", "90", "91 c0", 1),
        Reads<LogReportRequest>("a nil element: no entry", "91 c0", "91 c0"),
        Reads<LogReportRequest>("an empty array 16: no entry", "dc 00 00", "91 c0"),
        Reads<LogReportRequest>("two elements: the entry, the further value skipped",
                                Join({"92", kEntryAbc, "92 81 a1 61 01 90"}), Join({"91", kEntryAbc})),
        Reads<LogReportParams>(
            "another text under id keeps 011005",
            Join({"84", S("id"), S("050001"), S("condition"), S("a"), S("type"), S("b"), S("trace"), S("c")}),
            kEntryAbc),
        Reads<LogReportParams>("nil under id keeps 011005", Join({"81", S("id"), "c0"}), kFreshEntry),
        Reads<LogReportParams>("trace, type, condition: the same texts",
                               Join({"83", S("trace"), S("c"), S("type"), S("b"), S("condition"), S("a")}), kEntryAbc),
        Reads<LogReportParams>("a missing type stays absent", Join({"82", S("condition"), S("a"), S("trace"), S("c")}),
                               EntryHex(S("a"), "c0", S("c"))),
        Reads<LogReportParams>("a repeated trace keeps its last text",
                               Join({"82", S("trace"), S("x"), S("trace"), S("c")}), EntryHex("c0", "c0", S("c"))),
        Reads<LogReportParams>("an extra key is skipped with its value, whatever it is",
                               Join({"82", S("level"), "dc 00 02 80 81 a1 61 c3", S("type"), S("b")}),
                               EntryHex("c0", S("b"), "c0")),
        Reads<LogReportParams>("an empty condition reads back empty", Join({"81", S("condition"), "a0"}),
                               EntryHex("a0", "c0", "c0")),
        Fails<LogReportParams>("an integer under id", Join({"81", S("id"), "05"}), InvalidCode(0x05)),
        Fails<LogReportParams>("an array under trace", Join({"81", S("trace"), "90"}), InvalidCode(0x90)),
        Fails<LogReportRequest>("a map in place of the request", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(LogReportRecords, AnswerWithoutContent) {
    const BothWaysCase cases[] = {
        Fresh<LogReportResponse>("an empty map", "80"),
    };
    ExpectBothWays(cases);

    // In the map 16 the three keys are 011005, nil and b, the last with the float 2.5. A nil key
    // passes while an integer key is refused, even though no key has a meaning in this answer.
    // Likewise the array is taken only when empty: 90 reads as 80, but 91 fails.
    const ReadCase reads[] = {
        Reads<LogReportResponse>("an entry whose value is an array of two integers", "81 a1 61 92 01 02", "80"),
        Reads<LogReportResponse>("the empty fixarray reads as a map of no entries", "90", "80", 1),
        Reads<LogReportResponse>(
            "a map 16 of entries of every kind",
            Join({"de 00 03", S("011005"), "81 a1 61 90", "c0 c3", S("b"), "cb 40 04 00 00 00 00 00 00"}), "80"),
        Reads<LogReportResponse>("nil", "c0", "null", 1),
        Fails<LogReportResponse>("an integer key", "81 01 02", InvalidCode(0x01)),
        Fails<LogReportResponse>("an array of one", "91 c0", InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

// A resolver that knows only the request, as a resolver without the entry's formatter would.
class RequestOnlyResolver final : public FormatterResolver {
public:
    // Compares addresses, so it relies on TypeOf giving the same object for a type each time. For
    // other types, the nested entry among them, it returns null. The formatter stays owned by the
    // resolver, and the pointer is good only while the resolver lives.
    const IFormatter* Find(const Common::TypeInfo& type) const override {
        return &type == &Common::TypeOf<LogReportRequest>() ? formatter_.get() : nullptr;
    }
    // The failure message carries this name, so the expected text in the test must use the same
    // one.
    std::string_view Name() const override { return "Testing.RequestOnlyResolver"; }

private:
    // Fetched once when the resolver is made, and by type from the table, so the formatter for the
    // request is the real one and just the lookup of the entry fails.
    std::unique_ptr<IFormatter> formatter_ = RecordFormatterTable::GetFormatter(typeid(LogReportRequest));
};

// The request is found and its entry is not, so the failure arises one level down and must name
// LogReportParams, not the request.
TEST(LogReportRecords, AResolverWithoutTheEntrysFormatterFailsBothWays) {
    EncodeRecord(LogReportRequest{});  // the shared resolver's formatters are made already
    const RequestOnlyResolver resolver;
    const std::string expected = NotRegisteredMessage(Common::TypeOf<LogReportParams>(), "Testing.RequestOnlyResolver");
    try {
        // A fresh request holds its entry, so writing it asks the given resolver for the formatter
        // that is missing there.
        EncodeRecord(LogReportRequest{}, resolver);
        // Reached only when no exception was thrown; without it a write that succeeds would pass
        // unnoticed.
        ADD_FAILURE() << "writing did not fail";
    } catch (const MessagePackError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    // Reading reports the same message through the result and not by an exception, so no try block
    // is needed. The input has a real entry and not nil, which brings the entry's formatter into
    // play.
    const auto decoded = DecodeRecord<LogReportRequest>(Hex(Join({"91", kFreshEntry})), resolver);
    EXPECT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), expected);
}

}  // namespace
}  // namespace Taleweave::Records
