// The whole app against the test server program, driven by input scripts, headless: the first
// start picks English, logs in, downloads the demo drama and its first chapter, and the reader
// names themselves, reads (the chapter opens with a wait that starts while the hero still
// walks, and its next line is timed before the walk ends: taps move it on all the same), and
// takes a choice, which is saved on the device and on the server; the desktop's game services
// sign the demo player in (the run command's service configuration) and the login carries
// the player's id. The story's margin command moves the text box. The app is then killed
// (SIGKILL) in the middle of the chapter; the next start goes on at the saved command, the
// chapter's end gives its bonus and the next chapter plays, with a video fetched from the
// server's address over plain http on this machine, a third start buys rubies in the
// shop (credited once, nothing left pending, reported) and opens the offer wall, a fourth
// changes the settings under the menu (typing off, no text background), sees the menu's and
// the "back" house banner around a pause and copies the reader's id, and a fifth switches to
// Japanese and goes on at the saved command, the stage's screen playing the film. The same first start runs once more
// in a real window under Xvfb when xvfb-run is installed. The server's strict checking logs no PROTOCOL line
// throughout. Also: a fatal signal's crash report, naming the build, told at the next start, a chapter of loops
// (a long counted loop, then two states that jump to each other for ever) played past at every start, two chapters
// that jump to each other at once stopped at their first repeat, the tickets
// notice and the mini-game's points of an account short of tickets, a failed step's and an error screen's exit
// statuses, and `taleweave --version`.

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/pixel_image.h"
#include "platform/host/png_file.h"
#include "tools/testing/child_process.h"
#include "tools/testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Taleweave::Tools::Testing::ChildProcess;
using Taleweave::Tools::Testing::CountOf;
using Taleweave::Tools::Testing::ReadText;
using Taleweave::Tools::Testing::ScratchDir;
using Taleweave::Tools::Testing::ServerProcess;
using Taleweave::Tools::Testing::WriteText;

// The longest wait for one run of the app (or for a step of one): well inside the test's own
// limit, which bounds all its waits together (WithinTestTime).
constexpr std::chrono::seconds kRunLimit{90};

// A point of the square's screen, at the left edge of its film, in a headless screenshot while
// the camera shows the whole square.
constexpr int kFilmX = 62;
constexpr int kFilmY = 330;

// Waits up to `limit` (within the test's time) for `done`.
template <class Done>
bool Within(std::chrono::seconds limit, Done done) {
    const auto end = Clock::now() + Taleweave::Tools::Testing::WithinTestTime(limit);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The colour of a screenshot's pixel (x from the left, y from the top) as "r g b".
std::string ColourAt(const fs::path& png, int x, int y) {
    const auto read = Taleweave::Platform::ReadPng(png.string());
    if (!read) return "unreadable " + png.string();
    const Taleweave::Platform::PixelImage& image = *read;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return "outside";
    const auto p = image.At(x, y);
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

// Whether `colour` ("r g b") is within `tolerance` of the expected channels.
bool Near(const std::string& colour, std::array<int, 3> expected, int tolerance = 24) {
    std::istringstream in(colour);
    for (int channel : expected) {
        int value = -1;
        if (!(in >> value) || std::abs(value - channel) > tolerance) return false;
    }
    return true;
}

// Whether a screenshot's pixel is within `tolerance` of the expected channels, saying what it is.
::testing::AssertionResult ColourNear(const fs::path& png, int x, int y, std::array<int, 3> expected,
                                      int tolerance = 24) {
    const std::string colour = ColourAt(png, x, y);
    if (Near(colour, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << png.filename().string() << " at (" << x << ", " << y << ") is " << colour;
}

// Whether a screenshot's pixel shows the dawn film at the foot of its warm sky, where the sun
// rises through, so that what lies there depends on the frame shown: bright, red above blue
// (not the night sky, nor the dark frame around the stage's screen).
::testing::AssertionResult ShowsTheDawnFilm(const fs::path& png, int x, int y) {
    std::istringstream film(ColourAt(png, x, y));
    int r = -1, g = -1, b = -1;
    film >> r >> g >> b;
    if (r >= 200 && g >= 120 && b <= 215 && r - b >= 40) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << png.filename().string() << " at (" << x << ", " << y << ") is " << r << " "
                                         << g << " " << b << ", not the dawn film";
}

// Whether a screenshot's pixel shows the festival's film on the square's screen, at its left
// edge, where no lantern of the film rises: its night sky, dark and blue (not the square's dusk
// sky behind the screen, nor its dark frame). `dim`: under a modal's backdrop.
::testing::AssertionResult ShowsTheFestivalFilm(const fs::path& png, int x, int y, bool dim = false) {
    std::istringstream film(ColourAt(png, x, y));
    int r = -1, g = -1, b = -1;
    film >> r >> g >> b;
    const int bright = dim ? 2 : 1;
    if (r >= 0 && r * bright <= 90 && g * bright <= 80 && b - r >= 30 / bright) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << png.filename().string() << " at (" << x << ", " << y << ") is " << r << " "
                                         << g << " " << b << ", not the festival's film";
}

// The scripts of the run command's headless demo (scripts/demo), which this test plays too.
std::string FirstStartScript(bool holdAtTheEnd) {
    std::string script = ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "first-start.input");
    // The app is then killed while it waits.
    if (holdAtTheEnd) script += "wait seconds 100000\n";
    return script;
}

std::string ResumeScript() { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "resume.input"); }
std::string ShopScript() { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "shop.input"); }
std::string SettingsScript() { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "settings.input"); }
std::string JapaneseScript() { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "japanese.input"); }

