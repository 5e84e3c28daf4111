// Runs the taleweave executable headless, as a user or CI would.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/object_image.h"
#include "platform/host/png_file.h"
#include "tools/testing/child_process.h"
#include "tools/testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
namespace Common = Taleweave::Common;
using Taleweave::Platform::PixelImage;
using Taleweave::Platform::ReadPng;
using Taleweave::Tools::Testing::ChildEnvironment;
using Taleweave::Tools::Testing::ChildProcess;
using Taleweave::Tools::Testing::ScratchDir;
using Taleweave::Tools::Testing::ServerProcess;
using Outcome = Taleweave::Tools::Testing::ChildOutcome;

class TaleweaveRun : public ::testing::Test {
protected:
    // Runs taleweave with `args`.
    Outcome Run(std::vector<std::string> args) const {
        args.insert(args.begin(), TW_TALEWEAVE_EXE);
        return Taleweave::Tools::Testing::RunToEnd(std::move(args), dir_);
    }

    std::string Dir(const char* name) const { return (dir_ / name).string(); }
    // The words of a command line written with single spaces.
    static std::vector<std::string> Words(std::string_view line) {
        std::vector<std::string> words;
        for (std::size_t at = 0; at <= line.size();) {
            const std::size_t space = std::min(line.find(' ', at), line.size());
            words.emplace_back(line.substr(at, space - at));
            at = space + 1;
        }
        return words;
    }

    // The test server program with the demo drama; its address, empty when it did not start.
    std::string StartServer() {
        server_ = std::make_unique<ServerProcess>(TW_TESTSERVER_EXE, std::vector<std::string>{}, dir_ / "server.log");
        EXPECT_FALSE(server_->Url().empty()) << server_->Log();
        return server_->Url();
    }
    // A service configuration in the data folder `data`, owner-only as the app requires.
    static void InstallServices(const fs::path& data, const std::string& text) {
        const fs::path file = data / "config" / "services.json";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::trunc) << text;
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }

    ScratchDir scratch_ = ScratchDir::ForThisTest("tw_e2e_");
    fs::path dir_ = scratch_.Path();
    std::unique_ptr<ServerProcess> server_;
};

// Distinct colours among every fourth pixel of every fourth row.
size_t DistinctColours(const PixelImage& image) {
    std::set<std::array<uint8_t, 4>> colours;
    for (int y = 0; y < image.height; y += 4) {
        for (int x = 0; x < image.width; x += 4) {
            colours.insert(image.At(x, y));
        }
    }
    return colours.size();
}

// A box of a picture in pixels, rows counted from the top, right and bottom edges left out.
struct Box {
    int left, top, right, bottom;
    size_t Pixels() const { return static_cast<size_t>(right - left) * static_cast<size_t>(bottom - top); }
};

// Pixels whose colour differs between two pictures of one size, inside `box` (or, with
// `outside`, everywhere but there).
size_t DifferentPixels(const PixelImage& a, const PixelImage& b, Box box, bool outside = false) {
    if (a.width != b.width || a.height != b.height) return static_cast<size_t>(a.width) * a.height;
    size_t different = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            if (in == outside) continue;
            const auto p = a.At(x, y);
            const auto q = b.At(x, y);
            different += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    }
    return different;
}

std::string ReadBytes(const std::string& path) { return Taleweave::Tools::Testing::ReadText(path); }

// Waits (up to 30 s) until the app's log `log` says the host is up (its first line), then `more`.
void AwaitTheHost(const std::string& log, std::chrono::milliseconds more) {
    const auto started = std::chrono::steady_clock::now();
    while (ReadBytes(log).find("host: ") == std::string::npos &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(more);
}

// Without --server (and without --content) the app runs against the server its service
// configuration names; with none it says in one line how to start one.
TEST_F(TaleweaveRun, WithNoOptionTheAppRunsAgainstTheConfiguredServer) {
    const fs::path data = dir_ / "data";
    const std::string file = (data / "config" / "services.json").string();
    const std::string howTo =
        "): scripts/run.sh starts the test server and the app, or name a server with --server URL\n";
    const Outcome none = Run({"--headless", "--frames", "3", "--data-dir", data.string()});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "taleweave: no server to run against (there is no service configuration " + file + howTo);
    // A configuration without the server's address names none either.
    InstallServices(data, R"({"game_services_app_id": "desktop"})");
    const Outcome unnamed = Run({"--headless", "--frames", "3", "--data-dir", data.string()});
    EXPECT_EQ(unnamed.exitCode, 2);
    EXPECT_EQ(unnamed.err, "taleweave: no server to run against (" + file + " names none" + howTo);
    // A misspelt server key alone: the warning that names it comes first.
    InstallServices(data, R"({"servr": "http://127.0.0.1:9"})");
    const Outcome misspelt = Run({"--headless", "--frames", "3", "--data-dir", data.string()});
    EXPECT_EQ(misspelt.exitCode, 2);
    EXPECT_EQ(misspelt.err, "[warning] Service configuration " + file +
                                ": the key \"servr\" is not one the app knows, and is left out\n"
                                "taleweave: no server to run against (" +
                                file + " names none" + howTo);

    const std::string url = StartServer();
    ASSERT_FALSE(url.empty());
    // A key the app does not know is named in a warning, and the rest is used.
    InstallServices(data, R"({"server": ")" + url + R"(", "game_service_app_id": "desktop"})");
    std::ofstream(Dir("list.input")) << "wait loading/list/ok timeout 60\n";
    const Outcome played = Run({"--headless", "--data-dir", data.string(), "--input", Dir("list.input")});
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.err.find("[warning] Service configuration " + file +
                              ": the key \"game_service_app_id\" is not one the app knows, and is left out\n"),
              std::string::npos)
        << played.err;
}

