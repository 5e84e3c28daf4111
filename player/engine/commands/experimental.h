#pragma once
// Commands of the experimental module.

#include "player/engine/commands/command.h"

namespace Taleweave::Player::Commands::Experimental {

// Moves the text box's left margin.
class TextBoxLeftMargin final : public Command {
public:
    float value = 0.0f;
};

void Describe(Common::ClassBuilder<TextBoxLeftMargin>& b);

}  // namespace Taleweave::Player::Commands::Experimental
