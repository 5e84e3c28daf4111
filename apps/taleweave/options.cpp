/*
 * Turns the arguments after the program's name into a CommandLineOptions, or into one line saying
 * why they are refused. ParseCommandLine walks the arguments once, left to right, splits off a
 * value given after "=", tells flags from options that take a value, and has numbers, sizes and
 * the server address checked by the helpers above it. Nothing here prints, exits or keeps state
 * between calls: results and messages go back to the caller. In the options an empty string means
 * "not given", so empty values are refused on the way in.
 */
#include "apps/taleweave/options.h"

#include <charconv>
#include <csignal>

#include "platform/net/address_rule.h"

namespace Taleweave::App {

namespace {

// Succeeds only if the whole of `text` is one decimal number in [low, high]; `out` keeps its old
// value on failure. std::from_chars skips no spaces and takes no leading "+", but does take "-",
// so "-4" parses and is then refused by a `low` of 1.
bool ParseWhole(std::string_view text, int64_t low, int64_t high, int64_t& out) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Each test catches another kind of bad text: `error` is set when there are no digits or the
    // number does not fit 64 bits, and `end` stops short of the text's end when something follows
    // the digits. With "3.5" the value is 3 and `end` points at the ".", so it fails.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// Splits at the first lower-case "x" and checks both sides against the same limits. "720x1280"
// gives 720 and 1280; "540X960" has no separator; "540x960x2" fails because its second half is
// "960x2".
bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    int64_t w = 0;
    int64_t h = 0;
    // For "540x" the second substr starts exactly at the end, which is allowed and gives an empty
    // view, and ParseWhole refuses that.
    if (!ParseWhole(text.substr(0, x), kMinSide, kMaxSide, w) ||
        !ParseWhole(text.substr(x + 1), kMinSide, kMaxSide, h)) {
        return false;
    }
    // Written only once both sides have passed, so a bad height never leaves a new width behind.
    // The casts lose nothing, as both values are at most kMaxSide.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Whether `text` begins with the lower-case `prefix`, letters in either case.
bool StartsWithAnyCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only A to Z are folded, by arithmetic, so the result does not depend on the locale.
        // `prefix` is compared as it stands: a capital letter in it could never match.
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string ServerUrlProblem(std::string_view url) {
    const bool secure = StartsWithAnyCase(url, "https://");
    const bool plain = StartsWithAnyCase(url, "http://");
    const std::string quoted = '"' + std::string(url) + '"';
    const std::string wanted =
        "an https:// address, or http:// on this machine (127.0.0.1, localhost or [::1]), such as "
        "http://127.0.0.1:8080";
    if (!secure && !plain) return "--server needs " + wanted + ", not " + quoted;
    const std::string_view rest = url.substr(secure ? 8 : 7);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Looked for before the host and port are split: in "me:pw@host" the first colon belongs to
    // the user part, and the split would take "me" for the host. An "@" further on, in the path or
    // query, is not refused here.
    if (authority.find('@') != std::string_view::npos)
        return "--server takes no user name or password, as in " + quoted;
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 address has colons of its own, so for a bracketed host the port is looked for only
    // after the closing bracket.
    if (host.rfind("[", 0) == 0) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return "--server needs " + wanted + ", not " + quoted;
        // Whatever follows the bracket must be a colon and the port. For "[::1]:9000" the bracket
        // closes at index 4, the colon is at 5 and the port starts at 6. For "[::1]:" the port
        // comes out empty and is reported as missing further down.
        if (close + 1 < host.size()) {
            if (host[close + 1] != ':') return "--server needs " + wanted + ", not " + quoted;
            port = host.substr(close + 2);
        }
        // The brackets stay part of the host, which is why an empty bracketed host is compared
        // with "[]" below.
        host = host.substr(0, close + 1);
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        // The port is taken before `host` is cut, since both come from the same view. Cutting at
        // the first colon leaves any later one in the port, so "a:1:2" has the port "1:2", which
        // ParseWhole refuses.
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty() || host == "[]") return "--server needs " + wanted + ", not " + quoted;
    // An empty `port` stands both for no port and for a colon with nothing after it; the last
    // character tells them apart. back() needs a non-empty view, which the host check just above
    // ensures.
    if (authority.find(':') != std::string_view::npos && authority.back() == ':') {
        return "--server: the port of " + quoted + " is missing";
    }
    if (!port.empty()) {
        int64_t number = 0;
        // Port 0 is out of range here, and "80x" fails because ParseWhole wants digits to the very
        // end.
        if (!ParseWhole(port, 1, 65535, number)) {
            return "--server: the port " + std::string(port) + " of " + quoted +
                   " is not a whole number from 1 to 65535";
        }
    }
    // Asked last, with the whole address rather than the parts cut out above, so the messages
    // about a malformed address come first.
    if (!Platform::IsAllowedAddress(url)) {
        return "--server: plain http is for this machine only (127.0.0.1, localhost or [::1]); " + quoted +
               " needs https://";
    }
    // The empty string is the "no problem" answer that ParseCommandLine tests for.
    return {};
}

int InterruptedStatus(int signal) { return 128 + signal; }

// Signals other than these two are given by number, as in "interrupted by signal 1". The line has
// no newline at its end.
std::string InterruptedLine(int signal) {
    const std::string name = signal == SIGINT    ? "SIGINT"
                             : signal == SIGTERM ? "SIGTERM"
                                                 : "signal " + std::to_string(signal);
    return "interrupted by " + name;
}

// 0 means "no limit" here. ParseCommandLine refuses "--frames 0", so a parsed limit can never be
// mistaken for it.
int64_t CommandLineOptions::FrameLimit(bool runningHeadless) const {
    if (frames) {
        return *frames;
    }
    return runningHeadless ? kHeadlessFrames : 0;
}

// Stops at the first bad argument and returns its message alone, without the options read so far.
// A repeated option overwrites the earlier one, so "--frames 2 --frames 5" gives 5. Texts are
// copied into the options, which therefore do not depend on the views in `args`.
Common::Result<CommandLineOptions> ParseCommandLine(const std::vector<std::string_view>& args) {
    CommandLineOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        // Kept apart from an empty text: "--frames=" has a value, which is empty, while "--frames"
        // has none yet and looks to the next argument.
        std::optional<std::string_view> inlineValue;
        // Only names with two dashes are split, so "-h=1" stays whole and ends up as an unknown
        // option.
        if (name.rfind("--", 0) == 0) {
            if (const size_t equals = name.find('='); equals != std::string_view::npos) {
                // Taken before `name` is shortened, because `equals` is a position in the full
                // argument. The first "=" divides, so "--content=a=b" has the value "a=b".
                inlineValue = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
        }
        const bool flag = name == "--help" || name == "-h" || name == "--headless" || name == "--version";
        if (flag) {
            if (inlineValue) {
                return Common::Fail(std::string(name) + " takes no value");
            }
            if (name == "--headless") {
                options.headless = true;
            } else if (name == "--version") {
                options.version = true;
            } else {
                options.help = true;
            }
            // A flag does not end the parsing: after --help or --version the remaining arguments
            // are still checked, and a bad one still fails the whole line.
            continue;
        }
        // A new option with a value needs its name here and a branch of its own below. With the
        // name alone it would fall into the last branch and be stored as the input file.
        const bool valued = name == "--frames" || name == "--screenshot" || name == "--size" || name == "--input" ||
                            name == "--content" || name == "--server" || name == "--data-dir";
        if (!valued) {
            // Shows the argument as typed, not the shortened `name`, so "--foo=1" is reported with
            // its value.
            return Common::Fail((name.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") +
                                std::string(args[i]));
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Advancing `i` consumes the next argument, whatever it looks like: "--screenshot
            // --odd" sets the folder to "--odd" and does not read it as an option.
            value = args[++i];
        } else {
            return Common::Fail(std::string(name) + " needs a value");
        }
        // --frames and --size come before the test for an empty value, so "--frames=" gets the
        // message with the allowed range instead of the general one.
        if (name == "--frames") {
            int64_t frames = 0;
            if (!ParseWhole(value, 1, kMaxFrames, frames)) {
                return Common::Fail("--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) +
                                    ", not \"" + std::string(value) + "\"");
            }
            options.frames = frames;
        } else if (name == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                return Common::Fail("--size needs WIDTHxHEIGHT with each side from " + std::to_string(kMinSide) +
                                    " to " + std::to_string(kMaxSide) + ", not \"" + std::string(value) + "\"");
            }
        } else if (value.empty()) {
            // An empty text would later read as "not given": with "--server=" the run would
            // silently go on as if the option were absent.
            return Common::Fail(std::string(name) + " needs a non-empty value");
        } else if (name == "--screenshot") {
            options.screenshotDir = std::string(value);
        } else if (name == "--content") {
            options.contentDir = std::string(value);
        } else if (name == "--server") {
            // The message is passed on unchanged; the address itself is stored as typed, without
            // changing its case.
            if (std::string problem = ServerUrlProblem(value); !problem.empty()) {
                return Common::Fail(std::move(problem));
            }
            options.serverUrl = std::string(value);
        } else if (name == "--data-dir") {
            options.dataDir = std::string(value);
        } else {
            // Only --input is left here, since every other name in `valued` has a branch above.
            options.inputFile = std::string(value);
        }
    }
    // Checked after the loop, so the order of the two options does not matter, and an error in a
    // single option is reported before this one.
    if (!options.serverUrl.empty() && !options.contentDir.empty()) {
        return Common::Fail(
            "--server and --content do not go together: --content plays a stored scene without a server");
    }
    return options;
}

// Only the program's name varies; the rest is fixed text that ends with a newline.
std::string HelpText(std::string_view program) {
    std::string text;
    text += "Usage: ";
    text += program;
    // The numbers in this text are typed by hand: the side limits 16 and 8192 and the default
    // 540x960 have to be changed together with kMinSide, kMaxSide and the defaults in
    // CommandLineOptions. Tests look for many of the option, variable and step names, and for each
    // exit status from 0 to 4 as a line with two spaces before and after the number, so a change
    // of layout can fail them.
    text +=
        " [options]\n"
        "\n"
        "Plays illustrated dramas in a window (SDL2, OpenGL ES 3.0), or headless on an\n"
        "offscreen surface when asked or when there is no display. It is the whole app: it\n"
        "chooses the language, logs in, downloads the drama and plays it, with its menus,\n"
        "shop and saves, against the server of --server or else of the service\n"
        "configuration (services.json, see below); with neither it says how to start one\n"
        "(scripts/run.sh starts the test server and the app) and ends with status 2. With\n"
        "--content it plays one stored scene and chapter from a folder instead.\n"
        "\n"
        "Options:\n"
        "  -h, --help          Show this text and exit.\n"
        "  --server URL        Run the app against the server at URL: an https:// address,\n"
        "                      or plain http:// on this machine (127.0.0.1, localhost or\n"
        "                      [::1]), as the test server's \"http://127.0.0.1:8080\". It runs\n"
        "                      until the window is closed, the input script ends or the\n"
        "                      frames run out (see --frames).\n"
        "  --data-dir DIR      Keep the app's settings, saves, downloads and caches under the\n"
        "                      folder DIR (made when missing) instead of the folders below.\n"
        "  --content DIR       Play the content in DIR: the stored scene \"scene.bin\", the\n"
        "                      stored chapter \"chapter.bin\" and the pictures the scene\n"
        "                      names. A missing or damaged folder ends the app (status 1).\n"
        "                      Not with --server: the scene plays without one.\n"
        "  --headless          Draw offscreen, without a window, even when a display is\n"
        "                      there. Frames run as fast as they can, each advancing the\n"
        "                      clock by one frame at the target frame rate, so runs repeat.\n"
        "                      Used at once when DISPLAY and WAYLAND_DISPLAY are unset or\n"
        "                      the display cannot be opened.\n"
        "  --frames N          Stop after N frames (1 or more). Default: until the window\n"
        "                      is closed; headless, 3000 frames (100 seconds at 30 frames a\n"
        "                      second), and 60 with --content.\n"
        "  --size WxH          The window's (or offscreen surface's) size in pixels, each\n"
        "                      side from 16 to 8192. Default: 540x960. A window that the\n"
        "                      display's usable area cannot hold is made smaller, keeping\n"
        "                      its shape. The app's portrait picture keeps its shape in any\n"
        "                      window, between black bars.\n"
        "  --input FILE        Play a script of input and checks, one step a line ('#'\n"
        "                      starts a comment), each once the one before it is done:\n"
        "                        tap PATH              press and release at the centre of\n"
        "                                              the UI object at PATH\n"
        "                        tap PATH at FX FY     the same at a point of the object, as\n"
        "                                              fractions (0 to 1) of its width and\n"
        "                                              height from its bottom-left corner\n"
        "                        tap at X Y            the same at a place (pixels from the\n"
        "                                              bottom-left corner)\n"
        "                        press KEY             a key goes down and up (back, return,\n"
        "                                              escape, space, a character, ...)\n"
        "                        wait PATH             until the object shows (30 s of\n"
        "                        wait text PATH TEXT   frame time at most, or \"timeout S\"\n"
        "                                              at the end), or shows reading TEXT\n"
        "                        wait frames N         until N frames, or S seconds of\n"
        "                        wait seconds S        frame time, have passed\n"
        "                        expect PATH TEXT      go on only if the object reads TEXT\n"
        "                        expect clipboard TEXT go on only if the clipboard holds TEXT\n"
        "                        pause, resume         the app goes to the background and\n"
        "                                              comes back\n"
        "                        screenshot NAME       save the frame as DIR/NAME.png\n"
        "                        check NAME            check the screen as a reader meets\n"
        "                                              it (every shown button takes a tap\n"
        "                                              at its centre, every shown text\n"
        "                                              fits and nothing drawn over it hides\n"
        "                                              it), then save it as NAME.png\n"
        "                        frame N down X Y      at frame N: the pointer goes down\n"
        "                                              (also up, move; key K down, key K up)\n"
        "                      PATH is a UI path (\"MenuCanvas/Menu/Buttons/BtnHome\") or a\n"
        "                      short name (\"menu/home\"); a PATH or TEXT with spaces is\n"
        "                      quoted. A step that fails ends the run with one line naming\n"
        "                      the script file and the step's line (status 3).\n"
        "  --screenshot DIR    Write screenshots into DIR (made when missing) and print\n"
        "                      each path: the input script's, and the last frame when the\n"
        "                      run ends: as DIR/last.png, with --content as\n"
        "                      DIR/frame-NNNNNN.png (N: the frame number); DIR/failure.png\n"
        "                      when a script step failed (the frame it failed on).\n"
        "  --version           Print the version and build information and exit.\n"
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
        "  XDG_CONFIG_HOME     The engine's settings (settings.json) and the service\n"
        "                      configuration (services.json) go to its taleweave folder\n"
        "                      (default ~/.config/taleweave).\n"
        "  TW_SERVICE_CONFIG   The service configuration file to read instead (owner-only,\n"
        "                      mode 0600; the server's hosts and the outside services' ids).\n"
        "  TMPDIR              Temporary files go to taleweave-UID in it (default /tmp).\n"
        "  TW_FONT_PATH        Folders searched for fonts first, separated by ':'.\n"
        "  DISPLAY, WAYLAND_DISPLAY  Without either, the app runs headless.\n"
        "XDG and TW_HOME paths must be absolute; relative ones are ignored.\n"
        "\n"
        "Exit status:\n"
        "  0  the run ended: the window was closed, the script ended or the frames ran out\n"
        "  1  the app could not start, the content could not be read, or the data folder or\n"
        "     a file could not be written\n"
        "  2  a bad command line, an input script that cannot be read or parsed, or no\n"
        "     server (neither --server nor one in the service configuration)\n"
        "  3  a step of the input script failed\n"
        "  4  a headless or scripted run ended on an error screen (a network error, the\n"
        "     server's maintenance, or an update the server asks for)\n"
        "  130, 143  the run was interrupted (SIGINT, SIGTERM), the script maybe unfinished\n";
    return text;
}

}  // namespace Taleweave::App