TEST_F(TaleweaveRun, NoDisplayMeansHeadlessAndRunsRepeat) {
    // The test environment has no DISPLAY: the app goes headless without being asked.
    const Outcome first = Run({"--content", TW_DEMO_CONTENT, "--frames", "40", "--screenshot", Dir("a")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const Outcome second = Run({"--content=" TW_DEMO_CONTENT, "--frames=40", "--screenshot=" + Dir("b")});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto a = ReadPng(Dir("a") + "/frame-000040.png");
    const auto b = ReadPng(Dir("b") + "/frame-000040.png");
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(b) << b.error();
    // Same frames, same picture but for the petals, which fall from random places in the top
    // left quarter.
    const Box petals{0, 0, a->width / 2, a->height / 2};
    EXPECT_EQ(DifferentPixels(*a, *b, petals, true), 0u);

    // The scene's moving parts move on with the frames, each in a good share of its place.
    const Outcome later = Run({"--content", TW_DEMO_CONTENT, "--frames", "50", "--screenshot", Dir("c")});
    ASSERT_EQ(later.exitCode, 0) << later.err;
    const auto at50 = ReadPng(Dir("c") + "/frame-000050.png");
    ASSERT_TRUE(at50) << at50.error();
    const struct {
        const char* part;
        Box box;
    } moving[] = {
        {"the festival's show on the screen", {33, 238, 298, 386}},
        {"the clouds, scrolling right of the flag", {500, 271, 540, 403}},
        {"the signal's waving flag", {418, 340, 500, 395}},
        {"the dancer", {395, 515, 480, 745}},
        {"the knight", {40, 560, 150, 720}},
        {"the emblem on the rope", {370, 10, 470, 110}},
    };
    for (const auto& m : moving) EXPECT_GT(DifferentPixels(*a, *at50, m.box), m.box.Pixels() / 20) << m.part;
    // The size is the one asked for.
    const Outcome small =
        Run({"--content", TW_DEMO_CONTENT, "--size", "64x48", "--frames", "2", "--screenshot", Dir("d")});
    ASSERT_EQ(small.exitCode, 0) << small.err;
    const auto shot = ReadPng(Dir("d") + "/frame-000002.png");
    ASSERT_TRUE(shot) << shot.error();
    EXPECT_EQ(shot->width, 64);
    EXPECT_EQ(shot->height, 48);
}

TEST_F(TaleweaveRun, HelpAndBadCommandLines) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot DIR"), std::string::npos);

    struct Case {
        const char* args;
        const char* error;
    } cases[] = {
        {"--frames 0", "taleweave: --frames needs a whole number"},
        {"--bogus", "taleweave: unknown option --bogus"},
        {"--input /nonexistent/taps.txt",
         "taleweave: cannot read input script /nonexistent/taps.txt: No such file or directory"},
        // The same with the whole app: a bad command line in every mode.
        {"--server http://127.0.0.1:9 --input /nonexistent/taps.txt",
         "taleweave: cannot read input script /nonexistent/taps.txt: No such file or directory"},
        {"--server notaurl", "taleweave: --server needs an https:// address, or http:// on this machine"},
        {"--server http://127.0.0.1:99999", "taleweave: --server: the port 99999 of"},
        {"--server http://stories.example", "taleweave: --server: plain http is for this machine only"},
        {"--server http://127.0.0.1:9 --content " TW_DEMO_CONTENT,
         "taleweave: --server and --content do not go together: --content plays a stored scene without a server\n"
         "Try 'taleweave --help'.\n"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(Words(c.args));
        EXPECT_EQ(outcome.exitCode, 2) << c.args;
        EXPECT_EQ(outcome.err.rfind(c.error, 0), 0u) << c.args << ": " << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << c.args;
    }
    // A script that cannot be read says why, in every mode: a folder, and a file its reader may
    // not read (which root may).
    const fs::path locked = dir_ / "locked.txt";
    std::ofstream(locked) << "wait 1\n";
    fs::permissions(locked, fs::perms::none);
    for (const std::string& server : {std::string(), std::string("--server http://127.0.0.1:9 ")}) {
        const Outcome folder = Run(Words(server + "--input " + dir_.string()));
        EXPECT_EQ(folder.exitCode, 2);
        EXPECT_EQ(folder.err.rfind("taleweave: cannot read input script " + dir_.string() + ": Is a directory\n", 0),
                  0u)
            << folder.err;
        if (::geteuid() == 0) continue;
        const Outcome unreadable = Run(Words(server + "--input " + locked.string()));
        EXPECT_EQ(unreadable.exitCode, 2);
        EXPECT_EQ(
            unreadable.err.rfind("taleweave: cannot open input script " + locked.string() + ": Permission denied\n", 0),
            0u)
            << unreadable.err;
    }
    // A file where the data folder should be is named as what it is.
    const fs::path file = dir_ / "not-a-folder";
    std::ofstream(file) << "x";
    const Outcome dataFile = Run({"--server", "http://127.0.0.1:9", "--data-dir", file.string()});
    EXPECT_EQ(dataFile.exitCode, 2);
    EXPECT_EQ(dataFile.err.rfind("taleweave: --data-dir names " + file.string() + ", which is not a folder\n", 0), 0u)
        << dataFile.err;
}

TEST_F(TaleweaveRun, ContentFolderSceneIsPlayedAndDrawn) {
    const std::string shots = Dir("show");
    const Outcome outcome = Run({"--headless", "--frames", "60", "--content", TW_DEMO_CONTENT, "--screenshot", shots});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string path = shots + "/frame-000060.png";
    EXPECT_EQ(outcome.out, path + "\n");
    const auto read = ReadPng(path);
    ASSERT_TRUE(read) << read.error();
    const PixelImage& image = *read;
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    // A sky, a sun, clouds, lanterns, a figure and a title: many colours, not the test scene's
    // few.
    const size_t colours = DistinctColours(image);
    EXPECT_GE(colours, 50u);
    // The sky is bluish at the top and warm at the bottom; the figure's body, walked to the
    // middle, is blue. (ReadPng rows run from the top.)
    const auto top = image.At(20, 20);
    const auto bottom = image.At(20, 950);
    const auto body = image.At(270, 720);
    EXPECT_GT(top[2], top[0]) << "top of the sky";
    EXPECT_GT(bottom[0], bottom[2]) << "bottom of the sky";
    EXPECT_GT(body[2], body[0] + 60) << "the figure's body";

    // The skeletal characters, each in the outfit the chapter changed it to: the DragonBones
    // knight on the left in its green winter coat, the Spine dancer on the right in her purple
    // night top.
    const auto near = [&](int x, int y, std::array<int, 3> want, int tolerance) {
        const auto got = image.At(x, y);
        for (int c = 0; c < 3; ++c) {
            if (std::abs(got[c] - want[c]) > tolerance) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(95, 680, {32, 96, 48}, 4)) << "the knight's winter coat";
    EXPECT_TRUE(near(85, 585, {128, 64, 32}, 4)) << "the knight's happy eyes (open ones are dark grey)";
    EXPECT_TRUE(near(445, 610, {120, 60, 170}, 4)) << "the dancer's night top";
    // The festival's screen at the top left, in its dark frame, plays the show: paper lanterns
    // over a night sky.
    EXPECT_TRUE(near(29, 300, {26, 20, 36}, 4)) << "the screen's frame";
    size_t night = 0;
    size_t lanterns = 0;
    const Box screen{37, 242, 294, 382};
    for (int y = screen.top; y < screen.bottom; ++y) {
        for (int x = screen.left; x < screen.right; ++x) {
            const auto p = image.At(x, y);
            night += p[2] > p[0] && p[2] > p[1] && p[0] + p[1] + p[2] < 300 ? 1 : 0;
            lanterns += p[0] > 180 && p[1] > 40 && p[1] < 170 && p[2] < 110 ? 1 : 0;
        }
    }
    EXPECT_GT(night, screen.Pixels() * 3 / 4) << "the show's night sky";
    EXPECT_GT(lanterns, 200u) << "the show's lanterns";
    // Pink petals fall from the effect spawned at the top left, over the sky.
    int petals = 0;
    for (int y = 0; y < 320; ++y) {
        for (int x = 60; x < 200; ++x) {
            const auto p = image.At(x, y);
            petals += p[0] > 220 && p[1] > 120 && p[1] < 180 && p[2] > 160 && p[2] < 215 ? 1 : 0;
        }
    }
    EXPECT_GT(petals, 100) << "the petals";
    EXPECT_EQ(outcome.err.find("[error]"), std::string::npos) << outcome.err;
}

// Every file the app writes in a content run goes under --data-dir, which is made: none under
// the home folder or the temporary folder (the sound server's client keeps its own there).
TEST_F(TaleweaveRun, AContentRunWritesUnderItsDataFolderOnly) {
    const fs::path home = dir_ / "home";
    const fs::path tmp = dir_ / "tmp";
    const fs::path data = dir_ / "made" / "data";
    fs::create_directories(home);
    fs::create_directories(tmp);
    const Outcome outcome = Taleweave::Tools::Testing::RunToEnd(
        {"env", "-u", "TW_HOME", "-u", "XDG_DATA_HOME", "-u", "XDG_CACHE_HOME", "-u", "XDG_CONFIG_HOME",
         "HOME=" + home.string(), "TMPDIR=" + tmp.string(), TW_TALEWEAVE_EXE, "--content", TW_DEMO_CONTENT, "--frames",
         "10", "--data-dir", data.string()},
        dir_);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The screen's video is cached under the data folder.
    size_t cached = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data / "cache")) cached += entry.is_regular_file();
    EXPECT_GT(cached, 0u);
    std::vector<std::string> strays;
    for (const fs::path& folder : {home, tmp}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().lexically_relative(folder).string();
            if (name.starts_with(".config/pulse") || name == ".config" || name.starts_with("pulse-")) continue;
            strays.push_back(entry.path().string());
        }
    }
    EXPECT_EQ(strays, std::vector<std::string>{});
}

