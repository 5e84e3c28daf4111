#pragma once
// TaskRunner: one shared host on which the app's plain classes run their routines (waits,
// retries, polls, deferred writes). The host is a component on an unnamed root object of the
// current story context's world (Player::ContextWorld: the one the app session gives it),
// made on first use and made again when the world has destroyed it; the world keeps it, and
// the runner finds it among the world's roots.

#include <functional>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace Taleweave::App {

// A component with no behaviour of its own: the owner of the runner's routines.
class TaskHost final : public Platform::Cloneable<TaskHost> {};

class TaskRunner {
public:
    // Starts `routine` on the host (made when missing); an empty handle without a world.
    static Platform::RoutineHandle Run(Platform::Routine routine);
    // Stops that routine; an ended one is left alone.
    static void Stop(const Platform::RoutineHandle& handle);
    // The host of the current story's world, made when there is none; null without a world.
    static TaskHost* EnsureHost();

    // Runs `then` after `seconds` of unscaled frame time (at the earliest on the next frame).
    static Platform::RoutineHandle After(float seconds, std::function<void()> then);
};

}  // namespace Taleweave::App
