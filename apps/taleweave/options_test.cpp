/*
 * Checks the command line's parsing, its messages, the server address rules and the help text by
 * calling the functions directly, without starting the app. Most tests are tables: a row holds the
 * arguments and the expected fields or the exact message, and one loop runs them all. Messages are
 * compared whole, so rewording one, or changing a limit it quotes, means changing the rows here
 * too. The help is only searched for phrases it must hold.
 */
#include "apps/taleweave/options.h"

#include <gtest/gtest.h>

namespace Taleweave::App {
namespace {

TEST(CommandLine, GoodCommandLines) {
    // A row lists the whole expected outcome, not only what its arguments change, so an option
    // that disturbed another of these fields would show up.
    struct Case {
        std::vector<std::string_view> args;
        bool help, headless;
        std::optional<int64_t> frames;
        std::string screenshot;
        int width, height;
        std::string input;
        // Last and with a default, so that rows without --content can leave it out.
        std::string content = "";
    } cases[] = {
        {{}, false, false, std::nullopt, "", 540, 960, ""},
        {{"--help"}, true, false, std::nullopt, "", 540, 960, ""},
        {{"-h", "--headless"}, true, true, std::nullopt, "", 540, 960, ""},
        {{"--headless", "--frames", "3", "--screenshot", "out dir"}, false, true, 3, "out dir", 540, 960, ""},
        {{"--frames=120", "--size=720x1280"}, false, false, 120, "", 720, 1280, ""},
        {{"--size", "16x8192", "--input", "taps.txt"}, false, false, std::nullopt, "", 16, 8192, "taps.txt"},
        {{"--frames", "1000000000"}, false, false, 1000000000, "", 540, 960, ""},
        // The last of a repeated option wins.
        {{"--frames", "2", "--frames", "5"}, false, false, 5, "", 540, 960, ""},
        // A value may itself start with dashes when given after the option.
        {{"--screenshot", "--odd"}, false, false, std::nullopt, "--odd", 540, 960, ""},
        {{"--content", "content/demo", "--headless"}, false, true, std::nullopt, "", 540, 960, "", "content/demo"},
        {{"--content=my story"}, false, false, std::nullopt, "", 540, 960, "", "my story"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        // The first row has no arguments, so args[0] may not be read for it.
        const std::string label = c.args.empty() ? "(none)" : std::string(c.args[0]);
        // Ends the test on a failure, because the lines below reach into the parsed options, which
        // a failed result does not have.
        ASSERT_TRUE(parsed) << label << ": " << parsed.error();
        EXPECT_EQ(parsed->help, c.help) << label;
        EXPECT_EQ(parsed->headless, c.headless) << label;
        // Compares optionals, so "no --frames given" is told apart from any number.
        EXPECT_EQ(parsed->frames, c.frames) << label;
        EXPECT_EQ(parsed->screenshotDir, c.screenshot) << label;
        EXPECT_EQ(parsed->width, c.width) << label;
        EXPECT_EQ(parsed->height, c.height) << label;
        EXPECT_EQ(parsed->inputFile, c.input) << label;
        EXPECT_EQ(parsed->contentDir, c.content) << label;
    }
}

// The rows sit close to the limits: 0 and 1000000001 frames, sides of 15 and 8193. The 23-digit
// number does not even fit 64 bits, so it fails in the conversion itself and not in the range
// check, yet has to give the same message. "+540x960" fails because the number parser takes no
// plus sign.
TEST(CommandLine, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        {{"-x"}, "unknown option -x"},
        {{"story.dat"}, "unexpected argument story.dat"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000000000, not \"0\""},
        {{"--frames", "-4"}, "--frames needs a whole number from 1 to 1000000000, not \"-4\""},
        {{"--frames", "3.5"}, "--frames needs a whole number from 1 to 1000000000, not \"3.5\""},
        {{"--frames", "1000000001"}, "--frames needs a whole number from 1 to 1000000000, not \"1000000001\""},
        {{"--frames", "99999999999999999999999"},
         "--frames needs a whole number from 1 to 1000000000, not \"99999999999999999999999\""},
        {{"--frames="}, "--frames needs a whole number from 1 to 1000000000, not \"\""},
        {{"--size", "540"}, "--size needs WIDTHxHEIGHT with each side from 16 to 8192, not \"540\""},
        {{"--size", "540x"}, "--size needs WIDTHxHEIGHT with each side from 16 to 8192, not \"540x\""},
        {{"--size", "15x960"}, "--size needs WIDTHxHEIGHT with each side from 16 to 8192, not \"15x960\""},
        {{"--size", "540x8193"}, "--size needs WIDTHxHEIGHT with each side from 16 to 8192, not \"540x8193\""},
        {{"--size", "540X960"}, "--size needs WIDTHxHEIGHT with each side from 16 to 8192, not \"540X960\""},
        {{"--size", "+540x960"}, "--size needs WIDTHxHEIGHT with each side from 16 to 8192, not \"+540x960\""},
        {{"--screenshot="}, "--screenshot needs a non-empty value"},
        {{"--input"}, "--input needs a value"},
        {{"--content"}, "--content needs a value"},
        {{"--content="}, "--content needs a non-empty value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--help=1"}, "--help takes no value"},
    };
    for (const Case& c : cases) {
        // Every row has at least one argument, so args[0] can serve as its label.
        EXPECT_EQ(ParseCommandLine(c.args).error(), c.error) << c.args[0];
    }
}

// Sets the options by hand, without parsing, to try both modes with and without a limit. A given
// limit has to win in both, even where it is smaller than the headless default.
TEST(CommandLine, FrameLimitDefaultsDependOnTheMode) {
    CommandLineOptions options;
    EXPECT_EQ(options.FrameLimit(false), 0);
    EXPECT_EQ(options.FrameLimit(true), kHeadlessFrames);
    options.frames = 3;
    EXPECT_EQ(options.FrameLimit(false), 3);
    EXPECT_EQ(options.FrameLimit(true), 3);
}

TEST(CommandLine, HelpDescribesEveryOption) {
    const std::string help = HelpText("taleweave");
    // rfind with position 0 can match only at the very start, so this asks whether the help begins
    // with the usage line.
    EXPECT_EQ(help.rfind("Usage: taleweave [options]\n", 0), 0u);
    for (const char* option :
         {"--help", "--headless", "--frames N", "--screenshot DIR", "--size WxH", "--input FILE", "--content DIR"}) {
        // The phrases include the placeholder, as in "--frames N", so renaming the placeholder in
        // the help fails here as well.
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // And every environment variable the app reads.
    for (const char* variable : {"TW_HOME", "TW_FONT_PATH", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                                 "TW_SERVICE_CONFIG", "TMPDIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
        EXPECT_NE(help.find(variable), std::string::npos) << variable;
    }
    // Every step an input script may hold, and every exit status.
    for (const char* step :
         {"tap PATH", "tap PATH at FX FY", "tap at X Y", "press KEY", "wait PATH", "wait text PATH TEXT",
          "wait frames N", "wait seconds S", "expect PATH TEXT", "expect clipboard TEXT", "pause, resume",
          "screenshot NAME", "check NAME", "frame N down X Y"}) {
        // A phrase has to stand in the help without a line break inside it, so rewrapping that
        // text can fail this check.
        EXPECT_NE(help.find(step), std::string::npos) << step;
    }
    for (int status : {kExitOk, kExitFailure, kExitUsage, kExitScriptFailed, kExitErrorScreen}) {
        // Looks for the layout of the exit status list: a new line, two spaces, the number, two
        // spaces. Taking the numbers from the constants ties the list to the values in the header.
        EXPECT_NE(help.find("\n  " + std::to_string(status) + "  "), std::string::npos) << status;
    }
}

TEST(CommandLine, TheServerIsAnHttpsAddressOrPlainHttpOnThisMachine) {
    struct Case {
        std::string_view url;
        const char* error;  // empty: taken
    } cases[] = {
        {"http://127.0.0.1:8080", ""},
        {"http://localhost", ""},
        {"http://[::1]:9000/api", ""},
        {"HTTPS://stories.example", ""},
        {"https://stories.example:443/base", ""},
        {"notaurl",
         "--server needs an https:// address, or http:// on this machine (127.0.0.1, localhost or [::1]), "
         "such as http://127.0.0.1:8080, not \"notaurl\""},
        {"ftp://127.0.0.1",
         "--server needs an https:// address, or http:// on this machine (127.0.0.1, localhost or "
         "[::1]), such as http://127.0.0.1:8080, not \"ftp://127.0.0.1\""},
        {"https://",
         "--server needs an https:// address, or http:// on this machine (127.0.0.1, localhost or [::1]), "
         "such as http://127.0.0.1:8080, not \"https://\""},
        {"http://127.0.0.1:99999",
         "--server: the port 99999 of \"http://127.0.0.1:99999\" is not a whole number from 1 "
         "to 65535"},
        {"http://127.0.0.1:0", "--server: the port 0 of \"http://127.0.0.1:0\" is not a whole number from 1 to 65535"},
        {"http://127.0.0.1:80x",
         "--server: the port 80x of \"http://127.0.0.1:80x\" is not a whole number from 1 to "
         "65535"},
        {"http://127.0.0.1:", "--server: the port of \"http://127.0.0.1:\" is missing"},
        {"http://stories.example",
         "--server: plain http is for this machine only (127.0.0.1, localhost or [::1]); "
         "\"http://stories.example\" needs https://"},
        {"http://127.0.0.1.example",
         "--server: plain http is for this machine only (127.0.0.1, localhost or [::1]); "
         "\"http://127.0.0.1.example\" needs https://"},
        {"http://me@127.0.0.1", "--server takes no user name or password, as in \"http://me@127.0.0.1\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerUrlProblem(c.url), c.error) << c.url;
        const auto parsed = ParseCommandLine({"--server", c.url});
        // Holds for the accepted addresses too: there the expected text is empty, so a successful
        // result must report an empty error.
        EXPECT_EQ(parsed.error(), c.error) << c.url;
        // Only a row with an empty message has parsed options to look at.
        if (*c.error == '\0') {
            // The address comes back as typed, capitals in the scheme included.
            EXPECT_EQ(parsed->serverUrl, c.url);
        }
    }
}

TEST(CommandLine, ServerDataDirAndVersion) {
    // Mixes both ways of giving a value with a flag on one line, so a slip in how many arguments
    // an option consumes would upset what follows it.
    const auto parsed = ParseCommandLine({"--server", "http://127.0.0.1:9000", "--data-dir=/tmp/tw", "--version"});
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->serverUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(parsed->dataDir, "/tmp/tw");
    EXPECT_TRUE(parsed->version);
    // Three different refusals: no argument left to take as the value, a value that is there but
    // empty, and a value given to a flag.
    EXPECT_EQ(ParseCommandLine({"--server"}).error(), "--server needs a value");
    EXPECT_EQ(ParseCommandLine({"--data-dir="}).error(), "--data-dir needs a non-empty value");
    EXPECT_EQ(ParseCommandLine({"--version=2"}).error(), "--version takes no value");
    const std::string help = HelpText("taleweave");
    // These three options are not in the list of HelpDescribesEveryOption, so their place in the
    // help is checked here.
    for (const char* option : {"--server URL", "--data-dir DIR", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace Taleweave::App
