#pragma once
// The easing curves live with the command records that name them, in
// player/engine/commands/easing.h; this name is kept for the code outside the engine that
// includes it.
#include "player/engine/commands/easing.h"
