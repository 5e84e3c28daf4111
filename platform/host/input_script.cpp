/*
 * Turns script text into an ordered list of steps and plays its frame-numbered events into an
 * InputCollector. Parse goes line by line: lines that start with a frame word are split at blanks,
 * the others are tokenized with quotes, and both fill a ScriptStep. The line helpers return an
 * error string, empty on success, and Parse puts the line number in front and stops at the first
 * error. The result holds all steps in running order and a second list of the frame-numbered
 * events alone, sorted by frame, which Apply searches.
 */
#include "platform/host/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/file_io.h"
#include "platform/core/input.h"
#include "platform/host/input_collector.h"

namespace Taleweave::Platform {

namespace {

// The words are views into `line`, so they are valid only as long as its text is. Counting '\r' as
// a blank lets files with CRLF line ends parse like the others.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
            ++end;
        }
        // Blanks at the end of the line leave end equal to at; without this test they would add an
        // empty word.
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return words;
}

bool ParseFrame(std::string_view word, int64_t& out) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must use up the whole word and be at least 1: "12x", "0", "-3" and a value too
    // big for 64 bits are all refused, and `out` then keeps its old value.
    if (error != std::errc() || end != word.data() + word.size() || value < 1) {
        return false;
    }
    out = value;
    return true;
}

// Two kinds of failure, so that ParseFrameLine can explain a number that is too large;
// ParseStepLine gives one message for both.
enum class Coordinate { Ok, NotANumber, OutOfRange };

Coordinate ParseCoordinate(std::string_view word, float& out) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Checked before the range error, so that "1e39x" counts as no number, not as one out of
    // range.
    if (end != word.data() + word.size()) {
        return Coordinate::NotANumber;
    }
    // A number written out that no float holds (1e39), as against one that is no number.
    if (error == std::errc::result_out_of_range) {
        return Coordinate::OutOfRange;
    }
    // from_chars also reads "inf" and "nan" without an error, and neither is a position.
    if (error != std::errc() || !std::isfinite(value)) {
        return Coordinate::NotANumber;
    }
    out = value;
    return Coordinate::Ok;
}

}  // namespace

// Names are matched first and are case sensitive ("Space" gives 0). As each has at least two
// characters, none can hide a single-character key.
int InputScript::KeyByName(std::string_view name) {
    struct Named {
        std::string_view name;
        int key;
    };
    static constexpr Named kNames[] = {
        {"space", Key::kSpace},       {"return", Key::kReturn}, {"enter", Key::kReturn},
        {"escape", Key::kEscape},     {"back", Key::kBack},     {"backspace", Key::kBackspace},
        {"tab", Key::kTab},           {"delete", Key::kDelete}, {"up", Key::kUp},
        {"down", Key::kDown},         {"left", Key::kLeft},     {"right", Key::kRight},
        {"home", Key::kHome},         {"end", Key::kEnd},       {"pageup", Key::kPageUp},
        {"pagedown", Key::kPageDown},
    };
    for (const Named& named : kNames) {
        if (named.name == name) {
            return named.key;
        }
    }
    // Accepts the printable ASCII characters from '!' to '~'. A space has to be written by name,
    // since it separates words, and a byte of a UTF-8 sequence fails one of the two bounds whether
    // char is signed or not.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
        return Key::Letter(name[0]);
    }
    return 0;
}

