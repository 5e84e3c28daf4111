#pragma once
// CommandFilter: prepares a batch's commands for the modules: brings legacy records up to
// date (in place) and rewrites each spoken line (Commands::Content) into a Text shown from the
// start of its beat and a WaitInput in the line's place. A beat is the run of commands after
// the last blocking command, or from the start of the list.

#include <memory>
#include <optional>
#include <vector>

#include "player/engine/commands/command.h"

namespace Taleweave::Player {

class CommandFilter {
public:
    using CommandList = std::vector<std::shared_ptr<Command>>;

    // A new list; records are shared, except the new Text and WaitInput records. `nextID` is
    // the id of the state after the batch's state, or none. An absent list gives none.
    static std::optional<CommandList> Expand(const std::optional<CommandList>& commands, const OptionalId& nextID);
    static CommandList Expand(const CommandList& commands, const OptionalId& nextID);
};

}  // namespace Taleweave::Player
