#include "platform/host/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/core/input.h"
#include "platform/host/input_collector.h"

namespace Taleweave::Platform {

namespace {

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
    if (error != std::errc() || end != word.data() + word.size() || value < 1) {
        return false;
    }
    out = value;
    return true;
}

enum class Coordinate { Ok, NotANumber, OutOfRange };

Coordinate ParseCoordinate(std::string_view word, float& out) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (end != word.data() + word.size()) {
        return Coordinate::NotANumber;
    }
    // A number written out that no float holds (1e39), as against one that is no number.
    if (error == std::errc::result_out_of_range) {
        return Coordinate::OutOfRange;
    }
    if (error != std::errc() || !std::isfinite(value)) {
        return Coordinate::NotANumber;
    }
    out = value;
    return Coordinate::Ok;
}

}  // namespace

int InputScript::KeyByName(std::string_view name) {
    struct Named {
        std::string_view name;
        int key;
    };
    static constexpr Named kNames[] = {
        {"space", Key::Space},       {"return", Key::Return},     {"enter", Key::Return},
        {"escape", Key::Escape},     {"back", Key::Back},         {"backspace", Key::Backspace},
        {"tab", Key::Tab},           {"delete", Key::Delete},     {"up", Key::Up},
        {"down", Key::Down},         {"left", Key::Left},         {"right", Key::Right},
        {"home", Key::Home},         {"end", Key::End},           {"pageup", Key::PageUp},
        {"pagedown", Key::PageDown},
    };
    for (const Named& named : kNames) {
        if (named.name == name) {
            return named.key;
        }
    }
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
        return Key::Letter(name[0]);
    }
    return 0;
}

std::string InputScript::Parse(std::string_view text, InputScript& out) {
    std::vector<ScriptedInput> events;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        ScriptedInput event;
        if (words.size() < 3 || words[0] != "frame" || !ParseFrame(words[1], event.frame)) {
            return where + "expected \"frame N <event>\" with N a whole number from 1";
        }
        const std::string_view verb = words[2];
        if (verb == "move" || verb == "down" || verb == "up") {
            if (words.size() != 5) {
                return where + "expected \"frame N " + std::string(verb) + " X Y\" with X and Y numbers";
            }
            for (int axis = 0; axis < 2; ++axis) {
                const std::string_view word = words[3 + static_cast<size_t>(axis)];
                const Coordinate parsed = ParseCoordinate(word, axis == 0 ? event.x : event.y);
                if (parsed == Coordinate::OutOfRange) {
                    return where + (axis == 0 ? "X " : "Y ") + std::string(word) +
                           " is out of range (a position is a 32-bit float, at most about 3.4e38 either way)";
                }
                if (parsed != Coordinate::Ok) {
                    return where + "expected \"frame N " + std::string(verb) + " X Y\" with X and Y numbers";
                }
            }
            event.kind = verb == "move" ? ScriptedInput::Kind::Move
                         : verb == "down" ? ScriptedInput::Kind::Down
                                          : ScriptedInput::Kind::Up;
        } else if (verb == "key") {
            if (words.size() != 5 || (words[4] != "down" && words[4] != "up")) {
                return where + "expected \"frame N key NAME down\" or \"frame N key NAME up\"";
            }
            event.key = KeyByName(words[3]);
            if (event.key == 0) {
                return where + "unknown key \"" + std::string(words[3]) + "\"";
            }
            event.kind = words[4] == "down" ? ScriptedInput::Kind::KeyDown : ScriptedInput::Kind::KeyUp;
        } else {
            return where + "unknown event \"" + std::string(verb) + "\" (move, down, up or key)";
        }
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
    out.events_ = std::move(events);
    return {};
}

std::string InputScript::Load(const std::string& path, InputScript& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "cannot open input script " + path;
    }
    std::string text;
    text.resize(kMaxFileBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (file.bad()) {
        return "cannot read input script " + path;
    }
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxFileBytes) {
        return "input script " + path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    }
    if (std::string error = Parse(text, out); !error.empty()) {
        return "input script " + path + ", " + error;
    }
    return {};
}

void InputScript::Apply(int64_t frame, InputCollector& input) const {
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const ScriptedInput& event, int64_t value) { return event.frame < value; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        switch (it->kind) {
            case ScriptedInput::Kind::Move: input.PointerMove(it->x, it->y); break;
            case ScriptedInput::Kind::Down:
                input.PointerMove(it->x, it->y);
                input.PointerButton(0, true);
                break;
            case ScriptedInput::Kind::Up:
                input.PointerMove(it->x, it->y);
                input.PointerButton(0, false);
                break;
            case ScriptedInput::Kind::KeyDown: input.KeyPress(it->key, true); break;
            case ScriptedInput::Kind::KeyUp: input.KeyPress(it->key, false); break;
        }
    }
}

}  // namespace Taleweave::Platform