// The run command's service configuration in the app's data folder `data`, owner-only as the
// app requires.
void InstallDemoServices(const fs::path& data) {
    const fs::path file = data / "config" / "services.json";
    fs::create_directories(file.parent_path());
    WriteText(file, ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "services.json"));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// The first start's script up to its first line (in English, the list's first language), then
// `more`.
std::string ToTheFirstLine(const std::string& more) {
    return "wait loading/list/ok timeout 60\ntap loading/list/ok\nwait menu/prize/ok\ntap menu/prize/ok\nwait "
           "menu/seasons/0\ntap menu/seasons/0\nwait menu/name/ok\n"
           "tap menu/name/ok\nwait text GameUI/TextBox/Text \"The lanterns are lit at last. Stay close, Ren.\"\n" +
           more;
}

// The folders below `root` (relative to it) holding a file of the same bytes as `file`.
std::vector<std::string> FoldersWithCopiesOf(const fs::path& file, const fs::path& root) {
    const std::string bytes = ReadText(file);
    std::vector<std::string> folders;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.file_size() == bytes.size() && ReadText(entry.path()) == bytes)
            folders.push_back(fs::relative(entry.path().parent_path(), root).generic_string());
    }
    return folders;
}

class Playthrough : public ::testing::Test {
protected:
    // The test server, its every fetch of a user status marked by a harmless fault line.
    void StartServer(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--state", (dir_ / "state.json").string(), "--fault", "delay=1@user-status"};
        args.insert(args.end(), more.begin(), more.end());
        server_ = std::make_unique<ServerProcess>(TW_TESTSERVER_EXE, args, dir_ / "server.log");
        ASSERT_TRUE(server_->Started());
        url_ = server_->Url();
        ASSERT_FALSE(url_.empty()) << server_->Log();
    }
    void TearDown() override {
        server_.reset();
        if (HasFailure()) scratch_.Keep();
    }

    // The app's command line for a run with the data under `data` and the screenshots in `shots`.
    std::vector<std::string> App(const std::string& script, const std::string& name, const fs::path& data,
                                 const fs::path& shots, bool headless) const {
        WriteText(dir_ / (name + ".input"), script);
        std::vector<std::string> args{TW_TALEWEAVE_EXE,
                                      "--server",
                                      url_,
                                      "--data-dir",
                                      data.string(),
                                      "--input",
                                      (dir_ / (name + ".input")).string(),
                                      "--screenshot",
                                      shots.string(),
                                      "--frames",
                                      "100000"};
        if (headless) args.push_back("--headless");
        return args;
    }
    std::string ServerSave() const { return ReadText(dir_ / "state.json"); }

    ScratchDir scratch_{"tw-playthrough"};
    fs::path dir_ = scratch_.Path();
    std::unique_ptr<ServerProcess> server_;
    std::string url_;
};

