#pragma once
// The command line of taleweave: what to run and how (window or headless, frame limit,
// screenshot, size, scripted input, content). ParseCommandLine never exits; main decides.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::App {

struct CommandLineOptions {
    bool help = false;
    bool headless = false;
    std::optional<int64_t> frames;  // stop after this many frames; none: the default
    std::string screenshotDir;      // empty: no screenshot
    int width = 540;
    int height = 960;
    std::string inputFile;          // scripted input; empty: none
    std::string contentDir;         // a stored scene and chapter to play; empty: the test scene
    bool version = false;           // --version: print the build information
    std::string serverUrl;          // --server: run the start chain against this server
    std::string dataDir;            // --data-dir: the app's folders under this one; empty: the usual

    // Frames to run: the --frames value; without it, unlimited in a window (0) and
    // kHeadlessFrames headless.
    int64_t FrameLimit(bool runningHeadless) const;
};

inline constexpr int64_t kHeadlessFrames = 60;
inline constexpr int kMinSide = 16;
inline constexpr int kMaxSide = 8192;
inline constexpr int64_t kMaxFrames = 1'000'000'000;

struct ParsedCommandLine {
    CommandLineOptions options;
    std::string error;  // one line; empty when the command line is good
};

// Parses the arguments after the program name. Options take "--name value" or "--name=value".
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// The --help text, naming the program as `program`.
std::string HelpText(std::string_view program);

}  // namespace Taleweave::App
