#pragma once
// Command: the base of every story command record (an id and a start time on the state's
// timeline); MetaCommand and BlockingCommand mark the two families the command filter tells
// apart, and LegacyCommand is the interface of records that bring an older form of themselves
// up to date. Records are plain data shared by std::shared_ptr.
//
// The records' base stands below the engine, so that the records need nothing of it; its
// members are defined with the engine (player/engine/command.cpp), where NewID finds the
// current story's source of ids.

#include <memory>
#include <optional>
#include <string>

#include "common/reflect/reflect.h"

namespace Taleweave::Platform {
class GuidSource;
}

namespace Taleweave::Player {

// An id that may be absent (a jump to none goes to the start of the chapter or state).
using OptionalId = std::optional<std::string>;

class Command {
public:
    Command();  // a fresh id from NewID
    virtual ~Command() = 0;

    std::string id;
    float startTime = 0.0f;  // seconds from the start of the state's timeline

    // A new random GUID: 32 lower-case hexadecimal digits in groups 8-4-4-4-12, from the current
    // story's source (StoryContext::commandIds), else the system's. Main thread only.
    static std::string NewID();

protected:
    Command(const Command&) = default;
    Command& operator=(const Command&) = default;
};

// A command that no module applies; the command filter rewrites it before a batch.
class MetaCommand : public Command {
public:
    ~MetaCommand() override = 0;
};

// A command at which the story waits for the reader or a mini-game; it ends a beat.
class BlockingCommand : public Command {
public:
    ~BlockingCommand() override = 0;
};

// A record that can bring an older form of itself up to date.
class LegacyCommand {
public:
    virtual ~LegacyCommand() = default;
    // Updates the record (in place) and returns the record to use.
    virtual Command& LegacyFix() = 0;
};

// Stands in for a stored command whose type this program lacks; it keeps the id and start
// time and does nothing.
class MissingCommand final : public Command {};

void Describe(Common::ClassBuilder<Command>& b);
void Describe(Common::ClassBuilder<MetaCommand>& b);
void Describe(Common::ClassBuilder<BlockingCommand>& b);
void Describe(Common::ClassBuilder<MissingCommand>& b);

}  // namespace Taleweave::Player