namespace {

// A word of a UI step: plain, or in double quotes with \" and \\ inside. `begin` and `end`
// are where it stands in the line, quotes included.
struct Token {
    // The content with quotes removed and escapes resolved, so it can be shorter than end - begin.
    std::string text;
    // Keeps a quoted word from being taken for a keyword, and is the one way to tell an empty text
    // "" from no text.
    bool quoted = false;
    size_t begin = 0;
    size_t end = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line of a UI step into tokens, up to a '#' outside quotes. A quote opens only at
// the start of a word; inside a word it is an ordinary character.
std::string Tokenize(std::string_view line, std::vector<Token>& out) {
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        // Also ends the line at a '#' that directly follows a word: in `Menu#note` the word loop
        // below stops at '#', and the next pass breaks here.
        if (at >= line.size() || line[at] == '#') break;
        Token token;
        // Taken before the opening quote is skipped, so that RestOfLine can copy the quotes as
        // written.
        token.begin = at;
        if (line[at] == '"') {
            token.quoted = true;
            ++at;
            bool closed = false;
            while (at < line.size()) {
                const char c = line[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash escapes only a quote or another backslash; before other characters
                // it stays in the text, so "a\b" keeps all three characters.
                if (c == '\\' && at < line.size() && (line[at] == '"' || line[at] == '\\')) {
                    token.text += line[at++];
                } else {
                    token.text += c;
                }
            }
            if (!closed) return "a quoted text is not closed";
            // Refuses `"a"b`, which would otherwise split into two words with no blank between
            // them. A '#' may follow at once, as it starts a comment.
            if (at < line.size() && !IsBlank(line[at]) && line[at] != '#') {
                return "a closing quote must end its word";
            }
        } else {
            while (at < line.size() && !IsBlank(line[at]) && line[at] != '#') token.text += line[at++];
        }
        token.end = at;
        out.push_back(std::move(token));
    }
    return {};
}

// Quoting turns a keyword into plain text: `wait "text"` waits for an object whose path is text.
bool IsWord(const Token& token, std::string_view word) { return !token.quoted && token.text == word; }

// A number of seconds: finite, not negative.
bool ParseSeconds(std::string_view word, double& out) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0.0) {
        return false;
    }
    out = value;
    return true;
}

// The text of tokens [first, last): one quoted token's content, else the line as written.
std::string RestOfLine(std::string_view line, const std::vector<Token>& tokens, size_t first, size_t last) {
    // With several tokens the line is copied from the first to the last, so inner spacing and
    // quotes stay: `"a"  b` yields exactly that. Callers make sure that last is greater than
    // first, as tokens[first] and tokens[last - 1] are read unchecked.
    if (last == first + 1 && tokens[first].quoted) return tokens[first].text;
    return std::string(line.substr(tokens[first].begin, tokens[last - 1].end - tokens[first].begin));
}

