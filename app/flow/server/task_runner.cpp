#include "app/flow/server/task_runner.h"

#include <utility>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "player/engine/context_world.h"
#include "player/engine/story_context.h"

namespace Taleweave::App {

using Platform::Routine;
using Platform::RoutineHandle;

namespace {

Routine WaitThen(float seconds, std::function<void()> then) {
    co_await Platform::WaitRealSeconds(seconds);
    if (then) then();
}

}  // namespace

Platform::Handle<Platform::Component>& TaskRunner::Host() { return Player::StoryContext::Current().routineHost; }

bool TaskRunner::EnsureHost() {
    Platform::World* world = Player::ContextWorld();
    if (!world) return false;
    Platform::Component* host = Host().Get();
    if (host && &host->GetWorld() == world) return true;
    Platform::Object& object = world->CreateObject();
    Host() = Platform::Handle<Platform::Component>(&object.AddComponent<TaskHost>());
    return true;
}

RoutineHandle TaskRunner::Run(Routine routine) {
    if (!EnsureHost()) return {};
    return Host().Get()->StartRoutine(std::move(routine));
}

void TaskRunner::Stop(const RoutineHandle& handle) {
    if (!EnsureHost()) return;
    Host().Get()->StopRoutine(handle);
}

RoutineHandle TaskRunner::After(float seconds, std::function<void()> then) {
    return Run(WaitThen(seconds, std::move(then)));
}

}  // namespace Taleweave::App
