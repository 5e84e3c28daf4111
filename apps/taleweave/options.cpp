#include "apps/taleweave/options.h"

#include <charconv>

namespace Taleweave::App {

namespace {

bool ParseWhole(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    int64_t w = 0;
    int64_t h = 0;
    if (!ParseWhole(text.substr(0, x), kMinSide, kMaxSide, w) || !ParseWhole(text.substr(x + 1), kMinSide, kMaxSide, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

int64_t CommandLineOptions::FrameLimit(bool runningHeadless) const {
    if (frames) {
        return *frames;
    }
    return runningHeadless ? kHeadlessFrames : 0;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
    ParsedCommandLine parsed;
    CommandLineOptions& options = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> inlineValue;
        if (name.rfind("--", 0) == 0) {
            if (const size_t equals = name.find('='); equals != std::string_view::npos) {
                inlineValue = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        }
        const bool flag = name == "--help" || name == "-h" || name == "--headless" || name == "--version";
        if (flag) {
            if (inlineValue) {
                parsed.error = std::string(name) + " takes no value";
                return parsed;
            }
            if (name == "--headless") {
                options.headless = true;
            } else if (name == "--version") {
                options.version = true;
            } else {
                options.help = true;
            }
            continue;
        }
        const bool valued = name == "--frames" || name == "--screenshot" || name == "--size" || name == "--input" ||
                            name == "--content" || name == "--server" || name == "--data-dir";
        if (!valued) {
            parsed.error = (name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") +
                           std::string(args[i]);
            return parsed;
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            parsed.error = std::string(name) + " needs a value";
            return parsed;
        }
        if (name == "--frames") {
            int64_t frames = 0;
            if (!ParseWhole(value, 1, kMaxFrames, frames)) {
                parsed.error = "--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) + ", not \"" +
                               std::string(value) + "\"";
                return parsed;
            }
            options.frames = frames;
        } else if (name == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                parsed.error = "--size needs WIDTHxHEIGHT with each side from " + std::to_string(kMinSide) + " to " +
                               std::to_string(kMaxSide) + ", not \"" + std::string(value) + "\"";
                return parsed;
            }
        } else if (value.empty()) {
            parsed.error = std::string(name) + " needs a non-empty value";
            return parsed;
        } else if (name == "--screenshot") {
            options.screenshotDir = std::string(value);
        } else if (name == "--content") {
            options.contentDir = std::string(value);
        } else if (name == "--server") {
            options.serverUrl = std::string(value);
        } else if (name == "--data-dir") {
            options.dataDir = std::string(value);
        } else {
            options.inputFile = std::string(value);
        }
    }
    return parsed;
}

std::string HelpText(std::string_view program) {
    std::string text;
    text += "Usage: ";
    text += program;
    text += " [options]\n"
            "\n"
            "Plays illustrated dramas in a window (SDL2, OpenGL ES 3.0), or headless on an\n"
            "offscreen surface when asked or when there is no display. It shows the stored\n"
            "scene of a content folder as its chapter plays (--content), else a test scene\n"
            "drawn by the renderer.\n"
            "\n"
            "Options:\n"
            "  -h, --help          Show this text and exit.\n"
            "  --headless          Draw offscreen, without a window, even when a display is\n"
            "                      there. Frames run as fast as they can, each advancing the\n"
            "                      clock by one frame at the target frame rate, so runs repeat.\n"
            "                      Used at once when DISPLAY and WAYLAND_DISPLAY are unset or\n"
            "                      the display cannot be opened.\n"
            "  --frames N          Stop after N frames (1 or more). Default: until the window\n"
            "                      is closed; 60 frames headless.\n"
            "  --screenshot DIR    When the run ends, write the last frame as a PNG to\n"
            "                      DIR/frame-NNNNNN.png (N: the frame number; DIR is created\n"
            "                      if missing) and print its path.\n"
            "  --size WxH          Window or offscreen size in pixels, each side from 16 to\n"
            "                      8192. Default: 540x960.\n"
            "  --content DIR       Play the content in DIR: the stored scene \"scene.bin\", the\n"
            "                      stored chapter \"chapter.bin\" and the pictures the scene\n"
            "                      names. A missing or damaged folder ends the app (status 1).\n"
            "  --server URL        Run the start chain (language, texts, login) against the\n"
            "                      server at URL (as \"http://127.0.0.1:8080\"; plain http on\n"
            "                      the loopback interface only) headless, printing each screen,\n"
            "                      until the main menu shows (status 0) or the frames run out\n"
            "                      (status 1; default: 3000 frames, about 100 seconds).\n"
            "  --data-dir DIR      Keep the app's settings, user data and caches under DIR.\n"
            "  --version           Print the version and build information and exit.\n"
            "  --input FILE        Scripted input, one event a line, applied at the start of\n"
            "                      the numbered frame (frame 1 is the first); positions are\n"
            "                      pixels from the bottom-left corner; '#' starts a comment:\n"
            "                        frame 10 down 270 480    primary button down\n"
            "                        frame 12 up 270 480      and up\n"
            "                        frame 15 move 100 200    pointer moves\n"
            "                        frame 20 key space down  key down (a character, or space,\n"
            "                        frame 21 key space up    return, escape, back, tab, ...)\n"
            "\n"
            "Options take their value as \"--frames 3\" or \"--frames=3\".\n"
            "\n"
            "Environment:\n"
            "  TW_HOME             One folder for all the app's files (data, cache, tmp and\n"
            "                      config under it), in place of the folders below.\n"
            "  XDG_DATA_HOME       Saved progress and downloads go to its taleweave folder\n"
            "                      (default ~/.local/share/taleweave).\n"
            "  XDG_CACHE_HOME      The cache goes to its taleweave folder (default\n"
            "                      ~/.cache/taleweave).\n"
            "  XDG_CONFIG_HOME     Settings go to taleweave/settings.json in it (default\n"
            "                      ~/.config/taleweave).\n"
            "  TMPDIR              Temporary files go to taleweave-UID in it (default /tmp).\n"
            "  TW_FONT_PATH        Folders searched for fonts first, separated by ':'.\n"
            "  DISPLAY, WAYLAND_DISPLAY  Without either, the app runs headless.\n"
            "XDG and TW_HOME paths must be absolute; relative ones are ignored.\n"
            "\n"
            "Exit status: 0 on success, 1 when the app cannot start, the content cannot\n"
            "be read or a file cannot be written, 2 for a bad command line.\n";
    return text;
}

}  // namespace Taleweave::App
