#include "assets/delivery/request_runner_host.h"

#include "assets/delivery/request_runners.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace Taleweave::App {

RequestRunnerHost& RequestRunnerHost::Ensure(Platform::World& world) {
    if (auto* host = world.FindComponent<RequestRunnerHost>(true)) return *host;
    return world.CreateObject(kObjectName).AddComponent<RequestRunnerHost>();
}

void RequestRunnerHost::Update() { UpdateSharedRequestRunners(); }

}  // namespace Taleweave::App
