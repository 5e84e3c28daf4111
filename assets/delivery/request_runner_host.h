#pragma once
// RequestRunnerHost: the engine object "WebResProvider" whose component advances the two request
// runners of the current context (Platform::Context) once per frame. The providers' classes make
// it on first use; a world that lost it gets a new one, while the runners (and their requests)
// live on with the context.

#include <memory>

#include "platform/core/component.h"

namespace Taleweave::Platform {
class World;
}

namespace Taleweave::App {

class RequestRunnerHost final : public Platform::Cloneable<RequestRunnerHost> {
public:
    static constexpr const char* kObjectName = "WebResProvider";

    // The host in `world`, made (on a new root object) when there is none.
    static RequestRunnerHost& Ensure(Platform::World& world);

protected:
    void Update() override;
};

}  // namespace Taleweave::App