bool IsScreenshotName(std::string_view name) {
    // The length is tested before ParseStepLine adds ".png", so the final file name can have 104
    // characters.
    if (name.empty() || name.size() > InputScript::kMaxScreenshotName || name[0] == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// A frame-numbered event line, already split into words.
std::string ParseFrameLine(const std::vector<std::string_view>& words, ScriptedInput& event) {
    // The size test comes first because it guards words[1] and, below, words[2]. A line that
    // starts with "frames" also gets here and fails on words[0], which gives it this message and
    // not the one for an unknown step.
    if (words.size() < 3 || words[0] != "frame" || !ParseFrame(words[1], event.frame)) {
        return "expected \"frame N <event>\" with N a whole number from 1";
    }
    const std::string_view verb = words[2];
    if (verb == "move" || verb == "down" || verb == "up") {
        if (words.size() != 5) {
            return "expected \"frame N " + std::string(verb) + " X Y\" with X and Y numbers";
        }
        for (int axis = 0; axis < 2; ++axis) {
            const std::string_view word = words[3 + static_cast<size_t>(axis)];
            // Writes straight into the event; after a failure on Y the X is already set, which
            // does no harm as Parse then drops the whole script.
            const Coordinate parsed = ParseCoordinate(word, axis == 0 ? event.x : event.y);
            if (parsed == Coordinate::OutOfRange) {
                return (axis == 0 ? "X " : "Y ") + std::string(word) +
                       " is out of range (a position is a 32-bit float, at most about 3.4e38 either way)";
            }
            if (parsed != Coordinate::Ok) {
                return "expected \"frame N " + std::string(verb) + " X Y\" with X and Y numbers";
            }
        }
        event.kind = verb == "move"   ? ScriptedInput::Kind::Move
                     : verb == "down" ? ScriptedInput::Kind::Down
                                      : ScriptedInput::Kind::Up;
    } else if (verb == "key") {
        if (words.size() != 5 || (words[4] != "down" && words[4] != "up")) {
            return "expected \"frame N key NAME down\" or \"frame N key NAME up\"";
        }
        event.key = InputScript::KeyByName(words[3]);
        if (event.key == 0) {
            return "unknown key \"" + std::string(words[3]) + "\"";
        }
        event.kind = words[4] == "down" ? ScriptedInput::Kind::KeyDown : ScriptedInput::Kind::KeyUp;
    } else {
        return "unknown event \"" + std::string(verb) + "\" (move, down, up or key)";
    }
    return {};
}

// The path of a UI step: one token, not empty.
std::string TakePath(const Token& token, std::string& out) {
    // Only a quoted "" can be empty, as Tokenize makes no empty plain token.
    if (token.text.empty()) return "the UI path is empty";
    out = token.text;
    return {};
}

// A UI step line (anything but a frame-numbered event).
std::string ParseStepLine(std::string_view line, const std::vector<Token>& tokens, ScriptStep& step) {
    // tokens[0] exists: Parse skips lines that have no word before the first '#', so at least one
    // token starts there.
    const std::string& verb = tokens[0].text;
    const bool plainVerb = !tokens[0].quoted;
    // The two "at" forms are told apart by token count and by where "at" stands, and both must be
    // tried before the plain tap. `tap at 270 480` has it second of four, `tap Menu/Volume at 0.1
    // 0.5` third of five; `tap at` alone falls through and taps an object named at.
    if (plainVerb && verb == "tap" && tokens.size() == 4 && IsWord(tokens[1], "at")) {
        // A tap at a place on the screen, for what takes taps outside the UI (the story).
        step.kind = ScriptStep::Kind::TapAt;
        if (ParseCoordinate(tokens[2].text, step.input.x) != Coordinate::Ok ||
            ParseCoordinate(tokens[3].text, step.input.y) != Coordinate::Ok) {
            return "expected \"tap at <x> <y>\" with numbers";
        }
        return {};
    }
    if (plainVerb && verb == "tap" && tokens.size() == 5 && IsWord(tokens[2], "at")) {
        // A tap at a point of an object, for controls that take the place of a press (sliders).
        step.kind = ScriptStep::Kind::Tap;
        step.atPoint = true;
        const auto fraction = [](const std::string& text, float& out) {
            // Both ends count, so 0 and 1 name the edges of the rectangle.
            return ParseCoordinate(text, out) == Coordinate::Ok && out >= 0.0f && out <= 1.0f;
        };
        if (!fraction(tokens[3].text, step.input.x) || !fraction(tokens[4].text, step.input.y)) {
            return "expected \"tap <ui path> at <fx> <fy>\" with fractions from 0 to 1";
        }
        return TakePath(tokens[1], step.path);
    }
    if (plainVerb && verb == "tap") {
        step.kind = ScriptStep::Kind::Tap;
        if (tokens.size() != 2) return "expected \"tap <ui path>\" (quote a path with spaces)";
        return TakePath(tokens[1], step.path);
    }
    if (plainVerb && verb == "press") {
        step.kind = ScriptStep::Kind::Press;
        if (tokens.size() != 2) return "expected \"press <key>\"";
        step.input.key = InputScript::KeyByName(tokens[1].text);
        if (step.input.key == 0) return "unknown key \"" + tokens[1].text + "\"";
        return {};
    }
    if (plainVerb && (verb == "pause" || verb == "resume")) {
        step.kind = verb == "pause" ? ScriptStep::Kind::Pause : ScriptStep::Kind::Resume;
        if (tokens.size() != 1) return "expected \"" + verb + "\" alone";
        return {};
    }
    if (plainVerb && (verb == "screenshot" || verb == "check")) {
        step.kind = verb == "check" ? ScriptStep::Kind::Check : ScriptStep::Kind::Screenshot;
        if (tokens.size() != 2) return "expected \"" + verb + " <name>\"";
        if (!IsScreenshotName(tokens[1].text)) {
            return "the screenshot name \"" + tokens[1].text +
                   "\" is not letters, digits, '-', '_' and '.' (not first), " + "at most " +
                   std::to_string(InputScript::kMaxScreenshotName) + " characters";
        }
        step.text = tokens[1].text;
        const std::string_view suffix = ".png";
        // The size test keeps the subtraction below from wrapping on names shorter than the
        // suffix. The match is case sensitive: "a.png" stays as it is, while "a.PNG" becomes
        // "a.PNG.png".
        if (step.text.size() < suffix.size() ||
            step.text.compare(step.text.size() - suffix.size(), suffix.size(), suffix) != 0) {
            step.text += suffix;
        }
        return {};
    }
    // Has to come before the general expect, which would take clipboard for a path. A quoted
    // "clipboard" fails IsWord and goes on to that branch.
    if (plainVerb && verb == "expect" && tokens.size() >= 3 && IsWord(tokens[1], "clipboard")) {
        step.kind = ScriptStep::Kind::ExpectClipboard;
        step.text = RestOfLine(line, tokens, 2, tokens.size());
        return {};
    }
    if (plainVerb && verb == "expect") {
        step.kind = ScriptStep::Kind::Expect;
        if (tokens.size() < 3) return "expected \"expect <ui path> <text>\"";
        if (std::string error = TakePath(tokens[1], step.path); !error.empty()) return error;
        step.text = RestOfLine(line, tokens, 2, tokens.size());
        return {};
    }
    if (plainVerb && verb == "wait") {
        if (tokens.size() >= 2 && (IsWord(tokens[1], "frames") || IsWord(tokens[1], "seconds"))) {
            const bool frames = tokens[1].text == "frames";
            step.kind = frames ? ScriptStep::Kind::WaitFrames : ScriptStep::Kind::WaitSeconds;
            // Caught ahead of the general check so that `wait frames 10 timeout 5` is told why it
            // is refused, not just that the form is wrong.
            if (tokens.size() > 3 && IsWord(tokens[3], "timeout")) {
                return "\"wait " + tokens[1].text + "\" ends by itself and takes no timeout";
            }
            // ParseFrame refuses 0, so "0" is let in by its text, and step.frames keeps its
            // default of 0.
            const bool ok =
                tokens.size() == 3 && (frames ? ParseFrame(tokens[2].text, step.frames) || tokens[2].text == "0"
                                              : ParseSeconds(tokens[2].text, step.seconds));
            if (!ok) {
                return frames ? "expected \"wait frames N\" with N a whole number from 0"
                              : "expected \"wait seconds S\" with S a number of seconds from 0";
            }
            return {};
        }
        // A final "timeout S" belongs to the wait.
        size_t last = tokens.size();
        step.seconds = InputScript::kDefaultTimeoutSeconds;
        // From here on `last` stands for the token count without the timeout: `wait Menu/Seasons
        // timeout 5` goes from 4 to 2. A quoted "timeout" is not cut off and remains part of the
        // text.
        if (last >= 3 && IsWord(tokens[last - 2], "timeout")) {
            if (!ParseSeconds(tokens[last - 1].text, step.seconds)) {
                return "expected a number of seconds from 0 after \"timeout\", not \"" + tokens[last - 1].text + "\"";
            }
            last -= 2;
        }
        if (last >= 2 && IsWord(tokens[1], "text")) {
            step.kind = ScriptStep::Kind::WaitText;
            if (last < 4) return "expected \"wait text <ui path> <text>\"";
            if (std::string error = TakePath(tokens[2], step.path); !error.empty()) return error;
            // Stops at `last`, so a timeout at the end does not become part of the awaited text.
            step.text = RestOfLine(line, tokens, 3, last);
            return {};
        }
        if (last >= 2 && IsWord(tokens[1], "tappable")) {
            step.kind = ScriptStep::Kind::WaitTappable;
            if (last != 3) return "expected \"wait tappable <ui path>\"";
            return TakePath(tokens[2], step.path);
        }
        step.kind = ScriptStep::Kind::WaitObject;
        // What is left must be one path. `wait timeout 5` fails here, because the cut above leaves
        // only the verb.
        if (last != 2) {
            return "expected \"wait <ui path>\", \"wait text <ui path> <text>\", \"wait tappable <ui path>\", \"wait "
                   "frames N\" or \"wait seconds S\"";
        }
        return TakePath(tokens[1], step.path);
    }
    return "unknown step \"" + verb + "\" (frame, tap, press, wait, screenshot, expect, check, pause or resume)";
}

}  // namespace

Result<InputScript> InputScript::Parse(std::string_view text) {
    std::vector<ScriptStep> steps;
    // Always equals the number of steps when the latest step is not a frame line, so the next run
    // starts out empty.
    size_t groupStart = 0;    // first step of the current run of frame-numbered lines
    int64_t passedFrame = 0;  // latest frame of the runs before it
    int64_t passedLine = 0;   // and the line that named it
    int64_t lineNumber = 0;
    size_t at = 0;
    // Uses <= so that text after the last '\n', even if empty, is read as a line; at then becomes
    // text.size() + 1 and the loop ends. An empty script is one blank line and gives no steps.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counts blank and comment lines too, so that messages match what an editor shows.
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        std::string_view uncommented = line;
        // Cuts at the first '#' even inside quotes, which is good enough to find blank lines and
        // the first word. UI steps are tokenized again from the full line.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            uncommented = line.substr(0, hash);
        }
        const std::vector<std::string_view> words = SplitWords(uncommented);
        if (words.empty()) {
            continue;  // blank, or a comment
        }
        ScriptStep step;
        step.line = lineNumber;
        if (words[0] == "frame" || words[0] == "frames") {
            // Frame-numbered lines keep their own plain form: no quotes, '#' always a comment.
            if (std::string error = ParseFrameLine(words, step.input); !error.empty()) {
                return Fail(where + error);
            }
            // Compares only with runs that have ended. Frame 20 followed directly by frame 10 is
            // sorted later, but with a tap between them frame 10 is refused; an equal frame is
            // accepted.
            if (step.input.frame < passedFrame) {
                return Fail(where + "frame " + std::to_string(step.input.frame) + " comes after frame " +
                            std::to_string(passedFrame) + " (line " + std::to_string(passedLine) +
                            ") and would have passed when the script got here");
            }
        } else {
            std::vector<Token> tokens;
            if (std::string error = Tokenize(line, tokens); !error.empty()) {
                return Fail(where + error);
            }
            if (std::string error = ParseStepLine(line, tokens, step); !error.empty()) {
                return Fail(where + error);
            }
        }
        // For frame 5, frame 3, tap: the first two are sorted to 3, 5, passedFrame becomes 5, and
        // groupStart becomes 3, one past the slot the tap is about to take. If no frame line came
        // since the last step, the range is empty and nothing changes.
        if (step.kind != ScriptStep::Kind::Input) {
            // A run of frame-numbered lines ends here: play it in frame order.
            std::stable_sort(steps.begin() + static_cast<std::ptrdiff_t>(groupStart), steps.end(),
                             [](const ScriptStep& a, const ScriptStep& b) { return a.input.frame < b.input.frame; });
            for (size_t i = groupStart; i < steps.size(); ++i) {
                if (steps[i].input.frame >= passedFrame) {
                    passedFrame = steps[i].input.frame;
                    passedLine = steps[i].line;
                }
            }
            // Must be set before the push below, hence the + 1 for the step itself.
            groupStart = steps.size() + 1;
        }
        steps.push_back(std::move(step));
    }
    // The last run has no step after it to trigger the sort in the loop, so it is sorted here.
    std::stable_sort(steps.begin() + static_cast<std::ptrdiff_t>(std::min(groupStart, steps.size())), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.input.frame < b.input.frame; });
    std::vector<ScriptedInput> events;
    for (const ScriptStep& step : steps) {
        if (step.kind == ScriptStep::Kind::Input) {
            events.push_back(step.input);
        }
    }
    // Apply depends on this order for its binary search; the stable sort keeps events of one frame
    // in file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
    InputScript out;
    out.steps_ = std::move(steps);
    out.events_ = std::move(events);
    return out;
}