TEST_F(Playthrough, FirstStartSaveKilledRestartResumesThenTheChapterEndsAndTheNextPlays) {
    StartServer();
    const fs::path data = dir_ / "data";
    InstallDemoServices(data);
    // First start, killed after the choice has reached the server.
    {
        ChildProcess app(App(FirstStartScript(true), "first", data, dir_ / "shots1", true), dir_ / "first.log");
        ASSERT_TRUE(app.Started());
        const bool saved = Within(kRunLimit, [&] {
            return ServerSave().find(R"(\"commandId\":\"follow\")") != std::string::npos &&
                   ColourAt(dir_ / "shots1" / "follow.png", 0, 0).rfind("unreadable", 0) != 0;
        });
        ASSERT_TRUE(saved) << app.Log() << "\nserver state:\n" << ServerSave();
        EXPECT_EQ(app.Stop(SIGKILL), -1);
        EXPECT_EQ(app.Log().find("taleweave: "), std::string::npos) << app.Log();
    }
    const fs::path shots1 = dir_ / "shots1";
    // The season screen and the screen after the choice, by colour at known places: the
    // tiles' rounded corners show the screen behind, and the loading screen under the login
    // bonus shows the packaged lantern.
    EXPECT_TRUE(ColourNear(shots1 / "seasons.png", 46, 146, {237, 230, 219}, 6));
    EXPECT_TRUE(ColourNear(shots1 / "seasons.png", 60, 160, {242, 242, 242}, 6));
    EXPECT_TRUE(ColourNear(shots1 / "bonus.png", 270, 260, {90, 45, 14}, 16));
    EXPECT_TRUE(ColourNear(shots1 / "follow.png", 100, 850, {100, 79, 78}));
    // The chapter's margin command moved the text box 12 units to the right: the scene shows
    // where its left edge was.
    EXPECT_TRUE(ColourNear(shots1 / "follow.png", 18, 940, {234, 173, 139}, 16));
    EXPECT_TRUE(ColourNear(shots1 / "follow.png", 30, 940, {106, 81, 78}, 16));
    // The state after the choice builds the square again, its screen playing the film.
    EXPECT_TRUE(ShowsTheFestivalFilm(shots1 / "follow.png", kFilmX, kFilmY));
    EXPECT_TRUE(fs::exists(data / "data" / "usrdata" / "English" / "save.data"));
    const std::string before = ServerSave();
    EXPECT_NE(before.find(R"(\"episodeId\":\"ep1\",\"chapterId\":\"ep1-ch1\",\"commandId\":\"follow\")"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("\"ruby\": 60"), std::string::npos) << before;
    // Signed in as the configured player: the login carried its id, the crash notes its
    // first four characters.
    EXPECT_NE(before.find("\"account_id\": \"g4815162342\""), std::string::npos) << before;
    EXPECT_EQ(CountOf(server_->Log(), "login: account id g4815162342\n"), 1u) << server_->Log();
    EXPECT_NE(ReadText(data / "data" / "crash" / "notes.txt").find("gpg=g481\n"), std::string::npos)
        << ReadText(data / "data" / "crash" / "notes.txt");

    // Second start on the same device: straight back to the saved command, on to the chapter's
    // end with its bonus, and into the next chapter.
    ChildProcess app(App(ResumeScript(), "second", data, dir_ / "shots2", true), dir_ / "second.log");
    ASSERT_EQ(app.Wait(kRunLimit), 0) << app.Log();
    const fs::path shots2 = dir_ / "shots2";
    EXPECT_TRUE(ColourNear(shots2 / "resumed.png", 100, 850, {100, 79, 78}));
    EXPECT_TRUE(ColourNear(shots2 / "resumed.png", 460, 275, {245, 198, 143}));
    // Resumed in the chapter, and at its end under the chapter's bonus, the square's screen
    // plays the film.
    EXPECT_TRUE(ShowsTheFestivalFilm(shots2 / "resumed.png", kFilmX, kFilmY));
    EXPECT_TRUE(ShowsTheFestivalFilm(shots2 / "bonus.png", kFilmX, kFilmY, true));
    EXPECT_TRUE(fs::exists(shots2 / "chapterend.png"));
    // The chapter end's drama list: the link of the server's texts for this reader, logged.
    EXPECT_EQ(CountOf(app.Log(),
                      "Link: https://stories.example/taleweave?audience=m&appname=com.taleweave.demo"
                      "&userid=100001&lang=1\n"),
              1u)
        << app.Log();
    EXPECT_TRUE(ColourNear(shots2 / "chapter2.png", 270, 100, {30, 40, 140}, 60));
    // Far up the lantern road the stage's screen plays the dawn film, which only the last
    // chapter lists: the device does not hold it yet, so the player fetches it from the
    // server's address for it (plain http on this machine) and plays its own copy; the drama's
    // downloads never fetch it.
    EXPECT_TRUE(ShowsTheDawnFilm(shots2 / "stage-screen.png", 97, 365));
    EXPECT_EQ(FoldersWithCopiesOf(fs::path(TW_DRAMA_CONTENT) / "dawn.mp4", data),
              std::vector<std::string>{"cache/videos"});
    EXPECT_EQ(app.Log().find("NativeVideoPlayer: LoadUrl is not implemented"), std::string::npos) << app.Log();
    const std::string after = ServerSave();
    EXPECT_NE(after.find(R"(\"chapterId\":\"ep1-ch2\")"), std::string::npos) << after;
    EXPECT_EQ(after.find("\"ruby\": 60"), std::string::npos) << "no chapter bonus:\n" << after;

    // A third start: the reader buys rubies in the shop; the server credits the store's
    // transaction once and the store keeps nothing pending.
    ChildProcess shop(App(ShopScript(), "shop", data, dir_ / "shots3", true), dir_ / "shop.log");
    ASSERT_EQ(shop.Wait(kRunLimit), 0) << shop.Log();
    EXPECT_TRUE(fs::exists(dir_ / "shots3" / "bought.png"));
    const std::string log = server_->Log();
    size_t credits = 0;
    for (size_t at = log.find("purchase credited"); at != std::string::npos;
         at = log.find("purchase credited", at + 1)) {
        ++credits;
    }
    EXPECT_EQ(credits, 1u) << log;
    EXPECT_NE(ReadText(data / "data" / "store_pending.json").find("\"pending\":[]"), std::string::npos)
        << ReadText(data / "data" / "store_pending.json");
    EXPECT_EQ(log.find("PROTOCOL"), std::string::npos) << log;
    // The credited purchase is reported to the ads service (the offer network's stand-in logs
    // it), and the offer wall's close asks for a fresh status, as nothing before it did.
    EXPECT_EQ(CountOf(shop.Log(), "offer wall: purchase tracked: ruby_100 0.99 USD\n"), 1u) << shop.Log();
    EXPECT_TRUE(fs::exists(dir_ / "shots3" / "offerwall.png"));
    EXPECT_EQ(CountOf(log, "user-status: delay"), 1u) << log;

    // A fourth start: the settings change the play under the menu, the menu's and the "back"
    // banners show, the resume asks for a fresh status, and the reader's id is copied.
    ChildProcess settings(App(SettingsScript(), "settings", data, dir_ / "shots4", true), dir_ / "settings.log");
    ASSERT_EQ(settings.Wait(kRunLimit), 0) << settings.Log();
    const fs::path shots4 = dir_ / "shots4";
    // Where the text box was dark, the scene shows through.
    EXPECT_TRUE(ColourNear(shots2 / "chapter2.png", 520, 760, {42, 42, 68}, 12));
    EXPECT_TRUE(ColourNear(shots4 / "whole-line.png", 520, 760, {76, 74, 114}, 12));
    // The moon of the "menu" banner, the sun of the "back" one.
    EXPECT_TRUE(ColourNear(shots4 / "banner.png", 380, 424, {246, 240, 214}, 16));
    EXPECT_TRUE(ColourNear(shots4 / "back.png", 270, 504, {255, 240, 170}, 16));
    EXPECT_EQ(CountOf(server_->Log(), "user-status: delay"), 2u) << server_->Log();
    EXPECT_NE(ReadText(data / "data" / "crash" / "notes.txt").find("userID=100001\n"), std::string::npos)
        << ReadText(data / "data" / "crash" / "notes.txt");

    // A fifth start switches to Japanese in the settings: the start runs again and the
    // Japanese drama plays in its own text box (the script waits for it), saved apart.
    ChildProcess japanese(App(JapaneseScript(), "japanese", data, dir_ / "shots5", true), dir_ / "japanese.log");
    ASSERT_EQ(japanese.Wait(kRunLimit), 0) << japanese.Log();
    // It goes on at the saved command, where the scene orders its objects before the film is
    // there: the stage's screen plays it in front of its frame all the same, while the camera
    // is on the knight and once it is back.
    EXPECT_TRUE(ShowsTheDawnFilm(dir_ / "shots5" / "line.png", 97, 320));
    EXPECT_TRUE(ShowsTheDawnFilm(dir_ / "shots5" / "next-line.png", 97, 365));
    EXPECT_EQ(japanese.Log().find("VideoNode: "), std::string::npos) << japanese.Log();
    EXPECT_TRUE(fs::exists(data / "data" / "usrdata" / "日本語" / "save.data"));
    EXPECT_EQ(server_->Log().find("PROTOCOL"), std::string::npos) << server_->Log();
}

// The first chapter's other two choices (the knight, and the golden lantern bought with the
// first start's rubies), side by side on two devices: each state builds the square again with
// its screen playing the film.
TEST_F(Playthrough, EveryChoiceOfTheSquareKeepsItsFilm) {
    StartServer();
    const std::string choices =
        "tap at 270 400\nwait text GameUI/TextBox/Text \"Music drifts over the square. The knight and the dancer "
        "both wave to you.\"\ntap at 270 400\n";
    struct Choice {
        std::string name, button, line;
    } const chosen[] = {
        {"stay", "GameUI/Questions/Content/Choice 1", "I will keep watch. Winter comes early to this town."},
        {"lantern", "GameUI/Questions/Content/PremiumChoice 2", "A golden lantern! It will light our way tonight."},
    };
    std::vector<std::unique_ptr<ChildProcess>> apps;
    for (const Choice& c : chosen) {
        const std::string script =
            ToTheFirstLine(choices + "wait \"" + c.button + "\"\nwait frames 5\ntap \"" + c.button +
                           "\"\nwait text GameUI/TextBox/Text \"" + c.line + "\"\nscreenshot " + c.name + "\n");
        apps.push_back(std::make_unique<ChildProcess>(
            App(script, c.name, dir_ / ("data-" + c.name), dir_ / ("shots-" + c.name), true),
            dir_ / (c.name + ".log")));
    }
    for (std::size_t i = 0; i < apps.size(); ++i) {
        ASSERT_EQ(apps[i]->Wait(kRunLimit), 0) << apps[i]->Log();
        const std::string& name = chosen[i].name;
        EXPECT_TRUE(ShowsTheFestivalFilm(dir_ / ("shots-" + name) / (name + ".png"), kFilmX, kFilmY));
    }
}

// A fatal signal leaves its report in the crash folder; the next start tells it once.
TEST_F(Playthrough, AFatalSignalsReportIsToldAtTheNextStart) {
    StartServer();
    const fs::path data = dir_ / "data";
    {
        ChildProcess app(
            App(ToTheFirstLine("screenshot line\nwait seconds 100000\n"), "crash", data, dir_ / "shots", true),
            dir_ / "crash.log");
        ASSERT_TRUE(app.Started());
        ASSERT_TRUE(Within(kRunLimit, [&] { return fs::exists(dir_ / "shots" / "line.png"); })) << app.Log();
        EXPECT_EQ(app.Stop(SIGSEGV), -1);  // killed by the signal
    }
    const std::string report = ReadText(data / "data" / "crash" / "crash.txt");
    EXPECT_EQ(report.rfind("signal 11 (SIGSEGV)\nnotes:\n", 0), 0u) << report;
    EXPECT_NE(report.find("userID=100001\n"), std::string::npos) << report;
    // The build that crashed, as `taleweave --version` names it.
    const std::string version = Taleweave::Tools::Testing::RunToEnd({TW_TALEWEAVE_EXE, "--version"}, dir_).out;
    const size_t build = version.find("(build ");
    const size_t commit = version.find(", commit ");
    ASSERT_TRUE(build != std::string::npos && commit != std::string::npos) << version;
    const std::string buildId = version.substr(build + 7, commit - build - 7);
    const std::string gitCommit = version.substr(commit + 9, version.find(',', commit + 9) - commit - 9);
    EXPECT_NE(report.find("buildID=" + buildId + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("gitCommit=" + gitCommit + "\n"), std::string::npos) << report;
    // No game services configured: no sign-in, and the login carried no account id.
    EXPECT_EQ(report.find("gpg="), std::string::npos) << report;
    EXPECT_EQ(CountOf(server_->Log(), "login: no account id\n"), 1u) << server_->Log();
    EXPECT_NE(report.find("stack:\n"), std::string::npos) << report;
    EXPECT_GE(CountOf(report, "[0x"), 3u) << report;

    ChildProcess next(
        App("wait text GameUI/TextBox/Text \"The lanterns are lit at last. Stay close, Ren.\" timeout 60\n", "next",
            data, dir_ / "shots", true),
        dir_ / "next.log");
    ASSERT_EQ(next.Wait(kRunLimit), 0) << next.Log();
    EXPECT_EQ(CountOf(next.Log(), "The last run ended in a crash: signal 11 (SIGSEGV); notes: "), 1u) << next.Log();
    // The app exports no symbols: its own symbol table names the frames of its stack.
    EXPECT_NE(next.Log().find("The crashed run's stack:\n#0 "), std::string::npos) << next.Log();
    EXPECT_NE(next.Log().find("] main+0x"), std::string::npos) << next.Log();
    EXPECT_FALSE(fs::exists(data / "data" / "crash" / "crash.txt"));
    EXPECT_EQ(ReadText(data / "data" / "crash" / "crash.reported.txt"), report);
    ChildProcess third(App("wait frames 2\n", "third", data, dir_ / "shots", true), dir_ / "third.log");
    ASSERT_EQ(third.Wait(kRunLimit), 0) << third.Log();
    EXPECT_EQ(third.Log().find("The last run ended in a crash"), std::string::npos) << third.Log();
}

// A chapter of loops (content/fixtures/loop-chapter.json in place of the first chapter): a counted
// loop of 10,000 rounds of jumps that take no time, then two states that jump to each other for
// ever. The first start reads into the counted loop and on past it; the next start resumes at
// the loop the save points at, plays past it again and on into the endless loop, which is
// stopped with one error line while its line stays shown; a third start, resuming there, shows
// that line again.
TEST_F(Playthrough, ChapterLoopsArePlayedPastAtEveryStart) {
    const fs::path content = dir_ / "content";
    fs::copy(fs::path(TW_DRAMA_CONTENT), content, fs::copy_options::recursive);
    const auto packed = Taleweave::Tools::Testing::RunToEnd(
        {TW_TWCONTENT_EXE, "pack", (fs::path(TW_SOURCE_DIR) / "content" / "fixtures" / "loop-chapter.json").string(),
         (content / "ep1" / "ch1" / "commands.bin").string()},
        dir_);
    ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    StartServer({"--content", content.string()});
    const fs::path data = dir_ / "data";
    const std::string counted =
        "wait text GameUI/TextBox/Text \"Ten thousand lanterns, counted one by one.\" timeout 60\n";
    const std::string round = "wait text GameUI/TextBox/Text \"Round and round the square.\" timeout 60\n";
    const std::string stopped =
        "Engine: jumps that take no time came back to where they were with nothing changed, so they would repeat "
        "for ever: \"again\" -> \"round\" -> \"again\"; the jump to \"again\" is not made, the story stays in "
        "\"round\"\n";

    ChildProcess first(App(ToTheFirstLine("tap at 270 400\n" + counted), "first", data, dir_ / "shots", true),
                       dir_ / "first.log");
    ASSERT_EQ(first.Wait(kRunLimit), 0) << first.Log();
    ChildProcess next(App(counted + "wait frames 10\ntap at 270 400\n" + round + "wait frames 10\n", "next", data,
                          dir_ / "shots", true),
                      dir_ / "next.log");
    ASSERT_EQ(next.Wait(kRunLimit), 0) << next.Log();
    EXPECT_EQ(CountOf(next.Log(), stopped), 1u) << next.Log();
    ChildProcess third(App(round, "third", data, dir_ / "shots", true), dir_ / "third.log");
    ASSERT_EQ(third.Wait(kRunLimit), 0) << third.Log();
    EXPECT_EQ(CountOf(third.Log(), stopped), 1u) << third.Log();
    EXPECT_EQ(server_->Log().find("PROTOCOL"), std::string::npos) << server_->Log();
}

// Chapters that jump to one another at once: each of `jumps` (chapter folder under ep1, the
// chapter it jumps to) starts its first state with that jump, packed into a copy of the demo
// drama at `content`.
void JumpAtOnce(const fs::path& content, const fs::path& scratch,
                const std::vector<std::pair<std::string, std::string>>& jumps) {
    for (const auto& [folder, target] : jumps) {
        const fs::path source = fs::path(TW_DRAMA_CONTENT) / "ep1" / folder / "commands.json";
        auto chapter = nlohmann::json::parse(ReadText(source));
        auto& commands = chapter["root"]["states"].at(0)["commands"];
        commands.insert(commands.begin(), nlohmann::json{{"$type", "Taleweave.Player.Commands.UI.JumpToChapter"},
                                                         {"chapterId", target},
                                                         {"id", "xjump"},
                                                         {"startTime", 0.0}});
        const fs::path edited = scratch / (folder + ".json");
        WriteText(edited, chapter.dump(1));
        const auto packed = Taleweave::Tools::Testing::RunToEnd(
            {TW_TWCONTENT_EXE, "pack", edited.string(), (content / "ep1" / folder / "commands.bin").string()}, scratch);
        ASSERT_EQ(packed.exitCode, 0) << packed.out << packed.err;
    }
}

// Two chapters of the served drama that jump to each other at once: the first start plays the
// first, which jumps to the second, whose jump back would only start the chain over again. It
// is not made: one error line names both chapters, the story stays in the second with the
// menu's buttons shown to leave by, and nothing more of the loop reaches the server or the disk
// (the server marks every API request it gets).
TEST_F(Playthrough, ChapterLoopsOfJumpsToChaptersStopAtTheirFirstRepeat) {
    const fs::path content = dir_ / "content";
    fs::copy(fs::path(TW_DRAMA_CONTENT), content, fs::copy_options::recursive);
    JumpAtOnce(content, dir_, {{"ch1", "ep1-ch2"}, {"ch2", "ep1-ch1"}});
    StartServer({"--content", content.string(), "--fault", "delay=1@*"});
    const fs::path data = dir_ / "data";
    const std::string stopped =
        "Engine: jumps to chapters that take no time came back to a chapter they started with nothing changed, so "
        "they would repeat for ever: \"ep1-ch1\" -> \"ep1-ch2\" -> \"ep1-ch1\"; the jump to \"ep1-ch1\" is not "
        "made, the story stays in \"ep1-ch2\"\n";
    ChildProcess app(App("wait loading/list/ok timeout 60\ntap loading/list/ok\nwait menu/prize/ok\ntap "
                         "menu/prize/ok\nwait menu/seasons/0\ntap menu/seasons/0\nwait menu/name/ok\ntap "
                         "menu/name/ok\nwait seconds 20\nscreenshot held\nwait menu/home timeout 30\ntap "
                         "menu/home\nwait menu/main/BtnSettings timeout 30\nscreenshot menu\n",
                         "ring", data, dir_ / "shots", true),
                     dir_ / "ring.log");
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(Within(kRunLimit, [&] { return app.Log().find(stopped) != std::string::npos; })) << app.Log();
    // What the server and the disk hold when the loop is stopped, then when the run is over.
    const auto requests = [&] { return CountOf(server_->Log(), "FAULT POST "); };
    const size_t atTheStop = requests();
    const fs::path usrdata = data / "data" / "usrdata" / "English";
    const auto written = [&] {
        std::string times;
        for (const auto& entry : fs::directory_iterator(usrdata))
            times += entry.path().filename().string() + " " +
                     std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()) + "\n";
        return times;
    };
    const std::string filesAtTheStop = written();
    // Held there, the story offers the menu's buttons to leave by; what the menu itself asks of
    // the server once opened is not of the loop.
    ASSERT_TRUE(Within(kRunLimit, [&] { return fs::exists(dir_ / "shots" / "held.png"); })) << app.Log();
    EXPECT_EQ(requests(), atTheStop) << server_->Log();
    EXPECT_EQ(written(), filesAtTheStop);
    ASSERT_EQ(app.Wait(kRunLimit), 0) << app.Log();
    EXPECT_EQ(CountOf(app.Log(), stopped), 1u) << app.Log();
    EXPECT_EQ(CountOf(app.Log(), "[error]"), 1u) << app.Log();
    EXPECT_EQ(CountOf(app.Log(), "playing chapter ep1-ch1 from its start"), 1u) << app.Log();
    EXPECT_EQ(CountOf(app.Log(), "playing chapter ep1-ch2 from its start"), 1u) << app.Log();
    EXPECT_EQ(CountOf(server_->Log(), " chapter-jump: "), 1u) << server_->Log();
    EXPECT_EQ(server_->Log().find("PROTOCOL"), std::string::npos) << server_->Log();
}

// An account short of tickets: its status schedules the tickets notice at the refill time,
// the login the come-back reminder, and the mini-game shows the reader's points.
TEST_F(Playthrough, ATicketShortageSchedulesItsNoticeAndTheMiniGameShowsThePoints) {
    const fs::path content = dir_ / "content";
    fs::copy(fs::path(TW_DRAMA_CONTENT), content, fs::copy_options::recursive);
    std::string catalog = ReadText(content / "catalog.json");
    const size_t open = catalog.find('{');
    ASSERT_NE(open, std::string::npos);
    catalog.insert(open + 1,
                   R"("economy": {"start_ticket": 2, "max_ticket": 5, "refill_seconds": 3600, "start_point": 40},)");
    WriteText(content / "catalog.json", catalog);
    StartServer({"--content", content.string()});
    const fs::path data = dir_ / "data";
    const auto started = std::chrono::system_clock::now();
    ChildProcess app(App(ToTheFirstLine("tap menu/home\nwait menu/main/BtnMinigame\ntap menu/main/BtnMinigame\n"
                                        "wait text JackpotCanvas/Jackpot/PointsText 40\nscreenshot jackpot\n"),
                         "shortage", data, dir_ / "shots", true),
                     dir_ / "shortage.log");
    ASSERT_EQ(app.Wait(kRunLimit), 0) << app.Log();
    const std::string notices = ReadText(data / "data" / "notifications.json");
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count();
    // Both notices, each with its texts and its fire time.
    struct Notice {
        int id;
        const char* title;
        int64_t delayMs;
    } expected[] = {{10001, "Your ticket is ready", 3600'000}, {10002, "We miss you", 604800'000}};
    for (const Notice& n : expected) {
        SCOPED_TRACE(n.id);
        const size_t at = notices.find("\"id\":" + std::to_string(n.id));
        ASSERT_NE(at, std::string::npos) << notices;
        const size_t start = notices.rfind('{', at);
        const std::string entry = notices.substr(start, notices.find('}', at) - start);
        EXPECT_NE(entry.find(std::string("\"title\":\"") + n.title + "\""), std::string::npos) << entry;
        const size_t fire = entry.find("\"fireTimeMs\":");
        ASSERT_NE(fire, std::string::npos) << entry;
        const int64_t fireMs = std::stoll(entry.substr(fire + 13));
        EXPECT_NEAR(static_cast<double>(fireMs - now), static_cast<double>(n.delayMs), 120'000.0) << entry;
    }
    EXPECT_EQ(server_->Log().find("PROTOCOL"), std::string::npos) << server_->Log();
}

TEST_F(Playthrough, TheFirstStartRunsInARealWindowUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    StartServer();
    std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 600x1000x24"};
    for (std::string& a : App(FirstStartScript(false), "window", dir_ / "data", dir_ / "shots", false))
        args.push_back(a);
    ChildProcess app(args, dir_ / "window.log");
    ASSERT_EQ(app.Wait(kRunLimit), 0) << app.Log();
    EXPECT_NE(app.Log().find("host: x11"), std::string::npos) << app.Log();
    // The window is placed in the display's usable area, whole.
    EXPECT_NE(app.Log().find("host: a 540x960 window at (30, 20) in the display's usable area, 600x1000 at (0, 0)"),
              std::string::npos)
        << app.Log();
    EXPECT_TRUE(ColourNear(dir_ / "shots" / "follow.png", 100, 850, {100, 79, 78}));
    EXPECT_EQ(server_->Log().find("PROTOCOL"), std::string::npos) << server_->Log();
}

// The opening the first start reads through: the hero walks for longer than the first line's
// wait lets the story stand, and the next line is timed before the walk ends.
TEST(DemoDrama, TheFirstChapterWaitsWhileTheHeroStillWalks) {
    const auto chapter = nlohmann::json::parse(
        ReadText(fs::path(TW_SOURCE_DIR) / "content" / "drama" / "ep1" / "ch1" / "commands.json"), nullptr, false);
    ASSERT_FALSE(chapter.is_discarded());
    const auto& commands = chapter["root"]["states"].at(0)["commands"];
    auto find = [&](const std::string& id) {
        for (const auto& command : commands) {
            if (command.value("id", "") == id) return command;
        }
        return nlohmann::json();
    };
    const auto walk = find("walk");
    const auto wait = find("wait-1");
    const auto next = find("line-2");
    ASSERT_TRUE(walk.is_object() && wait.is_object() && next.is_object());
    EXPECT_EQ(wait.value("nextID", ""), "line-2");
    const double walkEnd = walk.value("startTime", 0.0) + walk.value("time", 0.0);
    EXPECT_LT(wait.value("startTime", 0.0), walkEnd);
    EXPECT_LT(next.value("startTime", 0.0), walkEnd);
}

// A scripted run whose step fails ends with status 3 and one line naming the script's file and
// line; a headless run that ends on an error screen with status 4 and one line saying so.
TEST_F(Playthrough, AFailedStepAndAnErrorScreenEndTheRunWithTheirOwnStatus) {
    StartServer();
    const std::string pickEnglish = "wait loading/list/ok timeout 60\ntap loading/list/ok\n";
    ChildProcess failing(App(pickEnglish + "wait menu/prize/ok timeout 60\nexpect menu/prize/ok Nope\n", "failing",
                             dir_ / "data1", dir_ / "shots1", true),
                         dir_ / "failing.log");
    EXPECT_EQ(failing.Wait(kRunLimit), 3) << failing.Log();
    const std::string script = (dir_ / "failing.input").string();
    EXPECT_NE(failing.Log().find("taleweave: " + script +
                                 " line 4: expected \"menu/prize/ok\" to read \"Nope\", but it "
                                 "reads \"OK\"\n"),
              std::string::npos)
        << failing.Log();
    EXPECT_EQ(failing.Log().find("taleweave: the screen at"), std::string::npos) << failing.Log();
    EXPECT_NE(failing.Log().find((dir_ / "shots1" / "failure.png").string() + "\n"), std::string::npos)
        << failing.Log();

    ServerProcess faulty(TW_TESTSERVER_EXE, {"--fault", "xstatus=2@login"}, dir_ / "faulty.log");
    ASSERT_TRUE(faulty.Started());
    const std::string faultyUrl = faulty.Url();
    ASSERT_FALSE(faultyUrl.empty()) << faulty.Log();
    WriteText(dir_ / "error.input", pickEnglish + "wait loading/ok timeout 60\nwait frames 5\n");
    ChildProcess ended({TW_TALEWEAVE_EXE, "--server", faultyUrl, "--data-dir", (dir_ / "data2").string(), "--input",
                        (dir_ / "error.input").string(), "--headless"},
                       dir_ / "ended.log");
    EXPECT_EQ(ended.Wait(kRunLimit), 4) << ended.Log();
    EXPECT_NE(ended.Log().find("taleweave: the run ended on an error screen: \"Something went wrong. Please try again "
                               "later.\"\n"),
              std::string::npos)
        << ended.Log();
}

TEST(SessionProgram, VersionPrintsTheBuildInformation) {
    const ScratchDir scratch("tw-version");
    const auto version = Taleweave::Tools::Testing::RunToEnd({TW_TALEWEAVE_EXE, "--version"}, scratch.Path());
    const std::string& out = version.out;
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(out.rfind("taleweave ", 0), 0u) << out;
    EXPECT_NE(out.find("commit "), std::string::npos) << out;
}

}  // namespace
