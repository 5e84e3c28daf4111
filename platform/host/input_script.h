#pragma once
// InputScript: scripted input for repeatable runs, read from a small text file. One event a
// line, applied at the start of the numbered frame (the first frame is frame 1):
//     frame 12 move 270 480      pointer moves to (270, 480)
//     frame 12 down 270 480      primary button goes down there
//     frame 14 up 270 480        and up again
//     frame 20 key space down    a key goes down (a character, or a name such as return)
//     frame 21 key space up
// Positions are drawable pixels with the origin at the bottom left. '#' starts a comment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

class InputCollector;

struct ScriptedInput {
    enum class Kind { Move, Down, Up, KeyDown, KeyUp };
    int64_t frame = 1;
    Kind kind = Kind::Move;
    float x = 0.0f;
    float y = 0.0f;
    int key = 0;
};

class InputScript {
public:
    // Largest script file Load accepts.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    // Parses script text; on failure returns "line N: ..." and leaves `out` unchanged.
    static std::string Parse(std::string_view text, InputScript& out);
    // Reads and parses a script file; the error text names the file.
    static std::string Load(const std::string& path, InputScript& out);

    // Key code of a key name in a script ("space", "return", "a"), or 0 if unknown.
    static int KeyByName(std::string_view name);

    const std::vector<ScriptedInput>& Events() const { return events_; }
    bool Empty() const { return events_.empty(); }

    // Feeds the events of `frame` to the collector, in file order.
    void Apply(int64_t frame, InputCollector& input) const;

private:
    std::vector<ScriptedInput> events_;  // sorted by frame, file order within a frame
};

}  // namespace Taleweave::Platform
