#pragma once
// Helpers for chapters played through transitions in tests: builders of the commands such a
// chapter is made of, and colour arithmetic for checking a frame against a transition's
// progress.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/render/testing/render_test_support.h"
#include "player/engine/commands/flow.h"
#include "player/engine/testing/chapter_builders.h"

namespace Taleweave::Player::Testing {

inline std::shared_ptr<Commands::Expression> Expr(std::string id, float time, std::string expression) {
    auto c = Cmd<Commands::Expression>(std::move(id), time);
    c->expression = std::move(expression);
    return c;
}
inline std::shared_ptr<Commands::Jump> JumpTo(std::string id, float time, std::string next) {
    auto c = Cmd<Commands::Jump>(std::move(id), time);
    c->nextID = std::move(next);
    return c;
}
// A transition command of type T starting at `start` and lasting `time`.
template <class T>
std::shared_ptr<T> Transition(std::string id, float start, float time) {
    auto c = Cmd<T>(std::move(id), start);
    c->time = time;
    return c;
}

// The colour a linear blend from a to b shows at progress t, rounded per channel.
inline Platform::Testing::Rgba Mix(Platform::Testing::Rgba a, Platform::Testing::Rgba b, float t) {
    Platform::Testing::Rgba out{};
    for (size_t i = 0; i < 4; ++i) out[i] = static_cast<int>(std::lround(a[i] + (b[i] - a[i]) * t));
    return out;
}

// Whether every channel of a and b differs by at most `tolerance`.
inline bool Near(Platform::Testing::Rgba a, Platform::Testing::Rgba b, int tolerance) {
    for (size_t i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    }
    return true;
}

}  // namespace Taleweave::Player::Testing
