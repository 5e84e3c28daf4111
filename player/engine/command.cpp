// The members of Command (player/engine/commands/command.h), defined beside the story's record
// whose source of ids NewID reads.
#include "player/engine/commands/command.h"

#include "platform/core/guid.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
Command::Command() : id(NewID()) {}

Command::~Command() = default;
MetaCommand::~MetaCommand() = default;
BlockingCommand::~BlockingCommand() = default;

std::string Command::NewID() {
    // Commands are also made where no story runs (a tool decoding a drama): the system's ids.
    if (const StoryContext* story = StoryContext::Find(); story && story->commandIds) {
        return story->commandIds->NewGuidText();
    }
    return Platform::SystemGuidSource().NewGuidText();
}

void Describe(Common::ClassBuilder<Command>& b) {
    b.Name("Taleweave.Player.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}
void Describe(Common::ClassBuilder<MetaCommand>& b) { b.Name("Taleweave.Player.MetaCommand").Base<Command>(); }
void Describe(Common::ClassBuilder<BlockingCommand>& b) { b.Name("Taleweave.Player.BlockingCommand").Base<Command>(); }
void Describe(Common::ClassBuilder<MissingCommand>& b) { b.Name("Taleweave.Player.MissingCommand").Base<Command>(); }

}  // namespace Taleweave::Player
