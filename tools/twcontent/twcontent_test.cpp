/*
 * Runs the built tool as a child process on files in a scratch folder and checks its exit code,
 * its two output streams and the files it leaves. A test writes its inputs with Put, calls Run,
 * then reads results with Text or FileBytes, or from out_ and err_, which the next Run overwrites.
 * The library functions for the JSON form and the image serve as a second source of expected
 * values, and the float test uses them directly without the tool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/stored_value.h"
#include "tools/testing/child_process.h"
#include "tools/testing/scratch_dir.h"
#include "tools/twcontent/content_json.h"

namespace Taleweave::Tools {
namespace {

namespace fs = std::filesystem;
using Common::Compression;
using Common::StoredObject;
using Common::StoredValue;
using Bytes = std::vector<std::uint8_t>;

// The image that packing kPointJson without compression has to give byte for byte, and also an
// input for unpack. It and kPointJson describe the same graph, so they can only be changed
// together.
const Bytes kPointImage = {0x54, 0x42, 0x53, 0x44, 0x02, 0x00, 0x25, 0x00, 0x00, 0x00, 0x96, 0x9F, 0x33,
                           0x4F, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x44, 0x65, 0x6D, 0x6F, 0x2E, 0x50, 0x6F,
                           0x69, 0x6E, 0x74, 0x02, 0x05, 0x6C, 0x61, 0x62, 0x65, 0x6C, 0x01, 0x78, 0x00,
                           0x00, 0x00, 0x00, 0x00, 0xFA, 0x01, 0x61, 0xF8, 0x03, 0x00, 0x00, 0x00};

// Compared with unpack's output character by character, so the two-space indent and the newline at
// the end are part of what is tested.
const char* kPointJson = R"({
  "root": {
    "$type": "Demo.Point",
    "label": "a",
    "x": 3
  }
}
)";

class TwcontentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tool = std::getenv("TWCONTENT");
        // A fatal failure in SetUp keeps the test body from running, and it leaves before a null
        // pointer could be assigned to the string below.
        ASSERT_NE(tool, nullptr) << "TWCONTENT names the tool";
        tool_ = tool;
    }
    // Runs the tool; its standard output goes to out_, its standard error to err_.
    int Run(std::vector<std::string> args) {
        // The tool's path goes in front, so tests list only the arguments that follow the program
        // name.
        args.insert(args.begin(), tool_);
        Testing::ChildOutcome outcome = Testing::RunToEnd(std::move(args), dir_);
        err_ = std::move(outcome.err);
        out_ = std::move(outcome.out);
        return outcome.exitCode;
    }
    static std::string Text(const fs::path& p) { return Testing::ReadText(p); }
    // Each char is converted to an unsigned byte, so values above 0x7F compare correctly: a char
    // of -6 becomes 0xFA.
    static Bytes FileBytes(const fs::path& p) {
        const std::string t = Text(p);
        return {t.begin(), t.end()};
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next Run. Binary mode keeps the bytes as given.
    void Put(const fs::path& p, std::string_view text) const { std::ofstream(p, std::ios::binary) << text; }
    void Put(const fs::path& p, const Bytes& bytes) const {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Has to stay declared before dir_, which is initialised from it.
    Testing::ScratchDir scratch_ = Testing::ScratchDir::ForThisTest("tw_twcontent_");
    fs::path dir_ = scratch_.Path();
    std::string tool_;
    std::string err_;
    std::string out_;
};

TEST_F(TwcontentTest, RoundTripsTheFormatExampleByteForByte) {
    Put(dir_ / "point.json", kPointJson);
    // Compression is turned off because the expected bytes hold the payload as it is; the default
    // would pack it.
    ASSERT_EQ(Run({"pack", (dir_ / "point.json").string(), (dir_ / "point.bin").string(), "--compression", "none"}), 0)
        << err_;
    EXPECT_EQ(FileBytes(dir_ / "point.bin"), kPointImage);

    // Unpack starts from the given image and not from the one just packed, so a mistake that pack
    // and unpack share cannot cancel itself out.
    Put(dir_ / "given.bin", kPointImage);
    ASSERT_EQ(Run({"unpack", (dir_ / "given.bin").string(), (dir_ / "back.json").string()}), 0) << err_;
    EXPECT_EQ(Text(dir_ / "back.json"), kPointJson);
    ASSERT_EQ(Run({"unpack", (dir_ / "given.bin").string(), "-"}), 0);
    EXPECT_EQ(out_, kPointJson);
}

// A chapter of 2,000 commands of mixed classes, with many repeated texts.
StoredValue ChapterGraph() {
    StoredValue::List commands;
    const char* speakers[] = {"Ann", "Ben", "Cleo", "Narrator"};
    // The remainder of i by 4 picks the class, which gives 500 commands of each. Every command of
    // one class lists the same members in the same order, since a graph whose objects of one type
    // differ in members is refused.
    for (int i = 0; i < 2000; ++i) {
        const std::string id = "cmd" + std::to_string(i);
        // A quarter is exact in binary, so the start times from 0 to 499.75 carry no rounding.
        const float start = static_cast<float>(i) * 0.25f;
        switch (i % 4) {
            case 0:
                // Here i is a multiple of 4, so i % 500 takes 125 values (0, 4, ... 496) and each
                // line of text occurs four times. The empty "voice" puts a null member into the
                // graph.
                commands.emplace_back(StoredObject{"Taleweave.Player.Commands.UI.Text",
                                                   {{"id", id},
                                                    {"startTime", start},
                                                    {"speaker", speakers[i % 3]},
                                                    {"text", "Line " + std::to_string(i % 500)},
                                                    {"voice", StoredValue()}}});
                break;
            case 1:
                // Thirds and 0.3 have no exact float, so they test the decimal text form, while
                // "easing" is an integer from 0 to 22. As i % 4 is 1 in this case, the target is
                // the same text each time.
                commands.emplace_back(StoredObject{"Taleweave.Player.Commands.Scene2D.Move",
                                                   {{"id", id},
                                                    {"startTime", start},
                                                    {"target", speakers[i % 4]},
                                                    {"x", static_cast<float>(i % 7) / 3.0f},
                                                    {"y", -1.5f},
                                                    {"duration", 0.3f},
                                                    {"easing", i % 23}}});
                break;
            case 2:
                // "loop" is the integer 0 beside float members; the round trip must not turn one
                // kind into the other.
                commands.emplace_back(StoredObject{
                    "Taleweave.Player.Commands.Audio.PlaySE",
                    {{"id", id}, {"startTime", start}, {"clip", "se/click"}, {"volume", 0.8f}, {"loop", 0}}});
                break;
            default:
                // The dictionary mixes text and integer keys, and text and float values, which a
                // plain JSON object could not hold; the form writes it as a list of pairs.
                commands.emplace_back(StoredObject{
                    "Taleweave.Player.Commands.UI.Choice",
                    {{"id", id},
                     {"startTime", start},
                     {"options", StoredValue::List{"Go left", "Go right", "Wait"}},
                     {"jumps", StoredValue::Dictionary{{"Go left", "cmd0"}, {"Go right", "cmd4"}, {7, 1.25f}}}}});
        }
    }
    // The commands sit three levels down, inside a state inside a list of the chapter, so nested
    // objects and lists are covered too.
    StoredValue state = StoredObject{"Taleweave.Player.Chapter+CommandState", {{"id", "main"}, {"commands", commands}}};
    return StoredObject{"Taleweave.Player.Chapter",
                        {{"id", "ep1-ch1"},
                         {"states", StoredValue::List{state}},
                         {"modules", StoredValue::Dictionary{{"Scene2D", "scenes/ep1.bin"}}}}};
}

TEST_F(TwcontentTest, RoundTripsAChapterSizedGraphUnderEveryCompression) {
    const StoredValue chapter = ChapterGraph();
    Put(dir_ / "chapter.json", ToContentJson(chapter));
    // The last entry passes no flag at all and expects raw DEFLATE, which pins the default.
    const std::pair<const char*, Compression> modes[] = {{"none", Compression::NoCompression},
                                                         {"zlib", Compression::ZlibCompression},
                                                         {"deflate", Compression::DeflateCompression},
                                                         {nullptr, Compression::DeflateCompression}};
    for (const auto& [flag, compression] : modes) {
        std::vector<std::string> args = {"pack", (dir_ / "chapter.json").string(), (dir_ / "chapter.bin").string()};
        if (flag) {
            args.emplace_back("--compression");
            args.emplace_back(flag);
        }
        ASSERT_EQ(Run(args), 0) << err_;
        const Bytes image = FileBytes(dir_ / "chapter.bin");
        // The byte at index 5 stores the compression mode, so this proves that the flag reached
        // the writer.
        EXPECT_EQ(image[5], static_cast<std::uint8_t>(compression));
        // The graph that went through JSON and the tool must give the same bytes as the graph
        // stored directly. That fails if the text form changes a number's kind, a member's order
        // or a null.
        EXPECT_EQ(image, *Common::WriteStoredValue(chapter, compression));
        ASSERT_EQ(Run({"unpack", (dir_ / "chapter.bin").string(), (dir_ / "back.json").string()}), 0) << err_;
        // The graphs are compared here, not the JSON texts.
        EXPECT_EQ(FromContentJson(Text(dir_ / "back.json")).value(), chapter);
    }
}

TEST_F(TwcontentTest, FloatsSurviveTheTextForm) {
    // Picked for the places where a decimal form can lose something: fractions without an exact
    // float, the sign of zero, the smallest subnormal, both ends of the range, 2 to the power 24,
    // and the three values JSON has no number for.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            16777216.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e-10f,
                            2.0f};
    StoredValue::List list;
    for (const float f : values) list.emplace_back(f);
    const StoredValue root(list);
    const std::string json = ToContentJson(root);
    // A whole float must keep its decimal point. Written as "2" it would be read back as an
    // integer.
    EXPECT_NE(json.find("2.0"), std::string::npos);
    // NaN never equals itself as a float, so this can hold only because stored values are not
    // compared with the plain float operator.
    EXPECT_EQ(FromContentJson(json).value(), root);  // bit for bit, NaN and -0 included
    // The spelling decides the kind: 7 is an integer and 7.0 a float. The "$float" wrapper makes a
    // float of a number written without a point, and true is read as the integer 1.
    EXPECT_EQ(*FromContentJson(R"({"root": 7})").value().AsInt(), 7);
    EXPECT_EQ(*FromContentJson(R"({"root": 7.0})").value().AsFloat(), 7.0f);
    EXPECT_EQ(*FromContentJson(R"({"root": {"$float": 7}})").value().AsFloat(), 7.0f);
    EXPECT_EQ(*FromContentJson(R"({"root": true})").value().AsInt(), 1);
}

TEST_F(TwcontentTest, BadInputGivesAClearErrorAndNoOutput) {
    // `expected` is a part of the message, with the place of the fault where there is one:
    // "root[1].m" is member m of the second list item. 3000000000 is above the largest signed
    // 32-bit integer, 2147483647, and 1e39 is above the largest float, about 3.4e38.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {"{", "not JSON"},
        {R"({"root": {"x": 1}})", "root: an object needs \"$type\""},
        {R"({"root": [1, {"$type": "A", "m": 3000000000}]})", "root[1].m: the integer 3000000000 does not fit 32 bits"},
        {R"({"root": 1e39})", "does not fit a 32-bit float"},
        {R"({"root": {"$dict": [[1]]}})", "root.$dict[0]: a pair is [key, value]"},
        {R"({"root": {"$type": "A", "$oops": 1}})", "unknown key \"$oops\""},
        {R"({"root": [{"$type": "A", "a": 1}, {"$type": "A", "b": 1}]})", "objects of type A list different members"},
        {R"({"other": 1})", "the document is {\"root\": value}"},
    };
    for (const auto& c : cases) {
        Put(dir_ / "bad.json", c.json);
        // Clears the target first, so that the check below speaks about this case alone.
        fs::remove(dir_ / "bad.bin");
        EXPECT_EQ(Run({"pack", (dir_ / "bad.json").string(), (dir_ / "bad.bin").string()}), 1) << c.json;
        EXPECT_NE(err_.find(c.expected), std::string::npos) << err_;
        EXPECT_FALSE(fs::exists(dir_ / "bad.bin"));
    }
    Put(dir_ / "bad.bin", std::string_view("not an image at all"));
    EXPECT_EQ(Run({"unpack", (dir_ / "bad.bin").string(), (dir_ / "out.json").string()}), 1);
    EXPECT_NE(err_.find("bad.bin: not a stored object image"), std::string::npos) << err_;
    Bytes cut = kPointImage;
    // Only the end is cut off. The start stays valid, so the tool gets past the check for an
    // object image and fails inside the data instead.
    cut.resize(cut.size() - 2);
    Put(dir_ / "cut.bin", cut);
    EXPECT_EQ(Run({"unpack", (dir_ / "cut.bin").string(), (dir_ / "out.json").string()}), 1);
    EXPECT_NE(err_.find("data ends before a value is complete"), std::string::npos) << err_;
    // Covers both failed unpack runs above, which were given the same target.
    EXPECT_FALSE(fs::exists(dir_ / "out.json"));
    // Neither file exists, but the compression name is checked first. The exit code is 1, for a
    // bad value, while the unknown command below gives 2 with the usage text.
    EXPECT_EQ(Run({"pack", "x.json", "y.bin", "--compression", "lzma"}), 1);
    EXPECT_EQ(Run({"frobnicate"}), 2);
}

TEST_F(TwcontentTest, FileProblemsSayWhy) {
    Put(dir_ / "in.json", kPointJson);
    Put(dir_ / "in.bin", kPointImage);
    fs::create_directories(dir_ / "folder");
    Put(dir_ / "locked.json", kPointJson);
    fs::permissions(dir_ / "locked.json", fs::perms::none);
    fs::create_directories(dir_ / "sealed");
    // The folder can be listed and entered but not written to, so the failure comes from creating
    // a file in it and not from finding it.
    fs::permissions(dir_ / "sealed", fs::perms::owner_read | fs::perms::owner_exec);
    const bool root = ::geteuid() == 0;  // permissions do not stop root
    const std::string d = dir_.string();
    const struct {
        std::vector<std::string> args;
        std::string expected;
        // Set for the cases that depend on permissions. The default lets the other rows leave it
        // out.
        bool skipAsRoot = false;
    } cases[] = {
        {{"pack", d + "/missing.json", d + "/out.bin"}, "cannot read " + d + "/missing.json: no such file"},
        {{"pack", d + "/folder", d + "/out.bin"}, "cannot read " + d + "/folder: it is a folder"},
        {{"pack", d + "/locked.json", d + "/out.bin"}, "cannot read " + d + "/locked.json: Permission denied", true},
        {{"pack", d + "/in.json", d + "/folder"}, "cannot write " + d + "/folder: it is a folder"},
        {{"pack", d + "/in.json", d + "/nowhere/out.bin"},
         "cannot write " + d + "/nowhere/out.bin: the folder " + d + "/nowhere does not exist"},
        {{"pack", d + "/in.json", d + "/sealed/out.bin"},
         "cannot write " + d + "/sealed/out.bin: Permission denied",
         true},
        {{"unpack", d + "/missing.bin", d + "/out.json"}, "cannot read " + d + "/missing.bin: no such file"},
        {{"unpack", d + "/in.bin", d + "/folder"}, "cannot write " + d + "/folder: it is a folder"},
        {{"pack", d + "/in.json", d + "/in.json"}, "will not write " + d + "/in.json over its own input"},
        {{"unpack", d + "/in.bin", d + "/../" + dir_.filename().string() + "/in.bin"}, "over its own input"},
    };
    // The last row reaches the input by another spelling, through the parent folder and back, so
    // it passes only if paths are resolved before they are compared.
    for (const auto& c : cases) {
        if (c.skipAsRoot && root) continue;
        EXPECT_EQ(Run(c.args), 1) << c.expected;
        EXPECT_NE(err_.find(c.expected), std::string::npos) << err_;
        // One newline means one line: the reason alone, without the usage text or a second
        // message.
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    }
    // The inputs are untouched.
    EXPECT_EQ(Text(dir_ / "in.json"), kPointJson);
    EXPECT_EQ(FileBytes(dir_ / "in.bin"), kPointImage);
    // Deleting entries from a folder needs write permission on it, so the seal is lifted before
    // the test ends.
    fs::permissions(dir_ / "sealed", fs::perms::owner_all);

    // Nesting past the limit names the start and the end of the path, not all of it.
    std::string deep = R"({"root": )";
    // 300 nested lists go past the reader's depth limit. The brackets are balanced, so the text is
    // valid JSON and depth is the only thing wrong with it.
    for (int i = 0; i < 300; ++i) deep += "[";
    for (int i = 0; i < 300; ++i) deep += "]";
    deep += "}";
    Put(dir_ / "deep.json", deep);
    EXPECT_EQ(Run({"pack", d + "/deep.json", d + "/deep.bin"}), 1);
    EXPECT_NE(err_.find("nested too deeply"), std::string::npos) << err_;
    // Spelled out in full, 300 steps of "[0]" would take 900 characters, so a message under 300
    // shows that the path was shortened.
    EXPECT_LT(err_.size(), 300u) << err_;
}

// A small drama: two episodes, the second with a chapter whose paths need escaping.
std::string DramaJson(const std::string& firstChapter, const std::string& secondThumbnail = "\"b.png\"") {
    // Both parameters are pasted in as raw JSON, which is why the default thumbnail carries its
    // own quotes. The chapter goes into the first episode; the second has an empty chapter list.
    return R"({"root": {"$type": "D", "episodes": [
      {"$type": "E", "chapters": [)" +
           firstChapter + R"(], "thumbnail": "a.png"},
      {"$type": "E", "chapters": [], "thumbnail": )" +
           secondThumbnail + R"(}]}})";
}
// The ampersand has to come out escaped in the XML.
const std::string kChapter =
    R"({"$type": "C", "assets": ["x&y.png"], "modules": {"$dict": [["Scene2D", "e1/scene.bin"]]}, "path": "e1/c.bin"})";

TEST_F(TwcontentTest, ManifestListsTheDramaFilesByPath) {
    Put(dir_ / "drama.json", DramaJson(kChapter));
    // The drama file is listed once, with the first episode. A chapter's assets hold its commands,
    // then its module files, then its own assets, all with their stored names, while the
    // attributes "path" and "canvas" turn "e1/c.bin" and "e1/scene.bin" into their .json names. An
    // empty chapter list becomes a single closed tag.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<manifest data=\"d/drama.bin\">\n"
        "  <episodes>\n"
        "    <episode>\n"
        "      <assets>\n"
        "        <asset path=\"d/drama.bin\"/>\n"
        "        <asset path=\"a.png\"/>\n"
        "      </assets>\n"
        "      <chapters>\n"
        "        <chapter path=\"e1/c.json\" canvas=\"e1/scene.json\">\n"
        "          <assets>\n"
        "            <asset path=\"e1/c.bin\"/>\n"
        "            <asset path=\"e1/scene.bin\"/>\n"
        "            <asset path=\"x&amp;y.png\"/>\n"
        "          </assets>\n"
        "        </chapter>\n"
        "      </chapters>\n"
        "    </episode>\n"
        "    <episode>\n"
        "      <assets>\n"
        "        <asset path=\"b.png\"/>\n"
        "      </assets>\n"
        "      <chapters/>\n"
        "    </episode>\n"
        "  </episodes>\n"
        "</manifest>\n";
    ASSERT_EQ(Run({"manifest", (dir_ / "drama.json").string(), "d/drama.bin", (dir_ / "manifest.xml").string()}), 0)
        << err_;
    EXPECT_EQ(Text(dir_ / "manifest.xml"), expected);
    // The stored drama file gives the same manifest.
    ASSERT_EQ(Run({"pack", (dir_ / "drama.json").string(), (dir_ / "drama.bin").string()}), 0) << err_;
    // The input is now the packed image, but the served path is the same text, so the output must
    // not differ.
    ASSERT_EQ(Run({"manifest", (dir_ / "drama.bin").string(), "d/drama.bin", "-"}), 0) << err_;
    EXPECT_EQ(out_, expected);
}

TEST_F(TwcontentTest, TranslateReplacesTheTableStringsAndNamesTheLinesItLacks) {
    // "Mira" appears as a member's value, as a dictionary value and as an object key, and only the
    // first two may change. The empty title must be neither replaced nor named.
    Put(dir_ / "chapter.json", R"({"root": {"$type": "Demo.Line", "speaker": "Mira", "text": "Hello",
        "title": "", "path": "ep1/c.bin", "vars": {"$dict": [["name", "Mira"]]},
        "choices": [{"$type": "Demo.Choice", "text": "Go on"}], "Mira": 1}})");
    // The entry for "Demo.Line" matches the root's "$type", so a walk that did not skip type names
    // would be caught.
    Put(dir_ / "table.json", R"({"strings": {"Mira": "ミラ", "Hello": "こんにちは", "ep1/c.bin": "ja/ep1/c.bin",
        "Demo.Line": "never a type"}})");
    ASSERT_EQ(Run({"translate", (dir_ / "chapter.json").string(), (dir_ / "table.json").string(),
                   (dir_ / "ja.json").string()}),
              0)
        << err_;
    const nlohmann::json out = nlohmann::json::parse(Text(dir_ / "ja.json"));
    const nlohmann::json& root = out["root"];
    EXPECT_EQ(root["$type"], "Demo.Line");
    EXPECT_EQ(root["speaker"], "ミラ");
    EXPECT_EQ(root["text"], "こんにちは");
    EXPECT_EQ(root["title"], "");
    // "path" is not among the members named when the table lacks them, but it is still replaced
    // when the table holds its value.
    EXPECT_EQ(root["path"], "ja/ep1/c.bin");
    EXPECT_EQ(root["vars"]["$dict"][0][1], "ミラ");
    // Dictionary pairs are plain arrays in the JSON, so their keys are looked up as well. "name"
    // stays because the table lacks it, and it goes unnamed because its nearest object key is
    // "$dict". The exact match on err_ below also checks that.
    EXPECT_EQ(root["vars"]["$dict"][0][0], "name");
    EXPECT_EQ(root["Mira"], 1);  // keys are not strings of the form
    EXPECT_EQ(root["choices"][0]["text"], "Go on");
    // What a reader reads and the table lacks is kept, and named.
    EXPECT_EQ(err_, "twcontent: " + (dir_ / "chapter.json").string() + ": no translation in " +
                        (dir_ / "table.json").string() + " for \"Go on\"\n");

    Put(dir_ / "bad.json", R"({"texts": {}})");
    // The table is valid JSON but has "texts" in place of "strings", so the refusal comes from the
    // check of its form and not from the parser.
    EXPECT_EQ(
        Run({"translate", (dir_ / "chapter.json").string(), (dir_ / "bad.json").string(), (dir_ / "ja.json").string()}),
        1);
    EXPECT_NE(err_.find("a translation table is {\"strings\""), std::string::npos) << err_;
}

TEST_F(TwcontentTest, ManifestRefusesADramaItCannotList) {
    // Each message has to lead to the exact spot, counted from zero: "episodes[1].thumbnail"
    // belongs to the second episode. Two of the cases are paths that leave the content folder, one
    // through ".." and one by being absolute.
    const struct {
        std::string json;
        std::string dramaPath;
        std::string expected;
    } cases[] = {
        {R"({"root": {"$type": "D", "episodes": []}})", "drama.bin", "root.episodes: no episode"},
        {R"({"root": {"$type": "D"}})", "drama.bin", "root: no member \"episodes\""},
        {DramaJson(kChapter), "../drama.bin", "\"../drama.bin\" is not a relative path inside the content folder"},
        {DramaJson(kChapter, "\"/etc/passwd\""), "drama.bin", "root.episodes[1].thumbnail: \"/etc/passwd\""},
        {DramaJson(R"({"$type": "C", "assets": [], "modules": {"$dict": []}, "path": "c.bin"})"), "drama.bin",
         "root.episodes[0].chapters[0].modules: no \"Scene2D\" module"},
        {DramaJson(R"({"$type": "C", "assets": [3], "modules": {"$dict": [["Scene2D", "s.bin"]]}, "path": "c.bin"})"),
         "drama.bin", "root.episodes[0].chapters[0].assets[0]: not a text"},
        {DramaJson(R"({"$type": "C", "assets": [], "modules": {"$dict": [["Scene2D", "s.bin"]]}, "path": ""})"),
         "drama.bin", "root.episodes[0].chapters[0].path: empty"},
    };
    for (const auto& c : cases) {
        Put(dir_ / "drama.json", c.json);
        EXPECT_EQ(Run({"manifest", (dir_ / "drama.json").string(), c.dramaPath, (dir_ / "manifest.xml").string()}), 1)
            << c.expected;
        EXPECT_NE(err_.find(c.expected), std::string::npos) << err_;
        // No case may create the manifest, so the file needs no removal between rounds; one left
        // by an earlier case would fail here too.
        EXPECT_FALSE(fs::exists(dir_ / "manifest.xml"));
    }
    // Without the output path there are three words instead of four, which is a usage error and
    // not a failed run.
    EXPECT_EQ(Run({"manifest", (dir_ / "drama.json").string(), "drama.bin"}), 2);
}

TEST_F(TwcontentTest, HelpExplainsTheForm) {
    ASSERT_EQ(Run({"--help"}), 0);
    // "$dict", "$float" and "32-bit float" do not occur in the usage text, so finding them shows
    // that the description of the JSON form is printed after it.
    for (const char* word :
         {"pack", "unpack", "manifest", "--compression", "$type", "$dict", "$float", "32-bit float"}) {
        EXPECT_NE(out_.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace Taleweave::Tools
