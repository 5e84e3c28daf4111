#pragma once
// The command records' base lives with the records, in player/engine/commands/command.h; this
// name is kept for the code outside the engine that includes it.
#include "player/engine/commands/command.h"
