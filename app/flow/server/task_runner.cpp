/*
 * Runs waits and other coroutines for classes that are no components: Run, Stop and After all go
 * through EnsureHost, which searches the world's roots before it creates a host.
 */
#include "app/flow/server/task_runner.h"

#include <utility>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "player/engine/context_world.h"

namespace Taleweave::App {

using Platform::Routine;
using Platform::RoutineHandle;

namespace {

// The callback is taken by value, so the coroutine's frame owns it after After has returned.
Routine WaitThen(float seconds, std::function<void()> then) {
    co_await Platform::WaitRealSeconds(seconds);
    if (then) then();
}

}  // namespace

TaskHost* TaskRunner::EnsureHost() {
    Platform::World* world = Player::ContextWorld();
    if (!world) return nullptr;
    // The host is a root of the world: a destroyed one is passed over, and another is made.
    for (Platform::Object* root : world->Roots()) {
        if (auto* host = root->GetComponent<TaskHost>()) return host;
    }
    return &world->CreateObject().AddComponent<TaskHost>();
}

RoutineHandle TaskRunner::Run(Routine routine) {
    TaskHost* host = EnsureHost();
    // Without a world nothing is scheduled and After's callback is not called; the caller must
    // look at the handle.
    if (!host) return {};
    return host->StartRoutine(std::move(routine));
}

void TaskRunner::Stop(const RoutineHandle& handle) {
    if (TaskHost* host = EnsureHost()) host->StopRoutine(handle);
}

RoutineHandle TaskRunner::After(float seconds, std::function<void()> then) {
    return Run(WaitThen(seconds, std::move(then)));
}

}  // namespace Taleweave::App
