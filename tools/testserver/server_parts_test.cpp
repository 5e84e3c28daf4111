// The parts of the test server on their own: fault specs, the first difference of a request
// from its canonical form, the content area's manifest, the state file and the command line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "records/apis/server_apis.h"
#include "records/formatting/record_codec.h"
#include "tools/testserver/content_area.h"
#include "tools/testserver/fault_plan.h"
#include "tools/testserver/request_shape.h"
#include "tools/testserver/server_log.h"
#include "tools/testserver/server_options.h"
#include "tools/testserver/test_folders.h"
#include "tools/testserver/user_state.h"

namespace Taleweave::Tools {
namespace {

using Testing::FreshDir;

// A spec reads kind, optional `=value`, `@target`, optional `*count`. Without a count `remaining`
// is -1. In "maintenance@*" the star right after the @ is the target itself, not the start of a
// count.
TEST(FaultSpec, ParsesKindsTargetsAndCounts) {
    auto f = ParseFault("xstatus=abc@login*2");
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(f->kind, FaultKind::XStatus);
    EXPECT_EQ(f->value, "abc");
    EXPECT_EQ(f->target, "login");
    EXPECT_EQ(f->remaining, 2);
    auto m = ParseFault("maintenance@*");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->remaining, -1);
    EXPECT_TRUE(m->value.empty());
    // Every spec here has to be refused: a status of 99, a status without a value, a delay that is
    // no number, an unknown kind, a missing target, a count of 0, a maintenance end that is no
    // number and an empty target.
    for (const char* bad : {"status=99@login", "status@login", "delay=x@*", "explode@*", "drop-before",
                            "garbage@login*0", "maintenance=soon@*", "truncate@"}) {
        auto refused = ParseFault(bad);
        EXPECT_FALSE(refused) << bad;
        // The error has to quote the whole spec, which tells the bad one apart when several were
        // given.
        EXPECT_NE(refused.error().find(bad), std::string::npos);
    }
}

// The three faults cover the three sorts of target: a path, a sub-request code and the star. The
// progress-save request fits both the second and the third fault, and the one added earlier is
// expected.
TEST(FaultSpec, TakeMatchesTargetsAndUsesUpCounts) {
    FaultPlan plan;
    plan.Add(*ParseFault("garbage@/content/a*1"));
    plan.Add(*ParseFault("force-update@050004"));
    plan.Add(*ParseFault("delay=5@*"));
    // A path target matches as a prefix: "/content/a" fits "/content/a.png" but not "/content/b".
    // The miss must not use up the single count, or the next line would get nothing.
    EXPECT_FALSE(plan.Take("/content/b", "", {}));
    EXPECT_EQ(plan.Take("/content/a.png", "", {})->kind, FaultKind::Garbage);
    EXPECT_FALSE(plan.Take("/content/a.png", "", {}));  // used up
    // One fitting code among those of the request is enough; here it is the first of two.
    EXPECT_EQ(plan.Take("/api", "progress-save", {"050004", "050015"})->kind, FaultKind::ForceUpdate);
    EXPECT_EQ(plan.Take("/api", "user-status", {"050001"})->kind, FaultKind::Delay);
    EXPECT_FALSE(plan.Take("/oauth/token", "", {}));  // * is for API requests only
    // The spent garbage fault has left the list; the two without a count stay however often they
    // are taken.
    EXPECT_EQ(plan.List().size(), 2u);
}

// Starts from the canonical bytes and spoils the end of them in several ways. The expected text
// names the place as array index and key, and equal inputs give an empty text.
TEST(RequestShape, FirstDifferenceNamesThePlace) {
    Records::LanguageListRequest request;
    request.SetAppType(Records::AppType::Line1);
    auto canonical = Records::EncodeRecord(request);  // [{"id":"070001","app_type_id":"1"}]
    EXPECT_EQ(FirstDifference(canonical, canonical), "");
    auto longString = canonical;
    // The value "1" (a1 31) as str 8 (d9 01 31).
    longString.erase(longString.end() - 2);
    // After the erase the buffer ends in 31 alone, so inserting before the last byte gives d9 01
    // 31. The decoded value is still "1"; just the encoding differs, and the message has to say
    // so.
    longString.insert(longString.end() - 1, {0xd9, 0x01});
    EXPECT_EQ(FirstDifference(longString, canonical),
              "$[0].app_type_id: not in its shortest form, or a value out of range");
    // Swaps the two bytes a1 31 for the single byte 01, the integer 1, so that the type differs
    // and not merely the form.
    auto number = canonical;
    number.erase(number.end() - 2, number.end());
    number.push_back(0x01);
    EXPECT_EQ(FirstDifference(number, canonical), "$[0].app_type_id: an integer where a string belongs");
    // 0x91 announces an array of one element and then the input ends, so it cannot be decoded at
    // all.
    EXPECT_NE(FirstDifference(std::vector<uint8_t>{0x91}, canonical).find("no MessagePack"), std::string::npos);

    auto slots = ReadSubRequestSlots(canonical);
    ASSERT_TRUE(slots);
    ASSERT_EQ(slots->size(), 1u);
    EXPECT_EQ((*slots)[0].code, "070001");
    // 0x80 is an empty map: valid MessagePack, but with no slots to read.
    auto map = ReadSubRequestSlots(std::vector<uint8_t>{0x80});
    EXPECT_FALSE(map);
    EXPECT_EQ(map.error(), "the body is a map, not an array");
}

// The asset path is written with `&amp;` in the XML while the file on disk has a plain `&`.
// Loading must decode the path to find the file, and keep the escaped form in the manifest it
// serves.
TEST(ContentArea, FillsTheManifestHashesAndFindsFilesByHash) {
    auto dir = FreshDir("content");
    std::ofstream(dir / "manifest.xml") << "<manifest data=\"d.bin\"><episodes><episode><assets>"
                                           "<asset path=\"a &amp; b.png\" hash=\"old\"/><asset path=\"gone.png\"/>"
                                           "</assets><chapters/></episode></episodes></manifest>";
    std::ofstream(dir / "a & b.png") << "image";
    std::ofstream(dir / "d.bin") << "drama";
    std::ofstream(dir / "catalog.json") << "{}";
    ServerLog log;
    ContentArea area;
    auto read = area.Load(dir, log);
    ASSERT_TRUE(read) << read.error();
    // Reading the manifest gives the filled-in text: the hash "old" has made way for the MD5 of
    // the file's bytes.
    std::string manifest = *area.Read(area.Manifest());
    EXPECT_NE(manifest.find("<asset path=\"a &amp; b.png\" hash=\"" + Common::Md5Hex("image") + "\"/>"),
              std::string::npos)
        << manifest;
    // The manifest's own MD5 is that of the filled-in text, so it can be taken only after the
    // asset hashes are in place.
    EXPECT_EQ(area.Manifest().md5, Common::Md5Hex(manifest));
    EXPECT_EQ(area.DramaFilePath(), "d.bin");
    EXPECT_EQ(area.FindByHash(Common::Md5Hex("drama"))->path, "d.bin");
    // The catalog lies in the same folder but is not among the files that can be fetched.
    EXPECT_FALSE(area.Find("catalog.json"));
    EXPECT_EQ(log.CountOf("INFO"), 1u);  // gone.png
}

// What a client sent reaches the log, and the terminal it is copied to, with every control
// character and every byte that is no UTF-8 escaped.
TEST(ServerLog, ClientBytesAreWrittenWithControlCharactersEscaped) {
    struct Case {
        std::string where;
        std::string what;
        std::string line;
    };
    const Case cases[] = {
        {"GET /plain", "all fine", "INFO GET /plain: all fine"},
        {"GET /\x1b[2J\x1b]0;owned\x07", "x", "INFO GET /\\x1b[2J\\x1b]0;owned\\x07: x"},
        {"GET /a", "line\r\nnext\ttab\x7f", "INFO GET /a: line  next\\x09tab\\x7f"},
        {"GET /\r\n", "", "INFO GET /\\x0d\\x0a: "},
        {"GET /\xc2\x9b"
         "31m",
         "\xc2\x85", "INFO GET /\\u009b31m: \\u0085"},
        {"GET /\x9b\xff\xc0\xaf", "\xed\xa0\x80", "INFO GET /\\x9b\\xff\\xc0\\xaf: \\xed\\xa0\\x80"},
        {"GET /Grüße", "ok \xe2\x9c\x93 \xf0\x9f\x8e\x8f", "INFO GET /Grüße: ok \xe2\x9c\x93 \xf0\x9f\x8e\x8f"},
        {"GET /cut\xe2\x9c", "", "INFO GET /cut\\xe2\\x9c: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream echo;
        ServerLog log(&echo);
        log.Info(c.where, c.what);
        // One call must stay one line, even when the text holds line breaks.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], c.line);
        EXPECT_EQ(echo.str(), c.line + "\n");
    }
}

// The language picks the file `manifest-<language>.xml`. Its asset has no hash attribute at all,
// so loading has to add one rather than replace it.
TEST(ContentArea, ALanguageWithAManifestOfItsOwnGetsIt) {
    auto dir = FreshDir("content-languages");
    std::ofstream(dir / "manifest.xml") << "<manifest data=\"d.bin\"><episodes/></manifest>";
    std::ofstream(dir / "manifest-ja.xml") << "<manifest data=\"ja/d.bin\"><episodes><episode><assets>"
                                              "<asset path=\"ja/d.bin\"/></assets><chapters/></episode></episodes>"
                                              "</manifest>";
    std::filesystem::create_directories(dir / "ja");
    std::ofstream(dir / "d.bin") << "drama";
    std::ofstream(dir / "ja" / "d.bin") << "ドラマ";
    ServerLog log;
    ContentArea area;
    auto read = area.Load(dir, log);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(area.ManifestFor("ja").path, "manifest-ja.xml");
    EXPECT_NE(area.Read(area.ManifestFor("ja"))->find("hash=\"" + Common::Md5Hex("ドラマ") + "\""), std::string::npos);
    // Any other language, and none, get the folder's manifest; the drama file is its.
    EXPECT_EQ(area.ManifestFor("en").path, "manifest.xml");
    EXPECT_EQ(area.ManifestFor("").path, "manifest.xml");
    EXPECT_EQ(area.DramaFilePath(), "d.bin");
    // A language's manifest can be found by its hash like the files it lists.
    EXPECT_EQ(area.FindByHash(area.ManifestFor("ja").md5)->path, "manifest-ja.xml");
    EXPECT_EQ(log.CountOf("INFO"), 0u);
}

TEST(UserStates, SaveAndLoadKeepEverything) {
    auto file = FreshDir("state") / "state.json";
    UserStates states;
    Account& a = states.Create("u");
    a.password_sha256 = "ab";
    a.ruby = 7;
    a.nicknames[1] = "Ren";
    Records::SaveSlot slot;
    slot.chapter_id = 4;
    slot.data = "{}";
    a.saves.push_back(slot);
    a.local_purchases["1/2/0/k"] = 2;
    a.transactions = {"t1"};
    // The owner of a transaction is looked up through the states, not through the account, so the
    // id is entered in both places.
    states.RecordTransaction("t1", "u");
    std::string error;
    ASSERT_TRUE(states.Save(file, &error)) << error;
    UserStates loaded;
    auto read = loaded.Load(file);
    ASSERT_TRUE(read) << read.error();
    const Account* b = loaded.Find("u");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ruby, 7);
    EXPECT_EQ(b->nicknames.at(1), "Ren");
    ASSERT_EQ(b->saves.size(), 1u);
    EXPECT_EQ(b->saves[0].chapter_id, 4);
    EXPECT_EQ(b->saves[0].data, "{}");
    EXPECT_EQ(b->local_purchases.at("1/2/0/k"), 2);
    EXPECT_EQ(loaded.TransactionOwner("t1"), "u");

    // The text is well-formed JSON, but `ruby` is a string where a number belongs. Such a file
    // must be refused as a whole.
    std::ofstream(file) << "{\"format\": 1, \"users\": {\"u\": {\"ruby\": \"many\"}}}";
    auto refused = loaded.Load(file);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("not a state file"), std::string::npos);
    EXPECT_TRUE(loaded.Find("u")) << "a failed load keeps what was there";
}

