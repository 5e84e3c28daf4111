#pragma once
// Chapter: a chapter's id and its command states in play order; each state is an id and the
// ordered commands of one batch. The engine keeps the chapter it is given and never copies it.

#include <memory>
#include <string>
#include <vector>

#include "player/engine/commands/command.h"

namespace Taleweave::Player {

class Chapter {
public:
    class CommandState {
    public:
        CommandState();  // a fresh id
        std::string id;
        std::vector<std::shared_ptr<Command>> commands;  // in data order
    };

    Chapter();  // a fresh id
    std::string id;
    std::vector<CommandState> states;  // the first is the chapter's start
};

void Describe(Common::ClassBuilder<Chapter::CommandState>& b);
void Describe(Common::ClassBuilder<Chapter>& b);

}  // namespace Taleweave::Player
