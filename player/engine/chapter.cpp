/*
 * Gives chapters and their states fresh ids on construction and describes their fields for
 * storage, so a record stored without an id keeps the one made here.
 */
#include "player/engine/chapter.h"

namespace Taleweave::Player {

Chapter::CommandState::CommandState() : id(Command::NewID()) {}

Chapter::Chapter() : id(Command::NewID()) {}

void Describe(Common::ClassBuilder<Chapter::CommandState>& b) {
    b.Name("Taleweave.Player.Chapter+CommandState")
        .Field("id", &Chapter::CommandState::id)
        .Field("commands", &Chapter::CommandState::commands);
}

void Describe(Common::ClassBuilder<Chapter>& b) {
    b.Name("Taleweave.Player.Chapter").Field("id", &Chapter::id).Field("states", &Chapter::states);
}

}  // namespace Taleweave::Player