Result<InputScript> InputScript::Load(const std::string& path) {
    const auto bytes = ReadWholeFile(path, kMaxFileBytes);
    if (!bytes) return Fail("cannot read input script " + path + ": " + bytes.error());
    // The view points into `bytes`, which outlives the call. The parsed steps own their strings,
    // so the script does not refer to the buffer afterwards.
    auto script = Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!script) return Fail("input script " + path + ", " + script.error());
    return script;
}

void InputScript::Feed(const ScriptedInput& event, InputCollector& input) {
    switch (event.kind) {
        case ScriptedInput::Kind::Move: input.PointerMove(event.x, event.y); break;
        case ScriptedInput::Kind::Down:
            // PointerButton takes no position, so the pointer has to be moved first for the button
            // to change at the event's place; the same holds for Up.
            input.PointerMove(event.x, event.y);
            input.PointerButton(0, true);
            break;
        case ScriptedInput::Kind::Up:
            input.PointerMove(event.x, event.y);
            input.PointerButton(0, false);
            break;
        case ScriptedInput::Kind::KeyDown: input.KeyPress(event.key, true); break;
        case ScriptedInput::Kind::KeyUp: input.KeyPress(event.key, false); break;
    }
}

void InputScript::Apply(int64_t frame, InputCollector& input) const {
    // Finds the first event not before `frame`; with events at 3, 5, 5, 9 and frame 5, both fives
    // are fed and the loop stops at 9. No position is remembered between calls, so events of a
    // frame that is skipped are not fed later, and calling twice for one frame feeds them twice.
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const ScriptedInput& event, int64_t value) { return event.frame < value; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        Feed(*it, input);
    }
}

}  // namespace Taleweave::Platform
