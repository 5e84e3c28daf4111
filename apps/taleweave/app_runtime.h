#pragma once
// RunApp: the whole app in the host's frame loop: the server session and start chain, the
// story's stage, the user interface, in a window or headless, until the reader quits, the
// frame limit is reached or a scripted run ends.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace Taleweave::App {

struct AppRunOptions {
    std::string serverUrl;          // empty: the configured hosts
    std::filesystem::path dataDir;  // empty: the user's folders
    bool headless = false;
    int width = 540;
    int height = 960;
    // Frames to run; none: no limit in a window and kHeadlessFrames headless.
    std::optional<int64_t> frames;
    static constexpr int64_t kHeadlessFrames = 3000;
    std::string inputFile;      // a script of input and checks; empty: none
    std::string screenshotDir;  // where screenshots go; empty: none
};

// The exit status (options.h: kExitOk, and the others with one line on `err` saying why).
int RunApp(const AppRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Taleweave::App
