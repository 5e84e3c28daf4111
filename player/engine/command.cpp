#include "player/engine/command.h"

#include <mutex>

#include "platform/core/guid.h"
#include "platform/core/world.h"

namespace Taleweave::Player {
namespace {

struct IdSourceSlot {
    std::mutex mutex;
    std::shared_ptr<Platform::GuidSource> source;
};

IdSourceSlot& Slot() {
    static IdSourceSlot slot;
    return slot;
}

}  // namespace

Command::Command() : id(NewID()) {}

Command::~Command() = default;
MetaCommand::~MetaCommand() = default;
BlockingCommand::~BlockingCommand() = default;

std::string Command::NewID() {
    std::shared_ptr<Platform::GuidSource> source;
    {
        std::lock_guard lock(Slot().mutex);
        source = Slot().source;
    }
    if (source) return source->NewGuidText();
    if (Platform::World* world = Platform::World::Current()) return world->Guids().NewGuidText();
    static Platform::SystemGuidSource system;
    return system.NewGuidText();
}

void Command::SetIdSource(std::shared_ptr<Platform::GuidSource> source) {
    std::lock_guard lock(Slot().mutex);
    Slot().source = std::move(source);
}

void Describe(Common::ClassBuilder<Command>& b) {
    b.Name("Taleweave.Player.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}
void Describe(Common::ClassBuilder<MetaCommand>& b) { b.Name("Taleweave.Player.MetaCommand").Base<Command>(); }
void Describe(Common::ClassBuilder<BlockingCommand>& b) { b.Name("Taleweave.Player.BlockingCommand").Base<Command>(); }
void Describe(Common::ClassBuilder<MissingCommand>& b) { b.Name("Taleweave.Player.MissingCommand").Base<Command>(); }

}  // namespace Taleweave::Player
