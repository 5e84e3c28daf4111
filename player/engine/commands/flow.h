#pragma once
// The flow commands of a chapter (jumps, expressions, conditions) and the compact spoken line
// that the command filter expands.

#include <string>

#include "player/engine/commands/command.h"

namespace Taleweave::Player::Commands {

// Goes to a state of the chapter or a command of the current state.
class Jump final : public Command {
public:
    OptionalId nextID;
};

// A statement over the story variables, run for its effect.
class Expression final : public Command {
public:
    std::string expression;
};

// Goes to nextID when the condition holds, else to elseID.
class Condition final : public Command {
public:
    std::string condition;
    OptionalId nextID;
    OptionalId elseID;
};

// A spoken line (speaker and text); rewritten into a Text and a WaitInput before a batch.
class Content final : public MetaCommand {
public:
    std::string speaker;
    std::string text;
};

void Describe(Common::ClassBuilder<Jump>& b);
void Describe(Common::ClassBuilder<Expression>& b);
void Describe(Common::ClassBuilder<Condition>& b);
void Describe(Common::ClassBuilder<Content>& b);

}  // namespace Taleweave::Player::Commands