TEST_F(TaleweaveRun, MissingOrDamagedContentEndsWithOneLine) {
    const fs::path bad = dir_ / "bad";
    fs::create_directories(bad);
    for (const auto& entry : fs::directory_iterator(TW_DEMO_CONTENT)) {
        fs::copy_file(entry.path(), bad / entry.path().filename());
    }
    const std::string chapter = ReadBytes((bad / "chapter.bin").string());
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string folder;
        std::string error;
        bool errorStartsWith = false;  // the error goes on with a figure that depends on the packing
    } cases[] = {
        {"no folder", [] {}, Dir("none"),
         "taleweave: the content folder " + Dir("none") + " is missing or not a folder\n"},
        {"cut chapter", [&] { std::ofstream(bad / "chapter.bin", std::ios::binary) << chapter.substr(0, 100); },
         bad.string(),
         "taleweave: " + (bad / "chapter.bin").string() +
             " is damaged or not a stored chapter (BinarySerializer: data ends before a value is complete)\n"},
        {"scene in place of the chapter",
         [&] { fs::copy_file(bad / "scene.bin", bad / "chapter.bin", fs::copy_options::overwrite_existing); },
         bad.string(),
         "taleweave: " + (bad / "chapter.bin").string() +
             " is damaged or not a stored chapter (Invalid cast: Scene2DData to Chapter)\n"},
        {"a small scene that would build millions of objects",
         [&] {
             Common::ObjectImage::PayloadWriter w;
             w.TypeTable(std::vector<Common::ObjectImage::TypeRecord>{{0, "Taleweave.Player.Scene2DData", {}}});
             w.StringPool(std::vector<std::string>{});
             w.Byte(Common::ObjectImage::kListCode);
             w.Int32(4000000);
             w.Bytes().resize(w.Bytes().size() + 4000000, 0x00);
             const auto image = *Common::ObjectImage::PackImage(w.Bytes(), Common::Compression::DeflateCompression);
             std::ofstream(bad / "scene.bin", std::ios::binary)
                 .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
         },
         bad.string(),
         "taleweave: " + (bad / "scene.bin").string() +
             " is damaged or not a stored scene (BinarySerializer: the image would build more than ",
         true},
        // A file that cannot be read is named with the reason.
        {"a scene larger than a content file can be", [&] { fs::resize_file(bad / "scene.bin", (256u << 20) + 1); },
         bad.string(), "taleweave: cannot read " + (bad / "scene.bin").string() + ": larger than 268435456 bytes\n"},
        {"garbage scene", [&] { std::ofstream(bad / "scene.bin") << "not a scene"; }, bad.string(),
         "taleweave: " + (bad / "scene.bin").string() + " is damaged or not a stored scene (unsupported format)\n"},
        {"no scene", [&] { fs::remove(bad / "scene.bin"); }, bad.string(),
         "taleweave: the content folder " + bad.string() + " has no scene.bin\n"},
    };
    for (const Case& c : cases) {
        c.spoil();
        const Outcome outcome =
            Run({"--headless", "--frames", "2", "--content", c.folder, "--screenshot", Dir("shots")});
        EXPECT_EQ(outcome.exitCode, 1) << c.what;
        EXPECT_EQ(c.errorStartsWith ? outcome.err.substr(0, c.error.size()) : outcome.err, c.error) << c.what;
        EXPECT_TRUE(outcome.out.empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(Dir("shots") + "/frame-000002.png"));
}