// The secret file ends in a line break that must not become part of the secret. The test makes
// neither "c" nor "poor.json": parsing takes the names without needing the files. `--now 100`
// turns into a clock function that returns 100.
TEST(CommandLine, ReadsEveryOptionAndHelpNamesThem) {
    auto secret = FreshDir("secret") / "secret";
    std::ofstream(secret) << "s3\n";
    auto parsed = ParseCommandLine({"--port", "0", "--content", "c", "--catalog", "poor.json", "--state", "s.json",
                                    "--fault", "garbage@login", "--client-secret-file", secret.string(), "--package",
                                    "a.b", "--analytics-off", "--protocol-texts", "--now", "100", "--quiet"});
    ASSERT_TRUE(parsed) << parsed.error();
    const CommandLine& line = *parsed;
    EXPECT_EQ(line.server.contentDir, "c");
    EXPECT_EQ(line.server.catalogFile, "poor.json");
    EXPECT_EQ(line.server.faults.size(), 1u);
    EXPECT_EQ(line.server.clientSecret, "s3");
    EXPECT_EQ(line.server.clock(), 100);
    EXPECT_TRUE(line.quiet && line.server.analyticsOff && line.server.protocolTexts);
    // In order: a port above 65535, a fault without a target, an unknown option, and two options
    // whose value is missing.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--port", "70000"}, {"--fault", "x"}, {"--what"}, {"--state"}, {"--catalog"}}) {
        EXPECT_FALSE(ParseCommandLine(bad)) << bad[0];
    }
    std::string help = HelpText();
    for (const char* option : {"--port", "--content", "--catalog", "--state", "--fault", "--client-secret-file",
                               "--package", "--analytics-off", "--protocol-texts", "--now", "--quiet", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace Taleweave::Tools
