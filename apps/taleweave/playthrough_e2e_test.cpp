// The whole app against the test server program, driven by input scripts, headless: the first
// start logs in, downloads the demo drama and its first chapter, and the reader names
// themselves, reads, and takes a choice, which is saved on the device and on the server. The
// app is then killed (SIGKILL) in the middle of the chapter; the next start goes on at the
// saved command, the chapter's end gives its bonus and the next chapter plays, and a third
// start buys rubies in the shop (credited once, nothing left pending). The same first
// start runs once more in a real window under Xvfb when xvfb-run is installed. The server's
// strict checking logs no PROTOCOL line throughout. Also: `taleweave --version`.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/pixel_image.h"
#include "platform/host/png_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A child process with its standard output and error in a file.
class Process {
public:
    Process(std::vector<std::string> args, const fs::path& log) : log_(log) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string logName = log.string();
        posix_spawn_file_actions_addopen(&actions, 1, logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { Stop(SIGTERM); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return pid_ > 0; }
    // Sends the signal and waits for the end; the exit status, or -1 when killed or not started.
    int Stop(int signal) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        return Wait(std::chrono::seconds(30));
    }
    // Waits up to `limit` for the process to end by itself; kills it after that.
    int Wait(std::chrono::seconds limit) {
        if (pid_ <= 0) return -1;
        const auto end = Clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const { return ReadText(log_); }

private:
    fs::path log_;
    pid_t pid_ = -1;
};

// Waits up to `limit` for `done`.
template <class Done>
bool Within(std::chrono::seconds limit, Done done) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string ServerUrl(const Process& server) {
    std::string url;
    Within(std::chrono::seconds(20), [&] {
        const std::string log = server.Log();
        const size_t at = log.find("listening on ");
        if (at == std::string::npos) return false;
        url = log.substr(at + 13, log.find('\n', at) - at - 13);
        return true;
    });
    return url;
}

// The colour of a screenshot's pixel (x from the left, y from the top) as "r g b".
std::string ColourAt(const fs::path& png, int x, int y) {
    Taleweave::Platform::PixelImage image;
    if (!Taleweave::Platform::ReadPng(png.string(), image).empty()) return "unreadable " + png.string();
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

// The scripts of the run command's headless demo (scripts/demo), which this test plays too.
std::string FirstStartScript(bool holdAtTheEnd) {
    std::string script = ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "first-start.input");
    // The app is then killed while it waits.
    if (holdAtTheEnd) script += "wait seconds 100000\n";
    return script;
}

std::string ResumeScript() { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "resume.input"); }
std::string ShopScript() { return ReadText(fs::path(TW_SOURCE_DIR) / "scripts" / "demo" / "shop.input"); }

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tw-playthrough-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        server = std::make_unique<Process>(
            std::vector<std::string>{TW_TESTSERVER_EXE, "--port", "0", "--state", (dir / "state.json").string()},
            dir / "server.log");
        ASSERT_TRUE(server->Started());
        url = ServerUrl(*server);
        ASSERT_FALSE(url.empty()) << server->Log();
    }
    void TearDown() override {
        server.reset();
        if (!HasFailure()) fs::remove_all(dir);
    }

    // The app's command line for a run with the data under `data` and the screenshots in `shots`.
    std::vector<std::string> App(const std::string& script, const std::string& name, const fs::path& data,
                                 const fs::path& shots, bool headless) const {
        WriteText(dir / (name + ".input"), script);
        std::vector<std::string> args{TW_TALEWEAVE_EXE, "--server", url, "--data-dir", data.string(),
                                      "--input", (dir / (name + ".input")).string(), "--screenshot", shots.string(),
                                      "--frames", "100000"};
        if (headless) args.push_back("--headless");
        return args;
    }
    std::string ServerSave() const { return ReadText(dir / "state.json"); }

    fs::path dir;
    std::unique_ptr<Process> server;
    std::string url;
};

