// The language exchanges on the wire: the language list ("070001") with its app type and
// entries, the localized texts of one language ("070002"), and the reader's language choice
// ("050007").

#include <gtest/gtest.h>

#include "records/apis/i18n_api.h"
#include "records/apis/language_list_api.h"
#include "records/apis/set_language_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The map of 050001 with nil under 011002, 19 bytes. It follows the params in a language choice,
// while a request for the texts goes without it.
constexpr const char* kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";
// The app type travels as the text "1" (A1 31) and not as the integer 01. The 26 bytes are 2 for
// the headers, 10 for the id pair, 12 for the key and 2 for the text.
constexpr const char* kLanguageList1 = "91 82 A2 69 64 A6 30 37 30 30 30 31 AB 61 70 70 5F 74 79 70 65 5F 69 64 A1 31";
// The params without the array header, as a fresh record has them: the id is set, the app type is
// nil.
constexpr const char* kLanguageParamsNull = "82 A2 69 64 A6 30 37 30 30 30 31 AB 61 70 70 5F 74 79 70 65 5F 69 64 C0";
// The list hangs under the operation's code: 8 bytes for the map header and the key 070001, 1 for
// the array of one, then the 36 bytes of kEnglish, 45 in all.
constexpr const char* kEnglishAnswer =
    "81 A6 30 37 30 30 30 31 91 84 A2 69 64 01 A5 74 69 74 6C 65 A7 45 6E 67 6C 69 73 68 A7 76 65 72 73 69 6F 6E A1 "
    "33 A3 69 73 6F A2 65 6E";
// Here id is the integer 01 while version is the text "3" (A1 33); the two must not be swapped, as
// each field refuses the other's form.
constexpr const char* kEnglish =
    "84 A2 69 64 01 A5 74 69 74 6C 65 A7 45 6E 67 6C 69 73 68 A7 76 65 72 73 69 6F 6E A1 33 A3 69 73 6F A2 65 6E";
// A fresh entry writes its four keys even so: the integer is 00, the three texts are nil.
constexpr const char* kZeroLanguage = "84 A2 69 64 00 A5 74 69 74 6C 65 C0 A7 76 65 72 73 69 6F 6E C0 A3 69 73 6F C0";
constexpr const char* kI18nParams1 = "82 A2 69 64 A6 30 37 30 30 30 32 AB 6C 61 6E 67 75 61 67 65 5F 69 64 A1 31";
// In the answer language_id is the integer 01, whereas the params above send the text "1" under
// the same key.
constexpr const char* kTextSet1 =
    "83 AB 6C 61 6E 67 75 61 67 65 5F 69 64 01 A7 76 65 72 73 69 6F 6E C0 A4 69 31 38 6E 90";
// An entry is an array of two texts, told apart by position alone: first the text's id, then the
// text.
constexpr const char* kButtonOk = "92 A9 42 55 54 54 4F 4E 5F 4F 4B A2 4F 4B";
// Apart from the code 050007 these are the same 25 bytes as kI18nParams1.
constexpr const char* kSetLanguage1 = "82 A2 69 64 A6 30 35 30 30 30 37 AB 6C 61 6E 67 75 61 67 65 5F 69 64 A1 31";

// The app type is passed as an encoded value, so a case can put a text of one or two digits there.
std::string LanguageParamsHex(std::string_view appType) {
    return Join({"82", S("id"), S("070001"), S("app_type_id"), appType});
}

// Writes the keys in the order the record writes them, which is also what a read in another key
// order must come back to.
std::string LanguageHex(std::string_view id, std::string_view title, std::string_view version, std::string_view iso) {
    return Join({"84", S("id"), id, S("title"), title, S("version"), version, S("iso"), iso});
}

// The third argument is the whole encoded list with its header, so cases can place nil, an empty
// list or an array 16 there.
std::string TextSetHex(std::string_view languageId, std::string_view version, std::string_view i18n) {
    return Join({"83", S("language_id"), languageId, S("version"), version, S("i18n"), i18n});
}