TEST_F(TaleweaveRun, APictureThatCannotBeLoadedIsNamedInAWarning) {
    const fs::path content = dir_ / "content";
    fs::create_directories(content);
    for (const auto& entry : fs::directory_iterator(TW_DEMO_CONTENT)) {
        fs::copy_file(entry.path(), content / entry.path().filename());
    }
    fs::remove(content / "sun.png");
    std::ofstream(content / "hero.png", std::ios::binary | std::ios::trunc) << "not a picture";
    const Outcome outcome = Run({"--headless", "--frames", "2", "--content", content.string()});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("[warning] resource sun.png cannot be loaded: no such file in " + content.string()),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("[warning] Cannot load texture \"hero.png\""), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("sky.png"), std::string::npos) << outcome.err;
}

// The demo scene with its shade image burning instead of multiplying: the app draws such a
// scene through a half-float target, so the burn darkens what lies below it. (Drawn straight
// into the 8-bit screen, the shader's negative output is clamped and the burn changes nothing.)
TEST_F(TaleweaveRun, AColorBurnImageDarkensWhatLiesBelowIt) {
    const std::string json = Dir("scene.json");
    ASSERT_EQ(std::system(
                  ("'" + std::string(TW_TWCONTENT_EXE) + "' unpack '" + TW_DEMO_CONTENT + "/scene.bin' '" + json + "'")
                      .c_str()),
              0);
    const std::string text = ReadBytes(json);
    const auto variant = [&](const char* name, bool visible) {
        std::string edited = text;
        const size_t mode = edited.find("\"blendMode\": 2,");
        EXPECT_NE(mode, std::string::npos);
        edited.replace(mode, 15, "\"blendMode\": 3,");
        if (!visible) {
            const size_t alpha = edited.rfind("\"a\": 1.0,", mode);
            EXPECT_NE(alpha, std::string::npos);
            edited.replace(alpha, 9, "\"a\": 0.0,");
        }
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(TW_DEMO_CONTENT)) {
            fs::copy_file(entry.path(), folder / entry.path().filename());
        }
        std::ofstream(dir_ / "edited.json", std::ios::binary | std::ios::trunc) << edited;
        fs::remove(folder / "scene.bin");
        EXPECT_EQ(std::system(("'" + std::string(TW_TWCONTENT_EXE) + "' pack '" + (dir_ / "edited.json").string() +
                               "' '" + (folder / "scene.bin").string() + "'")
                                  .c_str()),
                  0);
        const Outcome outcome = Run({"--headless", "--frames", "3", "--content", folder.string(), "--screenshot",
                                     (dir_ / name / "shots").string()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        auto image = ReadPng((dir_ / name / "shots" / "frame-000003.png").string());
        EXPECT_TRUE(image) << image.error();
        return image ? std::move(*image) : PixelImage();
    };
    const PixelImage burnt = variant("burnt", true);
    const PixelImage unburnt = variant("unburnt", false);
    ASSERT_EQ(burnt.rgba.size(), unburnt.rgba.size());
    // Where the shade lies, burning it darkens every channel by a clear margin and lightens
    // nothing. (Elsewhere the two runs may differ: the petals fall from random places.)
    const auto change = [&](size_t pixel) {
        int sum = 0;
        for (size_t c = 0; c < 3; ++c) {
            sum += static_cast<int>(burnt.rgba[pixel * 4 + c]) - static_cast<int>(unburnt.rgba[pixel * 4 + c]);
        }
        return sum;
    };
    const int width = burnt.width;
    int left = width, right = -1, top = burnt.height, bottom = -1;
    size_t darker = 0;
    for (int y = 0; y < burnt.height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (change(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) < -30) {
                ++darker;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GT(darker, 2000u);  // the shadow under the figure, soft at its edge
    size_t lighter = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            lighter += change(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) > 3;
        }
    }
    EXPECT_EQ(lighter, 0u);
}

// SIGTERM and SIGINT end a run, saying so and with the status a shell gives a program the
// signal ended: never as a finished run.
TEST_F(TaleweaveRun, ASignalEndsALongRunWithinAFrameAndSaysSo) {
    std::ofstream(Dir("long.input")) << "wait seconds 100000\n";
    struct Case {
        int signal;
        bool scripted;
        int status;
        const char* line;
    } cases[] = {
        {SIGTERM, false, 143, "taleweave: interrupted by SIGTERM\n"},
        {SIGINT, true, 130, "taleweave: interrupted by SIGINT before the script ended\n"},
    };
    for (const Case& c : cases) {
        const std::string shots = Dir(c.scripted ? "shots-int" : "shots-term");
        const std::string log = Dir(c.scripted ? "log-int.txt" : "log-term.txt");
        std::vector<std::string> args{TW_TALEWEAVE_EXE, "--headless",    "--frames",     "1000000",
                                      "--content",      TW_DEMO_CONTENT, "--screenshot", shots};
        if (c.scripted) args.insert(args.end(), {"--input", Dir("long.input")});
        ChildProcess child(args, log, ChildEnvironment::WithoutDisplay);
        ASSERT_TRUE(child.Started());
        // Well into the run: a thousand frames or more.
        AwaitTheHost(log, std::chrono::milliseconds(2000));
        ASSERT_TRUE(child.Signal(c.signal));
        // It stops by itself, long before its million frames.
        const int code = child.Wait(std::chrono::seconds(30));
        ASSERT_TRUE(child.Exited()) << ReadBytes(log);
        EXPECT_EQ(code, c.status) << ReadBytes(log);
        EXPECT_NE(ReadBytes(log).find(c.line), std::string::npos) << ReadBytes(log);
        // The last frame is kept all the same.
        bool shot = false;
        for (const auto& entry : fs::directory_iterator(shots)) shot = shot || entry.path().extension() == ".png";
        EXPECT_TRUE(shot);
    }
}

// The demo's first state, of many commands, with an endless counter after them (`n = n + 1`,
// then back to the state while n > -1): each round of it takes no story time. A content run
// gives the frames back to the host while it goes on, is stopped at its bound of work with one
// line, in memory that stays within a generous bound, and ends with status 0; SIGTERM during
// the run ends it as it ends any run.
TEST_F(TaleweaveRun, AnEndlessCounterIntoAStateOfManyCommandsStopsAndHearsSignals) {
    const fs::path folder = dir_ / "counter";
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(TW_DEMO_CONTENT)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    const std::string json = Dir("counter.json");
    const Outcome unpacked = Taleweave::Tools::Testing::RunToEnd(
        {TW_TWCONTENT_EXE, "unpack", (folder / "chapter.bin").string(), json}, dir_);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    auto chapter = nlohmann::json::parse(ReadBytes(json));
    auto& first = chapter["root"]["states"].at(0);
    ASSERT_EQ(first["id"], "main");
    first["commands"].push_back({{"$type", "Taleweave.Player.Commands.Expression"},
                                 {"expression", "n = n + 1"},
                                 {"id", "count"},
                                 {"startTime", 0.0}});
    first["commands"].push_back({{"$type", "Taleweave.Player.Commands.Condition"},
                                 {"condition", "n > -1"},
                                 {"elseID", ""},
                                 {"id", "again"},
                                 {"nextID", "main"},
                                 {"startTime", 0.0}});
    std::ofstream(json, std::ios::binary | std::ios::trunc) << chapter.dump(1);
    const Outcome packed =
        Taleweave::Tools::Testing::RunToEnd({TW_TWCONTENT_EXE, "pack", json, (folder / "chapter.bin").string()}, dir_);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;

    const std::string log = Dir("counter.log");
    {
        ChildProcess run({TW_TALEWEAVE_EXE, "--headless", "--frames", "900", "--content", folder.string()}, log,
                         ChildEnvironment::WithoutDisplay);
        ASSERT_TRUE(run.Started());
        // However long the run takes on this build: within the test's time.
        EXPECT_EQ(run.Wait(std::chrono::hours(1)), 0) << ReadBytes(log);
        const std::string said = ReadBytes(log);
        EXPECT_EQ(Taleweave::Tools::Testing::CountOf(said, "[error]"), 1u) << said;
        EXPECT_NE(said.find("[error] Engine: jumps that take no time handed "), std::string::npos) << said;
        EXPECT_NE(said.find(R"(; the jump to "main" is not made, the story stays where it was)"), std::string::npos)
            << said;
        // The demo alone takes about 200 MB.
        EXPECT_LT(run.PeakRssKb(), 1024L * 1024L) << said;
    }
    const std::string termLog = Dir("counter-term.log");
    ChildProcess run({TW_TALEWEAVE_EXE, "--headless", "--frames", "1000000", "--content", folder.string()}, termLog,
                     ChildEnvironment::WithoutDisplay);
    ASSERT_TRUE(run.Started());
    AwaitTheHost(termLog, std::chrono::milliseconds(300));  // while the counter still runs
    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(std::chrono::seconds(30)), 143) << ReadBytes(termLog);
    EXPECT_NE(ReadBytes(termLog).find("taleweave: interrupted by SIGTERM\n"), std::string::npos) << ReadBytes(termLog);
}