TEST_F(Playthrough, FirstStartSaveKilledRestartResumesThenTheChapterEndsAndTheNextPlays) {
    const fs::path data = dir / "data";
    // First start, killed after the choice has reached the server.
    {
        Process app(App(FirstStartScript(true), "first", data, dir / "shots1", true), dir / "first.log");
        ASSERT_TRUE(app.Started());
        const bool saved = Within(std::chrono::seconds(180), [&] {
            return ServerSave().find(R"(\"commandId\":\"follow\")") != std::string::npos &&
                   ColourAt(dir / "shots1" / "follow.png", 0, 0).rfind("unreadable", 0) != 0;
        });
        ASSERT_TRUE(saved) << app.Log() << "\nserver state:\n" << ServerSave();
        EXPECT_EQ(app.Stop(SIGKILL), -1);
        EXPECT_EQ(app.Log().find("taleweave: "), std::string::npos) << app.Log();
    }
    const fs::path shots1 = dir / "shots1";
    // The season screen and the screen after the choice, by colour at known places.
    EXPECT_TRUE(fs::exists(shots1 / "seasons.png"));
    EXPECT_TRUE(Near(ColourAt(shots1 / "follow.png", 100, 850), {20, 20, 36})) << ColourAt(shots1 / "follow.png", 100, 850);
    EXPECT_TRUE(fs::exists(data / "data" / "usrdata" / "English" / "save.data"));
    const std::string before = ServerSave();
    EXPECT_NE(before.find(R"(\"episodeId\":\"ep1\",\"chapterId\":\"ep1-ch1\",\"commandId\":\"follow\")"),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("\"ruby\": 60"), std::string::npos) << before;

    // Second start on the same device: straight back to the saved command, on to the chapter's
    // end with its bonus, and into the next chapter.
    Process app(App(ResumeScript(), "second", data, dir / "shots2", true), dir / "second.log");
    ASSERT_EQ(app.Wait(std::chrono::seconds(300)), 0) << app.Log();
    const fs::path shots2 = dir / "shots2";
    EXPECT_TRUE(Near(ColourAt(shots2 / "resumed.png", 100, 850), {20, 20, 36})) << ColourAt(shots2 / "resumed.png", 100, 850);
    EXPECT_TRUE(Near(ColourAt(shots2 / "resumed.png", 450, 200), {243, 194, 130}))
        << ColourAt(shots2 / "resumed.png", 450, 200);
    EXPECT_TRUE(fs::exists(shots2 / "chapterend.png"));
    EXPECT_TRUE(Near(ColourAt(shots2 / "chapter2.png", 270, 100), {30, 40, 140}, 60))
        << ColourAt(shots2 / "chapter2.png", 270, 100);
    const std::string after = ServerSave();
    EXPECT_NE(after.find(R"(\"chapterId\":\"ep1-ch2\")"), std::string::npos) << after;
    EXPECT_EQ(after.find("\"ruby\": 60"), std::string::npos) << "no chapter bonus:\n" << after;

    // A third start: the reader buys rubies in the shop; the server credits the store's
    // transaction once and the store keeps nothing pending.
    Process shop(App(ShopScript(), "shop", data, dir / "shots3", true), dir / "shop.log");
    ASSERT_EQ(shop.Wait(std::chrono::seconds(300)), 0) << shop.Log();
    EXPECT_TRUE(fs::exists(dir / "shots3" / "bought.png"));
    const std::string log = server->Log();
    size_t credits = 0;
    for (size_t at = log.find("purchase credited"); at != std::string::npos; at = log.find("purchase credited", at + 1)) {
        ++credits;
    }
    EXPECT_EQ(credits, 1u) << log;
    EXPECT_NE(ReadText(data / "data" / "store_pending.json").find("\"pending\":[]"), std::string::npos)
        << ReadText(data / "data" / "store_pending.json");
    EXPECT_EQ(log.find("PROTOCOL"), std::string::npos) << log;
}

TEST_F(Playthrough, TheFirstStartRunsInARealWindowUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 600x1000x24"};
    for (std::string& a : App(FirstStartScript(false), "window", dir / "data", dir / "shots", false)) args.push_back(a);
    Process app(args, dir / "window.log");
    ASSERT_EQ(app.Wait(std::chrono::seconds(300)), 0) << app.Log();
    EXPECT_NE(app.Log().find("host: x11"), std::string::npos) << app.Log();
    // The window is placed in the display's usable area, whole.
    EXPECT_NE(app.Log().find("host: a 540x960 window at (30, 20) in the display's usable area, 600x1000 at (0, 0)"),
              std::string::npos)
        << app.Log();
    EXPECT_TRUE(Near(ColourAt(dir / "shots" / "follow.png", 100, 850), {20, 20, 36}))
        << ColourAt(dir / "shots" / "follow.png", 100, 850);
    EXPECT_EQ(server->Log().find("PROTOCOL"), std::string::npos) << server->Log();
}

// A scripted run whose step fails ends with status 3 and one line naming the script's file and
// line; a headless run that ends on an error screen with status 4 and one line saying so.
TEST_F(Playthrough, AFailedStepAndAnErrorScreenEndTheRunWithTheirOwnStatus) {
    const std::string pickEnglish = "wait loading/list/ok timeout 60\ntap loading/list/ok\n";
    Process failing(App(pickEnglish + "wait menu/prize/ok timeout 60\nexpect menu/prize/ok Nope\n", "failing",
                        dir / "data1", dir / "shots1", true),
                    dir / "failing.log");
    EXPECT_EQ(failing.Wait(std::chrono::seconds(120)), 3) << failing.Log();
    const std::string script = (dir / "failing.input").string();
    EXPECT_NE(failing.Log().find("taleweave: " + script + " line 4: expected \"menu/prize/ok\" to read \"Nope\", but it "
                                 "reads \"OK\"\n"),
              std::string::npos)
        << failing.Log();
    EXPECT_EQ(failing.Log().find("taleweave: the screen at"), std::string::npos) << failing.Log();
    EXPECT_NE(failing.Log().find((dir / "shots1" / "failure.png").string() + "\n"), std::string::npos) << failing.Log();

    Process faulty({TW_TESTSERVER_EXE, "--port", "0", "--fault", "xstatus=2@login"}, dir / "faulty.log");
    ASSERT_TRUE(faulty.Started());
    const std::string faultyUrl = ServerUrl(faulty);
    ASSERT_FALSE(faultyUrl.empty()) << faulty.Log();
    WriteText(dir / "error.input", pickEnglish + "wait loading/ok timeout 60\nwait frames 5\n");
    Process ended({TW_TALEWEAVE_EXE, "--server", faultyUrl, "--data-dir", (dir / "data2").string(), "--input",
                   (dir / "error.input").string(), "--headless"},
                  dir / "ended.log");
    EXPECT_EQ(ended.Wait(std::chrono::seconds(120)), 4) << ended.Log();
    EXPECT_NE(ended.Log().find("taleweave: the run ended on an error screen: \"Something went wrong. Please try again "
                               "later.\"\n"),
              std::string::npos)
        << ended.Log();
}

TEST(SessionProgram, VersionPrintsTheBuildInformation) {
    std::string out;
    FILE* pipe = ::popen((std::string(TW_TALEWEAVE_EXE) + " --version").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int rc = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
    EXPECT_EQ(out.rfind("taleweave ", 0), 0u) << out;
    EXPECT_NE(out.find("commit "), std::string::npos) << out;
}

}  // namespace