// Goes through the request because the turn from number to text happens in its setter; the filled
// params are then copied out. The dereference relies on a fresh request holding its params.
LanguageListParams WithAppType(int32_t number) {
    LanguageListRequest r;
    r.SetAppType(static_cast<AppType>(number));
    return *r.params;
}

// The record form of kEnglish; the two must be changed together.
LanguageInfo English() {
    LanguageInfo l;
    l.id = 1;
    l.title = "English";
    l.version = "3";
    l.iso = "en";
    return l;
}

// The record form of kButtonOk. The cases use it both as a builder and as the value that fills
// long lists.
I18nEntry ButtonOk() {
    I18nEntry e;
    e.text_id = "BUTTON_OK";
    e.text = "OK";
    return e;
}

TEST(LanguageRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<LanguageListParams, LanguageListRequest, LanguageInfo, LanguageListResponse, I18nParams,
                       I18nRequest, I18nEntry, I18nTextSet, I18nResponse, SetLanguageParams, SetLanguageRequest,
                       SetLanguageResponse>();
}

TEST(LanguageRecords, LanguageListRequestThroughItsSetter) {
    // The number becomes decimal text, so 12 is two characters behind A2 and not one integer byte.
    // Zero is sent as "0" and stays distinct from an app type that was not set, which is nil.
    const BothWaysCase cases[] = {
        BothWays<LanguageListRequest>(
            "app type 1: the 26 bytes this app sends",
            [] {
                LanguageListRequest r;
                r.SetAppType(AppType::Line1);
                return r;
            },
            kLanguageList1),
        BothWays<LanguageListParams>(
            "app type 0", [] { return WithAppType(0); }, LanguageParamsHex(S("0"))),
        BothWays<LanguageListParams>(
            "app type 3", [] { return WithAppType(3); }, LanguageParamsHex(S("3"))),
        BothWays<LanguageListParams>(
            "app type 12", [] { return WithAppType(12); }, LanguageParamsHex(S("12"))),
        Fresh<LanguageListParams>("no app type", kLanguageParamsNull),
        BothWays<LanguageListRequest>(
            "without its command",
            [] {
                LanguageListRequest r;
                // A request without its command still has one element, nil in place of the params.
                r.params.reset();
                return r;
            },
            "91 C0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LanguageListRequest>(kLanguageList1);
    ExpectTolerantReads<LanguageListParams>(LanguageParamsHex(S("1")));

    // The code under id is read and dropped, so 060004 comes back as 070001. An integer under
    // app_type_id is refused even though its number is one the setter could have sent, since the
    // field takes text.
    const ReadCase reads[] = {
        Reads<LanguageListParams>("060004 under id keeps 070001",
                                  Join({"82", S("id"), S("060004"), S("app_type_id"), S("1")}),
                                  LanguageParamsHex(S("1"))),
        Reads<LanguageListParams>("an empty map", "80", kLanguageParamsNull, 1),
        Reads<LanguageListRequest>("an empty array: no command", "90", "91 c0", 1),
        Fails<LanguageListParams>("an integer app type", Join({"81", S("app_type_id"), "01"}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(LanguageRecords, LanguageListAnswer) {
    const BothWaysCase cases[] = {
        BothWays<LanguageListResponse>(
            "English, version 3, en: 45 bytes",
            [] {
                LanguageListResponse r;
                // The list is null in a fresh answer and must be created by emplace before an
                // entry can go in.
                r.languages.emplace().push_back(English());
                return r;
            },
            kEnglishAnswer),
        BothWays<LanguageListResponse>(
            "an empty list",
            [] {
                LanguageListResponse r;
                // Creates the list and adds nothing: the answer is then 90, an empty array, and
                // not the C0 of a null list.
                r.languages.emplace();
                return r;
            },
            "81 A6 30 37 30 30 30 31 90"),
        Fresh<LanguageListResponse>("a null list", "81 A6 30 37 30 30 30 31 C0"),
        BothWays<LanguageListResponse>(
            "a null entry keeps its place",
            [] {
                LanguageListResponse r;
                r.languages.emplace();
                // A null entry counts as an element. The header says 92, and English stays at
                // index 1.
                r.languages->push_back(std::nullopt);
                r.languages->push_back(English());
                return r;
            },
            Join({"81 A6 30 37 30 30 30 31 92 C0", kEnglish})),
        Fresh<LanguageInfo>("an entry of zero values, 26 bytes", kZeroLanguage),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LanguageListResponse>(kEnglishAnswer);
    ExpectTolerantReads<LanguageInfo>(kEnglish);

    // Keys may come in another order and are matched with their case, so ID leaves id at 0. A
    // missing id also gives 0, but nil under id fails, because the field is a plain integer with
    // no null state. Values are not converted: the text "1" under id is refused at its header a1.
    const ReadCase reads[] = {
        Reads<LanguageInfo>(
            "the four keys in another order",
            Join({"84", S("iso"), S("en"), S("version"), S("3"), S("title"), S("English"), S("id"), "01"}), kEnglish),
        Reads<LanguageListResponse>("an empty map: a null list", "80", "81 A6 30 37 30 30 30 31 C0", 1),
        Reads<LanguageListResponse>("070001 twice: the second list",
                                    Join({"82 A6 30 37 30 30 30 31 90 A6 30 37 30 30 30 31 91", kEnglish}),
                                    kEnglishAnswer),
        Reads<LanguageInfo>("no id reads as 0; ID is another key",
                            Join({"82", S("ID"), "05", S("title"), S("English")}),
                            LanguageHex("00", S("English"), "c0", "c0")),
        Reads<LanguageInfo>("a nested map under an unknown key, and the key after it",
                            Join({"82", S("flags"), "81 a1 61 81 a1 62 90", S("iso"), S("en")}),
                            LanguageHex("00", "c0", "c0", S("en"))),
        Fails<LanguageInfo>("a text under id is not converted", Join({"81", S("id"), "A1 31"}), InvalidCode(0xa1)),
        Fails<LanguageInfo>("nil under id", Join({"81", S("id"), "c0"}), InvalidCode(0xc0)),
        Fails<LanguageListResponse>("a map under 070001", "81 A6 30 37 30 30 30 31 80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(LanguageRecords, LocalizedTexts) {
    const BothWaysCase cases[] = {
        BothWays<I18nRequest>(
            "language 1: 26 bytes, no status entry after the params",
            [] {
                I18nRequest r;
                // The request takes a number and stores it as text, so the result matches params
                // whose language_id was set to "1" directly.
                r.SetLanguageId(1);
                return r;
            },
            Join({"91", kI18nParams1})),
        BothWays<I18nParams>(
            "the params of language 1, 25 bytes",
            [] {
                I18nParams p;
                // The field itself is text; only the request's setter accepts a number.
                p.language_id = "1";
                return p;
            },
            kI18nParams1),
        Fresh<I18nResponse>("no result, 9 bytes", "81 A6 30 37 30 30 30 32 C0"),
        BothWays<I18nTextSet>(
            "language 1, no version, an empty list: 29 bytes",
            [] {
                I18nTextSet t;
                t.language_id = 1;
                // Needed for the closing 90; without it the list would be null and the set would
                // end in c0.
                t.i18n.emplace();
                return t;
            },
            kTextSet1),
        BothWays<I18nEntry>("BUTTON_OK, OK: 14 bytes", ButtonOk, kButtonOk),
        BothWays<I18nTextSet>(
            "15 entries take 9f",
            [] {
                I18nTextSet t;
                // Fifteen copies are the most a one-byte array header can state: 90 plus 15 is 9f.
                t.i18n.emplace(15, ButtonOk());
                return t;
            },
            TextSetHex("00", "c0", Join({"9f", Repeat(kButtonOk, 15)}))),
        BothWays<I18nTextSet>(
            "16 entries take dc 00 10",
            [] {
                I18nTextSet t;
                // One entry more moves the count into two bytes of its own, dc 00 10, where 00 10
                // is 16.
                t.i18n.emplace(16, ButtonOk());
                return t;
            },
            TextSetHex("00", "c0", Join({"dc 00 10", Repeat(kButtonOk, 16)}))),
        BothWays<I18nResponse>(
            "a result with a version and a null entry",
            [] {
                I18nResponse r;
                // The reference points into r, so the lines that follow fill the answer's own text
                // set.
                I18nTextSet& t = r.text_set.emplace();
                t.language_id = 6;
                t.version = "20";
                // The emplace creates the list and the null entry goes in first, as the c0 right
                // after the array header 92.
                t.i18n.emplace().push_back(std::nullopt);
                // Uses the existing list through the arrow; a second emplace would build a new
                // list and lose the null entry.
                t.i18n->push_back(ButtonOk());
                return r;
            },
            Join({"81 A6 30 37 30 30 30 32", TextSetHex("06", S("20"), Join({"92 c0", kButtonOk}))})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<I18nRequest>(Join({"91", kI18nParams1}));
    ExpectTolerantReads<I18nParams>(kI18nParams1);
    ExpectTolerantReads<I18nTextSet>(kTextSet1);
    ExpectTolerantReads<I18nEntry>(kButtonOk);
    // The prefix is a map of one entry under 070002, so the text set is read here as part of its
    // answer and not on its own.
    ExpectTolerantReads<I18nResponse>(Join({"81 A6 30 37 30 30 30 32", kTextSet1}));

    // What params become when nothing is given: the record supplies its own code and leaves the
    // language nil.
    const std::string freshParams = Join({"82", S("id"), S("070002"), S("language_id"), "c0"});
    // A list entry goes by position: with one element the text is null, and a third element is
    // skipped. The set and the answer go by key, so 050001 may stand before or after 070002
    // without effect. A uint 64 is refused at its header cf although it holds just 1. In the cut
    // buffer the header 92 announces two entries and one follows, which gives the truncation
    // message and not a shorter list.
    const ReadCase reads[] = {
        Reads<I18nParams>("another code under id keeps 070002",
                          Join({"82", S("id"), S("070001"), S("language_id"), S("1")}), kI18nParams1),
        Reads<I18nParams>("an empty map", "80", freshParams, 1),
        Reads<I18nRequest>("two elements: the second skipped", Join({"92", kI18nParams1, kStatusEntry}),
                           Join({"91", kI18nParams1})),
        Reads<I18nRequest>("an empty array: no params", "90", "91 c0", 1),
        Reads<I18nResponse>("050001 before 070002 is skipped",
                            Join({"82", S("050001"), "81 a1 61 90 A6 30 37 30 30 30 32", kTextSet1}),
                            Join({"81 A6 30 37 30 30 30 32", kTextSet1})),
        Reads<I18nResponse>("050001 after 070002 is skipped",
                            Join({"82 A6 30 37 30 30 30 32", kTextSet1, S("050001"), "c0"}),
                            Join({"81 A6 30 37 30 30 30 32", kTextSet1})),
        Reads<I18nResponse>("an empty map: no result", "80", "81 A6 30 37 30 30 30 32 C0", 1),
        Reads<I18nTextSet>("no language_id reads 0", Join({"81", S("i18n"), "90"}), TextSetHex("00", "c0", "90")),
        Reads<I18nTextSet>("nil under i18n: a null list", Join({"81", S("i18n"), "c0"}), TextSetHex("00", "c0", "c0")),
        Reads<I18nEntry>("one element: no text", Join({"91", S("A")}), Join({"92", S("A"), "c0"})),
        Reads<I18nEntry>("three elements: the third skipped", Join({"93", S("A"), S("b"), S("c")}),
                         Join({"92", S("A"), S("b")})),
        Fails<I18nTextSet>("a number under version", Join({"81", S("version"), "03"}), InvalidCode(0x03)),
        Fails<I18nTextSet>("a map where an entry's array belongs", Join({"81", S("i18n"), "91 80"}), InvalidCode(0x80)),
        Fails<I18nTextSet>("a uint 64 language id", Join({"81", S("language_id"), "cf 00 00 00 00 00 00 00 01"}),
                           InvalidCode(0xcf)),
        Fails<I18nTextSet>("a buffer cut inside the list", Join({"81", S("i18n"), "92", kButtonOk}),
                           std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(LanguageRecords, LanguageChoiceThroughItsSetter) {
    const BothWaysCase cases[] = {
        BothWays<SetLanguageParams>(
            "language 1, 25 bytes",
            [] {
                SetLanguageParams p;
                p.language_id = "1";
                return p;
            },
            kSetLanguage1),
        BothWays<SetLanguageRequest>(
            "language 1 with the status entry",
            [] {
                SetLanguageRequest r;
                // Sets only the language. The status entry in the expected bytes comes from the
                // fresh request itself.
                r.SetLanguageId(1);
                return r;
            },
            Join({"92", kSetLanguage1, kStatusEntry})),
        BothWays<SetLanguageRequest>(
            "without the status entry",
            [] {
                SetLanguageRequest r;
                r.SetLanguageId(1);
                // The setter does not touch the status entry, so it has to be removed by hand. Its
                // place remains: the array stays at two elements with c0 as the second.
                r.user_status.reset();
                return r;
            },
            Join({"92", kSetLanguage1, "c0"})),
        Fresh<SetLanguageResponse>("no status, 9 bytes", "81 A6 30 35 30 30 30 31 C0"),
    };
    ExpectBothWays(cases);
    // The two-element form is read here, and the params map alone in the next call, because each
    // is a record with a reader of its own.
    ExpectTolerantReads<SetLanguageRequest>(Join({"92", kSetLanguage1, kStatusEntry}));
    ExpectTolerantReads<SetLanguageParams>(kSetLanguage1);

    // Both the empty map and nil under language_id must end here, so a missing language and an
    // explicit nil cannot be told apart after reading.
    const std::string freshParams = Join({"82", S("id"), S("050007"), S("language_id"), "c0"});
    // The request goes by position. Elements that are not in the input become null, not what a
    // fresh request holds: "90" comes back as "92 c0 c0", without the status entry. In the answer,
    // true (c3) under 050007 is skipped and the nil status after it is still read from the right
    // byte.
    const ReadCase reads[] = {
        Reads<SetLanguageParams>("another code under id keeps 050007",
                                 Join({"82", S("id"), S("070002"), S("language_id"), S("1")}), kSetLanguage1),
        Reads<SetLanguageParams>("an empty map", "80", freshParams, 1),
        Reads<SetLanguageParams>("nil under language_id", Join({"81", S("language_id"), "c0"}), freshParams),
        Reads<SetLanguageParams>("a further key with a nested value",
                                 Join({"82", S("lang"), "92 80 90", S("language_id"), S("1")}), kSetLanguage1),
        Fails<SetLanguageParams>("the language id as an integer", Join({"81", S("language_id"), "01"}),
                                 InvalidCode(0x01)),
        Reads<SetLanguageRequest>("one element: no status entry", Join({"91", kSetLanguage1}),
                                  Join({"92", kSetLanguage1, "c0"})),
        Reads<SetLanguageRequest>("no elements", "90", "92 c0 c0", 1),
        Reads<SetLanguageRequest>("three elements: the third skipped",
                                  Join({"93", kSetLanguage1, kStatusEntry, "81 a1 61 90"}),
                                  Join({"92", kSetLanguage1, kStatusEntry})),
        Reads<SetLanguageResponse>("the operation's own code beside the status is skipped",
                                   Join({"82", S("050007"), "c3 A6 30 35 30 30 30 31 C0"}),
                                   "81 A6 30 35 30 30 30 31 C0"),
        Reads<SetLanguageResponse>("an empty map", "80", "81 A6 30 35 30 30 30 31 C0", 1),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