TEST_F(TaleweaveRun, ScriptedInputIsAccepted) {
    std::ofstream(Dir("taps.txt")) << "frame 1 down 10 10\nframe 2 up 10 10\nframe 2 key space down\n";
    const Outcome outcome =
        Run({"--headless", "--frames", "2", "--content", TW_DEMO_CONTENT, "--input", Dir("taps.txt")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;

    std::ofstream(Dir("bad.txt")) << "frame 1 down ten 10\n";
    const Outcome bad = Run({"--headless", "--frames", "2", "--content", TW_DEMO_CONTENT, "--input", Dir("bad.txt")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("bad.txt, line 1:"), std::string::npos) << bad.err;
}

// A step that fails ends the run with status 3 and one line naming the script's file and line,
// with a stored scene as with the whole app; failure.png is the frame the reader saw then.
TEST_F(TaleweaveRun, AFailedStepIsReportedAndFailurePngShowsTheFrame) {
    const std::string late = Dir("late.input");
    std::ofstream(late) << "wait frames 20\nexpect clipboard \"never\"\n";
    const Outcome content = Run({"--content", TW_DEMO_CONTENT, "--input", late, "--screenshot", Dir("content")});
    EXPECT_EQ(content.exitCode, 3) << content.err;
    EXPECT_NE(content.err.find("\ntaleweave: " + late + " line 2: expected the clipboard to hold \"never\""),
              std::string::npos)
        << content.err;
    EXPECT_EQ(content.out, Dir("content") + "/failure.png\n");
    const auto scene = ReadPng(Dir("content") + "/failure.png");
    ASSERT_TRUE(scene) << scene.error();
    EXPECT_GE(DistinctColours(*scene), 50u) << "the demo scene, not a black frame";

    // A stored scene has no app interface to look in: such a step fails at once.
    const std::string tap = Dir("tap.input");
    std::ofstream(tap) << "tap menu/ok\n";
    const Outcome noUi = Run({"--content", TW_DEMO_CONTENT, "--input", tap});
    EXPECT_EQ(noUi.exitCode, 3);
    EXPECT_NE(noUi.err.find("taleweave: " + tap + " line 1: tap needs the app's UI"), std::string::npos) << noUi.err;

    const std::string url = StartServer();
    ASSERT_FALSE(url.empty());
    const std::string list = Dir("list.input");
    std::ofstream(list) << "wait loading/list/ok timeout 60\nexpect loading/list/ok \"Nope\"\n";
    const Outcome app =
        Run({"--headless", "--server", url, "--data-dir", Dir("data"), "--input", list, "--screenshot", Dir("app")});
    EXPECT_EQ(app.exitCode, 3) << app.err;
    const auto languages = ReadPng(Dir("app") + "/failure.png");
    ASSERT_TRUE(languages) << languages.error();
    EXPECT_GE(DistinctColours(*languages), 8u) << "the language list, not a black frame";
}

// A port on this machine that nothing listens on: one the system just gave out and took back.
int ClosedPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(socket);
    return port;
}

// A server that is not there: the run's last line names it and why it did not answer.
TEST_F(TaleweaveRun, AServerThatDoesNotAnswerIsNamedInTheLastLine) {
    const int closed = ClosedPort();
    ASSERT_NE(closed, 0);
    const std::string port = std::to_string(closed);
    const std::string url = "http://127.0.0.1:" + port;
    std::ofstream(Dir("error.input")) << "wait loading/ok timeout 120\n";
    const Outcome outcome =
        Run({"--headless", "--server", url, "--data-dir", Dir("data"), "--input", Dir("error.input")});
    EXPECT_EQ(outcome.exitCode, 4) << outcome.err;
    const std::string line =
        "taleweave: the run ended on an error screen: \"Something went wrong. Please try again later.\" (the server " +
        url + " did not answer: Failed to connect to 127.0.0.1 port " + port;
    ASSERT_FALSE(outcome.err.empty());
    const size_t last = outcome.err.rfind('\n', outcome.err.size() - 2);
    EXPECT_EQ(outcome.err.substr(last == std::string::npos ? 0 : last + 1).rfind(line, 0), 0u) << outcome.err;
}

// The scripts refuse a bad argument, and run.sh a server that does not answer, with one line
// before they build or run anything.
TEST_F(TaleweaveRun, TheScriptsRefuseBadArgumentsWithOneLine) {
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort());
    // The walks the refusal lists: every scripts/walk/*.input, by name, in order.
    std::vector<std::string> walkNames;
    for (const auto& entry : fs::directory_iterator(fs::path(TW_SOURCE_DIR) / "scripts" / "walk")) {
        if (entry.path().extension() == ".input") walkNames.push_back(entry.path().stem().string());
    }
    std::sort(walkNames.begin(), walkNames.end());
    std::string walks;
    for (const std::string& name : walkNames) walks += " " + name;
    struct Case {
        std::string args;
        int status;
        std::string line;
    } cases[] = {
        {"walk.sh --walk nope", 2,
         "walk.sh: unknown walk nope (no scripts/walk/nope.input); the walks:" + walks + " (see --help)\n"},
        {"walk.sh --walk reader --language fr", 2, "walk.sh: unknown language fr: en or ja (see --help)\n"},
        {"walk.sh --shape 800x600", 2, "walk.sh: unknown shape 800x600: headless, 1280x720 or 720x1280 (see --help)\n"},
        {"walk.sh --walk", 2, "walk.sh: --walk needs a value (see --help)\n"},
        {"run.sh --server", 2, "run.sh: --server needs a URL, such as http://127.0.0.1:8080 (see --help)\n"},
        {"run.sh --server " + closed, 1,
         "run.sh: the server " + closed +
             " does not answer (Connection refused); start it, or leave --server out to run the test server\n"},
        // An address the app refuses, in the app's words; a name that is not found, so named.
        {"run.sh --server ftp://x", 2,
         "run.sh: --server needs an https:// address, or http:// on this machine (127.0.0.1, localhost or [::1]), "
         "such as http://127.0.0.1:8080, not \"ftp://x\"\n"},
        {"run.sh --server http://example.com", 2,
         "run.sh: --server: plain http is for this machine only (127.0.0.1, localhost or [::1]); "
         "\"http://example.com\" needs https://\n"},
        {"run.sh --server https://no-such-host.invalid", 1,
         "run.sh: the server's name no-such-host.invalid is not found ("},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Words(c.args);
        args[0] = std::string(TW_SOURCE_DIR) + "/scripts/" + args[0];
        args.insert(args.begin(), "bash");
        const Outcome outcome = Taleweave::Tools::Testing::RunToEnd(args, dir_);
        EXPECT_EQ(outcome.exitCode, c.status) << c.args;
        if (c.line.ends_with("\n")) {
            EXPECT_EQ(outcome.err, c.line) << c.args;
        } else {
            EXPECT_EQ(outcome.err.rfind(c.line, 0), 0u) << c.args << ": " << outcome.err;
            EXPECT_EQ(outcome.err.find("Invalid argument"), std::string::npos) << outcome.err;
        }
        EXPECT_EQ(outcome.out, "") << c.args;
    }
}

// Every program the app runs is on this machine from a Debian package of the set-up
// (deps/debian-packages.txt, which both commands of the README install): xdg-open, which the
// desktop's link opener runs with each outside link.
TEST_F(TaleweaveRun, TheProgramsTheAppRunsComeWithTheSetUp) {
    std::set<std::string> packages;
    std::istringstream list(ReadBytes(std::string(TW_SOURCE_DIR) + "/deps/debian-packages.txt"));
    for (std::string line; std::getline(list, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        for (std::string word; words >> word;) packages.insert(word);
    }
    for (const char* program : {"xdg-open"}) {
        std::string found;
        std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
        for (std::string folder; found.empty() && std::getline(path, folder, ':');) {
            const fs::path candidate = fs::path(folder) / program;
            if (access(candidate.c_str(), X_OK) == 0) found = fs::canonical(candidate).string();
        }
        ASSERT_FALSE(found.empty()) << program << " is not on PATH: the set-up does not install it";
        // "package: /usr/bin/program"
        const Outcome owner = Taleweave::Tools::Testing::RunToEnd({"dpkg", "-S", found}, dir_);
        ASSERT_EQ(owner.exitCode, 0) << found << ": " << owner.err;
        const std::string package = owner.out.substr(0, owner.out.find(':'));
        EXPECT_TRUE(packages.contains(package)) << program << " comes from " << package << ", not in the set-up";
    }
}

// run.sh has the built app check the options it hands over before it runs anything: one the
// app refuses ends the run in the app's words, with its status, and the last run's data and
// screenshots stay. (A copy of the script in a tree of its own, whose set-up and build do
// nothing and whose build folder holds the built app and test server.)
TEST_F(TaleweaveRun, RunShChecksTheAppsOptionsBeforeItRemovesTheLastRun) {
    const fs::path tree = dir_ / "tree";
    const fs::path script = tree / "scripts" / "run.sh";
    fs::create_directories(script.parent_path());
    fs::copy(fs::path(TW_SOURCE_DIR) / "scripts" / "run.sh", script);
    fs::copy(fs::path(TW_SOURCE_DIR) / "scripts" / "demo", tree / "scripts" / "demo");
    const fs::path bin = dir_ / "bin";
    for (const fs::path& stub : {tree / "deps" / "install.sh", bin / "cmake"}) {
        fs::create_directories(stub.parent_path());
        std::ofstream(stub) << "#!/bin/sh\nexit 0\n";
        fs::permissions(stub, fs::perms::owner_all);
    }
    for (const auto& [program, built] : {std::pair{TW_TALEWEAVE_EXE, "apps/taleweave/taleweave"},
                                         std::pair{TW_TESTSERVER_EXE, "tools/testserver/testserver"}}) {
        const fs::path link = tree / "build" / "dev" / built;
        fs::create_directories(link.parent_path());
        fs::create_symlink(program, link);
    }
    const fs::path shot = tree / "build" / "screenshots" / "first-start" / "bonus.png";
    const fs::path saved = tree / "build" / "run-data" / "data" / "save.data";
    struct Case {
        std::string args, line;
    } cases[] = {
        {"--bogus", "run.sh: unknown option --bogus (see scripts/run.sh --help)\n"},
        {"--frames", "run.sh: --frames needs a value (see scripts/run.sh --help)\n"},
        {"--content x",
         "run.sh: --server and --content do not go together: --content plays a stored scene without a "
         "server (see scripts/run.sh --help)\n"},
    };
    for (const Case& c : cases) {
        for (const fs::path& file : {shot, saved}) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "the last run's";
        }
        std::vector<std::string> args{"env",
                                      "-u",
                                      "DISPLAY",
                                      "-u",
                                      "WAYLAND_DISPLAY",
                                      "PATH=" + bin.string() + ":" + std::getenv("PATH"),
                                      "bash",
                                      script.string()};
        for (const std::string& word : Words(c.args)) args.push_back(word);
        const Outcome outcome = Taleweave::Tools::Testing::RunToEnd(args, dir_);
        EXPECT_EQ(outcome.exitCode, 2) << c.args << ": " << outcome.err;
        EXPECT_EQ(outcome.err, c.line) << c.args;
        EXPECT_EQ(outcome.out, "") << c.args;
        EXPECT_TRUE(fs::exists(shot) && fs::exists(saved)) << c.args << ": the last run is gone";
    }
}

// run.sh refuses a server address with the app's own first line, for every address the app
// refuses.
TEST_F(TaleweaveRun, RunShRefusesTheAddressesTheAppRefusesInItsWords) {
    for (const char* url : {"ftp://x", "notaurl", "http://example.com", "HTTP://stories.example:8080/api",
                            "http://127.0.0.1:99999", "http://[::1]:0", "http://127.0.0.1:", "http://127.0.0.1:80x",
                            "https://me@stories.example", "http://[::1", "http://[::1]x", "https://", "http://:9"}) {
        const Outcome app = Run({"--server", url});
        ASSERT_EQ(app.exitCode, 2) << url;
        const std::string prefix = "taleweave: ";
        ASSERT_EQ(app.err.rfind(prefix, 0), 0u) << app.err;
        const std::string problem = app.err.substr(prefix.size(), app.err.find('\n') - prefix.size());
        const Outcome script = Taleweave::Tools::Testing::RunToEnd(
            {"bash", std::string(TW_SOURCE_DIR) + "/scripts/run.sh", "--server", url}, dir_);
        EXPECT_EQ(script.exitCode, 2) << url;
        EXPECT_EQ(script.err, "run.sh: " + problem + "\n") << url;
        EXPECT_EQ(script.out, "") << url;
    }
}

// A screenshot folder that cannot be made is refused at the start with the system's reason, in
// both modes.
TEST_F(TaleweaveRun, AScreenshotFolderThatCannotBeMadeIsRefusedWithTheReason) {
    const fs::path file = dir_ / "a-file";
    std::ofstream(file) << "a file where the screenshot folder goes";
    for (const char* mode : {"--content " TW_DEMO_CONTENT, "--server http://127.0.0.1:9"}) {
        std::vector<std::string> args = Words(mode);
        args.insert(args.end(), {"--headless", "--frames", "2", "--data-dir", Dir("data"), "--screenshot",
                                 (file / "shots").string()});
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.exitCode, 1) << mode;
        EXPECT_EQ(outcome.err,
                  "taleweave: cannot create the screenshot folder " + (file / "shots").string() + ": Not a directory\n")
            << mode;
    }
}

