#include "player/engine/command.h"

#include "platform/core/guid.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

// The story's source of command ids.
struct IdSourcePart {
    std::shared_ptr<Platform::GuidSource> source;
};

}  // namespace

Command::Command() : id(NewID()) {}

Command::~Command() = default;
MetaCommand::~MetaCommand() = default;
BlockingCommand::~BlockingCommand() = default;

std::string Command::NewID() {
    if (const std::shared_ptr<Platform::GuidSource>& source = StoryContext::Current().Part<IdSourcePart>().source) {
        return source->NewGuidText();
    }
    return Platform::SystemGuidSource().NewGuidText();
}

void Command::SetIdSource(std::shared_ptr<Platform::GuidSource> source) {
    StoryContext::Current().Part<IdSourcePart>().source = std::move(source);
}

void Describe(Common::ClassBuilder<Command>& b) {
    b.Name("Taleweave.Player.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}
void Describe(Common::ClassBuilder<MetaCommand>& b) { b.Name("Taleweave.Player.MetaCommand").Base<Command>(); }
void Describe(Common::ClassBuilder<BlockingCommand>& b) { b.Name("Taleweave.Player.BlockingCommand").Base<Command>(); }
void Describe(Common::ClassBuilder<MissingCommand>& b) { b.Name("Taleweave.Player.MissingCommand").Base<Command>(); }

}  // namespace Taleweave::Player
