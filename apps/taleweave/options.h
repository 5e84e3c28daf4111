#pragma once
// The command line of taleweave: what to run and how (window or headless, frame limit,
// screenshot, size, scripted input, content). ParseCommandLine never exits; main decides.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace Taleweave::App {

struct CommandLineOptions {
    bool help = false;
    bool headless = false;
    std::optional<int64_t> frames;  // stop after this many frames; none: the default
    std::string screenshotDir;      // empty: no screenshot
    int width = 540;
    int height = 960;
    std::string inputFile;   // scripted input; empty: none
    std::string contentDir;  // a stored scene and chapter to play; empty: the whole app
    bool version = false;    // --version: print the build information
    std::string serverUrl;   // --server: run the start chain against this server; empty: the configured one
    std::string dataDir;     // --data-dir: the app's folders under this one; empty: the usual

    // Frames to run: the --frames value; without it, unlimited in a window (0) and
    // kHeadlessFrames headless.
    int64_t FrameLimit(bool runningHeadless) const;
};

inline constexpr int64_t kHeadlessFrames = 60;

// The exit statuses of taleweave (its --help says the same).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the app cannot start, content cannot be read, a file cannot be written
inline constexpr int kExitUsage = 2;  // a bad command line, an input script that cannot be read or parsed, or no server
inline constexpr int kExitScriptFailed = 3;  // a step of the input script failed
inline constexpr int kExitErrorScreen = 4;   // a headless or scripted run ended on one of the app's error screens
// A run that SIGINT or SIGTERM stopped ends with 128 and the signal's number, as a shell reports
// a program that signal ended (130, 143), after one line saying so.
int InterruptedStatus(int signal);
// "interrupted by SIGINT" and the like.
std::string InterruptedLine(int signal);
inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 8192;
inline constexpr int64_t kMaxFrames = 1'000'000'000;

// Why `url` cannot be the server's address (empty when it can): an https:// address, or plain
// http:// on this machine (127.0.0.1, localhost or [::1]), with a host, no user part, and a
// port from 1 to 65535 when it has one.
std::string ServerUrlProblem(std::string_view url);

// Parses the arguments after the program name. Options take "--name value" or "--name=value".
// Fails with one line naming the option.
Common::Result<CommandLineOptions> ParseCommandLine(const std::vector<std::string_view>& args);

// The --help text, naming the program as `program`.
std::string HelpText(std::string_view program);

}  // namespace Taleweave::App