// A data folder the app cannot write in is refused at the start with the system's reason.
TEST_F(TaleweaveRun, ADataFolderThatCannotBeWrittenIsRefusedWithTheReason) {
    const fs::path blocked = dir_ / "blocked";
    fs::create_directories(blocked);
    std::ofstream(blocked / "data") << "a file where the data folder goes";
    const Outcome file = Run({"--headless", "--server", "http://127.0.0.1:9", "--data-dir", blocked.string()});
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_EQ(file.err,
              "taleweave: cannot make the app's folder " + (blocked / "data").string() + ": Not a directory\n");

    // Folders of another user, open to read only; run as that other user where the test is
    // root (whom no folder mode stops).
    const fs::path locked = dir_ / "locked";
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    for (const char* name : {"data", "cache", "config", "tmp"}) fs::create_directories(locked / name);
    for (const char* name : {"data", "cache", "config", "tmp", ""}) fs::permissions(locked / name, readOnly);
    fs::permissions(dir_, readOnly | fs::perms::owner_write);
    std::vector<std::string> args;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "run as root, without setpriv";
        args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    args.insert(args.end(),
                {TW_TALEWEAVE_EXE, "--headless", "--server", "http://127.0.0.1:9", "--data-dir", locked.string()});
    const Outcome outcome = Taleweave::Tools::Testing::RunToEnd(args, dir_);
    for (const char* name : {"", "data", "cache", "config", "tmp"})
        fs::permissions(locked / name, fs::perms::owner_all);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_EQ(outcome.err,
              "taleweave: cannot write in the app's folder " + (locked / "data").string() + ": Permission denied\n");
}

}  // namespace
