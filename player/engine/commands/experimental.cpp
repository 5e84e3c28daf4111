/*
 * Describes the text box margin command to the reflection registry as a direct Command with one
 * field, value.
 */
#include "player/engine/commands/experimental.h"

namespace Taleweave::Player::Commands::Experimental {

void Describe(Common::ClassBuilder<TextBoxLeftMargin>& b) {
    b.Name("Taleweave.Player.Commands.Experimental.TextBoxLeftMargin")
        .Base<Command>()
        .Field("value", &TextBoxLeftMargin::value);
}

}  // namespace Taleweave::Player::Commands::Experimental
