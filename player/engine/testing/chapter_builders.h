#pragma once
// Chapter builders of the engine's test fixtures: a command at its start time, a state of
// commands, and a chapter of states.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/engine/chapter.h"

namespace Taleweave::Player::Testing {

template <class T>
std::shared_ptr<T> Cmd(std::string id, float time) {
    auto c = std::make_shared<T>();
    c->id = std::move(id);
    c->startTime = time;
    return c;
}

inline Chapter::CommandState State(std::string id, std::vector<std::shared_ptr<Command>> commands) {
    Chapter::CommandState s;
    s.id = std::move(id);
    s.commands = std::move(commands);
    return s;
}

inline std::shared_ptr<Chapter> MakeChapter(std::string id, std::vector<Chapter::CommandState> states) {
    auto c = std::make_shared<Chapter>();
    c->id = std::move(id);
    c->states = std::move(states);
    return c;
}

}  // namespace Taleweave::Player::Testing
